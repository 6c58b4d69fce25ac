#pragma once

#include "data/FbTransaction.h"

#include <ibase.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class TFbStatement;

// Where and as whom to attach.
struct TFbAttachParams
{
    QString database;
    // Host name or address; empty for the embedded engine.
    QString server;
    int port = 3050;
    QString userName;
    QString password;
    // Seconds the client waits for a server, 0 for its own default.
    int connectTimeout = 0;
};

// One attachment to a database through Firebird's client library. Every call of the client
// library for this attachment goes through this object or the transactions and statements it
// hands out, so that all of them can be moved together onto a thread of their own.
// Statements are prepared once per attachment and kept until it ends.
class TFbAttachment
{
public:
    // The attachment's character set: the database's own, so that the engine converts nothing.
    static constexpr const char *kCharacterSet = "ISO8859_1";
    static constexpr short kCharacterSetId = 21;

    TFbAttachment() = default;
    ~TFbAttachment();
    TFbAttachment(const TFbAttachment &) = delete;
    TFbAttachment &operator=(const TFbAttachment &) = delete;

    // Throws EDbConnectFailed with the engine's text as detail.
    void attach(const TFbAttachParams &params);
    // Rolls back the transactions still running, releases the statements and detaches. Never
    // throws: a broken link is let go as it is.
    void detach();
    bool isAttached() const { return m_handle != 0; }
    isc_db_handle *handle() { return &m_handle; }

    // The statement of this text, prepared on first use, in the running transaction or in a
    // short read-only one of its own. A statement whose rows are still being read is not handed
    // out twice: a second user of the same text gets a second one.
    std::shared_ptr<TFbStatement> statement(const QString &sql, TFbTransaction *running);

private:
    friend class TFbTransaction;
    void start(TFbTransaction &transaction, int lockTimeoutSeconds);
    void commit(TFbTransaction &transaction);
    void rollback(TFbTransaction &transaction);
    void unregister(TFbTransaction &transaction) { m_transactions.remove(&transaction); }
    void forgetAll();

    isc_db_handle m_handle = 0;
    QSet<TFbTransaction *> m_transactions;
    QHash<QString, QList<std::shared_ptr<TFbStatement>>> m_statements;
};
