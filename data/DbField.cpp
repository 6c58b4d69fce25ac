/*
 * Converts a field's stored value into the plain type the caller asks for; a null field gives an
 * empty string, zero or false instead, so callers need no null check of their own.
 */
#include "data/DbField.h"

#include <QDateTime>

QString TDbField::asString() const
{
    if (isNull())
        return QString();
    // Bytes (of a binary blob or of the character set OCTETS) are taken as the attachment's
    // character set.
    if (m_value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(m_value.toByteArray());
    return m_value.toString();
}

int TDbField::asInteger() const
{
    return isNull() ? 0 : m_value.toInt();
}

double TDbField::asFloat() const
{
    return isNull() ? 0.0 : m_value.toDouble();
}

TDateTime TDbField::asDateTime() const
{
    if (isNull())
        return 0.0;
    switch (m_value.typeId()) {
    case QMetaType::QDate:
        return DateTime::fromQDate(m_value.toDate());
    case QMetaType::QTime:
        return DateTime::fromQTime(m_value.toTime());
    case QMetaType::QDateTime:
        return DateTime::fromQDateTime(m_value.toDateTime());
    default:
        // Any other type, such as a number, is taken as the TDateTime's day count as it stands.
        return m_value.toDouble();
    }
}

bool TDbField::asBoolean() const
{
    if (isNull())
        return false;
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool();
    // A numeric flag counts as true when nonzero: 1 gives true, 0 false.
    return m_value.toInt() != 0;
}
