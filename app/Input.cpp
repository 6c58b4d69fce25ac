// The one entry of all input: the input field with OK and Enter, the keypad, the answer buttons
// and scanned codes.

#include "app/MainWindow.h"

#include "app/InputCode.h"
#include "app/InputEdit.h"
#include "common/ZmkError.h"
#include "dialogs/fNachricht.h"

#include <QPushButton>
#include <QTimer>

void TfrmMain::ProcessInput(const QString &input)
{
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
    try {
        const TInputCode code = TInputCode::parse(input);
        // A label scanned at the wrong question is dropped without a word.
        if (code.value() == Cmd::PcAbschalten)
            PowerOffComputer();
        else if (code.fitsState(qu) && code.value() == Cmd::Exit)
            close();
        else if (code.fitsState(qu) && HandleState(code.value()))
            RefreshInfoPanel();
    } catch (const EZmkError &e) {
        ShowUnhandledError(e.message());
    } catch (const std::exception &e) {
        ShowUnhandledError(QString::fromUtf8(e.what()));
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
    if (const auto *key = qobject_cast<QPushButton *>(Sender))
        edInput->setText(edInput->text() + key->text());
}

void TfrmMain::btEntfClick()
{
    edInput->setText(edInput->text().chopped(edInput->text().isEmpty() ? 0 : 1));
}
