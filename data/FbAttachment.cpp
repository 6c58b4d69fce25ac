/*
 * Holds one attachment of the client library to a database, and routes each client call through
 * it. For a server, the attach and later calls run on a TFbCallThread, so each call can be
 * bounded: by the step's deadline or the answer timeout, and for a write that may wait for a lock,
 * by a budget taken from the lock timeout. A call that runs out is cancelled, or the link is
 * aborted and marked broken. An attach may start ahead and be taken over by attach(). The
 * attachment tracks its transactions and cached statements, and rolls back, releases or forgets
 * them when it detaches.
 */
#include "data/FbAttachment.h"

#include "data/DbErrors.h"
#include "data/FbStatement.h"
#include "data/FbParamBlock.h"
#include "data/FbStatus.h"
#include "data/TcpProbe.h"

#include <QByteArray>

#include <QElapsedTimer>

#include <exception>
#include <optional>
#include <utility>

namespace {
// The attachment whose callTogether() work runs on this thread: its calls answer directly.
thread_local const TFbAttachment *t_workingTogether = nullptr;
} // namespace

TFbAttachment::~TFbAttachment()
{
    detach();
}

// The state of one attach, shared through a shared_ptr between the caller and the call thread, so
// a job that is abandoned can still be written and detached by its thread.
struct TFbAttachment::TAttachJob
{
    bool onServer = false;
    QString host;
    int port = 0;
    int connectTimeout = 0;
    QByteArray path;
    QByteArray dpb;
    std::optional<QString> unreachable;
    TFbStatus status;
    isc_db_handle handle = 0;

    void run()
    {
        // The TCP probe runs only for a server with a connect timeout; an unreachable host ends
        // the job without any call to the client library.
        if (onServer && connectTimeout > 0) {
            unreachable = probeTcp(host, port, connectTimeout);
            if (unreachable)
                return;
        }
        isc_attach_database(status.vector(), 0, path.constData(), &handle, short(dpb.size()), dpb.constData());
    }
};

namespace {
// The bound in milliseconds for a detach when leaving a link or dropping an attach started ahead.
constexpr int kLeaveMs = 1000;
} // namespace

void TFbAttachment::attach(const TFbAttachParams &params)
{
    if (isAttached())
        return;
    std::optional<TAttaching> ahead;
    // An attach started ahead with the same parameters is taken over. One with other parameters is
    // dropped, and the attach starts anew.
    if (m_ahead && m_ahead->params == params)
        ahead = std::exchange(m_ahead, std::nullopt);
    else if (m_ahead)
        dropAhead();
    m_broken = false;
    m_ending = false;
    m_lockBudgetMs.reset();
    // For example, an answer timeout of 5 gives 5000 ms. The embedded engine gets 0, which means
    // no bound.
    m_answerTimeoutMs = params.server.isEmpty() ? 0 : params.answerTimeout * 1000;
    if (ahead) {
        // Its deadline counts from when it began, so the time already spent ahead counts against
        // the bound.
        finishAttach(*ahead);
        return;
    }
    if (params.server.isEmpty()) {
        // The embedded engine answers in the caller's thread.
        const TAttaching attaching = prepareAttach(params);
        attaching.job->run();
        adopt(*attaching.job);
        return;
    }
    finishAttach(beginAttach(params));
}

void TFbAttachment::attachAhead(const TFbAttachParams &params)
{
    // There is at most one attach ahead, and none once attached.
    if (!isAttached() && !m_ahead)
        m_ahead = beginAttach(params);
}

TFbAttachment::TAttaching TFbAttachment::beginAttach(const TFbAttachParams &params)
{
    TAttaching attaching = prepareAttach(params);
    // Each attach to a server gets a new call thread. post() starts the job without waiting for
    // it; finishAttach waits.
    m_thread = std::make_unique<TFbCallThread>();
    m_thread->post([job = attaching.job] { job->run(); });
    return attaching;
}

