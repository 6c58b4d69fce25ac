#pragma once

#include "data/FbCallThread.h"
#include "data/FbTransaction.h"

#include <ibase.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // Seconds the client waits for a server, 0 for its own default. The host must accept the
    // connection within it too.
    int connectTimeout = 0;
    // Seconds one call to a server may take before the link counts as lost, 0 for no bound.
    // It covers the wait for a locked row.
    int answerTimeout = 0;

    bool operator==(const TFbAttachParams &) const = default;
};

// What a call may wait for besides the server's answer.
enum class TFbCallKind {
    Plain,
    // A statement of a write transaction, which may wait for a row another transaction holds.
    MayWaitForLock,
};

// One attachment to a database through Firebird's client library. Every call of the client
// library for this attachment goes through call(). On a server they run on a thread of their
// own (TFbCallThread) while the caller's event loop goes on; a call that gets no answer within
// its deadline is aborted, which closes the link, and counts as a lost connection. The deadline
// is the answer timeout, or within a step what is left of the step's. The embedded engine has
// no link to lose and answers in the caller's thread.
// One call at a time: a call, a detach or a release while another call is waited for is a
// fault of the caller, fatal in a debug build and refused as EDbBusy otherwise.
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

    // Throws EDbConnectFailed with the engine's text as detail. Takes over the attach that
    // attachAhead() began with the same parameters.
    void attach(const TFbAttachParams &params);
    // Begins the attach on a thread of its own and returns at once, so that the caller does
    // other work meanwhile; attach() then waits for it within the attach's own bound, counted
    // from now. Nothing when attached or attaching already.
    void attachAhead(const TFbAttachParams &params);
    // Rolls back the transactions still running, releases the statements and detaches. Never
    // throws. After stopWaiting() or an aborted call nothing is rolled back or released one by
    // one and the detach gets a second: one that does not answer is left to its thread.
    void detach();
    bool isAttached() const { return m_handle != 0; }
    isc_db_handle *handle() { return &m_handle; }
    // A call of the client library is under way, and the caller waits for it.
    bool isWaiting() const { return m_thread && !m_ahead && m_thread->isWaiting(); }
    // The program ends: the running wait ends at once as a lost connection, and the detach
    // that follows waits no longer than a moment.
    void stopWaiting();

    // Every call from now on gets what is left until the deadline as its own, instead of the
    // answer timeout; a forever deadline ends that.
    void setStepDeadline(QDeadlineTimer deadline) { m_stepDeadline = deadline; }
    // Calls made since the last markStep().
    int callsSinceMark() const { return m_callsSinceMark; }
    void markStep() { m_callsSinceMark = 0; }

    // Runs one call of the client library for this attachment. Throws EDbConnectionLost
    // (isNoAnswer) when the answer did not come in time. A call that may wait for a lock shares
    // the lock timeout with the other such calls of its write transaction: when that has run
    // out, the call is cancelled and throws EDbLocked.
    void call(const std::function<void()> &clientCall, TFbCallKind kind = TFbCallKind::Plain);
    // The same for the calls on the way out, which never throw; false when it did not run or
    // got no answer.
    bool callQuietly(const std::function<void()> &clientCall);
    // A call that the client library answers by itself, as it only queues the request for the
    // next one to the server (closing a cursor): on a server it goes with the next hand-over to
    // the attachment's thread instead of one of its own, before that hand-over's call. Until
    // then everything it touches must stay. Never throws.
    void callLater(std::function<void()> clientCall);
    // Runs work that makes several calls of this attachment in one go: on a server the work
    // runs on the attachment's thread, where its calls answer directly, and the caller waits
    // once, with the deadline of one call of its kind, instead of handing every call over and
    // back. The work may touch only what its calls use. What it throws is thrown here.
    void callTogether(const std::function<void()> &work, TFbCallKind kind = TFbCallKind::Plain);
    // The same, returning what the work threw instead of throwing it: what is thrown is the
    // wait's own failure (no answer in time, the lock timeout used up).
    std::exception_ptr callTogetherCaught(const std::function<void()> &work, TFbCallKind kind);
    // Calls made through call() by every attachment of the process, for the benchmark.
    static qint64 callsMade() { return s_callsMade.load(std::memory_order_relaxed); }

    // The statement of this text, prepared on first use, in the running transaction or in a
    // short read-only one of its own. It is in use until every copy of the pointer has gone; a
    // second user of the same text meanwhile gets a second statement.
    std::shared_ptr<TFbStatement> statement(const QString &sql, TFbTransaction *running);

private:
    friend class TFbTransaction;
    void start(TFbTransaction &transaction, int lockTimeoutSeconds);
    void commit(TFbTransaction &transaction);
    void rollback(TFbTransaction &transaction);
    void unregister(TFbTransaction &transaction) { m_transactions.remove(&transaction); }
    void forgetAll();

    static std::shared_ptr<TFbStatement> lease(const std::shared_ptr<TFbStatement> &statement);
    // An attach under way on the attachment's thread; it owns all it touches, as a late one is
    // left to its thread.
    struct TAttachJob;
    struct TAttaching
    {
        TFbAttachParams params;
        std::shared_ptr<TAttachJob> job;
        int boundMs = 0; // 0: none
        QDeadlineTimer deadline;
    };
    TAttaching prepareAttach(const TFbAttachParams &params);
    // prepareAttach() and the attach begun on a new thread of the attachment.
    TAttaching beginAttach(const TFbAttachParams &params);
    // Waits for the attach within its bound and takes its handle.
    void finishAttach(const TAttaching &attaching);
    // The handle of an attach that has come; throws its failure.
    void adopt(const TAttachJob &job);
    // Leaves an attach begun ahead and not taken over: detached when it has come.
    void dropAhead();
    // call() on a server: hands the call to the attachment's thread and waits for it.
    void runOnThread(const std::function<void()> &clientCall, TFbCallKind kind);
    // A call, detach or release while a call is waited for.
    void refuseUnderWait(const char *what) const;
    // The deadline of the next call in milliseconds, 0 for none; throws when a step has none left.
    int callDeadlineMs() const;
    // Ends a call that the deadline or stopWaiting() left running: aborts the link and waits
    // for the call to return, since it uses the caller's buffers.
    [[noreturn]] void abort(TFbCallThread::TOutcome outcome, int deadlineMs);
    // Forgets the transactions and statements without a word to the server: the detach ends them.
    void forgetLocally();
    // The detach on the way out of the program or of an aborted link.
    void leave();

    isc_db_handle m_handle = 0;
    // On a server, and while an attach begun ahead is under way.
    std::unique_ptr<TFbCallThread> m_thread;
    std::optional<TAttaching> m_ahead;
    int m_answerTimeoutMs = 0;
    QDeadlineTimer m_stepDeadline{QDeadlineTimer::Forever};
    // Also counted by work that callTogether() runs on the attachment's thread.
    std::atomic<int> m_callsSinceMark{0};
    // What is left of the lock timeout of the running write transaction, in milliseconds.
    std::optional<qint64> m_lockBudgetMs;
    // A call got no answer and was aborted: the link is closed, nothing more is sent.
    bool m_broken = false;
    bool m_ending = false;
    // Calls that wait for the next hand-over, in order.
    std::vector<std::function<void()>> m_later;
    QSet<TFbTransaction *> m_transactions;
    QHash<QString, QList<std::shared_ptr<TFbStatement>>> m_statements;
    static inline std::atomic<qint64> s_callsMade{0};
};
