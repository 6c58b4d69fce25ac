// zmk4-bench: the terminal's interactions on the demo database and on a database of shop
// scale side by side, on the embedded engine and on a server, and a shift change of ten
// terminals on one server. A program to run by
// hand, not a test; see the README's section "Benchmark".

#include "bench/Comparison.h"
#include "bench/ServerPath.h"
#include "bench/ShiftChange.h"

#include <QApplication>
#include <QCommandLineParser>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>

namespace {

// Before the application object exists, or the system locale is already fixed: the terminal
// runs German, and its prompts are compared as such.
void prepareEnvironment()
{
    qputenv("LC_ALL", "de_DE.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The offscreen platform tells of every window feature it lacks; the figures matter here.
void quietPlatform(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtWarningMsg || !message.startsWith(u"This plugin does not support"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    prepareEnvironment();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietPlatform);
    // Figures with a decimal point, whatever the terminal's locale.
    std::setlocale(LC_NUMERIC, "C");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Benchmark of the ZMK4 terminal"));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("work"), QStringLiteral("Folder of the databases."),
                                    QStringLiteral("folder"), QStringLiteral("/tmp/zmk4-bench"));
    const QCommandLineOption repetitions(QStringLiteral("repetitions"), QStringLiteral("Repetitions per interaction."),
                                         QStringLiteral("n"), QStringLiteral("25"));
    const QCommandLineOption startUps(QStringLiteral("start-ups"), QStringLiteral("Program start-ups per database."),
                                      QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption noShift(QStringLiteral("no-shift-change"), QStringLiteral("Skip the shift change."));
    const QCommandLineOption onlyShift(QStringLiteral("only-shift-change"), QStringLiteral("Only the shift change."));
    const QCommandLineOption noServer(QStringLiteral("no-server"), QStringLiteral("Skip the interactions on a server."));
    // The modes the server path and the shift change start this program in.
    const QCommandLineOption serverPath(QStringLiteral("server-path"), QStringLiteral("(internal)"), QStringLiteral("folder"));
    const QCommandLineOption server(QStringLiteral("shift-server"), QStringLiteral("(internal)"), QStringLiteral("database"));
    const QCommandLineOption terminal(QStringLiteral("shift-terminal"), QStringLiteral("(internal)"), QStringLiteral("first:count"));
    parser.addOptions({folder, repetitions, startUps, noShift, onlyShift, noServer, serverPath, server, terminal});
    parser.process(app);

    try {
        if (parser.isSet(terminal))
            return TShiftChange::runTerminal(parser.value(terminal));
        if (parser.isSet(server))
            return TShiftChange::runOnServer(parser.value(server));
        const int n = parser.value(repetitions).toInt();
        const int starts = parser.value(startUps).toInt();
        if (parser.isSet(serverPath))
            return ServerPath::runOnServer(parser.value(serverPath), n, starts);
        TComparison comparison(parser.value(folder), n, starts);
        int status = 0;
        if (!parser.isSet(onlyShift)) {
            comparison.run();
            if (!parser.isSet(noServer))
                status = ServerPath::run(comparison.tinyDatabase(), comparison.bigDatabase(), parser.value(folder), n,
                                         starts);
        }
        if (!parser.isSet(noShift))
            status = std::max(status, TShiftChange::run(comparison.bigDatabase(), parser.value(folder)));
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zmk4-bench: %s\n", e.what());
        return 1;
    }
}
