#pragma once

#include "data/DbErrors.h"
#include "data/FbAttachment.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class TFbStatement;

// The database connection: a Firebird database on a server or, with an empty server name,
// through the embedded engine. Nothing connects by itself: every dataset on a closed
// connection refuses to work.
//
// Transactions are chosen by purpose. Between startTransaction() and commit() or rollback()
// every statement runs in one read-write transaction that waits for a locked row no longer
// than the lock timeout. While reads are gathered (beginReads() to endReads()), the first select
// starts one read-only read-committed transaction that the following ones share, because a
// transaction costs far more than a keyed lookup; it ends with the gathering, before a write
// transaction and before a wait for the user. Any other statement commits by itself: a select
// in a read-only transaction of its own, held while it is open, a change in a read-write one.
// A connection whose link to the server broke is recognised from the error and dropped, so
// that the next connect starts afresh. On a server every call is bounded by answerTimeout(),
// or within a step (TDbStep) by what is left of the step's answerTimeout(); the caller's event
// loop runs while it waits (TFbAttachment).
class TDbConnection : public QObject
{
    Q_OBJECT

public:
    // What the employee reads when the database cannot be reached.
    static const QString &kKeineVerbindung;
    // Seconds a connect waits for the server before giving up.
    static constexpr int kDefaultConnectTimeout = 10;
    // Seconds a write waits for a row that another transaction holds.
    static constexpr int kDefaultLockTimeout = 5;

    explicit TDbConnection(QObject *parent = nullptr);
    ~TDbConnection() override;

    QString database() const { return m_database; }
    void setDatabase(const QString &database) { m_database = database; }
    // Host name or address; empty for the embedded engine.
    QString server() const { return m_server; }
    void setServer(const QString &server) { m_server = server; }
    // TCP port as text; empty or not a number means the client's default.
    QString port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    void setPassword(const QString &password) { m_password = password; }
    // The client library the settings name. libfbclient reaches both the embedded engine and
    // a server, so this only documents the choice.
    QString clientLibrary() const { return m_clientLibrary; }
    void setClientLibrary(const QString &library) { m_clientLibrary = library; }
    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int lockTimeout() const { return m_lockTimeout; }
    void setLockTimeout(int seconds) { m_lockTimeout = seconds; }

    // Opens the connection; throws EDbConnectFailed with the German text of an unreachable
    // database and the engine's text as detail, also when the server does not answer within
    // the connect timeout.
    void open();
    // Begins the connect that the next open() completes and returns at once, so that the
    // caller builds its window meanwhile. The connect's bound counts from here; its failure is
    // open()'s.
    void openAhead();
    // Never while a call is waited for: that call still needs the connection.
    void close();
    // False too once work run together() has lost the link, before the drop that follows it.
    bool isConnected() const { return m_attachment.isAttached() && !m_dropWhenBack.load(std::memory_order_relaxed); }
    // Seconds one call, or one step, to a server may take before the link counts as lost: the
    // connect timeout, or more where a locked row may be waited for; 0 for no bound.
    int answerTimeout() const;

    // A call is under way on a server and the caller's event loop runs while it waits: nothing
    // else may use the connection meanwhile.
    bool isWaiting() const { return m_attachment.isWaiting(); }
    // The program ends: a call that is waited for gives up at once as a lost connection, and
    // no connect is tried any more.
    void stopWaiting();
    // The program ends: nothing more is waited for, and nothing that waits for the user opens.
    bool isStopped() const { return m_stopped; }
    // A connection to a server that broke while it was idle, e.g. by a restart of the server,
    // is made afresh when the next call finds it broken, provided that call is the first since
    // this or since the start of a step: nothing has been done that a second try would repeat.
    // A server that does not answer is not tried twice. Sends nothing itself.
    void reconnectIfLost();

    // A step answers one input of the user: every call in it shares one bound, answerTimeout()
    // from the outermost beginStep(). Nests; TDbStep is the scope of one.
    void beginStep();
    void endStep();

    // Throws EDbConnectionLost unless the connection is open. Every dataset calls it before
    // touching the database.
    void requireConnected() const;

    // One read-write transaction for everything until commit() or rollback(). A lock timeout
    // of -1 takes the connection's.
    void startTransaction(int lockTimeoutSeconds = -1);
    void commit();
    // Never throws: it runs on the way out of failures.
    void rollback();
    bool inTransaction() const { return m_transaction != nullptr; }

