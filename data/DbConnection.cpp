#include "data/DbConnection.h"

#include "common/Log.h"
#include "data/DbErrors.h"

#include <QSqlError>
#include <QTcpSocket>

#include <atomic>
#include <utility>

const QString TDbConnection::kKeineVerbindung =
    QStringLiteral("Keine Verbindung zur Datenbank. Bitte später noch einmal versuchen.");

namespace {
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zmk4-%1").arg(++counter);
}

// Firebird's SQLCODEs, which Qt's driver gives as the native error code: -902 for a broken
// link or a database that went away (also for a refused login, which never reaches fail()),
// -913 for a deadlock or an update conflict, -803 for a key that another transaction inserted
// at the same time.
bool isLostLink(const QSqlError &error)
{
    return error.nativeErrorCode() == QStringLiteral("-902");
}

bool isConflict(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QStringLiteral("-913") || code == QStringLiteral("-803");
}

// The Firebird client waits minutes for a host that does not answer and offers Qt's driver no
// limit. A TCP connect with the terminal's own limit comes first: a server that accepts it
// answers the attach at once, and one that refuses it is refused by the attach as quickly.
void probeServer(const QString &host, int port, int timeoutSeconds)
{
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(port));
    if (socket.waitForConnected(timeoutSeconds * 1000) || socket.error() != QAbstractSocket::SocketTimeoutError)
        return;
    throw EDbConnectFailed(TDbConnection::kKeineVerbindung,
                           QStringLiteral("Der Server %1:%2 antwortet nicht innerhalb von %3 s.")
                               .arg(host)
                               .arg(port)
                               .arg(timeoutSeconds));
}
} // namespace

TDbConnection::TDbConnection(QObject *parent)
    : QObject(parent), m_connectionName(nextConnectionName())
{
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
}

TDbConnection::~TDbConnection()
{
    rollback();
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
    if (!m_server.isEmpty() && m_connectTimeout > 0)
        probeServer(m_server, portOk ? portNumber : 3050, m_connectTimeout);
    if (!db.open()) {
        const QString text = db.lastError().text();
        zmkLog(QStringLiteral("Verbindung fehlgeschlagen: ") + text);
        db.setPassword(QString());
        throw EDbConnectFailed(kKeineVerbindung, text);
    }
    const QString where = m_server.isEmpty() ? QStringLiteral("eingebettet") : m_server;
    zmkLog(QStringLiteral("Verbindung hergestellt: %1, %2").arg(where, m_database));
    emit afterConnect();
}

void TDbConnection::close()
{
    if (!isConnected())
        return;
    // A connection with an open transaction does not detach: end the transaction first.
    rollback();
    QSqlDatabase::database(m_connectionName, false).close();
    zmkLog(QStringLiteral("Verbindung getrennt"));
    emit afterDisconnect();
}

void TDbConnection::drop()
{
    const bool wasConnected = isConnected();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.rollback();
        db.close();
    }
    m_inTransaction = false;
    m_readTransaction = false;
    // The driver keeps the handles of the broken link; a connection of a new name starts clean.
    // Queries still holding the old one merely fail, and only until they are run again.
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName = nextConnectionName();
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    if (wasConnected) {
        zmkLog(QStringLiteral("Verbindung verloren"));
        emit afterDisconnect();
    }
}

bool TDbConnection::isConnected() const
{
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

void TDbConnection::requireConnected() const
{
    if (!isConnected())
        throw EDbConnectionLost(kKeineVerbindung);
}

void TDbConnection::startTransaction()
{
    requireConnected();
    // What was read so far stays read; the write sees everything committed up to its start.
    endReadTransaction();
    beginDriverTransaction();
}

void TDbConnection::beginReads()
{
    ++m_readDepth;
}

void TDbConnection::endReads()
{
    if (m_readDepth > 0 && --m_readDepth == 0)
        endReadTransaction();
}

int TDbConnection::suspendReads()
{
    endReadTransaction();
    return std::exchange(m_readDepth, 0);
}

void TDbConnection::resumeReads(int depth)
{
    m_readDepth = depth;
}

void TDbConnection::beginStatement()
{
    requireConnected();
    if (m_readDepth == 0 || m_inTransaction)
        return;
    beginDriverTransaction();
    m_readTransaction = true;
}

void TDbConnection::beginDriverTransaction()
{
    QSqlDatabase db = handle();
    if (!db.transaction())
        fail(db.lastError());
    m_inTransaction = true;
}

void TDbConnection::endReadTransaction()
{
    if (!m_readTransaction)
        return;
    m_readTransaction = false;
    m_inTransaction = false;
    QSqlDatabase db = handle();
    // Nothing was written: a failed commit loses nothing, but a broken link must be noticed.
    if (!db.commit()) {
        const bool lost = isLostLink(db.lastError());
        db.rollback();
        if (lost)
            drop();
    }
}

void TDbConnection::commit()
{
    QSqlDatabase db = handle();
    m_inTransaction = false;
    m_readTransaction = false;
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(error);
    }
}

void TDbConnection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_readTransaction = false;
    QSqlDatabase db = handle();
    if (!db.rollback() && isLostLink(db.lastError()))
        drop();
}

void TDbConnection::fail(const QSqlError &error)
{
    if (isLostLink(error)) {
        drop();
        throw EDbConnectionLost(kKeineVerbindung);
    }
    if (isConflict(error))
        throw EDbConflict(error.text());
    throw EZmkError(error.text());
}

QSqlDatabase TDbConnection::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}
