/*
 * Manages the terminal's copy file in its own folder: tells when and from which source it was
 * made, points connections at it, and makes it anew. A refresh builds a new file under the .new
 * name with TCopyBuilder, forces it to disk, renames it over the old file and then syncs the
 * folder so that the rename itself lasts; on any failure the new file is removed and the old one
 * stays. Folder and file get owner-only rights. Failing system calls become EZmkError with the
 * path and the errno text.
 */
#include "localcopy/LocalCopy.h"

#include "common/Clock.h"
#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/DbStatement.h"
#include "data/FbCreateDatabase.h"
#include "localcopy/CopyBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kFileName = QStringLiteral("kopie.fdb");
const QString kUser = QStringLiteral("SYSDBA");

// Takes the cause from errno, so it belongs right after the failing system call.
EZmkError failure(const QString &what, const QString &path)
{
    return EZmkError(QStringLiteral("Lokale Kopie: %1 (%2): %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

// Writes the file's or folder's data and entry to the disk before what depends on them.
void syncPath(const QString &path)
{
    // A folder can be opened read-only and fsynced as well, which writes its entries; refresh
    // relies on that after the rename.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw failure(QStringLiteral("nicht zu öffnen"), path);
    const int result = ::fsync(fd);
    ::close(fd);
    if (result != 0)
        throw failure(QStringLiteral("nicht auf die Platte geschrieben"), path);
}
} // namespace

TLocalCopy::TLocalCopy(QString folder, QString source) : m_folder(std::move(folder)), m_source(std::move(source))
{
}

QString TLocalCopy::defaultFolder()
{
    // The XDG rule, read directly as the journal does: QStandardPaths would follow the
    // application's name.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative value falls back to ~/.local/share.
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/zmk4/copy");
}

QString TLocalCopy::sourceOf(const TDbConnection &server)
{
    // Server DB1, an empty port and database /data/zmk.fdb give db1/3050:/data/zmk.fdb; a port
    // that is not a positive number falls back to 3050, and the server is lowercased so its case
    // does not matter.
    bool numeric = false;
    const int port = server.port().toInt(&numeric);
    return QStringLiteral("%1/%2:%3")
        .arg(server.server().toLower())
        .arg(numeric && port > 0 ? port : 3050)
        .arg(server.database());
}

QString TLocalCopy::path() const
{
    return QDir(m_folder).filePath(kFileName);
}

QString TLocalCopy::newPath() const
{
    // Beside the copy in the same folder, so the rename stays within one file system.
    return path() + QStringLiteral(".new");
}

void TLocalCopy::configure(TDbConnection &connection) const
{
    // The same settings build uses for the new file, but on the file in place.
    connection.setDatabase(path());
    connection.setServer(QString());
    connection.setUserName(kUser);
    connection.setPassword(QString());
}

std::optional<TDateTime> TLocalCopy::madeAt() const
{
    // No file means no copy, without starting the engine.
    if (!QFileInfo::exists(path()))
        return std::nullopt;
    TDbConnection copy;
    configure(copy);
    try {
        copy.open();
        const QList<QVariantList> rows =
            runStatement(copy, QStringLiteral("SELECT GEMACHT, QUELLE FROM %1").arg(TCopyBuilder::kStampTable));
        copy.close();
        // A copy of another connection, or one with no or several stamp rows, counts as none.
        if (rows.size() != 1 || rows.first().value(1).toString() != m_source)
            return std::nullopt;
        return DateTime::fromQDateTime(rows.first().value(0).toDateTime());
    } catch (const EZmkError &) {
        // A copy that cannot be read is as good as none.
        copy.close();
        return std::nullopt;
    }
}

void TLocalCopy::prepareFolder() const
{
    const QByteArray folder = QFile::encodeName(m_folder);
    if (!QFileInfo::exists(m_folder)) {
        const QString parent = QFileInfo(m_folder).absolutePath();
        // Only the last folder is made by mkdir, so it has 0700 from the start; its parents come
        // from mkpath with the usual rights.
        if (!QDir().mkpath(parent) || ::mkdir(folder.constData(), 0700) != 0)
            throw failure(QStringLiteral("Ordner nicht angelegt"), m_folder);
    }
    // The copy names employees and customers: no other account reads it.
    if (::chmod(folder.constData(), 0700) != 0)
        throw failure(QStringLiteral("Rechte des Ordners nicht gesetzt"), m_folder);
}

void TLocalCopy::refresh(TDbConnection &server)
{
    // Fails before the folder or any file is touched when the server is not connected.
    server.requireConnected();
    prepareFolder();
    // What a refresh cut off earlier left behind.
    QFile::remove(newPath());
    try {
        build(server);
        // Synced before the rename, so the name never points at data not yet on the disk.
        syncPath(newPath());
        // rename replaces the old copy in one step, so a reader finds either the old file or the
        // new one whole.
        if (std::rename(QFile::encodeName(newPath()).constData(), QFile::encodeName(path()).constData()) != 0)
            throw failure(QStringLiteral("nicht an ihren Platz gestellt"), path());
    } catch (...) {
        // Removes the half-made or unsynced file; the copy in place is left as it was.
        QFile::remove(newPath());
        throw;
    }
    // Makes the rename itself durable; a failure here throws with the new copy already in place.
    syncPath(m_folder);
}

void TLocalCopy::build(TDbConnection &server) const
{
    // Creates the empty database file, which gets owner-only rights right after.
    createEmbeddedDatabase(newPath(), kUser);
    if (::chmod(QFile::encodeName(newPath()).constData(), 0600) != 0)
        throw failure(QStringLiteral("Rechte der Datei nicht gesetzt"), newPath());
    TDbConnection copy;
    copy.setDatabase(newPath());
    copy.setServer(QString());
    copy.setUserName(kUser);
    copy.setPassword(QString());
    // Opened before the try, so a failing open leaves nothing to close.
    copy.open();
    try {
        // One clock reading gives both the day that selects the rows and the recorded moment, so
        // the two agree.
        const TDateTime now = Clock::Now();
        TCopyBuilder(server, copy).build(DateTime::datePart(now), now, m_source);
    } catch (...) {
        copy.close();
        throw;
    }
    // The copy is whole on the disk only once the engine has let go of it.
    copy.close();
}
