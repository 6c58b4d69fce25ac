// The clock and the two times of day that end the terminal's work: the shutdown time powers the
// computer off, the close time ends the program. The idle timer drops the database connection
// of an unattended terminal.

#include "app/MainWindow.h"

#include "common/Clock.h"
#include "common/ProgramEnd.h"
#include "data/DM.h"
#include "platform/PowerOff.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QTimer>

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

// Whole minutes left until a time of day, cut toward zero.
int minutesLeft(qint64 time, qint64 now)
{
    return static_cast<int>((time - now) / 60000);
}

// A decision that waits for the end of a handling sends the handling back from the modal
// dialog it waits in, so that an unattended terminal still ends its work at its time.
void sendBackModalDialog()
{
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->reject();
}

} // namespace

void TfrmMain::Timer1Timer()
{
    const TDateTime moment = Clock::Now();
    // In whole milliseconds: as fractions of a day, 17:44 would lie a hair less than sixteen
    // minutes before 18:00.
    const qint64 now = DateTime::msecsOfDay(DateTime::timePart(moment));
    const qint64 shutdown = DateTime::msecsOfDay(ShutdownTime);
    const qint64 closing = DateTime::msecsOfDay(CloseTime);
    const QLocale locale = QLocale::system();
    pnlUhrzeit->setText(locale.toString(DateTime::toQTime(moment), longTimeFormat(locale)));
    pnlDatum->setText(locale.toString(DateTime::toQDate(moment), QLocale::ShortFormat));

    const int m = minutesLeft(shutdown, now);
    if (ShutdownTime < 1.0 && m <= 15) {
        lbAchtung->setText(QStringLiteral("Rechner wird in %1 Min. heruntergefahren !").arg(m));
        lbAchtung->show();
    } else {
        lbAchtung->hide();
    }
    if (now > shutdown && isVisible()) {
        ProgramEnd::note(TEndCause::PowerOffTime, DateTime::toQTime(ShutdownTime).toString(QStringLiteral("HH:mm")));
        PowerOffComputer();
        return;
    }

    const int n = minutesLeft(closing, now);
    if (CloseTime < 1.0 && n <= 15) {
        lbAchtung->setText(QStringLiteral("Programm wird in %1 Min. beendet !").arg(n));
        lbAchtung->show();
    }
    if (now > closing && isVisible()) {
        ProgramEnd::note(TEndCause::CloseTime, DateTime::toQTime(CloseTime).toString(QStringLiteral("HH:mm")));
        RequestClose();
    }
}

void TfrmMain::RequestClose()
{
    Timer1->stop();
    if (m_handlingDepth > 0) {
        // A handling suspended in a modal dialog still works with the data module.
        if (m_pendingEnd == TPendingEnd::None)
            m_pendingEnd = TPendingEnd::Close;
        sendBackModalDialog();
        return;
    }
    // Also a message box of the start-up, which waits for a click that an unattended terminal
    // never gets.
    sendBackModalDialog();
    CarryOutClose();
}

void TfrmMain::CarryOutClose()
{
    ReleaseDataModule();
    tmClosing->start();
}

void TfrmMain::tmClosingTimer()
{
    tmClosing->stop();
    close();
}

void TfrmMain::PowerOffComputer()
{
    Timer1->stop();
    if (m_handlingDepth > 0) {
        // Carried out when the handling ends; the dialogue that asked for it returns at once.
        m_pendingEnd = TPendingEnd::PowerOff;
        sendBackModalDialog();
        return;
    }
    CarryOutPowerOff();
}

void TfrmMain::CarryOutPowerOff()
{
    auf.clear();
    ReleaseDataModule();
    // Without a data module and a clock the terminal can serve nobody; when the system refuses
    // to go down, the program ends so that the terminal does not look ready.
    if (!m_services.powerOff || !m_services.powerOff->powerOff())
        tmClosing->start();
}

void TfrmMain::tmInaktivTimer()
{
    tmInaktiv->stop();
    if (DM && DM->IBCConnection.isConnected())
        DM->IBCConnection.close();
}

void TfrmMain::BeginHandling()
{
    ++m_handlingDepth;
}

void TfrmMain::EndHandling()
{
    if (m_handlingDepth > 0)
        --m_handlingDepth;
    if (m_handlingDepth > 0 || m_pendingEnd == TPendingEnd::None)
        return;
    const TPendingEnd pending = m_pendingEnd;
    m_pendingEnd = TPendingEnd::None;
    if (pending == TPendingEnd::PowerOff)
        CarryOutPowerOff();
    else
        CarryOutClose();
}
