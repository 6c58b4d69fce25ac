#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, the ways a service manager or a terminal asks the program to end,
// delivered through the event loop as the signal `requested`. The Firebird client installs and
// restores handlers of its own as it attaches and detaches, also on threads of its own; so the
// signals are blocked on every thread and taken by one thread that waits for them alone.
// Call block() first in main, before any other thread exists; create the object once the
// application object exists.
class TTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

    // Blocks the three signals on the calling thread and on every thread it starts later.
    static void block();

    // The name of a termination signal, such as SIGTERM.
    static QString name(int signal);

signals:
    void requested(int signal);

private:
    void readSignal();

    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    std::atomic<bool> m_stopping{false};
    std::thread m_waiter;
};
