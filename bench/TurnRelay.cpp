#include "bench/TurnRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Sent on at once, as the client library's own sockets do.
void noDelay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool sendAll(int socket, const char *data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE,
        // and partial sends are continued until every byte is out.
        const ssize_t sent = send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// A client's connection and the relay's to the server for it.
struct TLink
{
    int client = -1;
    int server = -1;
    // The client has sent bytes that the server has not yet answered.
    bool asked = false;
};

} // namespace

TTurnRelay::TTurnRelay(quint16 serverPort) : m_serverPort(serverPort)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port; getsockname then reads it back into address for
    // m_port.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || pipe(m_stop) != 0)
        throw std::runtime_error("the turn relay cannot listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { relay(); });
}

TTurnRelay::~TTurnRelay()
{
    const char stop = 1;
    // If the stop byte cannot be written, the loop never sees it, so the thread is detached rather
    // than joined.
    if (write(m_stop[1], &stop, 1) != 1)
        m_thread.detach();
    else
        m_thread.join();
    for (const int fd : {m_listener, m_stop[0], m_stop[1]})
        close(fd);
}

void TTurnRelay::relay()
{
    std::vector<TLink> links;
    std::vector<char> buffer(65536);
    for (;;) {
        std::vector<pollfd> watched{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const TLink &link : links) {
            watched.push_back({link.client, POLLIN, 0});
            watched.push_back({link.server, POLLIN, 0});
        }
        // Timeout -1 waits until something happens; a failed poll, such as an interrupted one,
        // just polls again.
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;
        // Any event on the stop pipe ends the loop before new connections or data are handled.
        if (watched[0].revents)
            break;
        // The links that were polled; one accepted now joins them at the next poll.
        const size_t polled = links.size();
        if (watched[1].revents & POLLIN) {
            TLink link;
            link.client = accept(m_listener, nullptr, nullptr);
            link.server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in server = loopback(m_serverPort);
            // connect blocks the relay thread until the server accepts. On any failure both
            // descriptors are closed and the client's connection is dropped.
            if (link.client >= 0 && link.server >= 0
                && connect(link.server, reinterpret_cast<const sockaddr *>(&server), sizeof server) == 0) {
                noDelay(link.client);
                noDelay(link.server);
                links.push_back(link);
            } else {
                close(link.client);
                close(link.server);
            }
        }
        // A link accepted in this round has no entries in watched, so it is carried straight into
        // open and is read from the next round on.
        std::vector<TLink> open(links.begin() + qsizetype(polled), links.end());
        for (size_t i = 0; i < polled; ++i) {
            TLink &link = links[i];
            bool ended = false;
            for (const bool fromClient : {true, false}) {
                // Entries 0 and 1 are the stop pipe and the listener, so link i sits at 2+2i for
                // the client and 3+2i for the server.
                const pollfd &side = watched[2 + 2 * i + (fromClient ? 0 : 1)];
                if (ended || !(side.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                // Hang-ups and errors are read too, so a closed side gives recv 0 or -1 and ends
                // the link.
                const ssize_t got = recv(side.fd, buffer.data(), buffer.size(), 0);
                if (got <= 0) {
                    ended = true;
                    continue;
                }
                // Counted before the answer is passed on: once the client has it, the count
                // holds it.
                if (!fromClient && link.asked)
                    ++m_turns;
                // Client bytes set asked, and the next server bytes count one turn and clear it. A
                // reply in two chunks counts once, so request, two-chunk reply, request, reply
                // gives 2 turns.
                link.asked = fromClient;
                ended = !sendAll(fromClient ? link.server : link.client, buffer.data(), got);
            }
            // Both sockets are closed together, so each end sees the connection end when the other
            // one does.
            if (ended) {
                close(link.client);
                close(link.server);
            } else {
                open.push_back(link);
            }
        }
        links = std::move(open);
    }
    // Links still open when stop arrives are closed as the thread ends.
    for (const TLink &link : links) {
        close(link.client);
        close(link.server);
    }
}
