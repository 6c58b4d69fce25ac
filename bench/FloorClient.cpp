/*
 * Wraps the Firebird ISC client API so each call of the client library passes through call() or
 * callQuietly(), which count it; call() throws with the engine's text on failure, while
 * callQuietly() only reports it. The usual order is attach(), then a TTransaction, then
 * statement() to prepare or reuse a TStatement, then execute() and fetch() in a transaction.
 * Statements are cached by their SQL text in m_statements. Each statement frees its handle through
 * the attachment, so detach() drops every statement before it detaches the database.
 */
#include "bench/FloorClient.h"

#include "data/FbStatus.h"
#include "data/FbValue.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Zeroed by calloc, so sqld starts at 0. A count below 1 still gets one slot. The deleter's free()
// matches the calloc.
std::unique_ptr<XSQLDA, void (*)(XSQLDA *)> newSqlda(int count)
{
    const int n = count < 1 ? 1 : count;
    auto *sqlda = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = short(n);
    return {sqlda, [](XSQLDA *p) { std::free(p); }};
}

[[noreturn]] void fail(const char *what, const TFbStatus &status)
{
    throw std::runtime_error(std::string("the floor's ") + what + ": " + status.text().toStdString());
}

// Parameter block clumplet layout: the tag byte, one length byte, then the value's bytes.
void addItem(QByteArray &block, char tag, const QByteArray &value)
{
    block.append(tag);
    block.append(char(value.size()));
    block.append(value);
}

} // namespace

// The counter is raised before the call, so failed calls are counted too.
template <class F> void TFloorClient::call(const char *what, F &&clientCall)
{
    ++m_calls;
    TFbStatus status;
    clientCall(status.vector());
    if (status.failed())
        fail(what, status);
}

// Used in destructors, cleanup and the blob segment loop, where a failure must not throw.
template <class F> bool TFloorClient::callQuietly(F &&clientCall)
{
    ++m_calls;
    TFbStatus status;
    clientCall(status.vector());
    return !status.failed();
}

TFloorClient::~TFloorClient()
{
    detach();
}

// Bypasses call(), which is why attaches are not counted. The password item is added only when one
// is given. With a host, the path becomes "host/port:database", for example
// "srv/3050:/data/x.fdb". On failure the handle is reset to 0, so isAttached() stays false and a
// later detach() does nothing.
void TFloorClient::attach(const TFloorParams &params)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    addItem(dpb, isc_dpb_user_name, params.user.toUtf8());
    if (!params.password.isEmpty())
        addItem(dpb, isc_dpb_password, params.password.toUtf8());
    // The database's own character set, as the terminal attaches.
    addItem(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("ISO8859_1"));
    const QByteArray path = (params.host.isEmpty() ? params.database
                                                   : QStringLiteral("%1/%2:%3").arg(params.host).arg(params.port).arg(params.database))
                                .toLocal8Bit();
    TFbStatus status;
    isc_attach_database(status.vector(), 0, path.constData(), &m_handle, short(dpb.size()), dpb.constData());
    if (status.failed()) {
        m_handle = 0;
        fail("attach", status);
    }
}

// The handle is reset even when the detach call fails, so the client always counts as detached
// afterwards.
void TFloorClient::detach()
{
    if (!m_handle)
        return;
    m_statements.clear();
    callQuietly([&](ISC_STATUS *status) { isc_detach_database(status, &m_handle); });
    m_handle = 0;
}

qint64 TFloorClient::attachmentId()
{
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char answer[32] = {};
    call("attachment id", [&](ISC_STATUS *status) {
        isc_database_info(status, &m_handle, sizeof items, items, sizeof answer, answer);
    });
    if (answer[0] != isc_info_attachment_id)
        throw std::runtime_error("the floor's attachment has no id");
    // The answer holds the item byte, a two-byte little-endian length, then the value of that
    // length. isc_vax_integer reads both parts in little-endian order.
    return isc_vax_integer(answer + 3, short(isc_vax_integer(answer + 1, 2)));
}

