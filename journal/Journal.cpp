/*
 * Keeps the journal as one file of framed records per month. The first append opens the journal:
 * it makes and restricts the folder, removes expired months and finds the next sequence number.
 * Each append then picks the current month's file and cuts off any torn tail left by a crash or
 * failed write. It writes the frame and syncs as asked. read scans every file on its own, apart
 * from the append state.
 */
#include "journal/Journal.h"

#include "common/Clock.h"
#include "common/Log.h"
#include "common/ZmkError.h"
#include "journal/JournalFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".journal");

// Reads errno, so it must be built right after the failing call; the message holds path, cause and
// the system's text.
EZmkError failure(const QString &what, const QString &path)
{
    return EZmkError(QStringLiteral("Journal %1: %2 (%3)").arg(path, what, QString::fromLocal8Bit(std::strerror(errno))));
}

// Makes a new name in the folder durable: without it, a crash may lose the file with its records.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw failure(QStringLiteral("Ordner nicht lesbar"), folder);
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        throw failure(QStringLiteral("Ordner nicht gesichert"), folder);
}

// Zero-padded year and month sort as text in time order, which open and read rely on.
QString monthFileName(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM")) + kSuffix;
}

QDate monthOfFile(const QString &name)
{
    // A stem that is no valid yyyy-MM gives an invalid date, and fileNames drops that file.
    return QDate::fromString(name.chopped(kSuffix.size()), QStringLiteral("yyyy-MM"));
}

} // namespace

TJournal::TJournal(QString folder) : m_folder(std::move(folder)) {}

TJournal::~TJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TJournal::defaultFolder()
{
    // The XDG rule, read directly: QStandardPaths would follow the application's name.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative value is ignored, as the XDG rule asks.
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/zmk4/journal");
}

QStringList TJournal::fileNames() const
{
    QStringList names;
    for (const QString &name : QDir(m_folder).entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name))
        if (monthOfFile(name).isValid())
            names << name;
    return names;
}

void TJournal::open()
{
    const QByteArray folder = QFile::encodeName(m_folder);
    if (!QFileInfo::exists(m_folder)) {
        const QString parent = QFileInfo(m_folder).absolutePath();
        // mkpath makes only the parent, so mkdir creates the folder itself with 0700 from the
        // start; syncing the parent keeps the new name after a crash.
        if (!QDir().mkpath(parent) || ::mkdir(folder.constData(), 0700) != 0)
            throw failure(QStringLiteral("Ordner nicht angelegt"), m_folder);
        syncFolder(parent);
    }
    // Bookings name employees and their hours: no other account reads them.
    if (::chmod(folder.constData(), 0700) != 0)
        throw failure(QStringLiteral("Rechte des Ordners nicht gesetzt"), m_folder);
    // Removal comes before the scan, so a removed month is never searched for the last number.
    removeExpiredFiles();

    qint64 last = 0;
    QStringList names = fileNames();
    std::reverse(names.begin(), names.end());
    // Newest file first: the first file with a readable record holds the highest number, so the
    // scan stops there. Frames whose payload does not parse are passed over. With no readable
    // record anywhere, numbering starts at 1.
    for (const QString &name : names) {
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw failure(QStringLiteral("Datei nicht lesbar"), file.fileName());
        for (const JournalFrame::TScanned::TFrame &frame : JournalFrame::scan(file.readAll()).frames)
            if (const std::optional<TJournalRecord> record = JournalRecord::fromJson(frame.payload))
                last = std::max(last, JournalRecord::seq(*record));
        if (last > 0)
            break;
    }
    // From here m_nextSeq is at least 1, which append reads as open, so open runs only once.
    m_nextSeq = last + 1;
}

void TJournal::removeExpiredFiles()
{
    const QDate oldestKept = DateTime::toQDate(Clock::Date()).addMonths(-kRetentionMonths);
    // On the 15th of a month, oldestKept is the 15th thirteen months back. That month's file ends
    // on the 1st of the next and stays. The month before ends on or before oldestKept and goes.
    for (const QString &name : fileNames()) {
        // Every record of a month lies before the first of the next.
        if (monthOfFile(name).addMonths(1) > oldestKept)
            continue;
        // A file that cannot be removed is only logged; opening goes on.
        if (QFile::remove(QDir(m_folder).filePath(name)))
            zmkLog(QStringLiteral("Journal: %1 nach %2 Monaten entfernt").arg(name).arg(kRetentionMonths));
        else
            zmkLog(QStringLiteral("Journal: %1 konnte nicht entfernt werden").arg(name));
    }
}