TFbAttachment::TAttaching TFbAttachment::prepareAttach(const TFbAttachParams &params)
{
    TFbParamBlock dpb(isc_dpb_version1);
    dpb.add(isc_dpb_user_name, params.userName.toUtf8());
    dpb.add(isc_dpb_password, params.password.toUtf8());
    dpb.add(isc_dpb_lc_ctype, QByteArray(kCharacterSet));
    if (params.connectTimeout > 0)
        dpb.add(isc_dpb_connect_timeout, params.connectTimeout);
    auto job = std::make_shared<TAttachJob>();
    job->onServer = !params.server.isEmpty();
    job->host = params.server;
    job->port = params.port;
    job->connectTimeout = params.connectTimeout;
    // For example, server "h", port 3050 and database "/d/x.fdb" give "h/3050:/d/x.fdb"; the
    // embedded engine takes the database path alone.
    job->path = job->onServer
                    ? QStringLiteral("%1/%2:%3").arg(params.server).arg(params.port).arg(params.database).toLocal8Bit()
                    : params.database.toLocal8Bit();
    job->dpb = QByteArray(dpb.data(), dpb.size());
    TAttaching attaching{params, job, 0, QDeadlineTimer(QDeadlineTimer::Forever)};
    if (job->onServer) {
        // The client bounds the connect itself; the bound only catches what it lets through.
        attaching.boundMs = params.connectTimeout > 0 ? (params.connectTimeout + 1) * 1000 : params.answerTimeout * 1000;
        if (attaching.boundMs > 0)
            attaching.deadline = QDeadlineTimer(attaching.boundMs);
    }
    return attaching;
}

void TFbAttachment::finishAttach(const TAttaching &attaching)
{
    const TFbAttachParams &params = attaching.params;
    const std::shared_ptr<TAttachJob> job = attaching.job;
    const int deadlineMs =
        attaching.deadline.isForever() ? 0 : int(std::max<qint64>(1, attaching.deadline.remainingTime()));
    const auto outcome = m_thread->waitFor(deadlineMs);
    if (outcome != TFbCallThread::TOutcome::Done) {
        // Before the attach there is no handle to abort it by: a late attach is left to its thread.
        m_thread->abandon([job] {
            TFbStatus ignored;
            if (job->handle)
                isc_detach_database(ignored.vector(), &job->handle);
        });
        m_thread.reset();
        throw EDbConnectFailed(DbText::kKeineVerbindung,
                               outcome == TFbCallThread::TOutcome::Late
                                   ? QStringLiteral("Der Server %1:%2 antwortet nicht (%3 ms)")
                                         .arg(params.server)
                                         .arg(params.port)
                                         .arg(attaching.boundMs)
                                   : QStringLiteral("Warten abgebrochen"));
    }
    // The embedded engine answers in the caller's thread from now on, and a failed attach
    // leaves nothing to call.
    if (!job->onServer || job->unreachable || job->status.failed())
        m_thread.reset();
    // adopt() throws for a failed attach, and only after the thread has been dropped.
    adopt(*job);
}

void TFbAttachment::adopt(const TAttachJob &job)
{
    // A probe result is reported in preference to the client library's status.
    if (job.unreachable || job.status.failed())
        throw EDbConnectFailed(DbText::kKeineVerbindung, job.unreachable ? *job.unreachable : job.status.text());
    m_handle = job.handle;
}

void TFbAttachment::dropAhead()
{
    // m_ahead is cleared first, so a later detach or attach does not drop it a second time.
    const std::shared_ptr<TAttachJob> job = std::exchange(m_ahead, std::nullopt)->job;
    const auto detachJob = [job] {
        TFbStatus ignored;
        if (job->handle)
            isc_detach_database(ignored.vector(), &job->handle);
    };
    // An attach still under way is left to its thread, which detaches when it has come.
    if (m_thread->isWaiting())
        m_thread->abandon(detachJob);
    else if (m_thread->run(detachJob, kLeaveMs) != TFbCallThread::TOutcome::Done)
        m_thread->abandon({});
    m_thread.reset();
}

void TFbAttachment::detach()
{
    if (m_ahead)
        dropAhead();
    if (!isAttached())
        return;
    if (isWaiting())
        refuseUnderWait("detach");
    // An ending or broken link goes through leave(), which forgets the local objects instead of
    // rolling back over a link that may not answer.
    if ((m_ending || m_broken) && m_thread) {
        leave();
        return;
    }
    // Open transactions are rolled back and statements released while the handle is still valid,
    // before the detach.
    forgetAll();
    TFbStatus status;
    callQuietly([&] { isc_detach_database(status.vector(), &m_handle); });
    m_handle = 0;
    m_thread.reset();
}

