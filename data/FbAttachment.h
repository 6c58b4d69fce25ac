#pragma once

#include "data/FbCallThread.h"
#include "data/FbTransaction.h"

#include <ibase.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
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
    // Seconds one call to a server may take before the link counts as lost, 0 for no bound.
    // It covers the wait for a locked row.
    int answerTimeout = 0;
};

// One attachment to a database through Firebird's client library. Every call of the client
// library for this attachment goes through call(). On a server they run on a thread of their
// own (TFbCallThread) while the caller's event loop goes on; a call that gets no answer within
// the answer timeout is aborted, which closes the link, and counts as a lost connection. The
// embedded engine has no link to lose and answers in the caller's thread.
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
    // A call of the client library is under way, and the caller waits for it.
    bool isWaiting() const { return m_thread && m_thread->isWaiting(); }
    // Ends the running wait at once as a lost connection.
    void interruptWait();
    // Asks the server whether the link still works; throws as a call does.
    void ping();
    // Milliseconds since the server last answered a call.
    qint64 msecsSinceAnswer() const { return m_lastAnswer.elapsed(); }

    // Runs one call of the client library for this attachment. Throws EDbConnectionLost
    // (isNoAnswer) when the answer did not come in time, EDbBusy while another call is waited for.
    void call(const std::function<void()> &clientCall);
    // The same for the calls on the way out, which never throw; false when it did not run or
    // got no answer.
    bool callQuietly(const std::function<void()> &clientCall);
    // Calls made through call() by every attachment of the process, for the benchmark.
    static qint64 callsMade() { return s_callsMade.load(std::memory_order_relaxed); }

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

    void attachOnThread(const QByteArray &path, const QByteArray &dpb, int deadlineMs);

    isc_db_handle m_handle = 0;
    // On a server only.
    std::unique_ptr<TFbCallThread> m_thread;
    int m_answerTimeoutMs = 0;
    // A call got no answer and was aborted: the link is closed, nothing more is sent.
    bool m_broken = false;
    QElapsedTimer m_lastAnswer;
    QSet<TFbTransaction *> m_transactions;
    QHash<QString, QList<std::shared_ptr<TFbStatement>>> m_statements;
    static inline std::atomic<qint64> s_callsMade{0};
};
