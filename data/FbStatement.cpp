/*
 * Wraps one prepared DSQL statement of the Firebird client library. The constructor allocates,
 * prepares and describes it: it sizes the input and output XSQLDA areas, records the columns and
 * gives each column a buffer through FbValue. execute() binds the parameters and runs the
 * statement; a select then leaves a cursor open, whose rows fetch() hands out either one per call
 * or from a queue filled by readAhead() in one attachment call. m_handle, m_cursorTransaction (0
 * when no cursor is open), m_ahead and m_aheadFailure carry the state between these methods. Each
 * call on a handle goes through the attachment, and each failed status becomes an exception via
 * fail().
 */
#include "data/FbStatement.h"

#include "data/DbErrors.h"
#include "data/FbAttachment.h"
#include "data/FbStatus.h"
#include "data/FbTransaction.h"
#include "data/FbValue.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// Deleter for areas from newSqlda(); they come from calloc, so they go back through free.
void freeSqlda(XSQLDA *sqlda)
{
    std::free(sqlda);
}

// A count below 1 becomes 1, so the area always has an entry; calloc zeroes it, so sqld starts at
// 0. Example: newSqlda(0) gives sqln 1.
std::unique_ptr<XSQLDA, void (*)(XSQLDA *)> newSqlda(int count)
{
    const int n = count < 1 ? 1 : count;
    auto *sqlda = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = short(n);
    return {sqlda, freeSqlda};
}

// Info buffers hold integers least significant byte first; isc_vax_integer reads length such
// bytes.
int infoValue(const char *buffer, short length)
{
    return int(isc_vax_integer(buffer, length));
}
} // namespace

// The areas start with 8 parameters and 16 columns; describe() replaces an area that turns out too
// small.
TFbStatement::TFbStatement(TFbAttachment &attachment, const QString &sql, TFbTransaction &prepareIn)
    : m_attachment(&attachment), m_sql(sql), m_in(newSqlda(8)), m_out(newSqlda(16))
{
    // Five calls, most of which the client library answers itself: one hand-over on a server.
    attachment.callTogether([&] { prepare(sql, prepareIn); });
}

// A failed allocation throws before any handle exists; a failure after it drops the handle first,
// so no prepared statement is left on the server.
void TFbStatement::prepare(const QString &sql, TFbTransaction &prepareIn)
{
    TFbStatus status;
    m_attachment->call([&] { isc_dsql_allocate_statement(status.vector(), m_attachment->handle(), &m_handle); });
    if (status.failed())
        fail(status);
    try {
        describe(sql, prepareIn);
    } catch (...) {
        drop();
        throw;
    }
}

