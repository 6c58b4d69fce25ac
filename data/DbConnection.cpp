#include "data/DbConnection.h"

#include "common/Log.h"
#include "data/FbStatement.h"
#include "data/ServerClock.h"

#include <algorithm>
#include <exception>
#include <utility>

const QString &TDbConnection::kKeineVerbindung = DbText::kKeineVerbindung;

TDbConnection::TDbConnection(QObject *parent) : QObject(parent) {}

TDbConnection::~TDbConnection()
{
    m_transaction.reset();
    m_attachment.detach();
}

int TDbConnection::answerTimeout() const
{
    if (m_connectTimeout <= 0)
        return 0;
    // A call may wait the lock timeout for a row that another program holds; the server then
    // answers a moment after it.
    return std::max(m_connectTimeout, m_lockTimeout + 1);
}

void TDbConnection::open()
{
    if (isConnected())
        return;
    if (m_stopped)
        throw EDbConnectFailed(kKeineVerbindung, QStringLiteral("the program ends"));
    try {
        m_attachment.attach(attachParams());
    } catch (const EDbConnectFailed &e) {
        zmkLog(QStringLiteral("Verbindung fehlgeschlagen: ") + e.detail());
        throw;
    }
    const QString where = m_server.isEmpty() ? QStringLiteral("eingebettet") : m_server;
    zmkLog(QStringLiteral("Verbindung hergestellt: %1, %2").arg(where, m_database));
    emit afterConnect();
    // Read with the first transaction that follows: one of its own would cost the server a
    // transaction and its round trips at every connect.
    m_clockPending = !m_server.isEmpty();
}

void TDbConnection::openAhead()
{
    if (!isConnected() && !m_stopped)
        m_attachment.attachAhead(attachParams());
}

TFbAttachParams TDbConnection::attachParams() const
{
    TFbAttachParams params;
    params.database = m_database;
    params.server = m_server;
    bool portOk = false;
    const int portNumber = m_port.toInt(&portOk);
    params.port = portOk ? portNumber : 3050;
    params.userName = m_userName;
    params.password = m_password;
    params.connectTimeout = m_server.isEmpty() ? 0 : m_connectTimeout;
    params.answerTimeout = answerTimeout();
    return params;
}

void TDbConnection::close()
{
    // The call that is waited for still needs the attachment; the wait ends in its own time.
    if (!isConnected() || isWaiting())
        return;
    m_transaction.reset();
    m_attachment.detach();
    zmkLog(QStringLiteral("Verbindung getrennt"));
    emit afterDisconnect();
}

void TDbConnection::stopWaiting()
{
    m_stopped = true;
    m_attachment.stopWaiting();
}

void TDbConnection::reconnectIfLost()
{
    // A ping would cost a round trip per input to find what the input's first call finds. The
    // embedded engine has no link that a restart could break.
    m_retryArmed = !m_server.isEmpty();
    m_lostOnFirstCall = false;
    m_attachment.markStep();
}

bool TDbConnection::reopenForRetry()
{
    m_retryArmed = false;
    m_lostOnFirstCall = false;
    try {
        open();
    } catch (const EDbConnectFailed &) {
        return false;
    }
    m_attachment.markStep();
    return true;
}

void TDbConnection::beginStep()
{
    if (m_stepDepth++ > 0)
        return;
    reconnectIfLost();
    startStepBound();
}

void TDbConnection::endStep()
{
    if (m_stepDepth > 0 && --m_stepDepth == 0) {
        m_retryArmed = false;
        m_attachment.setStepDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
    }
}

void TDbConnection::startStepBound()
{
    const int seconds = answerTimeout();
    m_attachment.setStepDeadline(seconds > 0 ? QDeadlineTimer(qint64(seconds) * 1000)
                                             : QDeadlineTimer(QDeadlineTimer::Forever));
}

void TDbConnection::drop()
{
    const bool wasConnected = isConnected();
    m_transaction.reset();
    m_attachment.detach();
    if (wasConnected) {
        zmkLog(QStringLiteral("Verbindung verloren"));
        emit afterDisconnect();
    }
}

void TDbConnection::failed(const EDbError &error)
{
    zmkLog(QStringLiteral("Datenbankfehler: ") + error.detail());
    if (!dynamic_cast<const EDbConnectionLost *>(&error))
        return;
    if (m_attachment.callsSinceMark() == 1)
        m_lostOnFirstCall = true;
    // The attachment's thread is inside together()'s work, which the drop would pull the
    // attachment from under.
    if (m_together) {
        m_dropWhenBack = true;
        return;
    }
    drop();
}

