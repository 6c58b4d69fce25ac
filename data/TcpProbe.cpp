/*
 * Runs a bounded TCP connect to a database host before the attach. probeTcp resolves the host and
 * tries its addresses in order against one shared clock. answers makes each try a non-blocking
 * connect and polls for writability only as long as the limit leaves.
 */
#include "data/TcpProbe.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Connects to one address; true when it is accepted or refused within the time left, which
// the attach can then tell apart.
bool answers(const addrinfo &address, const QElapsedTimer &clock, qint64 limitMs)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    // A socket that cannot be opened counts as an answer, so nothing is reported.
    if (fd < 0)
        return true;
    bool answered = true;
    // An immediate connect, or any error other than EINPROGRESS such as a refusal, is already an
    // answer.
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int ready = 0;
        do {
            // Waits for what the limit leaves, never below 0: a 5 s limit with 4.2 s spent waits
            // 800 ms.
            ready = ::poll(&waiting, 1, int(qMax<qint64>(0, limitMs - clock.elapsed())));
        } while (ready < 0 && errno == EINTR);
        answered = ready > 0;
    }
    ::close(fd);
    return answered;
}
} // namespace

std::optional<QString> probeTcp(const QString &host, int port, int timeoutSeconds)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), QByteArray::number(port).constData(), &hints, &addresses) != 0)
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = qint64(timeoutSeconds) * 1000;
    bool answered = false;
    // Once the limit is spent, later addresses get no try.
    for (const addrinfo *a = addresses; a && !answered && clock.elapsed() < limitMs; a = a->ai_next)
        answered = answers(*a, clock, limitMs);
    ::freeaddrinfo(addresses);
    if (answered)
        return std::nullopt;
    return QStringLiteral("Der Server %1:%2 antwortet nicht innerhalb von %3 s.").arg(host).arg(port).arg(timeoutSeconds);
}
