// What the dialogue and the session show through the main window: the question with its
// buttons, the panel, the message, thank-you and search windows, the clock and the end of the
// program.

#include "app/MainWindow.h"

#include "app/InputEdit.h"
#include "dialogue/Session.h"
#include "data/DbConnection.h"
#include "dialogs/FSearch.h"
#include "dialogs/fDanke.h"
#include "dialogs/fMemo.h"
#include "dialogs/fNachricht.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The locale's long time format without the time zone that Qt appends to it: the terminal
// shows the time of day with seconds.
QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    return result.trimmed();
}

// OK on a list that the typed text left empty confirms no key.
std::optional<QString> searchedKey(IKeySearch *search)
{
    QString key;
    if (search && search->GetKey(key) && !key.isEmpty())
        return key;
    return std::nullopt;
}

} // namespace

void TfrmMain::ShowQuestion(const TQuestionDisplay &question)
{
    lbMessage->setText(question.prompt);
    for (const auto &[button, answer] : std::as_const(m_answerButtons))
        button->setVisible(question.buttons.testFlag(answer));
    btWeitAuf->setText(question.furtherCaption);
    if (!question.searchCaption.isEmpty())
        btSearch->setText(question.searchCaption);
}

void TfrmMain::ShowPanel(const TPanelDisplay &panel)
{
    lbMitarbeiter->setText(panel.mitarbeiter);
    lbZeitintervall->setText(panel.zeitintervall);
    lbSummen->setText(panel.summen);
    lbUrlAnspr->setText(panel.urlAnspr);
    lbTat->setText(panel.tat);
    lbOfNumm->setText(panel.ofNumm);
    lbANumm->setText(panel.aNumm);
    lbAKunde->setText(panel.aKunde);
    lbGegenSt->setText(panel.gegenSt);
    for (const auto &[label, line] : {std::pair{lbFertigBis, panel.fertigBis}, std::pair{lbAuftragRest, panel.auftragRest},
                                      std::pair{lbTatRest, panel.tatRest}}) {
        label->setText(line.text);
        SetTextColor(label, line.warning ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    lbWeitAuf1->setText(panel.weitAuf1);
    lbWeitAuf2->setText(panel.weitAuf2);
    lbWeitAuf3->setText(panel.weitAuf3);
    // The labels size themselves to their text up to the group's edge. A name or subject longer
    // than that ends in an ellipsis; a line of figures is set smaller instead, as no figure may
    // be cut.
    const int edge = GroupBox2->contentsRect().right();
    const auto fit = [edge](QLabel *l, bool figures) {
        const int room = edge - l->x();
        QFont font = l->parentWidget()->font();
        if (figures) {
            while (QFontMetrics(font).horizontalAdvance(l->text()) > room && font.pixelSize() > 1)
                font.setPixelSize(font.pixelSize() - 1);
        }
        l->setFont(font);
        l->setText(l->fontMetrics().elidedText(l->text(), Qt::ElideRight, room));
        l->resize(std::min(l->sizeHint().width(), room), l->height());
    };
    for (QLabel *l : {lbMitarbeiter, lbTat, lbAKunde, lbGegenSt})
        fit(l, false);
    for (QLabel *l : {lbZeitintervall, lbSummen, lbUrlAnspr, lbOfNumm, lbANumm, lbFertigBis, lbAuftragRest, lbTatRest,
                      lbWeitAuf1, lbWeitAuf2, lbWeitAuf3})
        fit(l, true);
}

void TfrmMain::SetInput(const QString &text)
{
    edInput->setText(text);
}

TfrmNachricht &TfrmMain::Nachricht()
{
    if (!m_services.nachricht) {
        m_ownNachricht = std::make_unique<TfrmNachricht>();
        // The program ends with the main window, even while the message window is showing.
        m_ownNachricht->setAttribute(Qt::WA_QuitOnClose, false);
        m_services.nachricht = m_ownNachricht.get();
        ListenToNachricht();
    }
    return *m_services.nachricht;
}

TFrmDanke &TfrmMain::Danke()
{
    if (!m_services.danke) {
        m_ownDanke = std::make_unique<TFrmDanke>();
        m_ownDanke->setAttribute(Qt::WA_QuitOnClose, false);
        m_services.danke = m_ownDanke.get();
    }
    return *m_services.danke;
}

void TfrmMain::ShowMessage(const QString &text)
{
    Nachricht().SetNachricht(text);
}

bool TfrmMain::AcknowledgeMessage()
{
    // A message window not made yet has shown nothing.
    if (!m_services.nachricht || !m_services.nachricht->IsShown())
        return false;
    m_services.nachricht->Acknowledge();
    return true;
}

void TfrmMain::ShowMessageBox(TMessageIcon icon, const QString &text)
{
    if (m_services.messageBox) {
        m_services.messageBox(icon, text);
        return;
    }
    QMessageBox box(icon == TMessageIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

void TfrmMain::ShowThankYou()
{
    Danke().exec();
}

std::optional<QString> TfrmMain::SearchActivity()
{
    return searchedKey(ConnectionDialog(m_services.searchTat));
}

std::optional<QString> TfrmMain::SearchOrder()
{
    return searchedKey(ConnectionDialog(m_services.searchAuftrag));
}

std::optional<QString> TfrmMain::SearchOffer()
{
    return searchedKey(ConnectionDialog(m_services.searchOffert));
}

void TfrmMain::EditText(QString &text)
{
    if (!m_services.memo && m_dialogConnection) {
        TDbConnection &connection = *m_dialogConnection;
        // Its searches are made before it, so that it goes before them.
        m_services.memo = OwnDialog(new TFrmMemo(
            *OwnDialog(new TFrmSearchKunde(connection)), *OwnDialog(new TFrmSearchLieferant(connection)),
            *OwnDialog(new TFrmSearchMitarbeiter(connection)), *OwnDialog(new TFrmSearchOffert(connection))));
    }
    if (m_services.memo)
        m_services.memo->GetMemo(text);
}

template <class TDialog> TDialog *TfrmMain::ConnectionDialog(TDialog *&dialog)
{
    if (!dialog && m_dialogConnection)
        dialog = OwnDialog(new TDialog(*m_dialogConnection));
    return dialog;
}

template <class TDialog> TDialog *TfrmMain::OwnDialog(TDialog *dialog)
{
    m_connectionDialogs.emplace_back(dialog);
    return dialog;
}

void TfrmMain::StartIdleTimer()
{
    // Starting a running timer would restart its minute; it must run on instead.
    if (!tmInaktiv->isActive())
        tmInaktiv->start();
}

void TfrmMain::StopIdleTimer()
{
    tmInaktiv->stop();
}

void TfrmMain::SetCaption(const QString &text)
{
    setWindowTitle(text);
}

void TfrmMain::ShowClock(TDateTime moment)
{
    const QLocale locale = QLocale::system();
    pnlUhrzeit->setText(locale.toString(DateTime::toQTime(moment), longTimeFormat(locale)));
    pnlDatum->setText(locale.toString(DateTime::toQDate(moment), QLocale::ShortFormat));
}

void TfrmMain::ShowCountdown(const QString &text)
{
    lbAchtung->setText(text);
    lbAchtung->setVisible(!text.isEmpty());
}

void TfrmMain::ShowBanner(const QString &text)
{
    lbBanner->setText(text);
    lbBanner->setVisible(!text.isEmpty());
}

void TfrmMain::ShowConnected(bool connected)
{
    cbxConnect->setChecked(connected);
}

void TfrmMain::CreateConnectionDialogs(TDbConnection &connection)
{
    // Each is made when it is first opened: the start-up has better things to do.
    m_dialogConnection = &connection;
}

void TfrmMain::ReleaseConnectionDialogs()
{
    for (const auto &dialog : m_connectionDialogs) {
        QWidget *w = dialog.get();
        if (w == m_services.searchTat)
            m_services.searchTat = nullptr;
        if (w == m_services.searchAuftrag)
            m_services.searchAuftrag = nullptr;
        if (w == m_services.searchOffert)
            m_services.searchOffert = nullptr;
        if (w == m_services.memo)
            m_services.memo = nullptr;
    }
    // The free-text dialog refers to its searches, which were made before it: it goes first.
    while (!m_connectionDialogs.empty())
        m_connectionDialogs.pop_back();
    m_dialogConnection = nullptr;
}

bool TfrmMain::IsShown() const
{
    return isVisible();
}

void TfrmMain::StopClock()
{
    Timer1->stop();
}

void TfrmMain::SendBackModalDialog()
{
    // A decision that waits for the end of a handling sends the handling back from the modal
    // dialogs it waits in, so that an unattended terminal still ends its work at its time. Each
    // of a stack of them is closed: closing only the topmost would leave the handling in the
    // one below.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}

void TfrmMain::CloseProgram()
{
    close();
}

void TfrmMain::CloseProgramSoon()
{
    tmClosing->start();
}
