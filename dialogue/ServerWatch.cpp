#include "dialogue/ServerWatch.h"

#include <utility>

TServerWatch::TServerWatch()
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TServerWatch::knock);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_answered = true;
        m_socket.abort();
    });
}

void TServerWatch::start(const QString &host, int port)
{
    m_host = host;
    m_port = static_cast<quint16>(port);
    m_answered = false;
    m_timer.start();
}

void TServerWatch::stop()
{
    m_timer.stop();
    m_socket.abort();
    m_answered = false;
}

bool TServerWatch::takeAnswered()
{
    return std::exchange(m_answered, false);
}

void TServerWatch::knock()
{
    // A knock still unanswered after the interval is given up: a host that drops it stays away.
    m_socket.abort();
    m_socket.connectToHost(m_host, m_port);
}
