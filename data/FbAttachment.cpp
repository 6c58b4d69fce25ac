#include "data/FbAttachment.h"

#include "data/DbErrors.h"
#include "data/FbStatement.h"
#include "data/FbStatus.h"

#include <QByteArray>

#include <optional>

namespace {
// A parameter block: a version byte, then items of a tag, a length byte and the value.
class TParamBlock
{
public:
    explicit TParamBlock(char version) { m_bytes.append(version); }
    void add(char tag) { m_bytes.append(tag); }
    void add(char tag, const QByteArray &value)
    {
        m_bytes.append(tag);
        m_bytes.append(char(value.size()));
        m_bytes.append(value);
    }
    void add(char tag, int value)
    {
        m_bytes.append(tag);
        m_bytes.append(char(4));
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xff));
    }
    const char *data() const { return m_bytes.constData(); }
    short size() const { return short(m_bytes.size()); }

private:
    QByteArray m_bytes;
};
} // namespace

TFbAttachment::~TFbAttachment()
{
    detach();
}

void TFbAttachment::attach(const TFbAttachParams &params)
{
    if (isAttached())
        return;
    TParamBlock dpb(isc_dpb_version1);
    dpb.add(isc_dpb_user_name, params.userName.toUtf8());
    dpb.add(isc_dpb_password, params.password.toUtf8());
    dpb.add(isc_dpb_lc_ctype, QByteArray(kCharacterSet));
    if (params.connectTimeout > 0)
        dpb.add(isc_dpb_connect_timeout, params.connectTimeout);
    m_broken = false;
    if (params.server.isEmpty()) {
        const QByteArray path = params.database.toLocal8Bit();
        TFbStatus status;
        isc_attach_database(status.vector(), 0, path.constData(), &m_handle, dpb.size(), dpb.data());
        if (status.failed()) {
            m_handle = 0;
            throw EDbConnectFailed(DbText::kKeineVerbindung, status.text());
        }
        return;
    }
    const QByteArray path =
        QStringLiteral("%1/%2:%3").arg(params.server).arg(params.port).arg(params.database).toLocal8Bit();
    m_answerTimeoutMs = params.answerTimeout * 1000;
    // The client bounds the connect itself; the deadline only catches what it lets through.
    attachOnThread(path, QByteArray(dpb.data(), dpb.size()),
                   params.connectTimeout > 0 ? (params.connectTimeout + 1) * 1000 : m_answerTimeoutMs);
}

void TFbAttachment::attachOnThread(const QByteArray &path, const QByteArray &dpb, int deadlineMs)
{
    // Before the attach there is no handle to abort it by: a late attach is left to its
    // thread, so the call owns all it touches.
    struct TAttach
    {
        QByteArray path;
        QByteArray dpb;
        TFbStatus status;
        isc_db_handle handle = 0;
    };
    auto job = std::make_shared<TAttach>(TAttach{path, dpb, {}, 0});
    m_thread = std::make_unique<TFbCallThread>();
    const auto outcome = m_thread->run(
        [job] {
            isc_attach_database(job->status.vector(), 0, job->path.constData(), &job->handle, short(job->dpb.size()),
                                job->dpb.constData());
        },
        deadlineMs);
    if (outcome != TFbCallThread::TOutcome::Done) {
        m_thread->abandon([job] {
            TFbStatus ignored;
            if (job->handle)
                isc_detach_database(ignored.vector(), &job->handle);
        });
        m_thread.reset();
        throw EDbConnectFailed(DbText::kKeineVerbindung,
                               outcome == TFbCallThread::TOutcome::Late
                                   ? QStringLiteral("Der Server antwortet nicht (%1 ms)").arg(deadlineMs)
                                   : QStringLiteral("Warten abgebrochen"));
    }
    if (job->status.failed()) {
        m_thread.reset();
        throw EDbConnectFailed(DbText::kKeineVerbindung, job->status.text());
    }
    m_handle = job->handle;
    m_lastAnswer.start();
}

