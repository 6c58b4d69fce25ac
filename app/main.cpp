// The terminal program: the main window and its auxiliary windows, once for the whole run.

#include "app/MainWindow.h"
#include "common/Log.h"
#include "common/ProgramEnd.h"
#include "data/FbCallThread.h"
#include "journal/JournalCommand.h"
#include "platform/LogindPowerOff.h"
#include "platform/TerminationSignals.h"
#include "platform/Version.h"
#include "setupcheck/SetupCommand.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    // The administrator's commands run without a window, and without a display.
    if (const std::optional<int> status = runSetupCommand(argc, argv))
        return *status;
    if (const std::optional<int> status = runJournalCommand(argc, argv))
        return *status;
    // Before any thread exists: see TTerminationSignals.
    TTerminationSignals::block();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZMK Zeiterfassung"));
    zmkLog(QStringLiteral("Start, Version ") + programVersion());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &ProgramEnd::logEnd);

    {
        TLogindPowerOff powerOff;
        TMainWindowServices services;
        services.powerOff = &powerOff;
        // The message and thank-you windows and the dialogs are made by the main window when they
        // are first needed: the start-up goes on to the connect at once.

        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        TfrmMain frmMain(arguments, services);
        // A service stop or Ctrl+C ends the terminal as its close time does.
        TTerminationSignals termination;
        QObject::connect(&termination, &TTerminationSignals::requested, &frmMain, [&frmMain](int signal) {
            ProgramEnd::note(TEndCause::Signal, TTerminationSignals::name(signal));
            frmMain.RequestClose();
        });
        frmMain.show();
        QApplication::exec();
        // The window goes before the question below: with it its session, which may leave a
        // connect begun ahead to its thread.
    }
    // The status tells the kiosk's service manager whether to start the terminal again.
    const int status = ProgramEnd::exitStatus();
    // A call given up on a silent server may still run on its thread, and the client library's
    // clean-up at exit would wait for it or meet a link it aborted: the program ends without it.
    if (TFbCallThread::exitCleanupUnsafe())
        std::_Exit(status);
    return status;
}
