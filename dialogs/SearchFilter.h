#pragma once

#include <QString>
#include <QVariantHash>

// The condition that narrows a search list, with the values of its named parameters: what the
// user types goes to the database as a parameter value, never into the statement.
struct TSearchFilter
{
    QString condition;
    // Upper-case parameter name -> value.
    QVariantHash values;

    bool isEmpty() const { return condition.trimmed().isEmpty(); }
    // Adds a condition with AND.
    void add(const QString &other)
    {
        condition += condition.isEmpty() ? other : QStringLiteral(" AND ") + other;
    }
    friend bool operator==(const TSearchFilter &, const TSearchFilter &) = default;
};
