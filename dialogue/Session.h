#pragma once

#include "dialogue/AnswerButton.h"
#include "dialogue/CommandLine.h"
#include "dialogue/Dialogue.h"
#include "dialogue/EndGatedView.h"
#include "dialogue/ServerWatch.h"
#include "journal/Journal.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class IDialogueView;
class IPowerOff;
class ISessionView;
class TBacklog;
class TDM;
class TLocalIni;
class TReplay;
class TServerLink;

// The terminal's run around the dialogue: the options, the start-up with its one connection
// round, the handling of one input at a time, and the clock's decisions (countdown, power-off,
// close time). It owns the data module and hands it to the dialogue.
//
// Waiting, the one rule. A client call on a server and every modal window wait in a nested event
// loop, inside which the clock, the termination signals, input and Qt's own timers run. So:
// - Everything that may wait is a handling (BeginHandling to EndHandling): the start-up from its
//   first line to its disconnect with the usage message, every input, click and tick of the idle
//   timer, the connect ahead; the searches, their lists and the free text run inside the input
//   that opened them.
// - Nothing reached from inside a wait makes a second client call or frees what a waiting call
//   uses: input given meanwhile is refused (or, during the connect ahead, kept for its end), the
//   idle timer comes again, and the close and power-off decisions are carried out when the
//   outermost handling ends, never inside it.
// - An end (close time, power-off, a termination signal) acts at once: it closes every modal
//   window, ends the wait for the server, and from then on no window that waits for the employee
//   opens (TEndGatedView).
class TSession
{
public:
    // arguments: the command-line parameters without the program name; iniFolder: the folder
    // of "firmen.ini", empty for the program's own.
    TSession(const QStringList &arguments, const QString &iniFolder, IPowerOff *powerOff, ISessionView &view,
             IDialogueView &dialogueView);
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    const TCommandLineOptions &options() const { return m_options; }
    TDialogue &dialogue() { return m_dialogue; }
    // None before the start-up and after the power-off or the close decision.
    TDM *dataModule() const { return m_dm.get(); }

    // The one connection round of the start-up: usage message, configuration, path table,
    // settings, clock, panel, first question. False when the terminal cannot start; the message
    // is shown.
    bool Start();

    // The one entry of all input: typed text, keypad, answer buttons and scanned codes.
    void ProcessInput(const QString &input);
    // An answer button: the employee answers, so the idle minute starts afresh after it.
    void Answer(TAnswerButton button);
    // The input field changed while the employee types or the scanner sends: the first character
    // after the idle timer closed the connection starts connecting, so that the attach runs while
    // the rest of the scan arrives. What is entered while it waits is taken when it ends.
    void InputEdited(const QString &text);

    // The clock's tick: shows the time and takes the decisions of the shutdown and close times.
    void Tick();
    // The idle timer's end: an unattended terminal drops its connection, after it has made its
    // local copy anew when that is due.
    void IdleTimeout();
    // Ends the program the way the close time does: at once, or when the handling of an input
    // that is in progress ends.
    void RequestClose();

    // Runs one entry from the event loop (click, key, timer) as a handling; an error it raises
    // is shown with its own text and the dialogue keeps its state.
    void RunGuarded(const std::function<void()> &handler);
    // Shows an error that no handler caught with its own text; the dialogue keeps its state.
    void ShowUnhandledError(const QString &text);

private:
    // The start-up's steps inside its handling; false when the terminal cannot start.
    bool RunStartup();
    // Reads where the database is and begins the connect, as the session is made: the window
    // is built meanwhile, which takes as long as an attach.
    void BeginConnect();
    bool Connect();
    void FailStartup(const QString &text);
    void ConnectAhead();
    // The handling of one input that found the dialogue ready for it; connectError is the failure
    // of the connect ahead of it, if any.
    void HandleInput(const QString &input, const std::exception_ptr &connectError);
    // The link went inside a dialogue: the terminal goes on offline where it can, and otherwise
    // what was gathered cannot be trusted to the next input, which may be the next employee's scan.
    void LinkFailed(const QString &input, const QString &text);
    // The journal's open and refused entries, for the office at the terminal.
    void ShowJournal();
    void LoseDialogue(const QString &text);
    bool isOffline() const;
    // The dialogue's booking without answer, looked up as a handling of its own.
    void SettleBooking();
    void ReleaseDataModule();
    void PowerOffComputer();

    // Working without the server (SessionOffline.cpp). With the journal's offline operation on,
    // a server that cannot be reached turns the connection to the local copy: the dialogue goes
    // on there and keeps its bookings in the backlog, which is booked between dialogues once the
    // server answers again.
    void SetUpOffline();
    // True when the terminal works offline now; a dialogue under way starts again.
    bool GoOffline();
    // Between dialogues, at the clock's tick: back online when the server answers, the backlog
    // booked one entry at a time.
    void BetweenDialogues();
    void TryOnline();
    // Books what the backlog has due, one entry after the other; a lost connection turns the
    // terminal offline.
    void ReplayBacklog();
    void RefreshCopyIfDue();
    void ShowBanner();
    // Runs work as a handling in which input is kept for its end, as during the connect ahead.
    void RunKeepingInput(const std::function<void()> &work);

    // The handling of one input, click or tick. A clock decision that releases the data module
    // (power-off, close time) taken inside it, e.g. in a modal dialog's loop, waits for its end.
    void BeginHandling();
    void EndHandling();
    // An end is decided: no more waiting windows, every open one closed, the wait for the
    // server ended.
    void DecideEnd();
    void CarryOutPowerOff();
    void CarryOutClose();

    TCommandLineOptions m_options;
    // The parameters that matched no switch: the usage message opens the start-up.
    bool m_showUsage = false;
    IPowerOff *m_powerOff;
    ISessionView &m_view;
    TEndGatedView m_gatedView;
    // Under the terminal account's data folder, where it outlives the program and its updates.
    TJournal m_journal;
    TDialogue m_dialogue;
    std::unique_ptr<TLocalIni> m_localIni;
    // Released by the power-off, the close decision or the session's end.
    std::unique_ptr<TDM> m_dm;
    // The data module whose connect BeginConnect() began, until the start-up takes it as m_dm;
    // without it, why the connection's settings could not be read.
    std::unique_ptr<TDM> m_dmAhead;
    QString m_connectionInfoFailure;
    // With the offline operation on: the bookings kept for later, where the connection points,
    // and their replay.
    std::unique_ptr<TBacklog> m_backlog;
    std::unique_ptr<TServerLink> m_link;
    std::unique_ptr<TReplay> m_replay;
    TServerWatch m_watch;
    // The last replay found nothing due: the next try waits for the watch's interval.
    QDeadlineTimer m_nextReplay{0};
    // The banner's text as the view shows it.
    QString m_banner;

    enum class TPendingEnd { None, PowerOff, Close };
    TPendingEnd m_pendingEnd = TPendingEnd::None;
    int m_handlingDepth = 0;
    // The connect ahead or another handling that keeps input waits; the inputs given meanwhile,
    // in their order.
    bool m_keepingInput = false;
    QStringList m_inputsKept;
    std::exception_ptr m_connectAheadError;
    // The count of the dialogue's messages when an input given during a wait was refused.
    std::optional<int> m_refusalShown;
};
