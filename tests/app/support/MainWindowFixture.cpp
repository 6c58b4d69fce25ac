#include "support/MainWindowFixture.h"

#include <QCoreApplication>

MainWindowFixture::MainWindowFixture(const QString &firmenname)
    : m_installation(db.path(), firmenname)
{
    services.powerOff = &powerOff;
    services.nachricht = &nachricht;
    services.danke = &danke;
    services.iniFolder = m_installation.folder();
    services.messageBox = [this](TMessageIcon icon, const QString &text) { boxes.append({icon, text}); };
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes before the database it is connected to.
    m_window.reset();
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
    // The start-up follows the show as a queued call of the window's.
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    return *m_window;
}
