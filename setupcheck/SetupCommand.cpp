#include "setupcheck/SetupCommand.h"

#include "common/Log.h"
#include "data/FbCallThread.h"
#include "platform/ExecutableDir.h"
#include "platform/Version.h"
#include "setupcheck/GrantScript.h"
#include "setupcheck/SetupCheck.h"

#include <QGuiApplication>
#include <QHostInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUsage = 2;

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int grants(const QStringList &accounts)
{
    if (accounts.isEmpty()) {
        print(stderr, QStringLiteral("Aufruf: zmk4 --grants KONTO...\n"));
        return kUsage;
    }
    for (const QString &account : accounts) {
        if (!GrantScript::isAccountName(account)) {
            print(stderr, QStringLiteral("zmk4 --grants: '%1' ist kein Kontoname (Buchstabe, dann Buchstaben, Ziffern, "
                                         "_ oder $, höchstens 31).\n")
                              .arg(account));
            return kUsage;
        }
    }
    for (const QString &account : accounts)
        print(stdout, GrantScript::forAccount(account));
    return 0;
}

int check(int argc, char *argv[])
{
    // The font check asks Qt's font database, which needs a GUI application but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The report says what the connections did; the terminal's log lines would only repeat it.
    zmkLogMute(true);
    print(stdout, QStringLiteral("ZMK4 %1: Prüfung der Einrichtung auf %2 (ändert nichts)\n")
                      .arg(programVersion(), QHostInfo::localHostName()));
    const TCheckReport report = TSetupCheck(executableDir()).run();
    for (const TCheckLine &line : report.lines())
        print(stdout, line.text() + u'\n');
    print(stdout, report.summary() + u'\n');
    std::fflush(stdout);
    // A connect to a silent server that was given up still runs on its thread, and the client
    // library's clean-up at exit would wait for it.
    if (TFbCallThread::anyAbandonedRunning())
        std::_Exit(report.exitStatus());
    return report.exitStatus();
}

} // namespace

std::optional<int> runSetupCommand(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt;
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == QLatin1String("--check") && argc == 2)
        return check(argc, argv);
    if (command == QLatin1String("--grants")) {
        QStringList accounts;
        for (int i = 2; i < argc; ++i)
            accounts << QString::fromLocal8Bit(argv[i]);
        return grants(accounts);
    }
    return std::nullopt;
}