// The key is the exact text, so two texts that differ only in spacing become two prepared
// statements. prepareIn matters only on first use. The returned object lives on the heap, so the
// reference survives the hash growing, until detach() clears the cache.
TFloorClient::TStatement &TFloorClient::statement(const QString &sql, TTransaction &prepareIn)
{
    std::shared_ptr<TStatement> &statement = m_statements[sql];
    if (!statement)
        statement = std::make_shared<TStatement>(*this, sql, prepareIn);
    return *statement;
}

// A read transaction sees the latest committed versions (rec_version) and never waits on locks. A
// write transaction waits up to lockTimeoutSeconds. That value follows the lock_timeout item as a
// length byte 4 and four little-endian bytes, so 10 becomes 0x0A 0 0 0.
TFloorClient::TTransaction::TTransaction(TFloorClient &client, TKind kind, int lockTimeoutSeconds) : m_client(client)
{
    QByteArray tpb(1, char(isc_tpb_version3));
    if (kind == TKind::Read) {
        for (const int item : {isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait})
            tpb.append(char(item));
    } else {
        for (const int item : {isc_tpb_write, isc_tpb_read_committed, isc_tpb_no_rec_version, isc_tpb_wait,
                               isc_tpb_lock_timeout, 4})
            tpb.append(char(item));
        for (int i = 0; i < 4; ++i)
            tpb.append(char((lockTimeoutSeconds >> (8 * i)) & 0xff));
    }
    client.call("transaction", [&](ISC_STATUS *status) {
        isc_start_transaction(status, &m_handle, 1, &client.m_handle, unsigned(tpb.size()), tpb.constData());
    });
}

// A successful commit zeroes the handle in the client library, so only uncommitted or failed
// transactions are rolled back here.
TFloorClient::TTransaction::~TTransaction()
{
    if (m_handle)
        m_client.callQuietly([&](ISC_STATUS *status) { isc_rollback_transaction(status, &m_handle); });
}

void TFloorClient::TTransaction::commit()
{
    m_client.call("commit", [&](ISC_STATUS *status) { isc_commit_transaction(status, &m_handle); });
}

// The prepare describes up to 64 output columns, and the bind description takes up to 16
// parameters. When a statement needs more, the descriptor is reallocated to the exact count and
// described again. Output buffers are set up once here. Input buffers are only sized here and are
// filled on each execute().
TFloorClient::TStatement::TStatement(TFloorClient &client, const QString &sql, TTransaction &prepareIn)
    : m_client(client), m_in(newSqlda(16)), m_out(newSqlda(64))
{
    client.call("allocate", [&](ISC_STATUS *status) { isc_dsql_allocate_statement(status, &client.m_handle, &m_handle); });
    const QByteArray text = sql.toLatin1();
    client.call("prepare", [&](ISC_STATUS *status) {
        isc_dsql_prepare(status, prepareIn.handle(), &m_handle, 0, text.constData(), SQL_DIALECT_V6, m_out.get());
    });
    if (m_out->sqld > m_out->sqln) {
        m_out = newSqlda(m_out->sqld);
        client.call("describe", [&](ISC_STATUS *status) { isc_dsql_describe(status, &m_handle, SQL_DIALECT_V6, m_out.get()); });
    }
    client.call("describe", [&](ISC_STATUS *status) { isc_dsql_describe_bind(status, &m_handle, SQL_DIALECT_V6, m_in.get()); });
    if (m_in->sqld > m_in->sqln) {
        m_in = newSqlda(m_in->sqld);
        client.call("describe", [&](ISC_STATUS *status) { isc_dsql_describe_bind(status, &m_handle, SQL_DIALECT_V6, m_in.get()); });
    }
    m_inBuffers.resize(size_t(m_in->sqld));
    m_inNulls.resize(size_t(m_in->sqld));
    m_outBuffers.resize(size_t(m_out->sqld));
    m_outNulls.resize(size_t(m_out->sqld));
    for (int i = 0; i < m_out->sqld; ++i)
        FbValue::allocate(m_out->sqlvar[i], m_outBuffers[size_t(i)], m_outNulls[size_t(i)]);
}

