#include "dialogs/fNachricht.h"

#include "dialogs/FormDesign.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmNachricht::TfrmNachricht(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Nachricht"));
    setFixedSize(540, 258);
    setModal(false);
    setFont(FormDesign::font(QStringLiteral("MS Sans Serif"), 21));

    meNachricht = new QPlainTextEdit(this);
    meNachricht->setObjectName(QStringLiteral("meNachricht"));
    meNachricht->setGeometry(8, 8, 525, 201);
    meNachricht->setReadOnly(true);
    meNachricht->setFocusPolicy(Qt::ClickFocus);

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(222, 216, 81, 33);
    // A focused button would be clicked by the blanks of a scanned code; only Enter and Esc
    // close the window (keyPressEvent), and a click still does.
    btOK->setFocusPolicy(Qt::NoFocus);
    connect(btOK, &QPushButton::clicked, this, &TfrmNachricht::btOKClick);
}

void TfrmNachricht::SetNachricht(const QString &text)
{
    QString lines = text;
    meNachricht->setPlainText(lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (!isVisible())
        FormDesign::centreOnScreen(this);
    show();
    raise();
    activateWindow();
}

void TfrmNachricht::Acknowledge()
{
    close();
}

void TfrmNachricht::btOKClick()
{
    close();
}

void TfrmNachricht::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window takes the keys, so that a scan while it is up cannot reach the input field.
    setFocus();
}

void TfrmNachricht::keyPressEvent(QKeyEvent *event)
{
    // Enter (also the Enter of a scanned code) and Esc acknowledge the message; every other
    // key, such as the characters of a scan, is dropped.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
    event->accept();
}

void TfrmNachricht::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit acknowledged();
}