void TFbStatement::describe(const QString &sql, TFbTransaction &prepareIn)
{
    TFbStatus status;
    const QByteArray text = sql.toLatin1();
    // The transaction serves the engine's reading of the metadata; the statement then runs in
    // any transaction of the attachment.
    m_attachment->call([&] {
        isc_dsql_prepare(status.vector(), prepareIn.handle(), &m_handle, 0, text.constData(), SQL_DIALECT_V6, m_out.get());
    });
    if (status.failed())
        fail(status);
    // Prepare fills at most sqln entries but reports the real count in sqld. Example: 20 columns
    // against 16 entries gives a new area of 20, described again.
    if (m_out->sqld > m_out->sqln) {
        m_out = newSqlda(m_out->sqld);
        m_attachment->call([&] { isc_dsql_describe(status.vector(), &m_handle, SQL_DIALECT_V6, m_out.get()); });
        if (status.failed())
            fail(status);
    }
    m_attachment->call([&] { isc_dsql_describe_bind(status.vector(), &m_handle, SQL_DIALECT_V6, m_in.get()); });
    if (status.failed())
        fail(status);
    // The same growth for the parameters, which start with 8 entries.
    if (m_in->sqld > m_in->sqln) {
        m_in = newSqlda(m_in->sqld);
        m_attachment->call([&] { isc_dsql_describe_bind(status.vector(), &m_handle, SQL_DIALECT_V6, m_in.get()); });
        if (status.failed())
            fail(status);
    }
    // The answer is the item byte, a two-byte length, then the value; hence the length at info + 1
    // and the value at info + 3.
    char item = isc_info_sql_stmt_type;
    char info[16] = {};
    m_attachment->call([&] { isc_dsql_sql_info(status.vector(), &m_handle, 1, &item, sizeof info, info); });
    if (status.failed())
        fail(status);
    if (info[0] == isc_info_sql_stmt_type)
        m_type = infoValue(info + 3, short(isc_vax_integer(info + 1, 2)));

    // The buffers and indicators are sized once here; the XSQLVARs point into them, so these
    // vectors must keep their size afterwards.
    m_inBuffers.resize(size_t(m_in->sqld));
    m_inNulls.resize(size_t(m_in->sqld));
    m_outBuffers.resize(size_t(m_out->sqld));
    m_outNulls.resize(size_t(m_out->sqld));
    for (int i = 0; i < m_out->sqld; ++i) {
        XSQLVAR &var = m_out->sqlvar[i];
        // The lowest bit of sqltype marks a nullable column; masking it leaves the base type.
        const short type = short(var.sqltype & ~1);
        TDbColumn column;
        column.name = QString::fromLatin1(var.aliasname, var.aliasname_length);
        column.isText = type == SQL_TEXT || type == SQL_VARYING;
        column.length = var.sqllen;
        // A column with no table name behind it is taken as an expression.
        column.isComputed = var.relname_length == 0;
        m_columns << column;
        FbValue::allocate(var, m_outBuffers[size_t(i)], m_outNulls[size_t(i)]);
    }
}

TFbStatement::~TFbStatement()
{
    drop();
}

// m_handle is zeroed even when no attachment is left, so requireAlive() then throws.
void TFbStatement::drop()
{
    if (m_handle && m_attachment) {
        TFbStatus status;
        m_attachment->callQuietly([&] { isc_dsql_free_statement(status.vector(), &m_handle, DSQL_drop); });
    }
    m_handle = 0;
}

// drop() runs first, while m_attachment still points at the attachment; forget() then clears it
// and the cursor state.
void TFbStatement::release()
{
    drop();
    forget();
}

void TFbStatement::forget()
{
    m_handle = 0;
    m_attachment = nullptr;
    m_cursorTransaction = 0;
    m_ahead.clear();
    m_aheadFailure = nullptr;
}

void TFbStatement::requireAlive() const
{
    if (!m_handle)
        throw EDbConnectionLost(DbText::kKeineVerbindung, QStringLiteral("statement of a closed attachment"));
}

void TFbStatement::fail(const TFbStatus &status) const
{
    throwDbError(status, m_sql);
}

