#include "support/MainWindowFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// Before the application object exists, or the system locale is already fixed.
void pinGermanLocale()
{
    qputenv("LC_ALL", "de_DE.UTF-8");
}
Q_CONSTRUCTOR_FUNCTION(pinGermanLocale)

} // namespace

MainWindowFixture::MainWindowFixture(const QString &firmenname)
{
    if (!m_folder.isValid())
        throw std::runtime_error("no temporary folder");
    // No connection number stored: the installation's first connection is used.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.filePath(QStringLiteral("settings")));
    writeFirmenIni("[CONNECTION1]\r\nDataBase=" + db.path().toUtf8() + "\r\nServer=EMBEDDED\r\nText="
                   + firmenname.toUtf8() + "\r\n");

    services.powerOff = &powerOff;
    services.nachricht = &nachricht;
    services.danke = &danke;
    services.iniFolder = m_folder.path();
    services.messageBox = [this](TMessageIcon icon, const QString &text) { boxes.append({icon, text}); };
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes before the database it is connected to.
    m_window.reset();
}

void MainWindowFixture::writeFirmenIni(const QByteArray &content)
{
    QFile file(m_folder.filePath(QStringLiteral("firmen.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write firmen.ini");
}

TfrmMain &MainWindowFixture::create(const QStringList &arguments)
{
    m_window = std::make_unique<TfrmMain>(arguments, services);
    return *m_window;
}

TfrmMain &MainWindowFixture::start(const QStringList &arguments)
{
    create(arguments);
    m_window->show();
    return *m_window;
}
