/*
 * Compares the server's clock with this terminal's. read() runs a one-row query for
 * CURRENT_TIMESTAMP, takes the terminal's time after the answer and derives the offset;
 * logOffset() writes it to the log, as a warning beyond the bound.
 */
#include "data/ServerClock.h"

#include "common/Clock.h"
#include "common/Log.h"
#include "data/DbConnection.h"
#include "data/DbQuery.h"

#include <cmath>

namespace ServerClock {

bool TReading::withinBound() const
{
    return std::abs(offsetSeconds) <= kMaxOffsetSeconds;
}

TReading read(TDbConnection &connection)
{
    TDbQuery query(connection, {QStringLiteral("SELECT CURRENT_TIMESTAMP AS JETZT FROM RDB$DATABASE")});
    query.open();
    TReading reading;
    reading.server = query.field(QStringLiteral("JETZT")).asDateTime();
    reading.terminal = Clock::Now();
    query.close();
    // TDateTime differences are days. Example: 5 s apart is 5/86400 of a day, times 86400 gives 5.
    reading.offsetSeconds = (reading.server - reading.terminal) * 86400.0;
    return reading;
}

QString formatOffset(double seconds)
{
    // Rounds to whole seconds: 4.6 gives "+5 s", -0.4 gives "0 s"; zero carries no sign.
    const qint64 whole = std::llround(seconds);
    return (whole > 0 ? QStringLiteral("+") : QString()) + QString::number(whole) + QStringLiteral(" s");
}

QString describe(const TReading &reading)
{
    const QString format = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    return QStringLiteral("Server %1, dieser Rechner %2, Abweichung %3")
        .arg(DateTime::toQDateTime(reading.server).toString(format),
             DateTime::toQDateTime(reading.terminal).toString(format), formatOffset(reading.offsetSeconds));
}

void logOffset(TDbConnection &connection)
{
    if (connection.server().isEmpty())
        return;
    TReading reading;
    try {
        reading = read(connection);
    } catch (const EDbError &) {
        return;
    }
    if (reading.withinBound())
        zmkLog(QStringLiteral("Uhrzeit: ") + describe(reading));
    else
        zmkLog(QStringLiteral("Warnung: Uhrzeit weicht mehr als %1 s vom Server ab: %2; Buchungen tragen die Zeit "
                              "dieses Rechners")
                   .arg(kMaxOffsetSeconds)
                   .arg(describe(reading)));
}

} // namespace ServerClock