bool TFbStatement::isSelect() const
{
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

bool TFbStatement::returnsRow() const
{
    return m_type == isc_info_sql_stmt_exec_procedure && m_out->sqld > 0;
}

// Everything but a plain select counts, a select for update included.
bool TFbStatement::needsWrite() const
{
    return m_type != isc_info_sql_stmt_select;
}

int TFbStatement::parameterCount() const
{
    return m_in->sqld;
}

// A cursor left open from an earlier run is ended first. values.value(i) gives a null QVariant
// past the list's end, so missing values bind as null and surplus values are ignored.
void TFbStatement::execute(TFbTransaction &transaction, const QVariantList &values, int readAhead)
{
    requireAlive();
    closeCursor();
    for (int i = 0; i < m_in->sqld; ++i) {
        XSQLVAR &var = m_in->sqlvar[i];
        const QVariant value = values.value(i);
        FbValue::bind(var, m_inBuffers[size_t(i)], value);
        m_inNulls[size_t(i)] = value.isNull() ? -1 : 0;
        // bind() leaves sqlind alone, so each run points it at this parameter's indicator again.
        var.sqlind = &m_inNulls[size_t(i)];
    }
    // Only a select with readAhead above 0 runs and reads its first rows in one callTogether; a
    // write transaction marks it as one that may wait for a lock.
    if (!isSelect() || readAhead <= 0) {
        executeNow(transaction);
        return;
    }
    m_attachment->callTogether(
        [&] {
            executeNow(transaction);
            this->readAhead(readAhead);
        },
        transaction.kind() == TDbTransactionKind::Write ? TFbCallKind::MayWaitForLock : TFbCallKind::Plain);
}

void TFbStatement::executeNow(TFbTransaction &transaction)
{
    TFbStatus status;
    const bool inWrite = transaction.kind() == TDbTransactionKind::Write;
    // A statement that returns its row hands it over with the run, in the same round trip.
    XSQLDA *out = returnsRow() ? m_out.get() : nullptr;
    m_attachment->call(
        [&] { isc_dsql_execute2(status.vector(), transaction.handle(), &m_handle, SQL_DIALECT_V6, m_in.get(), out); },
        inWrite ? TFbCallKind::MayWaitForLock : TFbCallKind::Plain);
    if (status.failed())
        fail(status);
    if (out) {
        // readRow() may read blobs, which need the transaction handle, so it is set for that row
        // only.
        m_cursorTransaction = *transaction.handle();
        m_ahead.push_back(readRow());
        // There is no cursor to close.
        m_cursorTransaction = 0;
    } else if (isSelect()) {
        // The cursor stays open; fetchNow() and readBlob() use this copy of the transaction
        // handle.
        m_cursorTransaction = *transaction.handle();
        m_cursorInWrite = inWrite;
    }
}

// Order: rows already queued, then a kept failure, then the cursor itself.
bool TFbStatement::fetch(QVariantList &row, int readAhead)
{
    row.clear();
    if (m_ahead.empty()) {
        // The failure is thrown once; exchange clears it, and fetchNow() ended the cursor when it
        // failed, so the next call returns false.
        if (m_aheadFailure)
            std::rethrow_exception(std::exchange(m_aheadFailure, nullptr));
        if (!m_cursorTransaction || !m_handle)
            return false;
        // With readAhead of 1 or less the row is fetched straight into row, bypassing the queue.
        if (readAhead <= 1)
            return fetchNow(row);
        m_attachment->callTogether([&] { this->readAhead(readAhead); },
                                   m_cursorInWrite ? TFbCallKind::MayWaitForLock : TFbCallKind::Plain);
        // readAhead() found the end at once; a failure on its first row was thrown instead.
        if (m_ahead.empty())
            return false;
    }
    row = std::move(m_ahead.front());
    m_ahead.pop_front();
    return true;
}

// A failure on the first row is thrown; a later one is kept. Example: count 5, rows one and two
// read, the third fails: fetch() hands out two rows, then throws.
void TFbStatement::readAhead(int count)
{
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        try {
            if (!fetchNow(row))
                return;
        } catch (...) {
            if (m_ahead.empty())
                throw;
            m_aheadFailure = std::current_exception();
            return;
        }
        m_ahead.push_back(std::move(row));
    }
}

bool TFbStatement::fetchNow(QVariantList &row)
{
    if (!m_cursorTransaction || !m_handle)
        return false;
    TFbStatus status;
    ISC_STATUS result = 0;
    m_attachment->call([&] { result = isc_dsql_fetch(status.vector(), &m_handle, SQL_DIALECT_V6, m_out.get()); },
                       m_cursorInWrite ? TFbCallKind::MayWaitForLock : TFbCallKind::Plain);
    // The result 100 is taken as the end of the rows; the cursor is ended and no row is given.
    if (result == 100) {
        endCursor();
        return false;
    }
    // A failed fetch ends the cursor too before throwing, so later fetches return false.
    if (status.failed()) {
        endCursor();
        fail(status);
    }
    row = readRow();
    return true;
}

