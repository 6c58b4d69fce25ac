#pragma once

// One terminal_driver process (the headless terminal on the server that run-server-test
// started) and its command lines, for the tests of several terminals on one server.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

struct TReply
{
    int state = -1;
    int thankYous = -1;
    QString message;
    QString boxes;
    QString banner;
};

class TTerminalProcess
{
public:
    static constexpr int kReplyTimeoutMs = 20000;

    // arguments: the driver's own (installation folder, start moment); port: the server's port
    // the terminal connects to, e.g. a proxy's; empty for the server's own.
    explicit TTerminalProcess(const QStringList &arguments = {}, const QString &port = {})
    {
        m_process.setProgram(QStringLiteral(TERMINAL_DRIVER));
        m_process.setArguments(arguments);
        if (!port.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("ZMK_SERVER_PORT"), port);
            m_process.setProcessEnvironment(environment);
        }
        m_process.start();
    }
    ~TTerminalProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
        std::fputs(log().constData(), stderr);
    }
    TTerminalProcess(const TTerminalProcess &) = delete;
    TTerminalProcess &operator=(const TTerminalProcess &) = delete;

    // The terminal's log on standard error so far.
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

    bool started() { return readLine() == QByteArray("started"); }
    // Ends the terminal as kill -9 does, in the middle of whatever it was doing.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Written through at once: QProcess would otherwise hold it until this terminal is waited for.
    void send(const QByteArray &command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(kReplyTimeoutMs);
    }

    TReply reply(int timeoutMs = kReplyTimeoutMs)
    {
        const QList<QByteArray> fields = readLine(timeoutMs).split('\t');
        TReply r;
        if (fields.size() < 4)
            return r;
        r.state = fields.at(0).toInt();
        r.thankYous = fields.at(1).toInt();
        r.message = QString::fromUtf8(fields.at(2));
        r.boxes = QString::fromUtf8(fields.at(3));
        r.banner = QString::fromUtf8(fields.value(4));
        return r;
    }

    TReply command(const QByteArray &command, int timeoutMs = kReplyTimeoutMs)
    {
        send(command);
        return reply(timeoutMs);
    }

private:
    QByteArray readLine(int timeoutMs = kReplyTimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < timeoutMs)
            m_process.waitForReadyRead(100);
        // Only the line end goes: empty fields at the end are fields.
        QByteArray line = m_process.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        return line;
    }

    QProcess m_process;
    QByteArray m_log;
};
