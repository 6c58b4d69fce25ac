#pragma once

#include "app/MainWindow.h"
#include "dialogs/fDanke.h"
#include "dialogs/fNachricht.h"
#include "platform/PowerOff.h"
#include "support/TestDatabase.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// Stands in for the operating system's power-off: counts the requests, never switches off.
class TPowerOffRecorder : public IPowerOff
{
public:
    bool powerOff() override
    {
        ++calls;
        return accept;
    }

    int calls = 0;
    // Whether the system accepts the request.
    bool accept = true;
};

// A main window on a fresh test database, configured as an installation would be: a
// "firmen.ini" whose section CONNECTION1 names the database on the embedded engine, no
// connection number stored for the user. Message boxes are recorded instead of shown, the
// power-off is a recorder. The search and free-text dialogs are the real ones on the
// window's connection unless a test hands in its own through services before start().
//
// Every test program that links this fixture runs with a German locale (LC_ALL=de_DE.UTF-8,
// set before the application starts), so that dates, times and numbers are predictable.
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
    void writeFirmenIni(const QByteArray &content);

    TestDatabase db;
    TPowerOffRecorder powerOff;
    TfrmNachricht nachricht;
    TFrmDanke danke;
    TMainWindowServices services;
    // Every message box the window showed, in order.
    QList<std::pair<TMessageIcon, QString>> boxes;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TfrmMain> m_window;
};