void TFbAttachment::detach()
{
    if (!isAttached())
        return;
    forgetAll();
    TFbStatus status;
    callQuietly([&] { isc_detach_database(status.vector(), &m_handle); });
    m_handle = 0;
    m_thread.reset();
}

void TFbAttachment::call(const std::function<void()> &clientCall)
{
    s_callsMade.fetch_add(1, std::memory_order_relaxed);
    if (!m_thread) {
        clientCall();
        return;
    }
    if (m_broken)
        throw EDbConnectionLost(DbText::kKeineVerbindung, QStringLiteral("link closed after a call without answer"));
    if (m_thread->isWaiting())
        throw EDbBusy(DbText::kBeschaeftigt, QStringLiteral("call while another is waited for"));
    const auto outcome = m_thread->run(clientCall, m_answerTimeoutMs);
    if (outcome == TFbCallThread::TOutcome::Done) {
        m_lastAnswer.start();
        return;
    }
    // Closing the link ends the call at once; till it has returned it still uses the
    // caller's buffers, so it is waited for.
    TFbStatus ignored;
    fb_cancel_operation(ignored.vector(), &m_handle, fb_cancel_abort);
    m_thread->finish();
    m_broken = true;
    throw EDbConnectionLost::noAnswer(outcome == TFbCallThread::TOutcome::Late
                                          ? QStringLiteral("Der Server antwortet nicht (%1 ms)").arg(m_answerTimeoutMs)
                                          : QStringLiteral("Warten abgebrochen"));
}

bool TFbAttachment::callQuietly(const std::function<void()> &clientCall)
{
    try {
        call(clientCall);
        return true;
    } catch (const EDbError &) {
        return false;
    }
}

void TFbAttachment::interruptWait()
{
    if (m_thread)
        m_thread->interrupt();
}

void TFbAttachment::ping()
{
    TFbStatus status;
    call([&] { fb_ping(status.vector(), &m_handle); });
    if (status.failed())
        throwDbError(status, QStringLiteral("ping"));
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
}

void TFbAttachment::start(TFbTransaction &transaction, int lockTimeoutSeconds)
{
    if (!isAttached())
        throw EDbConnectionLost(DbText::kKeineVerbindung, QStringLiteral("no attachment"));
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    if (transaction.kind() == TDbTransactionKind::Read) {
        tpb.append(char(isc_tpb_read));
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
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
        transaction.m_handle = 0;
        transaction.m_attachment = nullptr;
        throw;
    }
    if (status.failed()) {
        transaction.m_handle = 0;
        transaction.m_attachment = nullptr;
        throwDbError(status, QStringLiteral("start transaction"));
    }
    m_transactions.insert(&transaction);
}

void TFbAttachment::commit(TFbTransaction &transaction)
{
    TFbStatus status;
    try {
        call([&] { isc_commit_transaction(status.vector(), &transaction.m_handle); });
        if (!status.failed())
            return;
        TFbStatus ignored;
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
    TFbStatus status;
    callQuietly([&] { isc_rollback_transaction(status.vector(), &transaction.m_handle); });
    transaction.m_handle = 0;
}

std::shared_ptr<TFbStatement> TFbAttachment::statement(const QString &sql, TFbTransaction *running)
{
    if (!isAttached())
        throw EDbConnectionLost(DbText::kKeineVerbindung, QStringLiteral("no attachment"));
    QList<std::shared_ptr<TFbStatement>> &list = m_statements[sql];
    for (const auto &statement : std::as_const(list)) {
        // Held by the cache alone: nobody reads its rows.
        if (statement.use_count() == 1)
            return statement;
    }
    std::optional<TFbTransaction> own;
    if (!running || !running->isActive())
        running = &own.emplace(*this, TDbTransactionKind::Read, 0);
    auto statement = std::make_shared<TFbStatement>(*this, sql, *running);
    list << statement;
    return statement;
}
