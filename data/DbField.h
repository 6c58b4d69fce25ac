#pragma once

#include "common/DateTime.h"

#include <QString>
#include <QVariant>

// One value of the current row, read in the type the caller needs.
// A null reads as the empty text, 0, 0.0, 0.0 (date-time) or false.
class TDbField
{
public:
    TDbField() = default;
    explicit TDbField(QVariant value) : m_value(std::move(value)) {}

    bool isNull() const { return m_value.isNull() || !m_value.isValid(); }
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    TDateTime asDateTime() const;
    bool asBoolean() const;
    const QVariant &value() const { return m_value; }

private:
    QVariant m_value;
};
