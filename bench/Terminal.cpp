#include "bench/Terminal.h"

#include "app/InputEdit.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <stdexcept>

TTerminal::TTerminal(const Connection &connection)
{
    if (!m_folder.isValid())
        throw std::runtime_error("no temporary folder");
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.filePath(QStringLiteral("settings")));
    QByteArray ini = "[CONNECTION1]\r\nText=Benchmark\r\nDataBase=" + connection.database.toUtf8() + "\r\n";
    if (connection.host.isEmpty())
        ini += "Server=EMBEDDED\r\n";
    else
        ini += "Server=" + connection.host.toUtf8() + "\r\nPort=" + connection.port.toUtf8() + "\r\nUser="
               + connection.user.toUtf8() + "\r\nPassword=" + connection.password.toUtf8() + "\r\n";
    QFile file(m_folder.filePath(QStringLiteral("firmen.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
        throw std::runtime_error("cannot write firmen.ini");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    m_danke.tmClose.setInterval(0);
    QObject::connect(&m_danke, &QDialog::finished, [this] { ++m_thankYous; });
    // The first moment the thank-you window is up ends the step that asked for it.
    QObject::connect(&m_danke.tmClose, &QTimer::timeout, [this] {
        if (m_thankYouAt < 0)
            m_thankYouAt = m_clock.nsecsElapsed();
    });
    m_services.powerOff = &m_powerOff;
    m_services.nachricht = &m_nachricht;
    m_services.danke = &m_danke;
    m_services.iniFolder = m_folder.path();
    m_services.messageBox = [this](TMessageIcon, const QString &text) { m_errors << text; };
}

TTerminal::~TTerminal()
{
    stop();
}

TfrmMain &TTerminal::start()
{
    m_window = std::make_unique<TfrmMain>(QStringList{}, m_services);
    m_window->show();
    return *m_window;
}

void TTerminal::stop()
{
    m_nachricht.hide();
    m_window.reset();
}

double TTerminal::timed(const std::function<void()> &step)
{
    m_thankYouAt = -1;
    m_clock.start();
    step();
    const qint64 end = m_thankYouAt >= 0 ? m_thankYouAt : m_clock.nsecsElapsed();
    if (m_nachricht.IsShown()) {
        m_errors << m_nachricht.meNachricht->toPlainText();
        m_nachricht.Acknowledge();
    }
    return end / 1e6;
}

double TTerminal::enter(const QString &text)
{
    m_window->edInput->setText(text);
    return timed([this] { QTest::keyClick(m_window->edInput, Qt::Key_Return); });
}

double TTerminal::scan(const QString &text)
{
    m_window->edInput->clear();
    QTest::keyClicks(m_window->edInput, text);
    return timed([this] { QTest::keyClick(m_window->edInput, Qt::Key_Return); });
}

QString TTerminal::prompt() const
{
    return m_window->lbMessage->text();
}

QStringList TTerminal::takeErrors()
{
    return std::exchange(m_errors, {});
}
