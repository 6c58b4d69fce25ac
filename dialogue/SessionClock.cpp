// The clock and the two times of day that end the terminal's work: the shutdown time powers the
// computer off, the close time ends the program. The idle timer drops the database connection
// of an unattended terminal.

#include "dialogue/Session.h"

#include "dialogue/SessionView.h"
#include "common/Clock.h"
#include "common/ProgramEnd.h"
#include "booking/DM.h"
#include "platform/PowerOff.h"

namespace {

// Whole minutes left until a time of day, cut toward zero.
int minutesLeft(qint64 time, qint64 now)
{
    return static_cast<int>((time - now) / 60000);
}

} // namespace

void TSession::Tick()
{
    const TDateTime moment = Clock::Now();
    // In whole milliseconds: as fractions of a day, 17:44 would lie a hair less than sixteen
    // minutes before 18:00.
    const qint64 now = DateTime::msecsOfDay(DateTime::timePart(moment));
    const qint64 shutdown = DateTime::msecsOfDay(m_options.ShutdownTime);
    const qint64 closing = DateTime::msecsOfDay(m_options.CloseTime);
    m_view.ShowClock(moment);

    QString countdown;
    const int m = minutesLeft(shutdown, now);
    if (m_options.ShutdownTime < 1.0 && m <= 15)
        countdown = QStringLiteral("Rechner wird in %1 Min. heruntergefahren !").arg(m);
    if (now > shutdown && m_view.IsShown()) {
        m_view.ShowCountdown(countdown);
        ProgramEnd::note(TEndCause::PowerOffTime, DateTime::toQTime(m_options.ShutdownTime).toString(QStringLiteral("HH:mm")));
        PowerOffComputer();
        return;
    }

    const int n = minutesLeft(closing, now);
    if (m_options.CloseTime < 1.0 && n <= 15)
        countdown = QStringLiteral("Programm wird in %1 Min. beendet !").arg(n);
    m_view.ShowCountdown(countdown);
    if (now > closing && m_view.IsShown()) {
        ProgramEnd::note(TEndCause::CloseTime, DateTime::toQTime(m_options.CloseTime).toString(QStringLiteral("HH:mm")));
        RequestClose();
        return;
    }
    BetweenDialogues();
}

void TSession::RequestClose()
{
    DecideEnd();
    // A handling suspended in a modal dialog or a wait for the server still works with the data
    // module: it is released when that handling is over, which DecideEnd has hurried.
    if (m_handlingDepth > 0) {
        if (m_pendingEnd == TPendingEnd::None)
            m_pendingEnd = TPendingEnd::Close;
        return;
    }
    CarryOutClose();
}

void TSession::CarryOutClose()
{
    ReleaseDataModule();
    m_view.CloseProgramSoon();
}

void TSession::PowerOffComputer()
{
    DecideEnd();
    if (m_handlingDepth > 0) {
        // Carried out when the handling ends; the dialogue that asked for it returns at once.
        m_pendingEnd = TPendingEnd::PowerOff;
        return;
    }
    CarryOutPowerOff();
}

void TSession::CarryOutPowerOff()
{
    m_dialogue.DropOrders();
    ReleaseDataModule();
    // Without a data module and a clock the terminal can serve nobody; when the system refuses
    // to go down, the program ends so that the terminal does not look ready.
    if (!m_powerOff || !m_powerOff->powerOff())
        m_view.CloseProgramSoon();
}

void TSession::DecideEnd()
{
    m_gatedView.closeGate();
    m_view.StopClock();
    // Every modal window, also one stacked on another (a search's box over the search, the
    // customer search over the free text), so that each nested wait returns.
    m_view.SendBackModalDialog();
    // The handling may be waiting for the server, which could take the whole answer timeout.
    if (m_dm)
        m_dm->IBCConnection.stopWaiting();
}

void TSession::IdleTimeout()
{
    // The handling that waits for the server needs the connection; the timer comes again.
    if (m_dm && m_dm->IBCConnection.isWaiting())
        return;
    m_dialogue.view().StopIdleTimer();
    RefreshCopyIfDue();
    if (m_dm && m_dm->IBCConnection.isConnected())
        m_dm->IBCConnection.close();
}
