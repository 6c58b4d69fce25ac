/*
 * Runs the set-up checks in a fixed order into one report and returns it. The account, locale and
 * fonts come first because they need no configuration. checkConfiguration fills the connection
 * data and offline settings that the later steps use. If the configuration or the connection
 * fails, the checks that depend on it are skipped and a single not-checked line stands for them.
 */
#include "setupcheck/SetupCheck.h"

#include "data/DbConnection.h"
#include "setupcheck/ClockCheck.h"
#include "setupcheck/ConfigCheck.h"
#include "setupcheck/ConnectionCheck.h"
#include "setupcheck/EmbeddedFilesCheck.h"
#include "setupcheck/IndexCheck.h"
#include "setupcheck/RightsCheck.h"
#include "setupcheck/SystemCheck.h"

#include <pwd.h>
#include <unistd.h>

namespace {

void checkAccount(TCheckReport &report)
{
    // getpwuid may return null for a user id with no passwd entry; the name then falls back to the
    // numeric id.
    const passwd *account = ::getpwuid(::geteuid());
    const QString name = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(::geteuid());
    if (::geteuid() != 0) {
        report.ok(QStringLiteral("Konto"), QStringLiteral("geprüft als %1.").arg(name));
        return;
    }
    // root reads and writes every file: what the kiosk's account may do is not seen.
    report.warning(QStringLiteral("Konto"),
                   QStringLiteral("geprüft als root, nicht als das Konto des Kiosks; Dateirechte und Verbindungsnummer "
                                  "gelten für root."),
                   QStringLiteral("runuser -u zmk4 -- zmk4 --check"));
}

} // namespace

TSetupCheck::TSetupCheck(QString iniFolder) : m_iniFolder(std::move(iniFolder)) {}

TCheckReport TSetupCheck::run() const
{
    TCheckReport report;
    checkAccount(report);
    checkLocale(report);
    checkFonts(report);
    TDbConnection connection;
    TOfflineSettings offline;
    // Without usable settings there is nothing to connect with, so the report ends here.
    if (!checkConfiguration(m_iniFolder, connection, offline, report)) {
        report.notChecked(QStringLiteral("Datenbank"), QStringLiteral("ohne Verbindungsdaten nicht geprüft."));
        return report;
    }
    // An empty server means a local database file, whose files are checked directly. With a
    // server, only the local copy is checked, and only when the offline journal is enabled.
    if (connection.server().isEmpty())
        checkEmbeddedFiles(connection, report);
    else if (offline.journal)
        checkLocalCopy(connection, report);
    if (!checkConnection(connection, report)) {
        report.notChecked(QStringLiteral("Rechte, Indizes, Uhrzeit"), QStringLiteral("ohne Verbindung nicht geprüft."));
        return report;
    }
    checkRights(connection, report);
    checkIndexes(connection, report);
    checkClock(connection, report);
    // Closed explicitly once the last check that uses it has run.
    connection.close();
    return report;
}
