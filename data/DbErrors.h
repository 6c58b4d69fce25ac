#pragma once

#include "common/ZmkError.h"

// Another transaction changed or locked the same rows at the same time (an update conflict or
// a deadlock, or a key inserted twice): the whole operation may be tried once more.
class EDbConflict : public EZmkError
{
public:
    using EZmkError::EZmkError;
};

// The link to the database broke; the connection has been dropped.
class EDbConnectionLost : public EZmkError
{
public:
    using EZmkError::EZmkError;
};

// A connect failed. The message is the German text for the employee; the detail is what the
// server or the client library said, for the start-up message of an administrator.
class EDbConnectFailed : public EZmkError
{
public:
    EDbConnectFailed(QString message, QString detail) : EZmkError(std::move(message)), m_detail(std::move(detail)) {}
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};
