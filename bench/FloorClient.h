#pragma once

#include <ibase.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

class TFbStatus;

// Where a client of the benchmark attaches: a database file on the embedded engine, or a
// database on a server (host not empty) with an account of it.
struct TFloorParams
{
    QString database;
    QString host;
    int port = 3050;
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

// The floor's client: Firebird's ISC API called directly, on the caller's thread, with nothing
// between the caller and the client library: no call thread, no deadline, no classified
// errors. A failure throws std::runtime_error with the engine's text. It counts its calls of
// the client library, all but the attach.
class TFloorClient
{
public:
    enum class TKind { Read, Write };

    // One transaction; the destructor rolls back what was not committed.
    class TTransaction
    {
    public:
        TTransaction(TFloorClient &client, TKind kind, int lockTimeoutSeconds = 0);
        ~TTransaction();
        TTransaction(const TTransaction &) = delete;
        TTransaction &operator=(const TTransaction &) = delete;
        void commit();
        isc_tr_handle *handle() { return &m_handle; }

    private:
        TFloorClient &m_client;
        isc_tr_handle m_handle = 0;
    };

    // A prepared statement with positional parameters; a select's rows are read with fetch().
    class TStatement
    {
    public:
        TStatement(TFloorClient &client, const QString &sql, TTransaction &prepareIn);
        ~TStatement();
        TStatement(const TStatement &) = delete;
        TStatement &operator=(const TStatement &) = delete;

        bool isSelect() const { return m_out->sqld > 0; }
        // The index of the named column.
        int column(const QString &name) const;
        void execute(TTransaction &transaction, const QVariantList &values);
        // The next row; false at the end, which closes the cursor.
        bool fetch(QVariantList &row);
        void closeCursor();

    private:
        QByteArray readBlob(ISC_QUAD id);

        TFloorClient &m_client;
        isc_stmt_handle m_handle = 0;
        std::unique_ptr<XSQLDA, void (*)(XSQLDA *)> m_in;
        std::unique_ptr<XSQLDA, void (*)(XSQLDA *)> m_out;
        std::vector<QByteArray> m_inBuffers;
        std::vector<short> m_inNulls;
        std::vector<QByteArray> m_outBuffers;
        std::vector<short> m_outNulls;
        isc_tr_handle m_cursorTransaction = 0;
    };

    TFloorClient() = default;
    ~TFloorClient();
    TFloorClient(const TFloorClient &) = delete;
    TFloorClient &operator=(const TFloorClient &) = delete;

    void attach(const TFloorParams &params);
    // Releases the statements and detaches.
    void detach();
    bool isAttached() const { return m_handle != 0; }
    // The attachment's id in the monitoring tables.
    qint64 attachmentId();
    // The statement of this text, prepared in the transaction on first use and kept.
    TStatement &statement(const QString &sql, TTransaction &prepareIn);
    // Calls of the client library so far, the attach left out.
    qint64 calls() const { return m_calls; }

private:
    // Runs one call of the client library, counted; throws when it failed.
    template <class F> void call(const char *what, F &&clientCall);
    template <class F> bool callQuietly(F &&clientCall);

    isc_db_handle m_handle = 0;
    qint64 m_calls = 0;
    QHash<QString, std::shared_ptr<TStatement>> m_statements;
};
