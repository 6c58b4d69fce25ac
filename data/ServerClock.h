#pragma once

#include "common/DateTime.h"

class TDbConnection;

// The server's clock against this terminal's. A booking takes the terminal's time, while the
// server's date decides which roster and which employees count as today's: two clocks apart
// book at wrong times and disagree about the day.
namespace ServerClock {

// Seconds the two clocks may differ before the log and the set-up check warn.
constexpr int kMaxOffsetSeconds = 30;

struct TReading
{
    TDateTime server = 0;
    TDateTime terminal = 0;
    // Server minus terminal.
    double offsetSeconds = 0;

    bool withinBound() const;
};

// Reads the server's CURRENT_TIMESTAMP on an open connection and the terminal's Clock::Now()
// when it has come. Throws EDbError.
TReading read(TDbConnection &connection);

// One log line with the offset, a warning beyond the bound, read in the connection's running
// transaction if one runs. The embedded engine shares this PC's clock and is not asked. A failure is logged by the connection and let go: the clock is
// worth a line, not a refused connect.
void logOffset(TDbConnection &connection);

// "+5 s", "-42 s".
QString formatOffset(double seconds);
// "Server 13.12.2026 10:00:05, dieser Rechner 13.12.2026 10:00:00, Abweichung +5 s".
QString describe(const TReading &reading);

} // namespace ServerClock
