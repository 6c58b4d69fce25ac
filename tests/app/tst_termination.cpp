// The terminal program itself, started as a service starts it: each end logged with its cause
// and told by the exit status (0 on a termination signal, 3 at the close time, 1 after a failed
// start-up), and a missing firmen.ini in the log.
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kEndTimeoutMs = 2000;

// A copy of the program in a folder of its own, so that it reads the firmen.ini beside it,
// with a configuration folder of its own for the per-user settings.
class TProgram
{
public:
    // Without a database, the folder has no firmen.ini.
    explicit TProgram(const QString &database, const QStringList &arguments = {})
    {
        const QString program = m_folder.filePath(QStringLiteral("zmk4"));
        QFile::copy(QStringLiteral(ZMK4_PROGRAM), program);
        QFile ini(m_folder.filePath(QStringLiteral("firmen.ini")));
        if (!database.isEmpty() && ini.open(QIODevice::WriteOnly))
            ini.write("[CONNECTION1]\r\nDataBase=" + database.toUtf8() + "\r\nServer=EMBEDDED\r\nText=Testfirma\r\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~TProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kEndTimeoutMs);
        }
    }

    // Waits, bounded, until the program has written the line to its log on standard error.
    bool waitForLog(const QByteArray &line)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_log.contains(line) && clock.elapsed() < kStartTimeoutMs && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_log += m_process.readAllStandardError();
        }
        m_log += m_process.readAllStandardError();
        return m_log.contains(line);
    }

    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    bool running() { return m_process.state() == QProcess::Running; }

    // True when the program ended by itself within the time.
    bool ended(int timeoutMs)
    {
        const bool done = m_process.waitForFinished(timeoutMs);
        m_log += m_process.readAllStandardError();
        return done && m_process.exitStatus() == QProcess::NormalExit;
    }

    int exitCode() const { return m_process.exitCode(); }
    QByteArray log() const { return m_log; }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QByteArray m_log;
};

} // namespace

class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void endsOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("SIGTERM, a service stop") << SIGTERM << QByteArray("zmk4: Programm endet: Signal SIGTERM\n");
        QTest::newRow("SIGINT, Ctrl+C") << SIGINT << QByteArray("zmk4: Programm endet: Signal SIGINT\n");
        QTest::newRow("SIGHUP, the session ends") << SIGHUP << QByteArray("zmk4: Programm endet: Signal SIGHUP\n");
    }

    // An unknown switch: the usage message waits for a click while the clock ticks, and the
    // terminal goes on; a signal closes the message and ends the program.
    void unknownSwitchShowsUsageAndGoesOn()
    {
        TestDatabase db;
        db.connection().close();
        TProgram program(db.path(), {QStringLiteral("/xyz")});
        QVERIFY2(program.waitForLog("zmk4: Start"), program.log().constData());
        // Several ticks of the clock with the usage message open.
        QTest::qWait(3000);
        QVERIFY2(program.running(), program.log().constData());
        program.signal(SIGTERM);
        QVERIFY2(program.ended(kEndTimeoutMs), program.log().constData());
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(program.log().contains("zmk4: Programm endet: Signal SIGTERM\n"), program.log().constData());
    }

    // Up and waiting for the first input, the terminal ends at once and as a normal end.
    void endsOnSignal()
    {
        QFETCH(int, signal);
        QFETCH(QByteArray, line);
        TestDatabase db;
        // The embedded engine lets one process at a time have the file.
        db.connection().close();
        TProgram program(db.path());
        // The start-up drops its connection after the first question is shown.
        QVERIFY2(program.waitForLog("zmk4: Verbindung getrennt"), program.log().constData());
        QElapsedTimer clock;
        clock.start();
        program.signal(signal);
        QVERIFY2(program.ended(kEndTimeoutMs), program.log().constData());
        qInfo("ended %lld ms after the signal", clock.elapsed());
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(program.log().contains(line), program.log().constData());
        QVERIFY2(program.log().contains("zmk4: Ende\n"), program.log().constData());
    }

    void endsWithCause_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("close time passed") << QString() << QStringList{QStringLiteral("/e0000")} << 3
                                           << QList<QByteArray>{"zmk4: Programm endet: Schließzeit 00:00\n"};
        QTest::newRow("database missing")
            << QStringLiteral("fehlt.fdb") << QStringList() << 1
            << QList<QByteArray>{"zmk4: Programm endet: Start fehlgeschlagen: Kann keine Serververbindung herstellen. ("};
        QTest::newRow("firmen.ini missing") << QStringLiteral("-") << QStringList() << 1
                                            << QList<QByteArray>{"/firmen.ini fehlt\n",
                                                                 "zmk4: Programm endet: Start fehlgeschlagen: "};
    }

    // A failed start-up's message box waits for a click that an unattended terminal never gets:
    // the service's stop ends it, and the status still says failure.
    void endsWithCause()
    {
        QFETCH(QString, database);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QList<QByteArray>, lines);
        TestDatabase db;
        db.connection().close();
        const QString path = database.isEmpty() ? db.path()
                             : database == QStringLiteral("-") ? QString()
                                                                : db.folder() + QStringLiteral("/") + database;
        TProgram program(path, arguments);
        QVERIFY2(program.waitForLog("zmk4: Programm endet: "), program.log().constData());
        if (!program.ended(kEndTimeoutMs)) {
            program.signal(SIGTERM);
            QVERIFY2(program.ended(kEndTimeoutMs), program.log().constData());
        }
        QCOMPARE(program.exitCode(), status);
        for (const QByteArray &line : lines)
            QVERIFY2(program.log().contains(line), program.log().constData());
        QCOMPARE(program.log().count("zmk4: Programm endet: "), 1);
        QVERIFY2(program.log().contains("zmk4: Ende\n"), program.log().constData());
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
