#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The database connection: a Firebird database on a server or, with an empty server name,
// through the embedded engine. Nothing connects by itself: every dataset on a closed
// connection refuses to work.
class TDbConnection : public QObject
{
    Q_OBJECT

public:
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

    // Opens the connection; throws EZmkError with the driver's text when it fails.
    void open();
    void close();
    bool isConnected() const;

    // Throws unless the connection is open. Every dataset calls it before touching the database.
    void requireConnected() const;

    // The driver's connection, for the datasets of this layer.
    QSqlDatabase handle() const;

signals:
    void afterConnect();
    void afterDisconnect();

private:
    QString m_connectionName;
    QString m_database;
    QString m_server;
    QString m_port = QStringLiteral("3050");
    QString m_userName;
    QString m_password;
    QString m_clientLibrary = QStringLiteral("fbclient.dll");
};
