#pragma once

#include <ibase.h>

#include <QString>

// The status vector of one call of Firebird's client library.
class TFbStatus
{
public:
    ISC_STATUS *vector() { return m_vector; }
    bool failed() const { return m_vector[0] == isc_arg_gds && m_vector[1] != 0; }
    // Whether the error carries this code of Firebird's, at any depth of the vector.
    bool contains(ISC_STATUS code) const;
    // The engine's own text, all its lines joined; for the log, never for the employee.
    QString text() const;

private:
    ISC_STATUS_ARRAY m_vector = {};
};
