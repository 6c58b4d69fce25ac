// One terminal for the tests of several terminals on one server: the real main window on the
// server that run-server-test provides, driven by commands on standard input, one line each:
//   at HH:MM      pins the terminal's clock to today at that time
//   enter TEXT    types TEXT into the input field as a scanner does, then Enter
//   ja            clicks the Ja button
// Every command is answered with one line on standard output, fields separated by tabs: the
// dialogue state, the number of thank-you windows so far, the text of the message window and
// of every message box since the last answer. A shown message window is acknowledged after
// the answer, as the employee would. A test that writes the same command to two drivers one
// after the other has both of them start it within a few microseconds of each other.
#include "common/Clock.h"
#include "support/MainWindowFixture.h"

#include "app/InputEdit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <iostream>
#include <string>

namespace {

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
}

QByteArray serverFirmenIni()
{
    return "[CONNECTION1]\r\nServer=127.0.0.1\r\nPort=" + qgetenv("ZMK_SERVER_PORT") + "\r\nDataBase="
           + qgetenv("ZMK_SERVER_DATABASE") + "\r\nUser=" + qgetenv("ZMK_SERVER_USER") + "\r\nPassword="
           + qgetenv("ZMK_SERVER_PASSWORD") + "\r\nText=Testfirma\r\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ZMK_SERVER_PORT")) {
        std::cerr << "terminal_driver: run it under run-server-test\n";
        return 2;
    }
    MainWindowFixture f;
    f.writeFirmenIni(serverFirmenIni());
    f.danke.tmClose.setInterval(5);
    int thankYous = 0;
    QObject::connect(&f.danke, &QDialog::finished, [&thankYous] { ++thankYous; });
    TfrmMain &w = f.start();
    if (!QTest::qWaitForWindowExposed(&w) || !f.boxes.isEmpty()) {
        std::cerr << "terminal_driver: the terminal did not start: " << qPrintable(f.boxes.value(0).second) << '\n';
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
            w.edInput->setText(command.mid(6));
            QTest::keyClick(w.edInput, Qt::Key_Return);
        } else if (command == QLatin1String("ja")) {
            QTest::mouseClick(w.btJA, Qt::LeftButton);
        } else {
            std::cerr << "terminal_driver: unknown command " << line << '\n';
            return 2;
        }
        const QString message = f.nachricht.IsShown() ? f.nachricht.meNachricht->toPlainText() : QString();
        QStringList boxes;
        for (const auto &box : f.boxes)
            boxes << box.second;
        f.boxes.clear();
        std::cout << w.qu << '\t' << thankYous << '\t' << qPrintable(oneLine(message)) << '\t'
                  << qPrintable(oneLine(boxes.join(QLatin1Char('|')))) << std::endl;
        if (f.nachricht.IsShown())
            f.nachricht.Acknowledge();
    }
    Clock::setSource({});
    return 0;
}
