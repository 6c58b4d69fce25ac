/*
 * A test fixture that runs the main window against a test database and drives it as a user would.
 * The constructor makes the thank-you window close almost at once, counts how often it was shown,
 * starts the window and waits until it is exposed. Tests then type input with Enter, click
 * buttons, read the message and prompt, and answer modal windows through a polling timer. Master
 * data rows are inserted with one call each. The destructor hides the message window and hands the
 * clock back to its default source.
 */
#include "support/DialogueFixture.h"

#include "common/Clock.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include "app/InputEdit.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

TDialogueFixture::TDialogueFixture(const QStringList &arguments)
{
    // Set before start() so that every thank-you window of the test closes after 5 ms instead of
    // waiting.
    danke.tmClose.setInterval(5);
    // Counts each finish of the thank-you dialog, which is how tests see that a booking was
    // confirmed.
    QObject::connect(&danke, &QDialog::finished, [this] { ++thankYouShown; });
    window = &base.start(arguments);
    // Throws instead of returning, so a test never runs against a window that was never shown.
    if (!QTest::qWaitForWindowExposed(window))
        throw std::runtime_error("main window not exposed");
}

TDialogueFixture::~TDialogueFixture()
{
    nachricht.hide();
    // Clears the fixed time so that later tests are not pinned to this test's clock.
    Clock::setSource({});
}

TDateTime TDialogueFixture::today(int hour, int minute, int second)
{
    // Uses this machine's current date; for example, today(7, 30) is today at 07:30:00.
    return DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(hour, minute, second)));
}

void TDialogueFixture::setNow(TDateTime moment)
{
    Clock::setFixed(moment);
}

void TDialogueFixture::enter(const QString &text)
{
    window->edInput->setText(text);
    QTest::keyClick(window->edInput, Qt::Key_Return);
}

void TDialogueFixture::click(QPushButton *button)
{
    // Throws with the button's text so that a test fails visibly instead of clicking a hidden
    // button.
    if (!button->isVisible())
        throw std::runtime_error("button not shown: " + button->text().toStdString());
    QTest::mouseClick(button, Qt::LeftButton);
}

QString TDialogueFixture::message() const
{
    // Returns an empty text while the message window is hidden, so tests can compare it with
    // QString().
    return nachricht.IsShown() ? nachricht.meNachricht->toPlainText() : QString();
}

QString TDialogueFixture::prompt() const
{
    return window->lbMessage->text();
}

void TDialogueFixture::whenModalWidget(std::function<bool(QWidget *)> action)
{
    // Polls from the event loop, which the modal window runs while it is up.
    auto *poll = new QTimer;
    // The timer has no parent and keeps firing every 5 ms until the action accepts a modal window.
    // Only then does it stop and schedule its own deletion, so a timer whose window never comes is
    // never freed.
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && action(modal)) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

void TDialogueFixture::addEmployee(const QString &miNumm, const QVariant &arbStart, const QVariant &tatStart,
                                   const QString &note)
{
    // The name becomes "Muster" plus the number, and a null note is stored as SQL NULL.
    db.exec(QStringLiteral("insert into MITARBEI (MINUMM, MINAME, MIARBSTART, MITATSTART, MIZMKTEXT, MIURLAB) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {miNumm, QStringLiteral("Muster %1").arg(miNumm), arbStart, tatStart,
             note.isNull() ? QVariant() : QVariant(note), QDate(2020, 1, 1)});
}

void TDialogueFixture::addActivity(const QString &taNumm, const QString &art, bool bdeZeit)
{
    db.exec(QStringLiteral("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL, "
                           "TARMTAT) values (?, ?, ?, ?, 'K01', 0, '...', ?)"),
            {taNumm, QStringLiteral("Tätigkeit %1").arg(taNumm), art, bdeZeit ? 1 : 0, taNumm});
}

void TDialogueFixture::addOrder(const QString &ofNumm, const QString &aNumm, const QVariant &abgeschl,
                                const QVariant &fertAbg)
{
    // Customer K1 is inserted only the first time, so several orders can share it without breaking
    // on a duplicate key.
    if (!db.scalar(QStringLiteral("select count(*) from KUNDEN where KDNUMM = 'K1'")).toInt())
        db.exec(QStringLiteral("insert into KUNDEN (KDNUMM, KDNAME1, KDAKTIV) values ('K1', 'Kunde Eins', 1)"));
    // An empty order number is stored as NULL. The completion date is 30 days ahead of today.
    db.exec(QStringLiteral("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, "
                           "ASFERTABG, ASMONTZULG) values (?, ?, 'K1', ?, ?, ?, ?, '...')"),
            {ofNumm, aNumm.isEmpty() ? QVariant() : QVariant(aNumm), QStringLiteral("Gegenstand %1").arg(ofNumm),
             QDate::currentDate().addDays(30), abgeschl, fertAbg});
}

void TDialogueFixture::addShiftPlan(const QString &miNumm)
{
    // The seven TAG rows are inserted only once per database. Their break ends at 12.5, which is
    // half past twelve.
    if (!db.scalar(QStringLiteral("select count(*) from SCHICHTEN where SCSCHICHT = 'TAG'")).toInt()) {
        for (int day = 1; day <= 7; ++day)
            db.exec(QStringLiteral("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ) "
                                   "values ('TAG', ?, 7, 16, 12, 12.5, 0)"),
                    {day});
    }
    // The plan entry is dated 60 days back, so today already falls after its start.
    db.exec(QStringLiteral("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, 'TAG')"),
            {miNumm, QDate::currentDate().addDays(-60)});
}
