// One terminal for the tests of several terminals on one server: the headless terminal on the
// server that run-server-test provides, driven by commands on standard input, one line each:
//   at HH:MM      pins the terminal's clock to today at that time
//   enter TEXT    gives TEXT as the input field does at Enter
//   ja            clicks the Ja button
// Every command is answered with one line on standard output, fields separated by tabs: the
// dialogue state, the number of thank-you windows so far, the text of the message window and
// of every message box since the last answer. A shown message window is acknowledged after
// the answer, as the employee would. A test that writes the same command to two drivers one
// after the other has both of them start it within a few microseconds of each other.
#include "common/Clock.h"
#include "headless/HeadlessTerminal.h"
#include "headless/Installation.h"

#include <QCoreApplication>
#include <QDateTime>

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
    const TInstallation installation(serverConnection());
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
            Clock::setFixed(DateTime::fromQDateTime(QDateTime(QDate::currentDate(), time)));
        } else if (command.startsWith(QLatin1String("enter "))) {
            terminal.enter(command.mid(6));
        } else if (command == QLatin1String("ja")) {
            // A button the question does not show cannot be clicked.
            if (terminal.question.buttons.testFlag(TAnswerButton::Ja))
                terminal.click(TAnswerButton::Ja);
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
                  << qPrintable(oneLine(message)) << '\t' << qPrintable(oneLine(boxes.join(QLatin1Char('|'))))
                  << std::endl;
        // The employee acknowledges the message.
        terminal.message.reset();
    }
    Clock::setSource({});
    return 0;
}
