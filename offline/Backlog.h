#pragma once

#include "common/DateTime.h"
#include "journal/JournalRecord.h"

#include <QList>
#include <QSet>
#include <QString>

class TJournal;

// The journal's entries still to be booked on this terminal, oldest first. An entry waits until
// a result of Booked or Refused ends it. One whose last result is Unknown (its commit got no
// answer and the program ended before it was looked up) waits as well, to be settled by a look
// at the employee's row alone: the employee was told to book again if it did not land.
class TBacklog
{
public:
    // The employee's state as the employee's row holds it; -1: not at work.
    struct TEmployeeState
    {
        TDateTime arbStart = -1;
        TDateTime tatStart = -1;
    };

    // Reads the journal once; what follows goes through add and resolve.
    explicit TBacklog(TJournal &journal);

    // Appends the entry, durable when it returns, and keeps it waiting; throws what
    // TJournal::append throws.
    qint64 add(TJournalEntry entry);
    // Keeps an entry the journal holds already, without a result: its booking lost the link
    // before the commit, so nothing of it is stored.
    void adopt(TJournalEntry entry);
    // Appends the entry's result and ends it; throws what TJournal::append throws, and the entry
    // then goes on waiting.
    void resolve(qint64 entry, TJournalOutcome outcome, const QString &reason);

    int count() const { return int(m_waiting.size()); }
    bool hasWaiting(const QString &mit) const;
    QList<TJournalEntry> waiting() const { return m_waiting; }
    // Whether the entry's commit got no answer in an earlier run: it is never booked again.
    bool unsettled(qint64 entry) const { return m_unsettled.contains(entry); }

    // The employee's state once his waiting entries are booked, applied in their order to the
    // state read.
    TEmployeeState overlay(const QString &mit, TEmployeeState read) const;

private:
    TJournal &m_journal;
    QList<TJournalEntry> m_waiting;
    QSet<qint64> m_unsettled;
};