void TFbAttachment::leave()
{
    // The server ends the transactions and statements with the attachment, and the client its
    // own part of them. An aborted link answers the detach at once; its detach is needed all
    // the same, or the client library's clean-up at exit meets the aborted attachment.
    forgetLocally();
    struct TDetach
    {
        TFbStatus status;
        isc_db_handle handle = 0;
    };
    auto job = std::make_shared<TDetach>();
    // The handle moves into the job, so an abandoned thread can still finish the detach with it.
    job->handle = std::exchange(m_handle, 0);
    if (m_thread->run([job] { isc_detach_database(job->status.vector(), &job->handle); }, kLeaveMs)
        != TFbCallThread::TOutcome::Done)
        m_thread->abandon({});
    m_thread.reset();
}

void TFbAttachment::refuseUnderWait(const char *what) const
{
#ifndef NDEBUG
    qFatal("TFbAttachment: %s while a client call is waited for", what);
#else
    throw EDbBusy(DbText::kBeschaeftigt, QStringLiteral("%1 while a client call is waited for").arg(QLatin1String(what)));
#endif
}

// For example, with a step deadline 800 ms away the call gets 800 ms; with no step, it gets the
// answer timeout. Once the step's time has passed, the call fails as a lost connection before
// anything is sent.
int TFbAttachment::callDeadlineMs() const
{
    if (m_stepDeadline.isForever())
        return m_answerTimeoutMs;
    const qint64 left = m_stepDeadline.remainingTime();
    if (left <= 0)
        throw EDbConnectionLost::noAnswer(QStringLiteral("Die Zeit des Schritts ist abgelaufen"));
    return int(left);
}

void TFbAttachment::call(const std::function<void()> &clientCall, TFbCallKind kind)
{
    // Calls are counted whether they run directly or on the thread.
    ++m_callsSinceMark;
    s_callsMade.fetch_add(1, std::memory_order_relaxed);
    // With no thread (the embedded engine, or after a failed attach), or inside callTogether work,
    // the call runs in the caller's thread.
    if (!m_thread || t_workingTogether == this) {
        clientCall();
        return;
    }
    runOnThread(clientCall, kind);
}

void TFbAttachment::runOnThread(const std::function<void()> &clientCall, TFbCallKind kind)
{
    if (m_thread->isWaiting())
        refuseUnderWait("call");
    // After an abort, every call fails until a new attach.
    if (m_broken)
        throw EDbConnectionLost::noAnswer(QStringLiteral("link closed after a call without answer"));
    int deadlineMs = callDeadlineMs();
    const bool budgeted = kind == TFbCallKind::MayWaitForLock && m_lockBudgetMs;
    bool byBudget = false;
    // The lock budget can shorten the bound. For example, a budget of 3000 against a deadline of
    // 10000 gives 3000 and marks byBudget; with no deadline (0), the budget applies as well.
    if (budgeted && (deadlineMs <= 0 || *m_lockBudgetMs < deadlineMs)) {
        deadlineMs = int(std::max<qint64>(1, *m_lockBudgetMs));
        byBudget = true;
    }
    QElapsedTimer clock;
    clock.start();
    // Deferred calls go first, in order, on the thread, within the same bound as this call.
    auto outcome = m_later.empty() ? m_thread->run(clientCall, deadlineMs)
                                   : m_thread->run(
                                         [&clientCall, later = std::exchange(m_later, {})] {
                                             for (const auto &call : later)
                                                 call();
                                             clientCall();
                                         },
                                         deadlineMs);
    if (budgeted)
        *m_lockBudgetMs -= clock.elapsed();
    if (outcome == TFbCallThread::TOutcome::Done)
        return;
    if (outcome == TFbCallThread::TOutcome::Late && byBudget) {
        // The write's lock timeout is used up, most likely by a row held elsewhere: the request
        // is cancelled, which keeps the link, and the write ends as one whose row stayed held.
        TFbStatus ignored;
        fb_cancel_operation(ignored.vector(), &m_handle, fb_cancel_raise);
        constexpr int kCancelAnswerMs = 1000;
        // If the cancelled call does not answer within a second, it falls through to abort like
        // any late call.
        outcome = m_thread->waitLonger(kCancelAnswerMs);
        if (outcome == TFbCallThread::TOutcome::Done)
            throw EDbLocked(DbText::kGesperrt,
                            QStringLiteral("Sperrwartezeit der Transaktion nach %1 ms aufgebraucht").arg(clock.elapsed()));
    }
    // This is reached by a late call outside the budget, an interrupted wait, or a cancel that got
    // no answer.
    abort(outcome, deadlineMs);
}

