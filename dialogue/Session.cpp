// Start-up and end of the terminal's run: options from the command line, the one connection
// round at the start (configuration, path table, settings, clock, panel, first question), the
// release of the data module, and the handling of one input at a time.

#include "dialogue/Session.h"

#include "dialogue/InputCode.h"
#include "dialogue/Question.h"
#include "dialogue/ServerLink.h"
#include "dialogue/SessionView.h"
#include "common/Log.h"
#include "common/ProgramEnd.h"
#include "common/ZmkError.h"
#include "booking/DM.h"
#include "data/DbErrors.h"
#include "data/DbReadScope.h"
#include "data/DbStep.h"
#include "config/LocalIni.h"
#include "journal/JournalListing.h"
#include "offline/Backlog.h"
#include "offline/Replay.h"
#include "platform/Version.h"

#include <QScopeGuard>
#include <QTextStream>

#include <utility>

TSession::TSession(const QStringList &arguments, const QString &iniFolder, IPowerOff *powerOff, ISessionView &view,
                   IDialogueView &dialogueView)
    : m_powerOff(powerOff), m_view(view), m_gatedView(dialogueView),
      m_journal(TJournal::defaultFolder()), m_dialogue(m_gatedView, m_journal),
      m_localIni(std::make_unique<TLocalIni>(iniFolder))
{
    // The usage message waits for a click; it is the start-up's first step, when the session it
    // belongs to exists and the clock may tick into it.
    m_showUsage = !parseCommandLine(arguments, m_options);
    m_dialogue.SetOptions(m_options);
    BeginConnect();
}

void TSession::BeginConnect()
{
    try {
        m_localIni->ReadConnectionInfo(-1);
    } catch (const EZmkError &e) {
        m_connectionInfoFailure = e.message();
        return;
    }
    m_dmAhead = std::make_unique<TDM>();
    m_localIni->SetConnectionProps(m_dmAhead->IBCConnection);
    m_dmAhead->IBCConnection.openAhead();
}

TSession::~TSession()
{
    m_view.StopClock();
    ReleaseDataModule();
}

bool TSession::Start()
{
    // One handling from the first line to the disconnect: an end decided while any of it waits
    // is carried out when it is over, never under a call that waits.
    BeginHandling();
    bool started = false;
    try {
        started = RunStartup();
    } catch (const EZmkError &e) {
        ShowUnhandledError(e.message());
    } catch (const std::exception &e) {
        ShowUnhandledError(QString::fromUtf8(e.what()));
    }
    EndHandling();
    return started;
}

bool TSession::RunStartup()
{
    if (m_showUsage)
        m_dialogue.ShowMessageBox(TMessageIcon::None, usageMessage());
    if (m_pendingEnd != TPendingEnd::None)
        return false;
    if (!m_dmAhead) {
        FailStartup(m_connectionInfoFailure);
        return false;
    }
    m_dm = std::move(m_dmAhead);
    m_dialogue.SetDataModule(m_dm.get());
    QObject::connect(m_dm.get(), &TDM::connectedChanged, [this](bool connected) { m_view.ShowConnected(connected); });
    m_view.CreateConnectionDialogs(m_dm->IBCConnection);
    m_view.SetCaption(QStringLiteral("ZMK4  ") + m_localIni->Firmenname + QStringLiteral("  ") + programVersion());
    SetUpOffline();
    // The start-up's reads are one step, a slow link ends it within one bound rather than one per
    // read, and they share one transaction, which their statements are prepared in too.
    {
        const TDbStep step(m_dm->IBCConnection);
        const TDbReadScope reads(m_dm->IBCConnection);
        if (!Connect())
            return false;
        m_dialogue.ReadSettings();
    }
    Tick();
    // A shutdown or close time already passed has ended the terminal's work; so has a signal
    // that came while the settings were read.
    if (m_pendingEnd != TPendingEnd::None)
        return true;
    m_dialogue.RefreshInfoPanel();
    m_dialogue.ResetDialogue();
    m_dm->IBCConnection.close();
    return true;
}

