/*
 * Checks what the embedded engine needs on this PC, testing rights with access() for the account
 * the check runs as. checkEmbeddedFiles looks at the lock folder and the database file.
 * checkLocalCopy looks at the lock folder, then proves the engine works by creating and removing a
 * probe database in the local copy's folder, and reports when the last copy was made. Each step
 * adds exactly one line.
 */
#include "setupcheck/EmbeddedFilesCheck.h"

#include "common/DateTime.h"
#include "data/DbConnection.h"
#include "data/DbErrors.h"
#include "data/FbCreateDatabase.h"
#include "localcopy/LocalCopy.h"
#include "setupcheck/CheckReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// "root:firebird 0770"
QString ownerAndMode(const QString &path)
{
    const QFileInfo info(path);
    struct stat status {};
    // If stat fails the mode is 0, printed as "0000"; the mask keeps the permission and set-id
    // bits, e.g. 040770 becomes 0770, printed in octal to four digits.
    const int mode = ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : 0;
    return QStringLiteral("%1:%2 %3").arg(info.owner(), info.group()).arg(mode, 4, 8, QLatin1Char('0'));
}

bool allowed(const QString &path, int mode)
{
    // access() checks against the real user and group of the process, which is the account running
    // the check.
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

void checkLockFolder(TCheckReport &report)
{
    const QString subject = QStringLiteral("Sperrordner");
    const QString fromEnvironment = qEnvironmentVariable("FIREBIRD_LOCK");
    // An empty FIREBIRD_LOCK is treated like an unset one.
    const QString folder = fromEnvironment.isEmpty() ? QStringLiteral("/tmp/firebird") : fromEnvironment;
    const QString named = fromEnvironment.isEmpty() ? QStringLiteral("%1 (Voreinstellung)").arg(folder)
                                                    : QStringLiteral("%1 (FIREBIRD_LOCK)").arg(folder);
    const QFileInfo info(folder);
    const QString remedy = QStringLiteral("Das Terminal über /usr/bin/zmk4 starten, das dem Konto zmk4 den Ordner "
                                          "/run/zmk4 gibt; fehlt er: systemd-tmpfiles --create zmk4.conf.");
    if (!info.exists()) {
        // A missing folder is acceptable if its parent lets this account create entries, e.g. /tmp
        // for /tmp/firebird.
        if (allowed(info.absolutePath(), W_OK | X_OK))
            report.ok(subject, named + QStringLiteral(" fehlt und wird beim Verbinden angelegt."));
        else
            report.failed(subject, named + QStringLiteral(" fehlt und kann nicht angelegt werden."), remedy);
        return;
    }
    // An existing path must be a directory with read, write and search rights; a plain file of
    // that name fails.
    if (info.isDir() && allowed(folder, R_OK | W_OK | X_OK))
        report.ok(subject, named + QStringLiteral(" ist beschreibbar (%1).").arg(ownerAndMode(folder)));
    else
        report.failed(subject, named + QStringLiteral(" ist für dieses Konto nicht beschreibbar (%1).").arg(ownerAndMode(folder)),
                      remedy);
}

void checkDatabaseFile(const QString &file, TCheckReport &report)
{
    const QString subject = QStringLiteral("Datenbankdatei");
    const QFileInfo info(file);
    if (!info.exists()) {
        report.failed(subject, file + QStringLiteral(" fehlt."),
                      QStringLiteral("DataBase= in firmen.ini prüfen, oder die Datenbank anlegen (admin.md, Woher die "
                                     "Datenbank kommt)."));
        return;
    }
    // Read and write are both required; read-only access counts as failed.
    if (allowed(file, R_OK | W_OK)) {
        report.ok(subject, file + QStringLiteral(" ist les- und schreibbar (%1).").arg(ownerAndMode(file)));
        return;
    }
    report.failed(subject, file + QStringLiteral(" ist für dieses Konto nicht les- und schreibbar (%1).").arg(ownerAndMode(file)),
                  QStringLiteral("chown zmk4:zmk4 %1; chmod 0660 %1").arg(file));
}

void checkCopyEngine(const TDbConnection &server, TCheckReport &report)
{
    const QString subject = QStringLiteral("Lokale Kopie");
    const QString folder = TLocalCopy::defaultFolder();
    const QString remedy = QStringLiteral("Das Paket firebird3.0-server-core installieren (der eingebettete Motor) und "
                                          "%1 dem Konto geben; oder OfflineJournal=0 in firmen.ini, wenn das Terminal "
                                          "ohne Server nicht weiterarbeiten soll.")
                               .arg(folder);
    // mkpath also succeeds when the folder already exists, so this fails only when it cannot be
    // created.
    if (!QDir().mkpath(folder)) {
        report.failed(subject, folder + QStringLiteral(" kann nicht angelegt werden."), remedy);
        return;
    }
    // The engine is tried the way the copy is made: a database of the account's own, removed again.
    const QString probe = QDir(folder).filePath(QStringLiteral("pruefung.fdb"));
    // A probe left from an earlier run is removed first, so the creation does not start against an
    // existing file.
    QFile::remove(probe);
    try {
        createEmbeddedDatabase(probe, server.userName());
    } catch (const EDbError &e) {
        // The probe is removed on both paths, so the check leaves no database behind.
        QFile::remove(probe);
        report.failed(subject, QStringLiteral("In %1 kann keine Datenbank angelegt werden (Firebird: %2).").arg(folder, e.detail()),
                      remedy);
        return;
    }
    QFile::remove(probe);
    // madeAt() of the copy for this server gives the time of the last copy, or nothing when none
    // was made.
    const std::optional<TDateTime> made = TLocalCopy(folder, TLocalCopy::sourceOf(server)).madeAt();
    const QString state = made ? QStringLiteral("die Kopie ist vom %1.")
                                     .arg(DateTime::toQDateTime(*made).toString(QStringLiteral("dd.MM.yyyy HH:mm")))
                               : QStringLiteral("eine Kopie wird beim ersten Leerlauf nach dem Start gemacht.");
    report.ok(subject, QStringLiteral("%1 ist beschreibbar, der eingebettete Motor arbeitet; %2").arg(folder, state));
}

} // namespace

void checkLocalCopy(const TDbConnection &server, TCheckReport &report)
{
    checkLockFolder(report);
    checkCopyEngine(server, report);
}

void checkEmbeddedFiles(const TDbConnection &connection, TCheckReport &report)
{
    // Both entry points add a "Sperrordner" line; if both run, line() finds only the first.
    checkLockFolder(report);
    checkDatabaseFile(connection.database(), report);
}
