/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal requested. block() masks the three signals.
 * A waiting thread takes each one with sigwait and writes its number as one byte into a socket
 * pair. A QSocketNotifier on the other end reads that byte in the event loop and emits it.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}
} // namespace

void TTerminationSignals::block()
{
    // Threads started from now on inherit the mask, so no handler of any library sees them.
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TTerminationSignals::TTerminationSignals(QObject *parent) : QObject(parent)
{
    const sigset_t set = terminationSet();
    // If the pair cannot be made, no waiting thread starts and requested is never emitted.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationSignals::readSignal);
    m_waiter = std::thread([this, set] {
        for (;;) {
            int number = 0;
            // The destructor sets m_stopping before sending SIGTERM to this thread, so that
            // wake-up ends the loop instead of being forwarded.
            if (sigwait(&set, &number) != 0 || m_stopping)
                return;
            const char byte = static_cast<char>(number);
            [[maybe_unused]] const ssize_t written = ::write(m_fds[0], &byte, 1);
        }
    });
}

TTerminationSignals::~TTerminationSignals()
{
    if (m_waiter.joinable()) {
        m_stopping = true;
        pthread_kill(m_waiter.native_handle(), SIGTERM);
        m_waiter.join();
    }
    for (const int fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

void TTerminationSignals::readSignal()
{
    char byte = 0;
    if (::read(m_fds[1], &byte, 1) == 1)
        emit requested(byte);
}

QString TTerminationSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    }
    return QString::number(signal);
}