// A blob column holds only the blob's id; its content is read here while m_cursorTransaction is
// set.
QVariantList TFbStatement::readRow()
{
    QVariantList row;
    row.reserve(m_out->sqld);
    for (int i = 0; i < m_out->sqld; ++i) {
        const XSQLVAR &var = m_out->sqlvar[i];
        if ((var.sqltype & ~1) == SQL_BLOB) {
            // allocate() made every column nullable, so sqlind always points at a valid indicator.
            if (*var.sqlind < 0) {
                row << QVariant();
                continue;
            }
            ISC_QUAD id;
            std::memcpy(&id, var.sqldata, sizeof id);
            const QByteArray bytes = readBlob(id);
            // Sub-type 1 is text, in the attachment's character set.
            row << (var.sqlsubtype == 1 ? QVariant(QString::fromLatin1(bytes)) : QVariant(bytes));
        } else {
            row << FbValue::read(var);
        }
    }
    return row;
}

QByteArray TFbStatement::readBlob(ISC_QUAD id)
{
    TFbStatus status;
    isc_blob_handle blob = 0;
    // The blob is opened in the cursor's transaction through the copied handle, since the
    // transaction object may be gone.
    m_attachment->call([&] { isc_open_blob2(status.vector(), m_attachment->handle(), &m_cursorTransaction, &blob, &id, 0, nullptr); });
    if (status.failed())
        fail(status);
    QByteArray bytes;
    char segment[8192];
    for (;;) {
        unsigned short length = 0;
        ISC_STATUS result = 0;
        m_attachment->call([&] { result = isc_get_segment(status.vector(), &blob, &length, sizeof segment, segment); });
        // isc_segment means a segment only partly fit and more follows, so reading goes on; any
        // other non-zero result stops the loop.
        if (result != 0 && result != isc_segment)
            break;
        bytes.append(segment, length);
    }
    // Reaching the end leaves isc_segstr_eof in the status, which is not a failure.
    const bool failed = status.failed() && !status.contains(isc_segstr_eof);
    // The status is copied because closing the blob writes into the same vector.
    const TFbStatus failure = status;
    m_attachment->callQuietly([&] { isc_close_blob(status.vector(), &blob); });
    if (failed)
        fail(failure);
    return bytes;
}

void TFbStatement::closeCursor()
{
    m_ahead.clear();
    m_aheadFailure = nullptr;
    endCursor();
}

// m_cursorTransaction is zeroed first, so a second call does nothing.
void TFbStatement::endCursor()
{
    if (!m_cursorTransaction)
        return;
    m_cursorTransaction = 0;
    if (m_handle) {
        // The cursor may have ended with its transaction already; that is no error here. The
        // client library only queues the request, so on a server it goes with the next call.
        // It takes the handle's value: closing leaves the handle as it is, and the statement
        // may be gone by the time the request goes.
        m_attachment->callLater([handle = m_handle]() mutable {
            TFbStatus ignored;
            isc_dsql_free_statement(ignored.vector(), &handle, DSQL_close);
        });
    }
}

// A failed call or an unexpected answer gives 0 rather than throwing.
int TFbStatement::rowsAffected()
{
    requireAlive();
    char item = isc_info_sql_records;
    char info[64] = {};
    TFbStatus status;
    m_attachment->call([&] { isc_dsql_sql_info(status.vector(), &m_handle, 1, &item, sizeof info, info); });
    if (status.failed() || info[0] != isc_info_sql_records)
        return 0;
    int count = 0;
    // Inside the records item each entry is a code, a two-byte length and a value, up to
    // isc_info_end; counts of other codes, such as selects, are skipped.
    const char *p = info + 3;
    while (*p != isc_info_end && p < info + sizeof info) {
        const char code = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count || code == isc_info_req_delete_count)
            count += infoValue(p, length);
        p += length;
    }
    return count;
}

QString TFbStatement::plan()
{
    requireAlive();
    char item = isc_info_sql_get_plan;
    QByteArray info(16384, '\0');
    TFbStatus status;
    m_attachment->call([&] { isc_dsql_sql_info(status.vector(), &m_handle, 1, &item, short(info.size()), info.data()); });
    if (status.failed())
        fail(status);
    // Any other first byte gives an empty plan; the text then follows a two-byte length.
    if (info.at(0) != isc_info_sql_get_plan)
        return QString();
    const int length = int(isc_vax_integer(info.constData() + 1, 2));
    return QString::fromLatin1(info.constData() + 3, length).trimmed();
}
