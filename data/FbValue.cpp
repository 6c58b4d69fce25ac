/*
 * Converts between QVariant values and the XSQLVAR buffers of a statement. bind() picks a
 * client-side type from the QVariant's type, writes the value into a buffer the statement owns and
 * points sqldata at it; allocate() sizes output buffers from the described types, and read()
 * decodes them after a fetch. Dates are day counts from a fixed Julian day, times count tenths of
 * milliseconds.
 */
#include "data/FbValue.h"

#include "common/ZmkError.h"
#include "data/FbAttachment.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

namespace {
// The engine counts days from 17 November 1858, Qt from the Julian day 0.
constexpr qint64 kJulianDayOfDateZero = 2400001;
// The engine counts a time of day in tenths of milliseconds.
constexpr int kTimeUnitsPerMillisecond = 10;

// The nullable bit is always set, so the engine reads the indicator the statement keeps for the
// parameter.
template <class T> void store(XSQLVAR &var, QByteArray &buffer, short type, const T &value)
{
    buffer.resize(sizeof(T));
    std::memcpy(buffer.data(), &value, sizeof(T));
    var.sqltype = short(type | 1);
    var.sqlscale = 0;
    var.sqlsubtype = 0;
    var.sqllen = short(sizeof(T));
}

// memcpy avoids assuming the buffer is aligned for T.
template <class T> T load(const XSQLVAR &var)
{
    T value;
    std::memcpy(&value, var.sqldata, sizeof(T));
    return value;
}

// The scale is a power of ten. Example: 12345 with scale -2 gives the double 123.45; with scale 0
// it gives an int, and a value beyond int's range a qlonglong.
QVariant scaled(qint64 value, short scale)
{
    if (scale == 0)
        return value >= INT_MIN && value <= INT_MAX ? QVariant(int(value)) : QVariant(qlonglong(value));
    return double(value) * std::pow(10.0, scale);
}
} // namespace

namespace FbValue {

QDate toDate(ISC_DATE value)
{
    return QDate::fromJulianDay(qint64(value) + kJulianDayOfDateZero);
}

ISC_DATE fromDate(const QDate &date)
{
    // Example: a date whose Julian day is 2400011 becomes 10.
    return ISC_DATE(date.toJulianDay() - kJulianDayOfDateZero);
}

QTime toTime(ISC_TIME value)
{
    // Integer division drops the last tenth: 123456 units become 12345 ms.
    return QTime::fromMSecsSinceStartOfDay(int(value / kTimeUnitsPerMillisecond));
}

ISC_TIME fromTime(const QTime &time)
{
    return ISC_TIME(time.msecsSinceStartOfDay()) * kTimeUnitsPerMillisecond;
}

void bind(XSQLVAR &var, QByteArray &buffer, const QVariant &value)
{
    const short described = short(var.sqltype & ~1);
    // A null value of any type takes the first case.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        // The described type stays; only the indicator tells the null.
        buffer.resize(qMax<int>(var.sqllen, 8) + 2);
        var.sqltype = short(described | 1);
        break;
    case QMetaType::Bool:
        // Only a boolean parameter gets FB_BOOLEAN; for any other described type 1 or 0 goes as an
        // integer.
        if (described == SQL_BOOLEAN)
            store(var, buffer, SQL_BOOLEAN, FB_BOOLEAN(value.toBool() ? FB_TRUE : FB_FALSE));
        else
            store(var, buffer, SQL_LONG, ISC_LONG(value.toBool() ? 1 : 0));
        break;
    // All these integer types go as 64 bits; ULongLong is not among them and goes as text.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        store(var, buffer, SQL_INT64, ISC_INT64(value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        store(var, buffer, SQL_DOUBLE, value.toDouble());
        break;
    case QMetaType::QDate:
        store(var, buffer, SQL_TYPE_DATE, fromDate(value.toDate()));
        break;
    case QMetaType::QTime:
        store(var, buffer, SQL_TYPE_TIME, fromTime(value.toTime()));
        break;
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        store(var, buffer, SQL_TIMESTAMP, ISC_TIMESTAMP{fromDate(dateTime.date()), fromTime(dateTime.time())});
        break;
    }
    default: {
        // Texts, also for blob columns: the engine makes the blob. The check that every
        // character fits ISO8859_1 ran before.
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                          : value.toString().toLatin1();
        // The length goes into a short prefix, so the check keeps it within range.
        if (bytes.size() > 32765)
            throw EZmkError(QStringLiteral("Der Text ist zu lang für die Datenbank."));
        buffer.resize(sizeof(short) + bytes.size());
        const short length = short(bytes.size());
        std::memcpy(buffer.data(), &length, sizeof length);
        std::memcpy(buffer.data() + sizeof length, bytes.constData(), size_t(bytes.size()));
        var.sqltype = SQL_VARYING | 1;
        var.sqlscale = 0;
        var.sqlsubtype = value.typeId() == QMetaType::QByteArray ? 0 : TFbAttachment::kCharacterSetId;
        var.sqllen = length;
        break;
    }
    }
    // sqldata is set last, since resizing the buffer may move its data.
    var.sqldata = buffer.data();
}

// A varying column needs two more bytes for its length prefix; every buffer gets at least 8 bytes,
// and every column is made nullable so its indicator is always filled.
void allocate(XSQLVAR &var, QByteArray &buffer, short &indicator)
{
    const short type = short(var.sqltype & ~1);
    qsizetype size = var.sqllen;
    if (type == SQL_VARYING)
        size += sizeof(short);
    buffer.resize(qMax<qsizetype>(size, 8));
    var.sqldata = buffer.data();
    var.sqlind = &indicator;
    var.sqltype = short(type | 1);
}

QVariant read(const XSQLVAR &var)
{
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return QVariant();
    // Text of the character set OCTETS is bytes.
    const bool octets = (var.sqlsubtype & 0xff) == 1;
    switch (var.sqltype & ~1) {
    case SQL_TEXT:
        // Fixed-length text comes with its whole described length, any padding included.
        return octets ? QVariant(QByteArray(var.sqldata, var.sqllen))
                      : QVariant(QString::fromLatin1(var.sqldata, var.sqllen));
    case SQL_VARYING: {
        const short length = load<short>(var);
        const char *text = var.sqldata + sizeof(short);
        return octets ? QVariant(QByteArray(text, length)) : QVariant(QString::fromLatin1(text, length));
    }
    case SQL_SHORT:
        return scaled(load<short>(var), var.sqlscale);
    case SQL_LONG:
        return scaled(load<ISC_LONG>(var), var.sqlscale);
    case SQL_INT64:
        return scaled(load<ISC_INT64>(var), var.sqlscale);
    case SQL_FLOAT:
        return double(load<float>(var));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(var);
    case SQL_TYPE_DATE:
        return toDate(load<ISC_DATE>(var));
    case SQL_TYPE_TIME:
        return toTime(load<ISC_TIME>(var));
    case SQL_TIMESTAMP: {
        const auto stamp = load<ISC_TIMESTAMP>(var);
        return QDateTime(toDate(stamp.timestamp_date), toTime(stamp.timestamp_time));
    }
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(var) != FB_FALSE;
    default:
        // Unsupported types throw with the column's alias and the type's number.
        throw EZmkError(QStringLiteral("Spalte %1: Datentyp %2 wird nicht unterstützt.")
                            .arg(QString::fromLatin1(var.aliasname, var.aliasname_length))
                            .arg(var.sqltype & ~1));
    }
}

} // namespace FbValue
