/*
 * Checks the terminal's configuration step by step and returns false at the first failure.
 * firmen.ini must exist and open; the stored connection number must be an integer, with none
 * meaning 1; its section CONNECTION<n> must exist and name a database. The section is applied to
 * the connection and offline settings through TLocalIni before its database is checked. When all
 * holds, one ok line sums up number, source, server, database and account.
 */
#include "setupcheck/ConfigCheck.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "config/LocalIni.h"
#include "platform/ProfileFile.h"
#include "platform/UserSettings.h"
#include "setupcheck/CheckReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString kFirmenIni = QStringLiteral("firmen.ini");
const QString kVerbindungsnummer = QStringLiteral("Verbindungsnummer");

bool checkIniFile(const QString &path, TCheckReport &report)
{
    const QFileInfo info(path);
    // A symbolic link is reported together with its target, so the message shows which real file
    // was missing or unreadable.
    const QString named = info.isSymLink() ? QStringLiteral("%1 (Verweis auf %2)").arg(path, info.canonicalFilePath())
                                           : path;
    if (!info.exists()) {
        report.failed(kFirmenIni, named + QStringLiteral(" fehlt."),
                      QStringLiteral("Die Datei des Pakets, /etc/zmk4/firmen.ini, wiederherstellen: apt-get install "
                                     "--reinstall -o Dpkg::Options::=--force-confmiss zmk4."));
        return false;
    }
    QFile file(path);
    // Opening the file is the actual test of this account's read rights; existence was reported
    // separately above.
    if (!file.open(QIODevice::ReadOnly)) {
        report.failed(kFirmenIni, named + QStringLiteral(" ist für dieses Konto nicht lesbar (%1).").arg(file.errorString()),
                      QStringLiteral("Nur root und die Gruppe zmk4 lesen sie: chown root:zmk4 und chmod 0640 auf %1.")
                          .arg(info.canonicalFilePath()));
        return false;
    }
    report.ok(kFirmenIni, named + QStringLiteral(" gelesen."));
    return true;
}

// The account's connection number, 1 when none is stored; nothing when the stored one is no number.
std::optional<int> connectionNumber(TCheckReport &report)
{
    try {
        // value_or(1) picks section CONNECTION1 when nothing is stored; a stored value that is no
        // integer throws and becomes a failed line instead.
        return UserSettings::connectionNr().value_or(1);
    } catch (const EZmkError &e) {
        report.failed(kVerbindungsnummer, e.message() + QStringLiteral(" in ") + UserSettings::location(),
                      QStringLiteral("ConnectionNr= dort auf die Nummer des Abschnitts in firmen.ini setzen."));
        return std::nullopt;
    }
}

} // namespace

bool checkConfiguration(const QString &iniFolder, TDbConnection &connection, TOfflineSettings &offline,
                        TCheckReport &report)
{
    const QString path = QDir(iniFolder).filePath(kFirmenIni);
    if (!checkIniFile(path, report))
        return false;
    const std::optional<int> number = connectionNumber(report);
    if (!number)
        return false;
    const QString section = QStringLiteral("CONNECTION%1").arg(*number);
    // The second read only tells whether the number came from the store or from the default of 1.
    const QString source = UserSettings::connectionNr() ? QStringLiteral("aus ") + UserSettings::location()
                                                        : QStringLiteral("keine gespeichert, also 1");
    // Checked before TLocalIni reads the section, so a missing section is reported as such, naming
    // where the number came from and where to change it.
    if (!TProfileFile(path).HasSection(section)) {
        report.failed(kVerbindungsnummer,
                      QStringLiteral("%1 (%2), aber firmen.ini hat keinen Abschnitt [%3].").arg(*number).arg(source, section),
                      QStringLiteral("Den Abschnitt in firmen.ini anlegen oder ConnectionNr= in %1 ändern (admin.md, "
                                     "Schritt 6).")
                          .arg(UserSettings::location()));
        return false;
    }
    TLocalIni ini(iniFolder);
    ini.ReadConnectionInfo(*number);
    ini.SetConnectionProps(connection);
    offline = ini.Offline;
    // The connection and offline settings are already applied here, yet a section without
    // DataBase= leaves nothing to connect to, so the caller gets false.
    if (connection.database().isEmpty()) {
        report.failed(kVerbindungsnummer, QStringLiteral("[%1] nennt keine Datenbank.").arg(section),
                      QStringLiteral("DataBase= in [%1] eintragen.").arg(section));
        return false;
    }
    const QString where = connection.server().isEmpty() ? QStringLiteral("eingebettet") : connection.server();
    report.ok(kVerbindungsnummer, QStringLiteral("%1 (%2): [%3], %4, %5, Konto %6.")
                                      .arg(*number)
                                      .arg(source, section, where, connection.database(), connection.userName()));
    return true;
}
