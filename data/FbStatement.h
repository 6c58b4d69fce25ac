#pragma once

#include <ibase.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <deque>
#include <exception>
#include <memory>
#include <vector>

class TFbAttachment;
class TFbTransaction;

// What the database says of a column of a statement's rows.
struct TDbColumn
{
    QString name;
    bool isText = false;
    // Characters of a text column (one byte each in the attachment's character set), else bytes.
    int length = 0;
    // An expression rather than a column of a table.
    bool isComputed = false;
};

// A statement prepared on an attachment, with positional ("?") parameters. It can run in any
// transaction of its attachment, again and again; a select's rows are read with fetch() until
// it returns false or closeCursor() ends them.
class TFbStatement
{
public:
    TFbStatement(TFbAttachment &attachment, const QString &sql, TFbTransaction &prepareIn);
    ~TFbStatement();
    TFbStatement(const TFbStatement &) = delete;
    TFbStatement &operator=(const TFbStatement &) = delete;

    const QString &sql() const { return m_sql; }
    // It returns rows (a select, also one that locks them).
    bool isSelect() const;
    // It hands back one row of values with its run (a RETURNING clause, a procedure's outputs),
    // to be fetched like a select's.
    bool returnsRow() const;
    // It changes data or locks rows, so it needs a read-write transaction.
    bool needsWrite() const;
    int parameterCount() const;
    const QList<TDbColumn> &columns() const { return m_columns; }

    // Binds the values in order and runs the statement; a select then stands before its first
    // row, and reads up to readAhead rows with it, in one go.
    void execute(TFbTransaction &transaction, const QVariantList &values, int readAhead = 0);
    // The next row's values; false at the end, which also closes the cursor. When no row read
    // ahead is left, up to readAhead rows are read in one go. A read that fails after some
    // rows gives those rows first and throws where the failed row would have come.
    bool fetch(QVariantList &row, int readAhead = 1);
    // Forgets the rows read ahead and ends the cursor. Never throws.
    void closeCursor();
    // Rows inserted, updated or deleted by the last execute().
    int rowsAffected();
    // The engine's plan: which indexes it reads, for checks of the database's indexes.
    QString plan();

private:
    friend class TFbAttachment;
    // The attachment ends: the handle goes with it.
    void release();
    // The same without a word to the server, which drops the handle with the attachment.
    void forget();
    // Allocates and prepares the statement, then describes it.
    void prepare(const QString &sql, TFbTransaction &prepareIn);
    // Describes the prepared statement: its kind, parameters and columns.
    void describe(const QString &sql, TFbTransaction &prepareIn);
    void executeNow(TFbTransaction &transaction);
    // Fetches the next row from the client library.
    bool fetchNow(QVariantList &row);
    // The values of the output buffers.
    QVariantList readRow();
    // Fetches up to count rows into m_ahead; a failure after the first row is kept for later.
    void readAhead(int count);
    // Ends the cursor on the server; the rows read ahead stay.
    void endCursor();
    // Frees the handle; never throws.
    void drop();
    void requireAlive() const;
    [[noreturn]] void fail(const class TFbStatus &status) const;
    QByteArray readBlob(ISC_QUAD id);

    TFbAttachment *m_attachment;
    QString m_sql;
    isc_stmt_handle m_handle = 0;
    int m_type = 0;
    std::unique_ptr<XSQLDA, void (*)(XSQLDA *)> m_in;
    std::unique_ptr<XSQLDA, void (*)(XSQLDA *)> m_out;
    std::vector<QByteArray> m_inBuffers;
    std::vector<short> m_inNulls;
    std::vector<QByteArray> m_outBuffers;
    std::vector<short> m_outNulls;
    QList<TDbColumn> m_columns;
    // The transaction of the open cursor, for reading its blobs; 0 when none is open. A copy of
    // the handle: the transaction object may end before the cursor is closed.
    isc_tr_handle m_cursorTransaction = 0;
    // The open cursor belongs to a write transaction, so its rows may wait for a lock.
    bool m_cursorInWrite = false;
    // Rows fetched but not yet handed out, and the failure that ended their reading.
    std::deque<QVariantList> m_ahead;
    std::exception_ptr m_aheadFailure;
    // Handed out by the attachment's cache to a user that has not let it go yet.
    bool m_inUse = false;
};
