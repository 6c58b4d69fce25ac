#pragma once

#include "common/DateTime.h"
#include "journal/JournalRecord.h"

#include <QString>

#include <optional>

class TBacklog;
class TDM;

// Books the backlog's entries once the database answers again: one at a time, oldest first, each
// as the same recording operation with its recorded fields. Before each, the employee's rows are
// asked whether it is booked already, so that a replay cut at its commit, a terminal killed in
// the middle of it, or a journal replayed twice books nothing twice. An employee's entries are
// booked in their order: one behind an earlier entry of his that still waits is not due.
class TReplay
{
public:
    struct TReplayed
    {
        TJournalEntry entry;
        TJournalOutcome outcome = TJournalOutcome::Booked;
        QString reason;
    };

    static constexpr int kDefaultWaitBound = 2 * 60 * 60;
    // A report whose employee is not at work on the server, still so after the wait bound.
    static const QString kNichtAngemeldet;
    // An entry whose commit got no answer in an earlier run and did not land.
    static const QString kNichtGespeichert;

    TReplay(TDM &dm, TBacklog &backlog);

    // How long a report whose employee is not at work on the server waits for the clock-in that
    // another terminal may still hold in its journal, from the moment it was journaled.
    void setWaitBound(int seconds) { m_waitBound = seconds; }

    // Books the oldest entry that is due and ends it with its result, appended before it
    // returns; nothing when no entry is due. An entry that waits for another terminal, or whose
    // write met a clash or a held row, stays and is tried at a later call. A lost connection
    // leaves the entry waiting and throws the database's error.
    std::optional<TReplayed> bookNext(TDateTime now);

private:
    struct TResult
    {
        TJournalOutcome outcome;
        QString reason;
    };
    // What became of the entry; nothing when it goes on waiting.
    std::optional<TResult> Settle(const TJournalEntry &entry, TDateTime now);
    // Books the entry with its recording operation.
    std::optional<TResult> Book(const TJournalEntry &entry);
    // Why the entry's activity or orders can no longer be booked; empty when they can.
    QString Unbookable(const TJournalEntry &entry);
    void Log(const TJournalEntry &entry, const TResult &result) const;

    TDM &m_dm;
    TBacklog &m_backlog;
    int m_waitBound = kDefaultWaitBound;
};