TFloorClient::TStatement::~TStatement()
{
    m_client.callQuietly([&](ISC_STATUS *status) { isc_dsql_free_statement(status, &m_handle, DSQL_drop); });
}

// Compares alias names exactly, case included. An unknown name is a programming error and throws
// logic_error.
int TFloorClient::TStatement::column(const QString &name) const
{
    for (int i = 0; i < m_out->sqld; ++i) {
        const XSQLVAR &var = m_out->sqlvar[i];
        if (QLatin1String(var.aliasname, var.aliasname_length) == name)
            return i;
    }
    throw std::logic_error("no column " + name.toStdString());
}

// An open cursor from an earlier execute is closed first, because one statement handle carries one
// cursor. Values missing from the list bind as null, with the indicator set to -1. Only a select
// records the transaction, which later marks that a cursor is open.
void TFloorClient::TStatement::execute(TTransaction &transaction, const QVariantList &values)
{
    closeCursor();
    for (int i = 0; i < m_in->sqld; ++i) {
        XSQLVAR &var = m_in->sqlvar[i];
        const QVariant value = values.value(i);
        FbValue::bind(var, m_inBuffers[size_t(i)], value);
        m_inNulls[size_t(i)] = value.isNull() ? -1 : 0;
        var.sqlind = &m_inNulls[size_t(i)];
    }
    m_client.call("execute", [&](ISC_STATUS *status) {
        isc_dsql_execute(status, transaction.handle(), &m_handle, SQL_DIALECT_V6, m_in.get());
    });
    if (isSelect())
        m_cursorTransaction = *transaction.handle();
}

// Returns false with an empty row when no cursor is open. Fetch status 100 marks the end of the
// rows. Blob columns are read whole, as Latin-1 text, within the cursor's transaction.
bool TFloorClient::TStatement::fetch(QVariantList &row)
{
    row.clear();
    if (!m_cursorTransaction)
        return false;
    ISC_STATUS result = 0;
    m_client.call("fetch", [&](ISC_STATUS *status) { result = isc_dsql_fetch(status, &m_handle, SQL_DIALECT_V6, m_out.get()); });
    if (result == 100) {
        closeCursor();
        return false;
    }
    for (int i = 0; i < m_out->sqld; ++i) {
        const XSQLVAR &var = m_out->sqlvar[i];
        if ((var.sqltype & ~1) != SQL_BLOB) {
            row << FbValue::read(var);
        } else if (*var.sqlind < 0) {
            row << QVariant();
        } else {
            ISC_QUAD id;
            std::memcpy(&id, var.sqldata, sizeof id);
            row << QString::fromLatin1(readBlob(id));
        }
    }
    return true;
}

// isc_segment means the 8192-byte buffer held only part of a segment, so the loop reads on. Any
// other nonzero status, the end of the blob included, stops the loop, and the bytes read so far
// are returned.
QByteArray TFloorClient::TStatement::readBlob(ISC_QUAD id)
{
    isc_blob_handle blob = 0;
    m_client.call("blob", [&](ISC_STATUS *status) {
        isc_open_blob2(status, &m_client.m_handle, &m_cursorTransaction, &blob, &id, 0, nullptr);
    });
    QByteArray bytes;
    char segment[8192];
    for (;;) {
        unsigned short length = 0;
        ISC_STATUS result = 0;
        m_client.callQuietly([&](ISC_STATUS *status) { result = isc_get_segment(status, &blob, &length, sizeof segment, segment); });
        if (result != 0 && result != isc_segment)
            break;
        bytes.append(segment, length);
    }
    m_client.callQuietly([&](ISC_STATUS *status) { isc_close_blob(status, &blob); });
    return bytes;
}

// The marker is cleared before the close call, so even a failed close leaves the statement with no
// open cursor.
void TFloorClient::TStatement::closeCursor()
{
    if (!m_cursorTransaction)
        return;
    m_cursorTransaction = 0;
    m_client.callQuietly([&](ISC_STATUS *status) { isc_dsql_free_statement(status, &m_handle, DSQL_close); });
}
