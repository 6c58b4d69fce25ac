// The one entry of all input: the input field with OK and Enter, the keypad, the answer buttons
// and scanned codes.

#include "app/MainWindow.h"

#include "app/InputCode.h"
#include "app/InputEdit.h"
#include "common/ProgramEnd.h"
#include "common/ZmkError.h"
#include "data/DM.h"
#include "data/DbReadScope.h"
#include "dialogs/fNachricht.h"

#include <QPushButton>
#include <QTimer>

#include <utility>

void TfrmMain::ProcessInput(const QString &input)
{
    const std::exception_ptr connectError = std::exchange(m_connectAheadError, nullptr);
    m_employeeRowCurrent = false;
    edInput->clear();
    edInput->setFocus();

    // A message is acknowledged by whatever comes next; that input is not meant for the question.
    if (m_services.nachricht->IsShown()) {
        m_services.nachricht->Acknowledge();
        return;
    }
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
            // A label scanned at the wrong question is dropped without a word.
            if (code.value() == Cmd::PcAbschalten) {
                ProgramEnd::note(TEndCause::PowerOffCode);
                PowerOffComputer();
            } else if (code.fitsState(qu) && code.value() == Cmd::Exit) {
                ProgramEnd::note(TEndCause::ExitCode);
                close();
            } else if (code.fitsState(qu)) {
                if (connectError && !DM->IBCConnection.isConnected())
                    std::rethrow_exception(connectError);
                if (HandleState(code.value()))
                    RefreshInfoPanel();
            }
        } catch (const EZmkError &e) {
            ShowUnhandledError(e.message());
        } catch (const std::exception &e) {
            ShowUnhandledError(QString::fromUtf8(e.what()));
        }
    }
    EndHandling();
}

void TfrmMain::btOKClick()
{
    ProcessInput(edInput->text());
}

void TfrmMain::btJAClick(QObject *Sender)
{
    const std::pair<QPushButton *, const char16_t *> codes[] = {
        {btJA, Cmd::Ja},
        {btNEIN, Cmd::Nein},
        {btArbeitsende, Cmd::TatEnde},
        {btWeitAuf, Cmd::WeitAuft},
        {btEnde, Cmd::Exit},
        {btStorno, Cmd::Storno},
        {btText, Cmd::Text},
        {btSearch, Cmd::Suche},
        {btKeinePause, Cmd::KeinePause},
        {btKeinePauseArbEnd, Cmd::KeinePauseArbEnde},
        {btArbBegEingabe, Cmd::ArbBegEingabe},
        {btTatEndEingabe, Cmd::TatEndEingabe},
        {btPauseEing, Cmd::PauseEingabe},
    };
    for (const auto &[button, code] : codes) {
        if (Sender == button) {
            tmInaktiv->stop();
            ProcessInput(QString::fromUtf16(code));
            break;
        }
    }
    edInput->setFocus();
}

void TfrmMain::btKeyb1Click(QObject *Sender)
{
    if (const auto *key = qobject_cast<QPushButton *>(Sender)) {
        edInput->setText(edInput->text() + key->text());
        ConnectAhead();
    }
}

void TfrmMain::ConnectAhead()
{
    if (!DM || DM->IBCConnection.isConnected() || edInput->text().size() != 1)
        return;
    try {
        DM->IBCConnection.open();
    } catch (...) {
        m_connectAheadError = std::current_exception();
    }
}

void TfrmMain::btEntfClick()
{
    edInput->setText(edInput->text().chopped(edInput->text().isEmpty() ? 0 : 1));
}
