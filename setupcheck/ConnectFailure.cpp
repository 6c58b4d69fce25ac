/*
 * Turns a failed connect's engine text into a German finding and remedy. A server connect that
 * took nearly the whole ConnectTimeout is read as a hang, whatever the text says. Otherwise the
 * known failures are searched in order; the first whose words all occur and that has a remedy for
 * this kind of connection wins, with {konto} and {datenbank} filled in. Anything else gets a
 * general finding, and every finding ends with the engine's own text.
 */
#include "setupcheck/ConnectFailure.h"

#include "data/DbConnection.h"

#include <QList>
#include <QStringList>

namespace {

// What a failure's text holds, read in this order; the first whose words all occur counts.
struct TKnownFailure
{
    // Matched case-insensitively; all must occur, in any order.
    QStringList words;
    const char *finding;
    // An empty remedy means the entry does not apply to that kind of connection, and the search
    // goes on.
    const char *serverRemedy;
    const char *embeddedRemedy;
};

const QList<TKnownFailure> &knownFailures()
{
    // Order matters: the entry with "lock" and "Permission denied" must come before the one with
    // "Permission denied" alone, or a lock folder problem would be reported as a database file
    // problem.
    static const QList<TKnownFailure> failures = {
        {{QStringLiteral("user name and password are not defined")},
         "Der Server kennt das Konto {konto} mit diesem Passwort nicht.",
         "User= und Password= in firmen.ini prüfen; auf dem Server das Konto anlegen oder sein Passwort setzen "
         "(CREATE USER / ALTER USER {konto} PASSWORD '...', siehe admin.md, Datenbankrechte).",
         "EmbeddedUser= in firmen.ini prüfen."},
        {{QStringLiteral("already opened")},
         "Ein anderes Programm hat die Datenbank geöffnet; die eingebettete Datenbank lässt nur eines zu (das Terminal "
         "hält sie bis eine Minute nach der letzten Eingabe).",
         "",
         "In einer Minute noch einmal prüfen, oder den Kiosk anhalten: systemctl stop zmk4-kiosk."},
        {{QStringLiteral("lock"), QStringLiteral("Permission denied")},
         "Die eingebettete Datenbank darf ihren Sperrordner nicht benutzen.",
         "",
         "Das Terminal über /usr/bin/zmk4 starten, das dem Konto zmk4 den Sperrordner /run/zmk4 gibt "
         "(FIREBIRD_LOCK), oder FIREBIRD_LOCK auf einen Ordner des Kontos setzen."},
        {{QStringLiteral("Permission denied")},
         "Die Datenbankdatei {datenbank} darf nicht geöffnet werden.",
         "Auf dem Server: chown firebird:firebird DATEI; chmod 0660 DATEI (und der Ordner firebird:firebird, 0770).",
         "chown zmk4:zmk4 {datenbank}; chmod 0660 {datenbank}."},
        {{QStringLiteral("No such file or directory")},
         "Die Datenbank {datenbank} gibt es nicht.",
         "DataBase= in firmen.ini muss ein Alias aus /etc/firebird/3.0/databases.conf des Servers sein "
         "(firma = /srv/firebird/firma.fdb) oder ein Pfad dort.",
         "DataBase= in firmen.ini muss die Datenbankdatei nennen."},
        {{QStringLiteral("Incompatible wire encryption")},
         "Terminal und Server verlangen verschiedene Verschlüsselung der Verbindung.",
         "WireCrypt in /etc/firebird/3.0/firebird.conf auf Server und Terminal gleich setzen (Voreinstellung: "
         "Enabled).",
         ""},
    };
    return failures;
}

bool containsAll(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (!text.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The account and the database named where the text has {konto} and {datenbank}.
QString filledIn(const char *text, const TDbConnection &connection)
{
    return QString::fromUtf8(text)
        .replace(QStringLiteral("{konto}"), connection.userName())
        .replace(QStringLiteral("{datenbank}"), connection.database());
}

} // namespace

TConnectFailure TConnectFailure::explain(const QString &detail, qint64 elapsedMs, const TDbConnection &connection)
{
    const bool embedded = connection.server().isEmpty();
    // simplified() folds the engine's multi-line text into one line for the report.
    const QString said = QStringLiteral(" (Firebird: %1)").arg(detail.simplified());
    // A refusal comes at once; a connect that used up its whole wait got no answer.
    if (!embedded && connection.connectTimeout() > 0 && elapsedMs >= connection.connectTimeout() * 1000 - 500) {
        // With ConnectTimeout 10 the threshold is 9500 ms: a failure after 9.7 s counts as no
        // answer, while one after 0.2 s goes on to the table. The 500 ms margin lets a connect
        // that ended just short of the full wait still count.
        return {QStringLiteral("Der Server %1 nimmt die Verbindung an, antwortet aber nicht innerhalb von %2 s "
                               "(ConnectTimeout): er hängt, etwa beim Start, oder ist überlastet.")
                        .arg(connection.server())
                        .arg(connection.connectTimeout())
                    + said,
                QStringLiteral("Auf dem Server: systemctl status firebird3.0 und journalctl -u firebird3.0; "
                               "hängt er, neu starten: systemctl restart firebird3.0.")};
    }
    for (const TKnownFailure &known : knownFailures()) {
        const char *remedy = embedded ? known.embeddedRemedy : known.serverRemedy;
        // E.g. "already opened" on a server connection has an empty serverRemedy and is skipped,
        // so the text can still match a later entry or fall through to the general finding.
        if (!containsAll(detail, known.words) || *remedy == '\0')
            continue;
        return {filledIn(known.finding, connection) + said, filledIn(remedy, connection)};
    }
    return {QStringLiteral("Die Verbindung ist fehlgeschlagen.") + said,
            QStringLiteral("Den Text von Firebird mit firmen.ini und der Einrichtung des Servers vergleichen "
                           "(admin.md).")};
}