void TFbAttachment::abort(TFbCallThread::TOutcome outcome, int deadlineMs)
{
    // Closing the link ends the call at once; till it has returned it still uses the
    // caller's buffers, so it is waited for.
    TFbStatus ignored;
    fb_cancel_operation(ignored.vector(), &m_handle, fb_cancel_abort);
    m_thread->finish();
    m_broken = true;
    throw EDbConnectionLost::noAnswer(outcome == TFbCallThread::TOutcome::Late
                                          ? QStringLiteral("Der Server antwortet nicht (%1 ms)").arg(deadlineMs)
                                          : QStringLiteral("Warten abgebrochen"));
}

void TFbAttachment::callLater(std::function<void()> clientCall)
{
    ++m_callsSinceMark;
    s_callsMade.fetch_add(1, std::memory_order_relaxed);
    if (!m_thread || t_workingTogether == this)
        clientCall();
    else
        m_later.push_back(std::move(clientCall));
}

void TFbAttachment::callTogether(const std::function<void()> &work, TFbCallKind kind)
{
    // An exception thrown by the work comes back as an exception_ptr and is rethrown here in the
    // caller's thread.
    if (const std::exception_ptr failure = callTogetherCaught(work, kind))
        std::rethrow_exception(failure);
}

std::exception_ptr TFbAttachment::callTogetherCaught(const std::function<void()> &work, TFbCallKind kind)
{
    std::exception_ptr failure;
    const auto caught = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (!m_thread || t_workingTogether == this) {
        caught();
        return failure;
    }
    // The whole work runs on the call thread under one bound. t_workingTogether lets each of its
    // client calls run there directly.
    runOnThread(
        [&] {
            t_workingTogether = this;
            caught();
            t_workingTogether = nullptr;
        },
        kind);
    return failure;
}

bool TFbAttachment::callQuietly(const std::function<void()> &clientCall)
{
    try {
        call(clientCall);
        return true;
    } catch (const EDbError &) {
        // Only EDbError is swallowed; any other exception still goes on.
        return false;
    }
}

void TFbAttachment::stopWaiting()
{
    // m_ending makes the next detach leave() instead of rolling back over the link.
    m_ending = true;
    if (m_thread)
        m_thread->interrupt();
}

void TFbAttachment::forgetLocally()
{
    // Nothing is sent to the server here: pending deferred calls are dropped, and each transaction
    // and statement only forgets its handle.
    m_later.clear();
    for (TFbTransaction *transaction : std::as_const(m_transactions))
        transaction->forget();
    m_transactions.clear();
    for (const auto &list : std::as_const(m_statements)) {
        for (const auto &statement : list)
            statement->forget();
    }
    m_statements.clear();
    m_lockBudgetMs.reset();
}

void TFbAttachment::forgetAll()
{
    for (TFbTransaction *transaction : std::as_const(m_transactions)) {
        TFbStatus status;
        if (transaction->m_handle)
            callQuietly([&] { isc_rollback_transaction(status.vector(), &transaction->m_handle); });
        transaction->forget();
    }
    m_transactions.clear();
    for (const auto &list : std::as_const(m_statements)) {
        for (const auto &statement : list)
            statement->release();
    }
    m_statements.clear();
    m_lockBudgetMs.reset();
}

