/*
 * Rebuilds from the journal which entries still wait, then keeps that list in journal order. add
 * and resolve append to the journal before changing the list, so an append that throws leaves the
 * list as it was.
 */
#include "offline/Backlog.h"

#include "common/Clock.h"
#include "journal/Journal.h"

#include <QHash>

#include <algorithm>
#include <utility>

TBacklog::TBacklog(TJournal &journal) : m_journal(journal)
{
    QList<TJournalEntry> entries;
    QHash<qint64, TJournalOutcome> last;
    // Each result maps its entry to its outcome; insert replaces, so a later result for the same
    // entry overrides an earlier one.
    for (const TJournalRecord &record : m_journal.read().records) {
        if (const auto *entry = std::get_if<TJournalEntry>(&record))
            entries << *entry;
        else
            last.insert(std::get<TJournalResult>(record).entry, std::get<TJournalResult>(record).outcome);
    }
    // Keeps journal order: no result means waiting, a last result of Unknown means waiting and
    // unsettled, and any other last outcome drops the entry.
    for (const TJournalEntry &entry : entries) {
        const auto outcome = last.constFind(entry.seq);
        if (outcome == last.constEnd()) {
            m_waiting << entry;
        } else if (*outcome == TJournalOutcome::Unknown) {
            m_waiting << entry;
            m_unsettled.insert(entry.seq);
        }
    }
}

qint64 TBacklog::add(TJournalEntry entry)
{
    // The journal assigns the sequence number; the entry joins the waiting list only once the
    // append has returned.
    const qint64 seq = m_journal.append(entry);
    entry.seq = seq;
    m_waiting << entry;
    return seq;
}

void TBacklog::adopt(TJournalEntry entry)
{
    m_waiting << std::move(entry);
}

void TBacklog::resolve(qint64 entry, TJournalOutcome outcome, const QString &reason)
{
    m_journal.append(TJournalResult{.entry = entry, .written = Clock::Now(), .outcome = outcome, .reason = reason});
    m_waiting.removeIf([entry](const TJournalEntry &e) { return e.seq == entry; });
    m_unsettled.remove(entry);
}

bool TBacklog::hasWaiting(const QString &mit) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [&](const TJournalEntry &e) { return e.fields.mit == mit; });
}

TBacklog::TEmployeeState TBacklog::overlay(const QString &mit, TEmployeeState read) const
{
    TEmployeeState state = read;
    // For example, read {-1,-1} with waiting ClockIn at 8:00 and then Report at 9:00 gives {8:00,
    // 9:00}; a later ReportArbEnde resets it to {-1,-1}.
    for (const TJournalEntry &entry : m_waiting) {
        if (entry.fields.mit != mit)
            continue;
        const TDateTime at = entry.fields.ScanZeit;
        switch (entry.kind) {
        case TJournalKind::Report:
            state.tatStart = at;
            break;
        case TJournalKind::ReportArbEnde:
        case TJournalKind::ClearWorkingDay:
            state = {};
            break;
        case TJournalKind::ClockIn:
        case TJournalKind::ClockInByHand:
            state = {at, at};
            break;
        case TJournalKind::ClearNote:
            break;
        }
    }
    return state;
}
