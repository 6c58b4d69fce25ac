#pragma once

#include "journal/JournalRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// The journal of every booking on this terminal: append-only files, one per month, in a folder
// that the terminal's account alone reads (0700, files 0600). A record is written when append
// returns, and synced unless it may wait for the next one; its sequence number runs on across
// restarts. The files of
// months that ended more than kRetentionMonths ago are removed when the journal opens, at its
// first append.
class TJournal
{
public:
    static constexpr int kRetentionMonths = 13;

    explicit TJournal(QString folder);
    ~TJournal();
    TJournal(const TJournal &) = delete;
    TJournal &operator=(const TJournal &) = delete;

    // $XDG_DATA_HOME/zmk4/journal, that is ~/.local/share/zmk4/journal of the terminal's account.
    static QString defaultFolder();
    const QString &folder() const { return m_folder; }

    // How soon an appended record must be on the disk.
    enum class TSync {
        Now,      // synced before append returns: nothing is told or written before it
        WithNext, // written, and synced with the next record: one the journal recovers without
    };
    // Gives the record the next sequence number and returns it once the record is written, and
    // with TSync::Now durable. Throws EZmkError, with the cause for the log, when it cannot be
    // written.
    qint64 append(TJournalRecord record, TSync sync = TSync::Now);

    struct TContents
    {
        QList<TJournalRecord> records; // oldest first
        QStringList damaged;           // one line per damaged record, where it is
    };
    // Every record of every file. A record cut off at the end of a file was never confirmed and
    // is left out; a damaged one with whole records after it is reported.
    TContents read() const;

private:
    void open();
    void removeExpiredFiles();
    void openFile(const QString &path);
    QStringList fileNames() const;

    QString m_folder;
    int m_fd = -1;
    QString m_path;
    qint64 m_validEnd = 0;
    // What follows m_validEnd in the open file is a record not confirmed, cut off by a crash
    // or a failed write: the next append overwrites it.
    bool m_tornTail = false;
    qint64 m_nextSeq = 0; // 0 until the journal is open
};