void TJournal::openFile(const QString &path)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Checked before open creates the file, so the folder is synced only for a file this call
    // made.
    const bool isNew = !QFileInfo::exists(path);
    m_validEnd = 0;
    m_tornTail = false;
    if (!isNew) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw failure(QStringLiteral("Datei nicht lesbar"), path);
        const QByteArray content = file.readAll();
        // The whole file is scanned to find where its last whole record ends. Damage in the middle
        // is logged and left. Bytes after validEnd become the torn tail that append cuts.
        const JournalFrame::TScanned scanned = JournalFrame::scan(content);
        for (const qint64 offset : scanned.damaged)
            zmkLog(QStringLiteral("Journal %1: beschädigter Satz bei Byte %2").arg(path).arg(offset));
        m_validEnd = scanned.validEnd;
        m_tornTail = content.size() > m_validEnd;
    }
    // With O_APPEND each write lands at the end, which after an ftruncate is m_validEnd.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failure(QStringLiteral("Datei nicht geöffnet"), path);
    // open's mode applies only to a file it creates; fchmod also narrows an existing one.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        throw failure(QStringLiteral("Rechte der Datei nicht gesetzt"), path);
    }
    m_fd = fd;
    m_path = path;
    if (isNew)
        syncFolder(m_folder);
}

qint64 TJournal::append(TJournalRecord record, TSync sync)
{
    if (m_nextSeq == 0)
        open();
    // The month of Clock::Now picks the file, so the first append in a new month opens a new file
    // while the numbers run on.
    const QString path = QDir(m_folder).filePath(monthFileName(DateTime::toQDate(Clock::Now())));
    if (m_fd < 0 || path != m_path)
        openFile(path);

    const qint64 seq = m_nextSeq;
    JournalRecord::setSeq(record, seq);
    const QByteArray line = JournalFrame::encode(JournalRecord::toJson(record));
    // Cutting the unconfirmed bytes puts the new frame right after the last whole one.
    if (m_tornTail) {
        if (::ftruncate(m_fd, m_validEnd) != 0)
            throw failure(QStringLiteral("unvollständigen Satz nicht entfernt"), m_path);
        m_tornTail = false;
    }
    // The record is written whole or its rest is overwritten by the next append.
    m_tornTail = true;
    // write may take fewer bytes than asked. The loop goes on from there, repeats after a signal
    // and treats zero as failure so it cannot spin.
    for (qint64 written = 0; written < line.size();) {
        const ssize_t n = ::write(m_fd, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw failure(QStringLiteral("Satz nicht geschrieben"), m_path);
        written += n;
    }
    // With WithNext the data may stay in the system's cache until a later fdatasync.
    if (sync == TSync::Now && ::fdatasync(m_fd) != 0)
        throw failure(QStringLiteral("Satz nicht gesichert"), m_path);
    // Reached only on success. A throw leaves m_tornTail set and m_nextSeq unchanged, so the next
    // append cuts the partial frame and reuses the number.
    m_tornTail = false;
    m_validEnd += line.size();
    ++m_nextSeq;
    return seq;
}

TJournal::TContents TJournal::read() const
{
    TContents contents;
    // Files oldest first; an unreadable file is listed as damaged and the others are still read.
    for (const QString &name : fileNames()) {
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            contents.damaged << QStringLiteral("%1: nicht lesbar").arg(file.fileName());
            continue;
        }
        const JournalFrame::TScanned scanned = JournalFrame::scan(file.readAll());
        for (const qint64 offset : scanned.damaged)
            contents.damaged << QStringLiteral("%1, Byte %2: beschädigter Satz").arg(file.fileName()).arg(offset);
        for (const JournalFrame::TScanned::TFrame &frame : scanned.frames) {
            // A frame with a matching CRC whose payload is no known record is reported with its
            // offset, not dropped.
            if (std::optional<TJournalRecord> record = JournalRecord::fromJson(frame.payload))
                contents.records << std::move(*record);
            else
                contents.damaged << QStringLiteral("%1, Byte %2: unbekannter Satz").arg(file.fileName()).arg(frame.offset);
        }
    }
    return contents;
}
