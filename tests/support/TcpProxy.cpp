#include "support/TcpProxy.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Firebird's wire protocol is XDR: every item a multiple of four bytes, integers big-endian.
constexpr quint32 kOpResponse = 9;
constexpr quint32 kOpTransaction = 29;
constexpr quint32 kOpCommit = 30;
// Status vector items: an error code follows isc_arg_gds; isc_arg_end closes the vector.
constexpr quint32 kArgGds = 1;
constexpr quint32 kArgEnd = 0;
// The items of a transaction parameter block that tell a read-write transaction.
constexpr char kTpbVersion3 = 3;
constexpr char kTpbWrite = 9;
constexpr char kTpbLockTimeout = 21;
// Object handles travel as 16-bit numbers in a four-byte item.
constexpr quint32 kHandleMask = 0xffff;

quint32 word(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

qsizetype padded(qsizetype length)
{
    return (length + 3) & ~qsizetype(3);
}

bool startsReadWrite(const QByteArray &tpb)
{
    for (qsizetype i = 1; i < tpb.size(); ++i) {
        if (tpb.at(i) == kTpbWrite)
            return true;
        // The only item with a value among those a client sends here: a length byte, the value.
        if (tpb.at(i) == kTpbLockTimeout && i + 1 < tpb.size())
            i += 1 + uchar(tpb.at(i + 1));
    }
    return false;
}

enum class TRequest { Other, ReadTransaction, WriteTransaction, Commit };

// What a client waits for after sending the bytes since the server's last answer. It may send
// deferred packets ahead of the one it waits for, so the request is told by its last packet,
// which must end exactly where the bytes end; the codes inside ordinary data do not match that.
// op_transaction: the code, the database handle, the parameter block (length, bytes, padding).
// op_commit: the code, the transaction handle.
TRequest lastRequest(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    if (size % 4 != 0)
        return TRequest::Other;
    for (qsizetype at = size - 16; at >= 0 && at >= size - 12 - padded(255); at -= 4) {
        const qsizetype length = word(bytes, at + 8);
        if (word(bytes, at) == kOpTransaction && length > 0 && length <= 255 && at + 12 + padded(length) == size
            && bytes.at(at + 12) == kTpbVersion3)
            return startsReadWrite(bytes.mid(at + 12, length)) ? TRequest::WriteTransaction : TRequest::ReadTransaction;
    }
    if (size >= 8 && word(bytes, size - 8) == kOpCommit && word(bytes, size - 4) <= kHandleMask)
        return TRequest::Commit;
    return TRequest::Other;
}

// The handle of a successful answer that ends the bytes: op_response, the object's handle, an
// empty blob id and data, and a status vector without error.
std::optional<quint32> answeredHandle(const QByteArray &bytes)
{
    const qsizetype at = bytes.size() - 32;
    if (bytes.size() % 4 != 0 || at < 0 || word(bytes, at) != kOpResponse)
        return std::nullopt;
    for (const qsizetype zero : {8, 12, 16, 24})
        if (word(bytes, at + zero) != 0)
            return std::nullopt;
    if (word(bytes, at + 20) != kArgGds || word(bytes, at + 28) != kArgEnd)
        return std::nullopt;
    return word(bytes, at + 4) & kHandleMask;
}

// One connection: the client's socket, the one to the server and what each side sent that has
// not been passed on yet.
struct TLink
{
    int client = -1;
    int server = -1;
    QByteArray toServer;
    QByteArray toClient;
    bool clientEnded = false;
    bool serverEnded = false;
    bool serverShut = false;
    bool clientShut = false;
    // The client's bytes since the server's last answer, and the server's since the client's
    // last request.
    QByteArray request;
    QByteArray answer;
    // The kind of transaction whose handle the server's answer brings (true: read-write), and
    // the handle of the read-write transaction running, whose commit SilentAfterCommit waits for.
    std::optional<bool> startingWrite;
    std::optional<quint32> writeTransaction;
    // Read but held back by a delay, each piece with the moment it is due.
    std::deque<std::pair<TClock::time_point, QByteArray>> heldToServer;
    std::deque<std::pair<TClock::time_point, QByteArray>> heldToClient;
};

// Moves the pieces that are due to the bytes to pass on.
void releaseDue(std::deque<std::pair<TClock::time_point, QByteArray>> &held, QByteArray &to, TClock::time_point now)
{
    while (!held.empty() && held.front().first <= now) {
        to.append(held.front().second);
        held.pop_front();
    }
}

// Gone at once, with an RST rather than a FIN.
void resetSocket(int fd)
{
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string("TTcpProxy: ") + what + ": " + std::strerror(errno));
}

} // namespace

