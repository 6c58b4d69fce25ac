#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QSqlError;

// The database connection: a Firebird database on a server or, with an empty server name,
// through the embedded engine. Nothing connects by itself: every dataset on a closed
// connection refuses to work.
//
// Statements outside a transaction of this connection commit by themselves; between
// startTransaction() and commit() or rollback() every statement runs in that one transaction.
// While reads are gathered (beginReads() to endReads()), the first statement starts one
// transaction that the following ones share, because a transaction costs far more than a keyed
// lookup; it ends with the gathering, before a write transaction and before a wait for the user.
// A connection whose link to the server broke is recognised from the error and dropped, so
// that the next connect starts afresh.
class TDbConnection : public QObject
{
    Q_OBJECT

public:
    // What the employee reads when the database cannot be reached.
    static const QString kKeineVerbindung;
    // Seconds a connect waits for the server before giving up.
    static constexpr int kDefaultConnectTimeout = 10;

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
    // The client library the settings name. Qt's driver loads libfbclient itself, which reaches
    // both the embedded engine and a server, so this only documents the choice.
    QString clientLibrary() const { return m_clientLibrary; }
    void setClientLibrary(const QString &library) { m_clientLibrary = library; }
    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }

    // Opens the connection; throws EZmkError with the driver's text when it fails, or the
    // German text of an unreachable server when it does not answer within the connect timeout.
    void open();
    void close();
    bool isConnected() const;

    // Throws EDbConnectionLost unless the connection is open. Every dataset calls it before
    // touching the database.
    void requireConnected() const;

    // One read-write transaction for everything until commit() or rollback().
    void startTransaction();
    void commit();
    // Never throws: it runs on the way out of failures.
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Gathers the statements until the matching endReads() into one transaction. Nests.
    void beginReads();
    void endReads();
    // Ends the gathered reads' transaction and gathers no more until resumeReads(): nothing may
    // hold a transaction open while the terminal waits for the user. Returns what to resume.
    int suspendReads();
    void resumeReads(int depth);
    // Called by every dataset before it runs a statement: requires the connection and starts
    // the transaction of gathered reads when none is running.
    void beginStatement();

    // Throws the error of a failed database call as EZmkError. A broken link drops the
    // connection first and throws kKeineVerbindung; a clash with another transaction throws
    // EDbConflict.
    [[noreturn]] void fail(const QSqlError &error);

    // The driver's connection, for the datasets of this layer.
    QSqlDatabase handle() const;

signals:
    void afterConnect();
    void afterDisconnect();

private:
    // Forgets the driver's connection and its state; the next open() attaches afresh.
    void drop();
    // Starts the driver's transaction, which every statement then runs in.
    void beginDriverTransaction();
    // Commits the transaction of gathered reads, if one runs. Never throws.
    void endReadTransaction();

    QString m_connectionName;
    QString m_database;
    QString m_server;
    QString m_port = QStringLiteral("3050");
    QString m_userName;
    QString m_password;
    QString m_clientLibrary = QStringLiteral("fbclient.dll");
    int m_connectTimeout = kDefaultConnectTimeout;
    bool m_inTransaction = false;
    // The running transaction was started for gathered reads, not by startTransaction().
    bool m_readTransaction = false;
    int m_readDepth = 0;
};
