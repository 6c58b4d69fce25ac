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
    const QByteArray path = params.server.isEmpty()
                                ? params.database.toLocal8Bit()
                                : QStringLiteral("%1/%2:%3").arg(params.server).arg(params.port).arg(params.database).toLocal8Bit();
    TFbStatus status;
    isc_attach_database(status.vector(), 0, path.constData(), &m_handle, dpb.size(), dpb.data());
    if (status.failed()) {
        m_handle = 0;
        throw EDbConnectFailed(DbText::kKeineVerbindung, status.text());
    }
}

void TFbAttachment::detach()
{
    if (!isAttached())
        return;
    forgetAll();
    TFbStatus status;
    isc_detach_database(status.vector(), &m_handle);
    m_handle = 0;
}

void TFbAttachment::forgetAll()
{
    for (TFbTransaction *transaction : std::as_const(m_transactions)) {
        TFbStatus status;
        if (transaction->m_handle)
            isc_rollback_transaction(status.vector(), &transaction->m_handle);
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
    isc_start_transaction(status.vector(), &transaction.m_handle, 1, &m_handle, unsigned(tpb.size()), tpb.constData());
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
    isc_commit_transaction(status.vector(), &transaction.m_handle);
    if (!status.failed())
        return;
    TFbStatus ignored;
    isc_rollback_transaction(ignored.vector(), &transaction.m_handle);
    transaction.m_handle = 0;
    throwDbError(status, QStringLiteral("commit"));
}

void TFbAttachment::rollback(TFbTransaction &transaction)
{
    TFbStatus status;
    isc_rollback_transaction(status.vector(), &transaction.m_handle);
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