class TTcpProxy::TLoop
{
public:
    TLoop(TTcpProxy &proxy, quint16 serverPort);
    ~TLoop();

    void request(TMode mode);
    void setHangGuard(std::chrono::milliseconds limit);
    void setDelay(std::chrono::milliseconds perPacket);

private:
    void run();
    void apply(TMode mode);
    bool passing() const;
    void accept();
    void resetAll();
    // Passes what the link's sockets have ready; false when the link has ended.
    bool pass(TLink &link, short clientEvents, short serverEvents);
    void fromClient(TLink &link);
    void fromServer(TLink &link);
    // Writes without blocking what the socket takes; false on a broken socket.
    static bool flush(int fd, QByteArray &bytes);
    void wake();

    TTcpProxy &m_proxy;
    const sockaddr_in m_server;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::list<TLink> m_links;
    TClock::time_point m_silentSince;
    // A reset decided while the links are looped over.
    bool m_resetPending = false;
    std::atomic<qint64> m_guardMs{0};
    std::atomic<qint64> m_delayMs{0};

    std::mutex m_mutex;
    std::condition_variable m_applied;
    std::optional<TMode> m_requested;
    bool m_stop = false;
    std::thread m_thread;
};

TTcpProxy::TLoop::TLoop(TTcpProxy &proxy, quint16 serverPort) : m_proxy(proxy), m_server(loopback(serverPort))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    auto *name = reinterpret_cast<sockaddr *>(&address);
    if (m_listener < 0 || ::bind(m_listener, name, length) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, name, &length) != 0)
        fail("cannot listen");
    m_proxy.m_port = ntohs(address.sin_port);
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        fail("no pipe");
    m_thread = std::thread([this] { run(); });
}

TTcpProxy::TLoop::~TLoop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
    m_thread.join();
    for (const TLink &link : m_links) {
        ::close(link.client);
        ::close(link.server);
    }
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TTcpProxy::TLoop::wake()
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
}

void TTcpProxy::TLoop::request(TMode mode)
{
    std::unique_lock lock(m_mutex);
    m_requested = mode;
    wake();
    m_applied.wait(lock, [this] { return !m_requested; });
}

void TTcpProxy::TLoop::setHangGuard(std::chrono::milliseconds limit)
{
    m_guardMs = limit.count();
    wake();
}

void TTcpProxy::TLoop::setDelay(std::chrono::milliseconds perPacket)
{
    m_delayMs = perPacket.count();
    wake();
}

void TTcpProxy::TLoop::apply(TMode mode)
{
    if (mode == TMode::Silent && m_proxy.m_mode != TMode::Silent)
        m_silentSince = TClock::now();
    if (mode == TMode::SilentAfterCommit || mode == TMode::SilentBeforeCommit || mode == TMode::ResetAtReadCommit)
        m_proxy.m_commitFault = false;
    // Set before the reset, so that a client that sees it sees the mode too.
    m_proxy.m_mode = mode;
    if (mode == TMode::Reset)
        resetAll();
}

bool TTcpProxy::TLoop::passing() const
{
    const TMode mode = m_proxy.m_mode;
    return mode == TMode::Forward || mode == TMode::SilentAfterCommit || mode == TMode::SilentBeforeCommit
           || mode == TMode::ResetAtReadCommit;
}

