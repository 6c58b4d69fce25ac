#include "data/DbConnection.h"

#include "common/Log.h"
#include "common/ZmkError.h"

#include <QSqlError>

#include <atomic>

namespace {
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zmk4-%1").arg(++counter);
}
} // namespace

TDbConnection::TDbConnection(QObject *parent)
    : QObject(parent), m_connectionName(nextConnectionName())
{
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
}

TDbConnection::~TDbConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void TDbConnection::open()
{
    if (isConnected())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isValid())
        throw EZmkError(QStringLiteral("Der Datenbanktreiber QIBASE ist nicht installiert."));
    db.setDatabaseName(m_database);
    db.setHostName(m_server);
    bool portOk = false;
    const int portNumber = m_port.toInt(&portOk);
    db.setPort(portOk && !m_server.isEmpty() ? portNumber : -1);
    db.setUserName(m_userName);
    db.setPassword(m_password);
    // Qt's driver attaches with UTF-8 whatever this asks for; the server converts to and
    // from the ISO8859_1 columns, so umlauts round-trip either way.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=ISO8859_1"));
    if (!db.open()) {
        const QString text = db.lastError().text();
        zmkLog(QStringLiteral("Verbindung fehlgeschlagen: ") + text);
        db.setPassword(QString());
        throw EZmkError(text);
    }
    zmkLog(QStringLiteral("Verbindung hergestellt: ") + (m_server.isEmpty() ? QStringLiteral("eingebettet") : m_server) + QStringLiteral(", ") + m_database);
    emit afterConnect();
}

void TDbConnection::close()
{
    if (!isConnected())
        return;
    QSqlDatabase::database(m_connectionName, false).close();
    zmkLog(QStringLiteral("Verbindung getrennt"));
    emit afterDisconnect();
}

bool TDbConnection::isConnected() const
{
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

void TDbConnection::requireConnected() const
{
    if (!isConnected())
        throw EZmkError(QStringLiteral("Keine Verbindung zur Datenbank."));
}

QSqlDatabase TDbConnection::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}
