#pragma once

#include <ibase.h>

#include <QByteArray>
#include <QVariant>

// Values between Qt's types and the client library's message buffers. Texts travel in the
// attachment's character set, ISO8859_1.
namespace FbValue {

// Points the parameter at a buffer holding the value, in the client-side type that fits the
// value; the engine converts it to the parameter's own type. A null or invalid value is null.
void bind(XSQLVAR &var, QByteArray &buffer, const QVariant &value);

// Gives the column a buffer for its described type.
void allocate(XSQLVAR &var, QByteArray &buffer, short &indicator);

// The column's value in the fetched row; blobs are not read here.
QVariant read(const XSQLVAR &var);

// DATE, TIME and TIMESTAMP in the engine's encoding.
QDate toDate(ISC_DATE value);
ISC_DATE fromDate(const QDate &date);
QTime toTime(ISC_TIME value);
ISC_TIME fromTime(const QTime &time);

} // namespace FbValue
