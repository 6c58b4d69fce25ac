#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// One row: its column names (as the database gives them, upper case unless quoted) and values.
class TDbRecord
{
public:
    TDbRecord() = default;
    TDbRecord(QStringList names, QVariantList values) : m_names(std::move(names)), m_values(std::move(values)) {}

    bool isEmpty() const { return m_names.isEmpty(); }
    int count() const { return int(m_names.size()); }
    // The position of a column, found without regard to case; -1 when there is none.
    int indexOf(const QString &name) const;
    QString fieldName(int index) const { return m_names.value(index); }
    QVariant value(int index) const { return m_values.value(index); }
    QVariant value(const QString &name) const { return m_values.value(indexOf(name)); }
    // Sets a column's value, adding the column when the row has none of that name.
    void setValue(const QString &name, const QVariant &value);

private:
    QStringList m_names;
    QVariantList m_values;
};
