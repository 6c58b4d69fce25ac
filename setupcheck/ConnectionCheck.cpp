/*
 * Checks the way to the database in the order the terminal takes it. For a server, a plain TCP
 * connect to its port within ConnectTimeout comes first. Only if that succeeds is the database
 * connect itself tried, timed so that TConnectFailure can tell a hang from a refusal. Each step
 * adds one line, "Netz" or "Verbindung", and true is returned only when the connection is left
 * open.
 */
#include "setupcheck/ConnectionCheck.h"

#include "data/DbConnection.h"
#include "setupcheck/CheckReport.h"
#include "setupcheck/ConnectFailure.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTcpSocket>

namespace {

const QString kNetz = QStringLiteral("Netz");
const QString kVerbindung = QStringLiteral("Verbindung");

bool checkNetwork(const TDbConnection &connection, TCheckReport &report)
{
    bool portOk = false;
    const int port = connection.port().toInt(&portOk);
    // A missing or non-numeric Port= falls back to 3050, Firebird's default port.
    const quint16 tcpPort = portOk ? quint16(port) : quint16(3050);
    const QString where = QStringLiteral("%1:%2").arg(connection.server()).arg(tcpPort);
    QTcpSocket socket;
    socket.connectToHost(connection.server(), tcpPort);
    // This probe only shows that the port accepts TCP; whether Firebird answers is left to the
    // connect below.
    if (socket.waitForConnected(connection.connectTimeout() * 1000)) {
        report.ok(kNetz, QStringLiteral("%1 nimmt Verbindungen an (%2).").arg(where, socket.peerAddress().toString()));
        return true;
    }
    // Each kind of socket error gets its own finding and remedy; any other error falls back to
    // Qt's error text.
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        report.failed(kNetz, QStringLiteral("Der Name %1 ist auf diesem Rechner nicht auflösbar.").arg(connection.server()),
                      QStringLiteral("Den Namen des Servers im DNS oder in /etc/hosts dieses Rechners eintragen, oder in "
                                     "firmen.ini seine Adresse angeben (Server=)."));
        break;
    case QAbstractSocket::ConnectionRefusedError:
        report.failed(kNetz, QStringLiteral("%1 weist die Verbindung ab: dort hört kein Firebird-Server.").arg(where),
                      QStringLiteral("Auf dem Server: systemctl status firebird3.0; in /etc/firebird/3.0/firebird.conf "
                                     "RemoteBindAddress leer und RemoteServicePort = Port aus firmen.ini."));
        break;
    case QAbstractSocket::SocketTimeoutError:
        report.failed(kNetz, QStringLiteral("%1 antwortet nicht innerhalb von %2 s (ConnectTimeout): der Rechner ist "
                                            "aus, nicht erreichbar, oder eine Firewall verwirft die Pakete.")
                                 .arg(where)
                                 .arg(connection.connectTimeout()),
                      QStringLiteral("Server und Netz prüfen; die Firewall des Servers muss den Port für dieses "
                                     "Terminal öffnen (admin.md)."));
        break;
    default:
        report.failed(kNetz, QStringLiteral("%1 nicht erreichbar: %2").arg(where, socket.errorString()),
                      QStringLiteral("Server und Netz prüfen."));
        break;
    }
    return false;
}

} // namespace

bool checkConnection(TDbConnection &connection, TCheckReport &report)
{
    const bool embedded = connection.server().isEmpty();
    // Embedded databases skip the network step; a failed network step ends the check before any
    // connect is tried.
    if (!embedded && !checkNetwork(connection, report))
        return false;
    QElapsedTimer clock;
    clock.start();
    try {
        connection.open();
    } catch (const EDbError &e) {
        // The elapsed time lets explain read a connect that used up the timeout as a server that
        // never answered.
        const TConnectFailure failure = TConnectFailure::explain(e.detail(), clock.elapsed(), connection);
        report.failed(kVerbindung, failure.finding, failure.remedy);
        return false;
    }
    // Seconds with one decimal in German notation, e.g. 1234 ms becomes "1,2".
    const QString seconds = QLocale(QLocale::German).toString(double(clock.elapsed()) / 1000.0, 'f', 1);
    if (embedded) {
        report.ok(kVerbindung, QStringLiteral("eingebettet, %1 als %2 in %3 s.")
                                   .arg(connection.database(), connection.userName(), seconds));
    } else {
        // The server line adds the timeout as the limit the measured time is held against.
        report.ok(kVerbindung, QStringLiteral("%1, %2 als %3 in %4 s (Grenze %5 s).")
                                   .arg(connection.server(), connection.database(), connection.userName(), seconds)
                                   .arg(connection.connectTimeout()));
    }
    return true;
}
