/*
 * Adds one line on the clock to the report. An embedded database uses this PC's clock and is ok.
 * An unreadable server clock fails. Otherwise the line is ok or a warning, depending on whether
 * the reading stays within ServerClock's bound.
 */
#include "setupcheck/ClockCheck.h"

#include "data/DbConnection.h"
#include "data/ServerClock.h"
#include "setupcheck/CheckReport.h"

void checkClock(TDbConnection &connection, TCheckReport &report)
{
    const QString subject = QStringLiteral("Uhrzeit");
    // An empty server name marks an embedded database, so there is no remote clock to compare.
    if (connection.server().isEmpty()) {
        report.ok(subject, QStringLiteral("eingebettet: die Datenbank nimmt die Uhr dieses Rechners."));
        return;
    }
    ServerClock::TReading reading;
    try {
        reading = ServerClock::read(connection);
    } catch (const EDbError &e) {
        report.failed(subject, QStringLiteral("die Uhr des Servers ist nicht lesbar (Firebird: %1)").arg(e.detail().simplified()),
                      QStringLiteral("Verbindung prüfen."));
        return;
    }
    const QString found = ServerClock::describe(reading) + u'.';
    if (reading.withinBound()) {
        report.ok(subject, found);
        return;
    }
    report.warning(subject,
                   found + QStringLiteral(" Mehr als %1 s: Buchungen tragen die Zeit dieses Rechners, der Server "
                                          "bestimmt den Tag.")
                               .arg(ServerClock::kMaxOffsetSeconds),
                   QStringLiteral("Beide Uhren über NTP stellen und die Zeitzone prüfen: timedatectl (admin.md, "
                                  "Die Uhr des Terminal-PCs)."));
}