void TTcpProxy::TLoop::run()
{
    std::vector<pollfd> fds;
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            if (m_requested) {
                apply(*m_requested);
                m_requested.reset();
                m_applied.notify_all();
            }
        }
        const bool silent = m_proxy.m_mode == TMode::Silent;
        const qint64 guard = m_guardMs;
        if (silent && guard > 0 && TClock::now() - m_silentSince >= std::chrono::milliseconds(guard)) {
            apply(TMode::Reset);
            continue;
        }

        fds.assign({{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}});
        // A socket with nothing to wait for is left out: a closed one would wake the poll at once.
        const auto watch = [&fds](int fd, short events) { fds.push_back({events ? fd : -1, events, 0}); };
        const bool forwarding = passing();
        for (const TLink &link : m_links) {
            watch(link.client, forwarding ? short((link.toServer.isEmpty() && !link.clientEnded ? POLLIN : 0)
                                                  | (link.toClient.isEmpty() ? 0 : POLLOUT))
                                          : short(0));
            watch(link.server, forwarding ? short((link.toClient.isEmpty() && !link.serverEnded ? POLLIN : 0)
                                                  | (link.toServer.isEmpty() ? 0 : POLLOUT))
                                          : short(0));
        }
        int timeout = -1;
        if (silent && guard > 0) {
            const auto left = std::chrono::milliseconds(guard)
                              - std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - m_silentSince);
            timeout = int(std::max<qint64>(left.count(), 0));
        }
        // Held pieces wake the loop when they are due.
        for (const TLink &link : m_links) {
            for (const auto *held : {&link.heldToServer, &link.heldToClient}) {
                if (held->empty())
                    continue;
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(held->front().first - TClock::now());
                const int ms = int(std::max<qint64>(left.count(), 0));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            fail("poll");

        if (fds[0].revents) {
            char bytes[64];
            while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
            }
        }
        if (fds[1].revents & POLLIN)
            accept();
        std::size_t at = 2;
        for (auto link = m_links.begin(); link != m_links.end() && at < fds.size(); at += 2) {
            // A commit request seen on an earlier link may have silenced the proxy meanwhile.
            if (passing() && !pass(*link, fds[at].revents, fds[at + 1].revents)) {
                ::close(link->client);
                ::close(link->server);
                link = m_links.erase(link);
            } else {
                ++link;
            }
        }
        if (std::exchange(m_resetPending, false))
            resetAll();
    }
}

void TTcpProxy::TLoop::accept()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        ++m_proxy.m_accepted;
        if (m_proxy.m_mode == TMode::Reset) {
            resetSocket(client);
            continue;
        }
        // Connected while blocking: on the loopback this is done at once or refused.
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr *>(&m_server), sizeof m_server) != 0) {
            if (server >= 0)
                ::close(server);
            resetSocket(client);
            continue;
        }
        const int flags = ::fcntl(server, F_GETFL);
        ::fcntl(server, F_SETFL, flags | O_NONBLOCK);
        TLink link;
        link.client = client;
        link.server = server;
        m_links.push_back(link);
    }
}

void TTcpProxy::TLoop::resetAll()
{
    for (const TLink &link : m_links) {
        resetSocket(link.client);
        ::close(link.server);
    }
    m_links.clear();
}

bool TTcpProxy::TLoop::flush(int fd, QByteArray &bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t n = ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        bytes.remove(0, n);
    }
    return true;
}