    // Gathers the reads until the matching endReads() into one transaction of the kind the
    // outermost one asks for (Read or Snapshot). Nests.
    void beginReads(TDbTransactionKind kind = TDbTransactionKind::Read);
    void endReads();
    // What suspendReads() ended, for resumeReads().
    struct TSuspended
    {
        int reads = 0;
        int steps = 0;
    };
    // Ends the gathered reads' transaction and gathers no more until resumeReads(): nothing may
    // hold a transaction open while the terminal waits for the user. The running step's bound
    // ends too; resumeReads() starts a fresh one, as what follows answers a new input.
    TSuspended suspendReads();
    void resumeReads(TSuspended suspended);

    // For the datasets of this layer, called inside guarded(): the prepared statement of this
    // text (positional "?").
    std::shared_ptr<TFbStatement> statement(const QString &sql);
    // The running transaction that the statement may share, or null: then the statement runs
    // in one of its own (ownTransaction()), which commits it by itself.
    TFbTransaction *sharedTransaction(const TFbStatement &statement);
    std::unique_ptr<TFbTransaction> ownTransaction(const TFbStatement &statement);
    // Runs a piece of work on the attachment; a broken link drops the connection before the
    // error goes on, and every error is logged with the engine's text.
    template <class F> decltype(auto) guarded(F &&work)
    {
        try {
            return work();
        } catch (const EDbError &e) {
            failed(e);
            throw;
        }
    }
    // The same for work that builds on nothing it kept of the connection, such as a statement
    // run from its text: when its first call is the first since reconnectIfLost() or the
    // start of a step and finds the link broken, it runs once more on a fresh connection.
    template <class F> decltype(auto) reconnecting(F &&work)
    {
        const bool mayRetry = m_retryArmed && !m_transaction && m_attachment.callsSinceMark() == 0;
        try {
            return work();
        } catch (const EDbConnectionLost &e) {
            failed(e);
            if (!mayRetry || !m_lostOnFirstCall || e.isNoAnswer() || !reopenForRetry())
                throw;
        } catch (const EDbError &e) {
            failed(e);
            throw;
        }
        return guarded(std::forward<F>(work));
    }

    // Runs work that makes many calls, such as every statement of a write, in one hand-over to
    // the attachment's thread on a server (TFbAttachment::callTogether), bounded like one call
    // of its kind. The work runs on that thread: it may use this connection's datasets and plain
    // data, nothing of the windows. A link it loses drops the connection once it has returned;
    // meanwhile isConnected() tells false. What it throws is thrown here.
    void together(const std::function<void()> &work, TFbCallKind kind = TFbCallKind::Plain);

signals:
    void afterConnect();
    void afterDisconnect();

private:
    TFbAttachParams attachParams() const;
    // Forgets the attachment and its state; the next open() attaches afresh.
    void drop();
    void failed(const EDbError &error);
    // Starts the transaction of gathered reads.
    void startReadTransaction();
    // The server's clock against this terminal's, once per connect, in the transaction just begun.
    void logClockIfPending();
    // Commits the transaction of gathered reads, if one runs. Never throws.
    void endReadTransaction();
    // Connects afresh for reconnecting(); false when that fails.
    bool reopenForRetry();
    void startStepBound();

    QString m_database;
    QString m_server;
    QString m_port = QStringLiteral("3050");
    QString m_userName;
    QString m_password;
    QString m_clientLibrary = QStringLiteral("fbclient.dll");
    int m_connectTimeout = kDefaultConnectTimeout;
    int m_lockTimeout = kDefaultLockTimeout;
    TFbAttachment m_attachment;
    // The running transaction: gathered reads or a write, or none.
    std::unique_ptr<TFbTransaction> m_transaction;
    int m_readDepth = 0;
    TDbTransactionKind m_readKind = TDbTransactionKind::Read;
    int m_stepDepth = 0;
    // The next first call may reconnect a broken link and go again.
    bool m_retryArmed = false;
    // The first call since then found the link broken; told by the first failed() that saw it,
    // before the drop of the connection makes calls of its own.
    bool m_lostOnFirstCall = false;
    bool m_stopped = false;
    // Connected to a server, its clock not yet read.
    bool m_clockPending = false;
    // Work run by together() is under way on the attachment's thread.
    bool m_together = false;
    // That work lost the link: the connection is dropped once it has returned. Read by
    // isConnected() on either thread.
    std::atomic<bool> m_dropWhenBack{false};
};
