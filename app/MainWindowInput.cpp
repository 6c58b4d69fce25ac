// The window's part of input: the input field with OK and Enter, the keypad and the answer
// buttons become inputs for the session.

#include "app/MainWindow.h"

#include "app/InputEdit.h"
#include "dialogue/Session.h"

#include <QPushButton>
#include <QTimer>

void TfrmMain::ProcessInput(const QString &input)
{
    edInput->clear();
    edInput->setFocus();
    m_session->ProcessInput(input);
}

void TfrmMain::btOKClick()
{
    ProcessInput(edInput->text());
}

void TfrmMain::btJAClick(QObject *Sender)
{
    for (const auto &[button, answer] : std::as_const(m_answerButtons)) {
        if (Sender == button) {
            edInput->clear();
            m_session->Answer(answer);
            break;
        }
    }
    edInput->setFocus();
}

void TfrmMain::btKeyb1Click(QObject *Sender)
{
    if (const auto *key = qobject_cast<QPushButton *>(Sender)) {
        edInput->setText(edInput->text() + key->text());
        m_session->InputEdited(edInput->text());
    }
}

void TfrmMain::btEntfClick()
{
    edInput->setText(edInput->text().chopped(edInput->text().isEmpty() ? 0 : 1));
}