void TDbConnection::together(const std::function<void()> &work, TFbCallKind kind)
{
    requireConnected();
    std::exception_ptr failure;
    const auto back = [this] {
        m_together = false;
        if (m_dropWhenBack.exchange(false))
            drop();
    };
    m_together = true;
    try {
        failure = m_attachment.callTogetherCaught(work, kind);
    } catch (const EDbError &e) {
        // The wait itself failed: no answer in time, or the write's lock timeout used up.
        back();
        failed(e);
        throw;
    }
    back();
    if (failure)
        std::rethrow_exception(failure);
}

void TDbConnection::requireConnected() const
{
    if (!isConnected())
        throw EDbConnectionLost(kKeineVerbindung);
}

void TDbConnection::startTransaction(int lockTimeoutSeconds)
{
    requireConnected();
    // What was read so far stays read; the write sees everything committed up to each statement.
    endReadTransaction();
    m_transaction.reset();
    const int timeout = lockTimeoutSeconds < 0 ? m_lockTimeout : lockTimeoutSeconds;
    reconnecting([&] { m_transaction = std::make_unique<TFbTransaction>(m_attachment, TDbTransactionKind::Write, timeout); });
    logClockIfPending();
}

void TDbConnection::commit()
{
    std::unique_ptr<TFbTransaction> transaction = std::move(m_transaction);
    if (transaction)
        guarded([&] { transaction->commit(); });
}

void TDbConnection::rollback()
{
    std::unique_ptr<TFbTransaction> transaction = std::move(m_transaction);
    if (transaction)
        transaction->rollback();
}

void TDbConnection::beginReads(TDbTransactionKind kind)
{
    if (m_readDepth++ == 0)
        m_readKind = kind;
}

void TDbConnection::endReads()
{
    if (m_readDepth > 0 && --m_readDepth == 0)
        endReadTransaction();
}

TDbConnection::TSuspended TDbConnection::suspendReads()
{
    endReadTransaction();
    const TSuspended suspended{std::exchange(m_readDepth, 0), std::exchange(m_stepDepth, 0)};
    m_retryArmed = false;
    m_attachment.setStepDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
    return suspended;
}

void TDbConnection::resumeReads(TSuspended suspended)
{
    m_readDepth = suspended.reads;
    m_stepDepth = suspended.steps;
    if (m_stepDepth > 0)
        startStepBound();
}

void TDbConnection::endReadTransaction()
{
    if (!m_transaction || m_transaction->kind() == TDbTransactionKind::Write)
        return;
    std::unique_ptr<TFbTransaction> transaction = std::move(m_transaction);
    // Nothing was written: a failed commit loses nothing, but a broken link must be noticed.
    try {
        guarded([&] { transaction->commit(); });
    } catch (const EDbError &) {
    }
}

std::shared_ptr<TFbStatement> TDbConnection::statement(const QString &sql)
{
    requireConnected();
    // A statement prepared while reads are gathered is prepared in their transaction, which
    // the reads then go on in, rather than in a short one of its own.
    if (!m_transaction && m_readDepth > 0)
        guarded([&] { startReadTransaction(); });
    return m_attachment.statement(sql, m_transaction.get());
}

TFbTransaction *TDbConnection::sharedTransaction(const TFbStatement &statement)
{
    requireConnected();
    if (m_transaction && m_transaction->kind() == TDbTransactionKind::Write)
        return m_transaction.get();
    // A change while reads are gathered commits by itself.
    if (statement.needsWrite() || m_readDepth == 0)
        return nullptr;
    if (!m_transaction)
        startReadTransaction();
    return m_transaction.get();
}

void TDbConnection::startReadTransaction()
{
    m_transaction = std::make_unique<TFbTransaction>(m_attachment, m_readKind, 0);
    logClockIfPending();
}

void TDbConnection::logClockIfPending()
{
    if (std::exchange(m_clockPending, false))
        ServerClock::logOffset(*this);
}

std::unique_ptr<TFbTransaction> TDbConnection::ownTransaction(const TFbStatement &statement)
{
    requireConnected();
    const TDbTransactionKind kind = statement.needsWrite() ? TDbTransactionKind::Write : TDbTransactionKind::Read;
    return std::make_unique<TFbTransaction>(m_attachment, kind, m_lockTimeout);
}
