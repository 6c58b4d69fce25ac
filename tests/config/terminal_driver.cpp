// One terminal for the tests of several terminals on one server: the headless terminal on the
// server that run-server-test provides, driven by commands on standard input, one line each:
//   at HH:MM      pins the terminal's clock to that time of the day set by "on", or of today
//   on YYYY-MM-DD the day of the times that follow
//   enter TEXT    gives TEXT as the input field does at Enter
//   ja            clicks the Ja button
//   idle          the idle timer's end: the connection closes, the local copy is made when due
//   settle S      the clock ticks, with the events in between, until no saved entry waits or S
//                 seconds have passed
// Every command is answered with one line on standard output, fields separated by tabs: the
// dialogue state, the number of thank-you windows so far, the text of the message window and
// of every message box since the last answer, and the banner. With a folder as its argument
// the terminal's installation, journal and local copy live there, so that a terminal started
// again with it goes on where it was killed; a moment (YYYY-MM-DDTHH:MM) after it pins the clock
// before the start-up. A shown message window is acknowledged after
// the answer, as the employee would. A test that writes the same command to two drivers one
// after the other has both of them start it within a few microseconds of each other.
#include "common/Clock.h"
#include "headless/HeadlessTerminal.h"
#include "headless/Installation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

#include <iostream>
#include <string>

namespace {

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
}

TInstallation::Connection serverConnection()
{
    TInstallation::Connection connection;
    connection.host = QStringLiteral("127.0.0.1");
    connection.port = qEnvironmentVariable("ZMK_SERVER_PORT");
    connection.database = qEnvironmentVariable("ZMK_SERVER_DATABASE");
    connection.user = qEnvironmentVariable("ZMK_SERVER_USER");
    connection.password = qEnvironmentVariable("ZMK_SERVER_PASSWORD");
    return connection;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ZMK_SERVER_PORT")) {
        std::cerr << "terminal_driver: run it under run-server-test\n";
        return 2;
    }
    const QStringList arguments = app.arguments();
    const TInstallation installation = arguments.size() > 1 ? TInstallation(serverConnection(), arguments.at(1))
                                                            : TInstallation(serverConnection());
    QDate day = QDate::currentDate();
    if (arguments.size() > 2) {
        const QDateTime start = QDateTime::fromString(arguments.at(2), Qt::ISODate);
        day = start.date();
        Clock::setFixed(DateTime::fromQDateTime(start));
    }
    THeadlessTerminal terminal({}, installation.folder());
    if (!terminal.start()) {
        std::cerr << "terminal_driver: the terminal did not start: " << qPrintable(terminal.boxes.value(0).second) << '\n';
        return 1;
    }
    std::cout << "started" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        if (command.startsWith(QLatin1String("at "))) {
            const QTime time = QTime::fromString(command.mid(3), QStringLiteral("HH:mm"));
            Clock::setFixed(DateTime::fromQDateTime(QDateTime(day, time)));
        } else if (command.startsWith(QLatin1String("on "))) {
            day = QDate::fromString(command.mid(3), Qt::ISODate);
        } else if (command.startsWith(QLatin1String("enter "))) {
            terminal.enter(command.mid(6));
        } else if (command == QLatin1String("ja")) {
            // A button the question does not show cannot be clicked.
            if (terminal.question.buttons.testFlag(TAnswerButton::Ja))
                terminal.click(TAnswerButton::Ja);
        } else if (command == QLatin1String("idle")) {
            terminal.session().IdleTimeout();
        } else if (command.startsWith(QLatin1String("settle "))) {
            QDeadlineTimer deadline(command.mid(7).toInt() * 1000);
            do {
                terminal.session().Tick();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
                QThread::msleep(100);
            } while (!terminal.banner.isEmpty() && !deadline.hasExpired());
        } else {
            std::cerr << "terminal_driver: unknown command " << line << '\n';
            return 2;
        }
        const QString message = terminal.message.value_or(QString());
        QStringList boxes;
        for (const auto &box : std::as_const(terminal.boxes))
            boxes << box.second;
        terminal.boxes.clear();
        std::cout << terminal.dialogue().question() << '\t' << terminal.thankYous << '\t'
                  << qPrintable(oneLine(message)) << '\t' << qPrintable(oneLine(boxes.join(QLatin1Char('|')))) << '\t'
                  << qPrintable(terminal.banner) << std::endl;
        // The employee acknowledges the message.
        terminal.message.reset();
    }
    Clock::setSource({});
    return 0;
}
