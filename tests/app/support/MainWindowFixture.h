#pragma once

#include "app/MainWindow.h"
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"
#include "headless/Installation.h"
#include "support/PowerOffRecorder.h"
#include "support/TestDatabase.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <utility>


// A control of a main window by its designed name.
template <typename T>
T *ctl(const QWidget &window, const char *name)
{
    auto *c = window.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return c;
}

// A main window on a fresh test database, configured as an installation would be (see
// TInstallation). Message boxes are recorded instead of shown, the power-off is a recorder.
// The search and free-text dialogs are the real ones on the window's connection unless a test
// hands in its own through services before start(). Its tests reach the controls by their
// designed names (ctl).
//
// Every test program of the window and of the dialogue runs with a German locale
// (tests/support/GermanLocale.cpp), so that dates, times and numbers are predictable.
class MainWindowFixture
{
public:
    explicit MainWindowFixture(const QString &firmenname = QStringLiteral("Testfirma"));
    ~MainWindowFixture();

    // Creates the window with these command-line parameters and shows it, which runs the
    // start-up against the database. Pin the clock before.
    TfrmMain &start(const QStringList &arguments = {});
    // Only creates the window (options parsed, nothing connected).
    TfrmMain &create(const QStringList &arguments = {});

    TfrmMain &window() { return *m_window; }
    // Replaces the "firmen.ini" of this installation.
    void writeFirmenIni(const QByteArray &content) { m_installation.writeFirmenIni(content); }

    TestDatabase db;
    TPowerOffRecorder powerOff;
    TfrmNachricht nachricht;
    TFrmDanke danke;
    TMainWindowServices services;
    // Every message box the window showed, in order.
    QList<std::pair<TMessageIcon, QString>> boxes;

private:
    TInstallation m_installation;
    std::unique_ptr<TfrmMain> m_window;
};
