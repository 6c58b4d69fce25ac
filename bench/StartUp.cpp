#include "bench/StartUp.h"

#include "headless/Installation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

constexpr int TimeoutMs = 30000;

// Starts the program and waits until it writes the line; the milliseconds since the start.
double untilLine(QProcess &process, const QString &program, const QStringList &arguments, const QByteArray &line)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    qint64 shown = -1;
    while (shown < 0 && clock.elapsed() < TimeoutMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output += process.readAll();
        if (output.contains(line))
            shown = clock.nsecsElapsed();
    }
    // Its start-up is over and its connection closed: nothing is lost by ending it at once.
    process.kill();
    process.waitForFinished();
    if (shown < 0)
        throw std::runtime_error(program.toStdString() + " showed no window: " + output.toStdString());
    return shown / 1e6;
}

} // namespace

double StartUp::terminal(const TBenchTarget &target)
{
    const TInstallation installation(target.terminal());
    // The program reads the firmen.ini beside it.
    const QString program = QDir(installation.folder()).filePath(QStringLiteral("zmk4"));
    if (!QFile::copy(QStringLiteral(ZMK4_PROGRAM), program))
        throw std::runtime_error("cannot copy the terminal program");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(installation.folder()).filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    return untilLine(process, program, {}, "zmk4: Verbindung getrennt\n");
}

double StartUp::bareWindow(const TBenchTarget &target)
{
    QProcess process;
    QStringList arguments{target.database};
    if (target.onServer()) {
        arguments << target.host << QString::number(target.port) << target.user;
        // Not on the command line, where every user of the machine could read it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ISC_PASSWORD"), target.password);
        process.setProcessEnvironment(environment);
    }
    return untilLine(process, QStringLiteral(ZMK4_BENCH_WINDOW), arguments, "shown\n");
}
