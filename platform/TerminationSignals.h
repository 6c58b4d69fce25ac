#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, the ways a service manager or a terminal asks the program to end,
// delivered through the event loop as the signal `requested`. The Firebird client installs
// handlers of its own when it attaches, which would swallow them: install() again after every
// attach.
class TTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

    // Makes this process's handlers the ones in force.
    static void install();

signals:
    void requested();

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
