// Working without the server: the switch to the local copy when the server cannot be reached,
// the watch for its return, the replay of the kept bookings between dialogues, and the copy made
// anew at the idle disconnect.

#include "dialogue/Session.h"

#include "dialogue/Question.h"
#include "dialogue/ServerLink.h"
#include "dialogue/SessionView.h"
#include "booking/DM.h"
#include "common/Clock.h"
#include "common/Log.h"
#include "common/ZmkError.h"
#include "config/LocalIni.h"
#include "data/DbErrors.h"
#include "data/DbStep.h"
#include "offline/Backlog.h"
#include "offline/Replay.h"

void TSession::SetUpOffline()
{
    const TOfflineSettings &settings = m_localIni->Offline;
    if (!settings.journal)
        return;
    m_backlog = std::make_unique<TBacklog>(m_journal);
    m_dialogue.SetBacklog(m_backlog.get());
    // The link keeps the settings file it points the connection at the server with.
    m_link = std::make_unique<TServerLink>(m_dm->IBCConnection, settings, [this](TDbConnection &connection) {
        m_localIni->SetConnectionProps(connection);
    });
    m_replay = std::make_unique<TReplay>(*m_dm, *m_backlog);
    m_replay->setWaitBound(settings.waitBoundHours * 3600);
}

bool TSession::isOffline() const
{
    return m_link && m_link->isOffline();
}

bool TSession::GoOffline()
{
    if (!m_link || m_link->isOffline() || m_pendingEnd != TPendingEnd::None)
        return false;
    if (m_dm->IBCConnection.isWaiting())
        return false;
    m_dm->CloseAllTables();
    if (!m_link->goOffline())
        return false;
    if (m_dialogue.question() != quPersonalnummer) {
        m_dialogue.ResetDialogue();
        m_dialogue.ShowMessage(TDialogue::kNochEinmalOffline);
    }
    m_dialogue.SetOffline(true);
    m_watch.start(m_link->host(), m_link->port());
    return true;
}

void TSession::BetweenDialogues()
{
    if (!m_link || !m_dm || m_handlingDepth > 0 || m_dialogue.question() != quPersonalnummer)
        return;
    if (m_link->isOffline()) {
        if (m_watch.takeAnswered())
            RunKeepingInput([this] { TryOnline(); });
        return;
    }
    if (m_backlog->count() > 0 && m_nextReplay.hasExpired())
        RunKeepingInput([this] { ReplayBacklog(); });
}

void TSession::TryOnline()
{
    m_dm->CloseAllTables();
    try {
        const TDbStep step(m_dm->IBCConnection);
        m_link->goOnline();
    } catch (const EDbError &e) {
        zmkLog(QStringLiteral("Offline: die Datenbank antwortet noch nicht: %1").arg(e.detail()));
        return;
    }
    m_watch.stop();
    m_dialogue.SetOffline(false);
    if (m_dialogue.hasUnsettledBooking())
        SettleBooking();
    ReplayBacklog();
}

void TSession::ReplayBacklog()
{
    // One entry after the other while nobody waits for the terminal: an input given meanwhile
    // is kept and taken before the next entry.
    while (m_inputsKept.isEmpty() && m_pendingEnd == TPendingEnd::None && m_dm) {
        std::optional<TReplay::TReplayed> replayed;
        try {
            const TDbStep step(m_dm->IBCConnection);
            replayed = m_replay->bookNext(Clock::Now());
        } catch (const EDbConnectFailed &) {
            GoOffline();
            break;
        } catch (const EDbConnectionLost &) {
            GoOffline();
            break;
        } catch (const EZmkError &e) {
            zmkLog(QStringLiteral("Gespeicherte Meldungen: %1").arg(e.message()));
            replayed.reset();
        }
        // The count goes down entry by entry, not only when the handling ends.
        ShowBanner();
        if (!replayed) {
            m_nextReplay.setRemainingTime(TServerWatch::kIntervalMs);
            break;
        }
        m_dialogue.TellLater(replayed->entry, replayed->outcome, replayed->reason);
    }
    if (m_dm && !isOffline() && m_dm->IBCConnection.isConnected())
        m_dm->IBCConnection.close();
}

void TSession::RefreshCopyIfDue()
{
    if (!m_link || m_link->isOffline() || !m_link->copyDue())
        return;
    RunKeepingInput([this] {
        try {
            m_dm->IBCConnection.open();
            m_link->refreshCopy();
        } catch (const EZmkError &e) {
            // The old copy stays; the next idle disconnect tries again.
            zmkLog(QStringLiteral("Lokale Kopie nicht erneuert: %1").arg(e.message()));
        }
    });
}

void TSession::ShowBanner()
{
    const int waiting = m_backlog ? m_backlog->count() : 0;
    QString banner;
    if (isOffline())
        banner = QStringLiteral("Offline – Meldungen werden gespeichert (%1 offen)").arg(waiting);
    else if (waiting > 0)
        banner = QStringLiteral("Gespeicherte Meldungen werden gebucht (%1 offen)").arg(waiting);
    // Every handling ends here: the view is told only what changed.
    if (banner == m_banner)
        return;
    m_banner = banner;
    m_view.ShowBanner(banner);
}
