#pragma once

#include "common/ZmkError.h"

class TFbStatus;

namespace DbText {
// What the employee reads when the database cannot be reached.
extern const QString kKeineVerbindung;
// What the employee reads when a row stays locked by another program.
extern const QString kGesperrt;
// What the employee reads of any other database error; the engine's text goes to the log.
extern const QString kDatenbankfehler;
// What the employee reads of an input given while the terminal still waits for the database.
extern const QString kBeschaeftigt;
} // namespace DbText

// Every error of the data layer carries two texts: message() is German and may be shown to the
// employee as it stands; detail() is what the engine said, for the log and the administrator.
class EDbError : public EZmkError
{
public:
    explicit EDbError(QString message, QString detail = QString())
        : EZmkError(std::move(message)), m_detail(std::move(detail))
    {
    }
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

// The transaction cannot go on for something outside the data it writes: a clash, a row held
// past the lock timeout or a lost link. It ends the whole write, which is tried again or
// reported as such, never as a fault of the data.
class EDbTransactionEnded : public EDbError
{
public:
    using EDbError::EDbError;
};

// Another transaction changed the same rows at the same time (an update conflict or a
// deadlock): the whole operation may be tried once more.
class EDbConflict : public EDbTransactionEnded
{
public:
    using EDbTransactionEnded::EDbTransactionEnded;
};

// A row stayed locked by another transaction for the whole lock timeout. Nothing was written;
// the employee may try again later.
class EDbLocked : public EDbTransactionEnded
{
public:
    using EDbTransactionEnded::EDbTransactionEnded;
};

// A key that the table holds already. Not a clash: trying again gives the same answer.
class EDbDuplicateKey : public EDbError
{
public:
    using EDbError::EDbError;
};

// The link to the database broke or the database was shut down; the connection has been dropped.
class EDbConnectionLost : public EDbTransactionEnded
{
public:
    using EDbTransactionEnded::EDbTransactionEnded;
    // The server gave no answer within the deadline of a call, as opposed to an error that
    // came at once: a silent link is not worth a second try in the same input.
    static EDbConnectionLost noAnswer(QString detail)
    {
        EDbConnectionLost error(DbText::kKeineVerbindung, std::move(detail));
        error.m_noAnswer = true;
        return error;
    }
    bool isNoAnswer() const { return m_noAnswer; }

private:
    bool m_noAnswer = false;
};

// The link broke while a write transaction was being committed: the server may have committed
// it or not, and only a look at the data can tell which.
class EDbCommitUnknown : public EDbConnectionLost
{
public:
    explicit EDbCommitUnknown(const EDbConnectionLost &cause) : EDbConnectionLost(cause) {}
};

// The connection is waiting for an answer to another call; it takes no second one meanwhile.
class EDbBusy : public EDbError
{
public:
    using EDbError::EDbError;
};

// A connect failed. The message is the German text for the employee; the detail is what the
// server or the client library said, for the start-up message of an administrator.
class EDbConnectFailed : public EDbError
{
public:
    using EDbError::EDbError;
};


// Throws the failure of a client call as the exception that fits Firebird's error codes.
// The context (a statement's text, or what was being done) goes into the detail.
[[noreturn]] void throwDbError(const TFbStatus &status, const QString &context);