bool TSession::Connect()
{
    QString failure;
    try {
        try {
            m_dm->IBCConnection.open();
        } catch (const EDbConnectFailed &) {
            // A server away with a recent copy at hand starts the terminal offline.
            if (!GoOffline())
                throw;
        }
        m_localIni->ReadPfade(m_dm->IBCConnection);
        return true;
    } catch (const EDbConnectFailed &e) {
        failure = e.detail();
    } catch (const EZmkError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // A wait given up for the program's end is no failed start-up.
    if (m_pendingEnd == TPendingEnd::None)
        FailStartup(QStringLiteral("Kann keine Serververbindung herstellen. (") + m_localIni->DataBase + QStringLiteral(")\r")
                    + failure);
    return false;
}

void TSession::FailStartup(const QString &text)
{
    ProgramEnd::note(TEndCause::StartupFailed, text);
    m_dialogue.ShowMessageBox(TMessageIcon::Critical, text);
}

void TSession::ReleaseDataModule()
{
    if (!m_dm)
        return;
    // The dialogs made for the connection go before it; none of them is open now.
    m_view.ReleaseConnectionDialogs();
    m_dm->CloseAllTables();
    // Disconnect while the view still listens, so that it shows the connection gone.
    m_dm->IBCConnection.close();
    m_dialogue.SetDataModule(nullptr);
    m_watch.stop();
    m_replay.reset();
    m_link.reset();
    m_dm.reset();
}

void TSession::Answer(TAnswerButton button)
{
    RunGuarded([this, button] {
        m_dialogue.view().StopIdleTimer();
        ProcessInput(answerCode(button));
    });
}

void TSession::InputEdited(const QString &text)
{
    if (text.size() == 1)
        ConnectAhead();
}

void TSession::ConnectAhead()
{
    if (!m_dm || m_keepingInput || m_dm->IBCConnection.isConnected() || m_dm->IBCConnection.isWaiting())
        return;
    RunKeepingInput([this] {
        try {
            m_dm->IBCConnection.open();
        } catch (...) {
            m_connectAheadError = std::current_exception();
        }
    });
}

void TSession::RunKeepingInput(const std::function<void()> &work)
{
    // A handling: a close decided while the work waits must not take the data module from it.
    {
        m_keepingInput = true;
        BeginHandling();
        const auto done = qScopeGuard([this] {
            m_keepingInput = false;
            EndHandling();
        });
        work();
    }
    // The scanner's Enter usually came while the attach waited: it is the input the connect was for.
    const QStringList inputs = std::exchange(m_inputsKept, {});
    for (const QString &input : inputs)
        ProcessInput(input);
}

void TSession::ProcessInput(const QString &input)
{
    if (m_keepingInput) {
        m_inputsKept << input;
        return;
    }
    IDialogueView &view = m_dialogue.view();
    // While the connection waits for the server, the window goes on and takes input; the
    // dialogue cannot, and says so rather than dropping the input unseen.
    if (m_dm && m_dm->IBCConnection.isWaiting()) {
        zmkLog(QStringLiteral("Eingabe während des Wartens auf die Datenbank abgewiesen"));
        m_dialogue.ShowMessage(DbText::kBeschaeftigt);
        m_refusalShown = m_dialogue.messagesShown();
        return;
    }
    // A failed connect ahead belongs to this input, whatever becomes of it.
    const std::exception_ptr connectError = std::exchange(m_connectAheadError, nullptr);
    // The fate of a booking without answer comes first: the employee waits for it, unless the
    // server is away, when it is looked up once the terminal is back online.
    if (m_dm && m_dialogue.hasUnsettledBooking() && !isOffline()) {
        SettleBooking();
        if (!isOffline())
            return;
        // The server is away: the input is taken offline, not lost to the look-up that failed.
        view.AcknowledgeMessage();
    }
    // A message is acknowledged by whatever comes next; that input is not meant for the question.
    if (view.AcknowledgeMessage())
        return;
    // After the power-off or the close decision there is no data module and no dialogue left.
    if (input.isEmpty() || !m_dm)
        return;
    BeginHandling();
    HandleInput(input, connectError);
    EndHandling();
}

void TSession::HandleInput(const QString &input, const std::exception_ptr &connectError)
{
    // The input is answered within one bound, however many calls it takes; it and the panel after
    // it read in one transaction, ended before the handling ends, which may release the data module.
    const TDbStep step(m_dm->IBCConnection);
    const TDbReadScope reads(m_dm->IBCConnection);
    try {
        const TInputCode code = TInputCode::parse(input);
        const int qu = m_dialogue.question();
        // A label scanned at the wrong question is dropped without a word.
        if (code.value() == Cmd::PcAbschalten) {
            ProgramEnd::note(TEndCause::PowerOffCode);
            PowerOffComputer();
        } else if (qu == quPersonalnummer && code.value() == Cmd::Journal) {
            ShowJournal();
        } else if (code.fitsState(qu) && code.value() == Cmd::Exit) {
            ProgramEnd::note(TEndCause::ExitCode);
            m_view.CloseProgram();
        } else if (code.fitsState(qu) && code.value() == Cmd::Storno && qu != quArbeitsbeginn
                   && !m_dm->IBCConnection.isConnected()) {
            // Cancelling never waits for the server: without a connection it ends the dialogue.
            m_dialogue.ResetDialogue();
        } else if (code.fitsState(qu)) {
            if (connectError && !m_dm->IBCConnection.isConnected())
                std::rethrow_exception(connectError);
            m_dialogue.Handle(code.value());
            // The link went under a recording operation: the next input is offline, where the
            // employee starts again unless his booking was kept.
            const TDialogue::TLinkLost lost = m_dialogue.takeLinkLost();
            if (lost != TDialogue::TLinkLost::No && GoOffline() && lost == TDialogue::TLinkLost::DialogueEnded)
                m_dialogue.ShowMessage(TDialogue::kNochEinmalOffline);
        }
    } catch (const EDbConnectFailed &e) {
        LinkFailed(input, e.message());
    } catch (const EDbConnectionLost &e) {
        LinkFailed(input, e.message());
    } catch (const EZmkError &e) {
        ShowUnhandledError(e.message());
    } catch (const std::exception &e) {
        ShowUnhandledError(QString::fromUtf8(e.what()));
    }
}

void TSession::ShowJournal()
{
    QString text;
    QTextStream out(&text);
    JournalListing::write(out, m_journal.read(), JournalListing::TFilter::OpenOrRefused);
    out.flush();
    m_dialogue.ShowMessageBox(TMessageIcon::None,
                              text.trimmed().isEmpty() ? QStringLiteral("Keine offenen oder abgewiesenen Meldungen.") : text);
}

void TSession::LinkFailed(const QString &input, const QString &text)
{
    const bool atScan = m_dialogue.question() == quPersonalnummer;
    if (!GoOffline()) {
        LoseDialogue(text);
        return;
    }
    // The scan is taken on the copy as it would have been on the server; a dialogue under way
    // read what it has from the server and has started again.
    if (atScan)
        HandleInput(input, nullptr);
}

void TSession::LoseDialogue(const QString &text)
{
    zmkLogShownError(m_dialogue.state().mit, text);
    if (m_dm && m_dialogue.question() != quPersonalnummer)
        m_dialogue.ResetDialogue();
    m_dialogue.ShowMessage(text);
}

void TSession::SettleBooking()
{
    BeginHandling();
    {
        const TDbStep step(m_dm->IBCConnection);
        const TDbReadScope reads(m_dm->IBCConnection);
        m_dialogue.SettleBooking();
    }
    // The server that took the commit without answering is still away: the terminal goes on
    // offline and looks the booking up once it is back.
    if (m_dialogue.hasUnsettledBooking() && !m_dm->IBCConnection.isConnected())
        GoOffline();
    EndHandling();
}

void TSession::ShowUnhandledError(const QString &error)
{
    // An error without a text is still an error: the employee must not see an empty box.
    const QString text = error.trimmed().isEmpty()
                             ? QStringLiteral("Unerwarteter Fehler. Bitte verständigen Sie den Administrator.")
                             : error;
    zmkLogShownError(m_dialogue.state().mit, text);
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
    // The banner counts what the handling kept or booked.
    ShowBanner();
    if (m_pendingEnd == TPendingEnd::None)
        return;
    const TPendingEnd pending = std::exchange(m_pendingEnd, TPendingEnd::None);
    if (pending == TPendingEnd::PowerOff)
        CarryOutPowerOff();
    else
        CarryOutClose();
}
