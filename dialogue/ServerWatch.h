#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

// While the terminal works offline: knocks at the server's port every few seconds, without
// waiting for it, so that the window is never held. A server that accepts is worth an attach,
// which the session tries between dialogues.
class TServerWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 5000;

    TServerWatch();

    void start(const QString &host, int port);
    void stop();
    // The server's port accepted since the last start or take.
    bool takeAnswered();

private:
    void knock();

    QString m_host;
    quint16 m_port = 0;
    QTimer m_timer;
    QTcpSocket m_socket;
    bool m_answered = false;
};
