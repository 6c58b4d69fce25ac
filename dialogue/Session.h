#pragma once

#include "dialogue/CommandLine.h"
#include "dialogue/Dialogue.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class IDialogueView;
class IPowerOff;
class ISessionView;
class TDM;
class TLocalIni;

// The terminal's run around the dialogue: the options, the start-up with its one connection
// round, the handling of one input at a time, and the clock's decisions (countdown, power-off,
// close time). It owns the data module and hands it to the dialogue.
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
    TDM *dataModule() const { return DM; }

    // The one connection round of the start-up: configuration, path table, settings, clock,
    // panel, first question. False when the terminal cannot start; the message is shown.
    bool Start();

    // The one entry of all input: typed text, keypad, answer buttons and scanned codes.
    void ProcessInput(const QString &input);
    // The first character of an input while the idle timer has closed the connection starts
    // connecting, so that the attach runs while the rest of the scan arrives. A failure waits
    // for the input's end and is answered there as a failed connect.
    void ConnectAhead();

    // The clock's tick: shows the time and takes the decisions of the shutdown and close times.
    void Tick();
    // The idle timer's end: an unattended terminal drops its connection.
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
    void FailStartup(const QString &text);
    // The dialogue's booking without answer, looked up as a handling of its own.
    void SettleBooking();
    void ReleaseDataModule();
    void PowerOffComputer();

    // The handling of one input, click or tick. A clock decision that releases the data module
    // (power-off, close time) taken inside it, e.g. in a modal dialog's loop, waits for its end.
    void BeginHandling();
    void EndHandling();
    void CarryOutPowerOff();
    void CarryOutClose();
    // Ends a wait for the database of the running handling at once.
    void StopWaiting();

    TCommandLineOptions m_options;
    IPowerOff *m_powerOff;
    ISessionView &m_view;
    TDialogue m_dialogue;
    std::unique_ptr<TLocalIni> m_localIni;
    // Owned; released by the power-off, the close decision or the session's end.
    TDM *DM = nullptr;

    enum class TPendingEnd { None, PowerOff, Close };
    TPendingEnd m_pendingEnd = TPendingEnd::None;
    int m_handlingDepth = 0;
    std::exception_ptr m_connectAheadError;
    // The count of the dialogue's messages when an input given during a wait was refused.
    std::optional<int> m_refusalShown;
};