bool TTcpProxy::TLoop::pass(TLink &link, short clientEvents, short serverEvents)
{
    const short ready = POLLIN | POLLOUT | POLLHUP | POLLERR;
    const TClock::time_point now = TClock::now();
    if (!link.heldToServer.empty() || !link.heldToClient.empty()) {
        releaseDue(link.heldToServer, link.toServer, now);
        releaseDue(link.heldToClient, link.toClient, now);
        if (!flush(link.server, link.toServer) || !flush(link.client, link.toClient))
            return false;
    }
    if ((clientEvents & ready) && !flush(link.client, link.toClient))
        return false;
    if ((serverEvents & ready) && !flush(link.server, link.toServer))
        return false;
    const qint64 delay = m_delayMs;
    if ((clientEvents & (POLLIN | POLLHUP | POLLERR)) && link.toServer.isEmpty() && !link.clientEnded) {
        fromClient(link);
        if (delay > 0 && !link.toServer.isEmpty())
            link.heldToServer.emplace_back(now + std::chrono::milliseconds(delay), std::exchange(link.toServer, {}));
        if (!flush(link.server, link.toServer))
            return false;
    }
    if (!passing())
        return true;
    if ((serverEvents & (POLLIN | POLLHUP | POLLERR)) && link.toClient.isEmpty() && !link.serverEnded) {
        fromServer(link);
        if (delay > 0 && !link.toClient.isEmpty())
            link.heldToClient.emplace_back(now + std::chrono::milliseconds(delay), std::exchange(link.toClient, {}));
        if (!flush(link.client, link.toClient))
            return false;
    }
    // An end passes on once everything sent before it has.
    if (link.clientEnded && link.toServer.isEmpty() && link.heldToServer.empty() && !link.serverShut) {
        ::shutdown(link.server, SHUT_WR);
        link.serverShut = true;
    }
    if (link.serverEnded && link.toClient.isEmpty() && link.heldToClient.empty() && !link.clientShut) {
        ::shutdown(link.client, SHUT_WR);
        link.clientShut = true;
    }
    return !(link.clientShut && link.serverShut);
}

void TTcpProxy::TLoop::fromClient(TLink &link)
{
    char buffer[65536];
    const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        link.clientEnded = true;
        return;
    }
    m_proxy.m_toServer += n;
    link.toServer.append(buffer, n);
    link.answer.clear();
    link.request.append(buffer, n);
    switch (lastRequest(link.request)) {
    case TRequest::WriteTransaction:
        link.startingWrite = true;
        break;
    case TRequest::ReadTransaction:
        link.startingWrite = false;
        break;
    case TRequest::Commit:
        if (link.writeTransaction && word(link.request, link.request.size() - 4) == *link.writeTransaction) {
            link.writeTransaction.reset();
            if (m_proxy.m_mode == TMode::SilentAfterCommit) {
                // The request goes to the server whole before the silence begins.
                while (!link.toServer.isEmpty() && flush(link.server, link.toServer)) {
                    pollfd writable{link.server, POLLOUT, 0};
                    ::poll(&writable, 1, 100);
                }
                m_proxy.m_commitFault = true;
                apply(TMode::Silent);
            } else if (m_proxy.m_mode == TMode::SilentBeforeCommit) {
                // The request ends the bytes not yet passed on; it never reaches the server.
                link.toServer.chop(8);
                m_proxy.m_commitFault = true;
                apply(TMode::Silent);
            }
        } else if (m_proxy.m_mode == TMode::ResetAtReadCommit) {
            // The links are reset once the loop over them is done; nothing passes meanwhile.
            m_proxy.m_commitFault = true;
            m_proxy.m_mode = TMode::Reset;
            m_resetPending = true;
        }
        break;
    case TRequest::Other:
        break;
    }
}

void TTcpProxy::TLoop::fromServer(TLink &link)
{
    char buffer[65536];
    const ssize_t n = ::recv(link.server, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        link.serverEnded = true;
        return;
    }
    m_proxy.m_toClient += n;
    link.toClient.append(buffer, n);
    link.request.clear();
    link.answer.append(buffer, n);
    if (!link.startingWrite)
        return;
    // A handle may come again for a transaction of the other kind once the first has ended.
    if (const std::optional<quint32> handle = answeredHandle(link.answer)) {
        if (*link.startingWrite)
            link.writeTransaction = handle;
        else if (link.writeTransaction == handle)
            link.writeTransaction.reset();
        link.startingWrite.reset();
    }
}

TTcpProxy::TTcpProxy(quint16 serverPort) : m_loop(std::make_unique<TLoop>(*this, serverPort)) {}

TTcpProxy::~TTcpProxy() = default;

void TTcpProxy::setMode(TMode mode)
{
    m_loop->request(mode);
}

void TTcpProxy::setHangGuard(std::chrono::milliseconds limit)
{
    m_loop->setHangGuard(limit);
}

void TTcpProxy::setDelay(std::chrono::milliseconds perPacket)
{
    m_loop->setDelay(perPacket);
}
