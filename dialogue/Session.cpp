// Start-up and end of the terminal's run: options from the command line, the one connection
// round at the start (configuration, path table, settings, clock, panel, first question), the
// release of the data module, and the handling of one input at a time.

#include "dialogue/Session.h"

#include "dialogue/InputCode.h"
#include "dialogue/SessionView.h"
#include "common/Log.h"
#include "common/ProgramEnd.h"
#include "common/ZmkError.h"
#include "booking/DM.h"
#include "data/DbErrors.h"
#include "data/DbReadScope.h"
#include "config/LocalIni.h"
#include "platform/Version.h"

#include <optional>
#include <utility>

TSession::TSession(const QStringList &arguments, const QString &iniFolder, IPowerOff *powerOff, ISessionView &view,
                   IDialogueView &dialogueView)
    : m_powerOff(powerOff), m_view(view), m_dialogue(dialogueView),
      m_localIni(std::make_unique<TLocalIni>(iniFolder))
{
    if (!parseCommandLine(arguments, m_options))
        m_dialogue.ShowMessageBox(TMessageIcon::None, usageMessage());
    m_dialogue.SetOptions(m_options);
}

TSession::~TSession()
{
    m_view.StopClock();
    ReleaseDataModule();
}

bool TSession::Start()
{
    try {
        m_localIni->ReadConnectionInfo(-1);
    } catch (const EZmkError &e) {
        FailStartup(e.message());
        return false;
    }
    DM = new TDM;
    m_dialogue.SetDataModule(DM);
    QObject::connect(DM, &TDM::connectedChanged, [this](bool connected) { m_view.ShowConnected(connected); });
    m_view.CreateConnectionDialogs(DM->IBCConnection);
    m_view.SetCaption(QStringLiteral("ZMK4  ") + m_localIni->Firmenname + QStringLiteral("  ") + programVersion());
    m_localIni->SetConnectionProps(DM->IBCConnection);

    // The connect waits for the server in the event loop, where a termination signal may end
    // the program: it is a handling, after which the data module may be gone.
    std::optional<QString> failure;
    BeginHandling();
    try {
        DM->IBCConnection.open();
        m_localIni->ReadPfade(DM->IBCConnection);
    } catch (const EDbConnectFailed &e) {
        failure = e.detail();
    } catch (const EZmkError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    EndHandling();
    if (!DM)
        return false;
    if (failure) {
        FailStartup(QStringLiteral("Kann keine Serververbindung herstellen. (") + m_localIni->DataBase
                    + QStringLiteral(")\r") + *failure);
        return false;
    }
    m_localIni.reset();

    m_dialogue.ReadSettings();

    Tick();
    // A shutdown or close time already passed has ended the terminal's work.
    if (!DM)
        return true;

    m_dialogue.RefreshInfoPanel();
    m_dialogue.ResetDialogue();
    DM->IBCConnection.close();
    return true;
}

void TSession::FailStartup(const QString &text)
{
    ProgramEnd::note(TEndCause::StartupFailed, text);
    m_dialogue.ShowMessageBox(TMessageIcon::Critical, text);
}

void TSession::ReleaseDataModule()
{
    if (!DM)
        return;
    // The dialogs made for the connection go before it; none of them is open now.
    m_view.ReleaseConnectionDialogs();
    DM->CloseAllTables();
    // Disconnect while the view still listens, so that it shows the connection gone.
    DM->IBCConnection.close();
    m_dialogue.SetDataModule(nullptr);
    delete std::exchange(DM, nullptr);
}

void TSession::ProcessInput(const QString &input)
{
    IDialogueView &view = m_dialogue.view();
    // While the connection waits for the server, the window goes on and takes input; the
    // dialogue cannot, and says so rather than dropping the input unseen.
    if (DM && DM->IBCConnection.isWaiting()) {
        zmkLog(QStringLiteral("Eingabe während des Wartens auf die Datenbank abgewiesen"));
        m_dialogue.ShowMessage(DbText::kBeschaeftigt);
        m_refusalShown = m_dialogue.messagesShown();
        return;
    }
    const std::exception_ptr connectError = std::exchange(m_connectAheadError, nullptr);
    // The fate of a booking without answer comes first: the employee waits for it.
    if (DM && m_dialogue.hasUnsettledBooking()) {
        SettleBooking();
        return;
    }
    // A message is acknowledged by whatever comes next; that input is not meant for the question.
    if (view.AcknowledgeMessage())
        return;
    // After the power-off or the close decision there is no data module and no dialogue left.
    if (input.isEmpty() || !DM)
        return;

    BeginHandling();
    {
        // The input and the panel after it read in one transaction, ended before the handling
        // ends, which may release the data module.
        const TDbReadScope reads(DM->IBCConnection);
        try {
            const TInputCode code = TInputCode::parse(input);
            const int qu = m_dialogue.question();
            // A label scanned at the wrong question is dropped without a word.
            if (code.value() == Cmd::PcAbschalten) {
                ProgramEnd::note(TEndCause::PowerOffCode);
                PowerOffComputer();
            } else if (code.fitsState(qu) && code.value() == Cmd::Exit) {
                ProgramEnd::note(TEndCause::ExitCode);
                m_view.CloseProgram();
            } else if (code.fitsState(qu)) {
                if (connectError && !DM->IBCConnection.isConnected())
                    std::rethrow_exception(connectError);
                DM->IBCConnection.reconnectIfLost();
                m_dialogue.Handle(code.value());
            }
        } catch (const EZmkError &e) {
            ShowUnhandledError(e.message());
        } catch (const std::exception &e) {
            ShowUnhandledError(QString::fromUtf8(e.what()));
        }
    }
    EndHandling();
}

void TSession::SettleBooking()
{
    BeginHandling();
    {
        const TDbReadScope reads(DM->IBCConnection);
        m_dialogue.SettleBooking();
    }
    EndHandling();
}

void TSession::ConnectAhead()
{
    if (!DM || DM->IBCConnection.isConnected() || DM->IBCConnection.isWaiting())
        return;
    // A handling: a close decided while the connect waits must not take the data module from it.
    BeginHandling();
    try {
        DM->IBCConnection.open();
    } catch (...) {
        m_connectAheadError = std::current_exception();
    }
    EndHandling();
}

void TSession::ShowUnhandledError(const QString &error)
{
    // An error without a text is still an error: the employee must not see an empty box.
    const QString text = error.trimmed().isEmpty()
                             ? QStringLiteral("Unerwarteter Fehler. Bitte verständigen Sie den Administrator.")
                             : error;
    zmkLogShownError(m_dialogue.state().mit, text);
    // A program about to end shows no box that would wait for a click.
    if (m_pendingEnd != TPendingEnd::None)
        return;
    m_dialogue.ShowMessageBox(TMessageIcon::Critical, text);
}

void TSession::RunGuarded(const std::function<void()> &handler)
{
    const int depth = m_handlingDepth;
    std::optional<QString> error;
    BeginHandling();
    try {
        handler();
    } catch (const EZmkError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // A handling left by an error may not have ended its own inner handlings.
    m_handlingDepth = depth + 1;
    EndHandling();
    if (error)
        ShowUnhandledError(*error);
}

void TSession::BeginHandling()
{
    ++m_handlingDepth;
}

void TSession::EndHandling()
{
    if (m_handlingDepth > 0)
        --m_handlingDepth;
    if (m_handlingDepth > 0)
        return;
    // The wait is over: a refusal still shown would take the next input as its acknowledgement.
    if (m_refusalShown && *m_refusalShown == m_dialogue.messagesShown())
        m_dialogue.view().AcknowledgeMessage();
    m_refusalShown.reset();
    if (m_pendingEnd == TPendingEnd::None)
        return;
    const TPendingEnd pending = m_pendingEnd;
    m_pendingEnd = TPendingEnd::None;
    if (pending == TPendingEnd::PowerOff)
        CarryOutPowerOff();
    else
        CarryOutClose();
}
