/*
 * Switches the one database connection between the server and a local copy, while keeping the copy
 * fresh. The constructor records where the server listens. copyMadeAt reads the copy's age once
 * and caches it. goOffline accepts the copy only while it is recent enough; if the copy fails to
 * open, it points the connection back at the server. goOnline does the reverse, and on a failure
 * it falls back to the copy and rethrows. copyDue and refreshCopy use the same cached age, and a
 * refresh updates it.
 */
#include "dialogue/ServerLink.h"

#include "common/Clock.h"
#include "common/Log.h"
#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/FbAttachment.h"

TServerLink::TServerLink(TDbConnection &connection, const TOfflineSettings &settings,
                         std::function<void(TDbConnection &)> pointAtServer)
    : m_connection(connection), m_settings(settings), m_pointAtServer(std::move(pointAtServer)),
      m_copy(TLocalCopy::defaultFolder(), TLocalCopy::sourceOf(connection)), m_host(connection.server())
{
    // As the attach takes it: a port that is no number is the client's default.
    bool isNumber = false;
    // For example "3050" gives 3050, while an empty or non-numeric port falls back to the attach
    // default.
    m_port = connection.port().toInt(&isNumber);
    if (!isNumber)
        m_port = TFbAttachParams().port;
}

std::optional<TDateTime> TServerLink::copyMadeAt()
{
    // Read from the copy once: afterwards this link alone replaces it.
    if (!m_madeAtRead) {
        m_madeAt = m_copy.madeAt();
        m_madeAtRead = true;
    }
    return m_madeAt;
}

bool TServerLink::goOffline()
{
    const int maxAgeDays = m_settings.copyMaxAgeDays;
    const std::optional<TDateTime> made = copyMadeAt();
    // Time differences count in days, as copyDue's minutes divided by 1440 show. With a limit of
    // 3, a copy made 4 days ago is refused.
    if (!made || Clock::Now() - *made > maxAgeDays) {
        zmkLog(made ? QStringLiteral("Offline nicht möglich: die lokale Kopie ist älter als %1 Tage").arg(maxAgeDays)
                    : QStringLiteral("Offline nicht möglich: keine lokale Kopie dieser Datenbank"));
        return false;
    }
    m_connection.close();
    try {
        openCopy();
    } catch (const EZmkError &e) {
        // E.g. no embedded engine on this PC: the terminal answers as without the copy.
        zmkLog(QStringLiteral("Offline nicht möglich: die lokale Kopie öffnet nicht: %1").arg(e.message()));
        // The half-opened copy is closed before the server settings come back, so the connection
        // stays closed but points at the server.
        m_connection.close();
        m_pointAtServer(m_connection);
        return false;
    }
    m_offline = true;
    zmkLog(QStringLiteral("Offline: die Datenbank ist nicht erreichbar, Meldungen werden gespeichert"));
    return true;
}

void TServerLink::openCopy()
{
    m_copy.configure(m_connection);
    m_connection.open();
}

void TServerLink::goOnline()
{
    m_connection.close();
    m_pointAtServer(m_connection);
    try {
        m_connection.open();
    } catch (...) {
        // The offline flag stays as it was, the copy is open again, and the connect error goes on
        // to the caller.
        openCopy();
        throw;
    }
    m_offline = false;
    zmkLog(QStringLiteral("Online: die Datenbank ist wieder erreichbar"));
}

bool TServerLink::copyDue()
{
    const std::optional<TDateTime> made = copyMadeAt();
    // With a 60-minute interval, the copy is due once it is older than 60/1440, about 0.042 days.
    return !made || Clock::Now() - *made > m_settings.copyRefreshMinutes / (24.0 * 60.0);
}

void TServerLink::refreshCopy()
{
    m_copy.refresh(m_connection);
    // This is reached only when the refresh did not throw, so a failed refresh keeps the old
    // timestamp along with the old copy.
    m_madeAt = Clock::Now();
    m_madeAtRead = true;
    zmkLog(QStringLiteral("Lokale Kopie der Datenbank erneuert"));
}