void TFbAttachment::start(TFbTransaction &transaction, int lockTimeoutSeconds)
{
    if (!isAttached())
        throw EDbConnectionLost(DbText::kKeineVerbindung, QStringLiteral("no attachment"));
    QByteArray tpb;
    // A Read transaction is read committed with record versions and does not wait. A Snapshot is a
    // read-only concurrency transaction and does not wait. A Write is read committed without
    // record versions, and waits with the given lock timeout.
    tpb.append(char(isc_tpb_version3));
    if (transaction.kind() == TDbTransactionKind::Read) {
        tpb.append(char(isc_tpb_read));
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
        tpb.append(char(isc_tpb_nowait));
    } else if (transaction.kind() == TDbTransactionKind::Snapshot) {
        tpb.append(char(isc_tpb_read));
        tpb.append(char(isc_tpb_concurrency));
        tpb.append(char(isc_tpb_nowait));
    } else {
        tpb.append(char(isc_tpb_write));
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_no_rec_version));
        tpb.append(char(isc_tpb_wait));
        tpb.append(char(isc_tpb_lock_timeout));
        tpb.append(char(4));
        for (int i = 0; i < 4; ++i)
            tpb.append(char((lockTimeoutSeconds >> (8 * i)) & 0xff));
    }
    TFbStatus status;
    try {
        call([&] {
            isc_start_transaction(status.vector(), &transaction.m_handle, 1, &m_handle, unsigned(tpb.size()),
                                  tpb.constData());
        });
    } catch (const EDbError &) {
        // A transaction that did not start is detached from this attachment, so it is neither
        // tracked nor used.
        transaction.m_handle = 0;
        transaction.m_attachment = nullptr;
        throw;
    }
    if (status.failed()) {
        transaction.m_handle = 0;
        transaction.m_attachment = nullptr;
        throwDbError(status, QStringLiteral("start transaction"));
    }
    // Tracked so that detaching can roll it back or forget it.
    m_transactions.insert(&transaction);
    // The lock timeout bounds each wait on the server; the budget bounds them all together.
    if (transaction.kind() == TDbTransactionKind::Write && lockTimeoutSeconds > 0)
        m_lockBudgetMs = qint64(lockTimeoutSeconds) * 1000;
}

void TFbAttachment::commit(TFbTransaction &transaction)
{
    // The budget belongs to the write that ends here.
    if (transaction.kind() == TDbTransactionKind::Write)
        m_lockBudgetMs.reset();
    TFbStatus status;
    try {
        call([&] { isc_commit_transaction(status.vector(), &transaction.m_handle); });
        if (!status.failed())
            return;
        TFbStatus ignored;
        // A failed commit is rolled back quietly, so the server's transaction does not stay open;
        // then the commit error goes on.
        callQuietly([&] { isc_rollback_transaction(ignored.vector(), &transaction.m_handle); });
        transaction.m_handle = 0;
        throwDbError(status, QStringLiteral("commit"));
    } catch (const EDbConnectionLost &e) {
        transaction.m_handle = 0;
        // The request may have reached the server before the link went.
        if (transaction.kind() == TDbTransactionKind::Write)
            throw EDbCommitUnknown(e);
        throw;
    }
}

void TFbAttachment::rollback(TFbTransaction &transaction)
{
    if (transaction.kind() == TDbTransactionKind::Write)
        m_lockBudgetMs.reset();
    TFbStatus status;
    // Failures are ignored, and the handle is cleared either way.
    callQuietly([&] { isc_rollback_transaction(status.vector(), &transaction.m_handle); });
    transaction.m_handle = 0;
}

std::shared_ptr<TFbStatement> TFbAttachment::statement(const QString &sql, TFbTransaction *running)
{
    if (!isAttached())
        throw EDbConnectionLost(DbText::kKeineVerbindung, QStringLiteral("no attachment"));
    // Statements are cached by their exact SQL text, and the first one not in use is leased.
    QList<std::shared_ptr<TFbStatement>> &list = m_statements[sql];
    for (const auto &statement : std::as_const(list)) {
        if (!statement->m_inUse)
            return lease(statement);
    }
    std::optional<TFbTransaction> own;
    if (!running || !running->isActive())
        running = &own.emplace(*this, TDbTransactionKind::Read, 0);
    auto statement = std::make_shared<TFbStatement>(*this, sql, *running);
    list << statement;
    return lease(statement);
}

std::shared_ptr<TFbStatement> TFbAttachment::lease(const std::shared_ptr<TFbStatement> &statement)
{
    // In use until the last copy of the lease goes; the lease keeps the statement, which may
    // outlive the attachment's cache.
    statement->m_inUse = true;
    // The lease holds the owning pointer in its deleter. When the last copy goes, m_inUse is
    // cleared and the owner is released.
    return std::shared_ptr<TFbStatement>(statement.get(), [owner = statement](TFbStatement *s) { s->m_inUse = false; });
}
