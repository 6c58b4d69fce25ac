#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>

// A TCP proxy on 127.0.0.1 between a Firebird client and its server, for the faults of a link
// that a test cannot make with the server alone: a switch that stops forwarding without closing
// anything, a reset of every connection, a link that dies right after the client asked to commit.
// It runs on a thread of its own, so that it keeps working while the test's thread is blocked in
// a client call or waits in a nested event loop; the mode can be switched at any time.
class TTcpProxy
{
public:
    enum class TMode {
        // Passes the bytes both ways.
        Forward,
        // Passes nothing and closes nothing: bytes not yet passed are held, in the proxy and in
        // the sockets' buffers, and go on when the mode changes back to Forward. New connections
        // are accepted and get no answer.
        Silent,
        // Resets every connection (RST) and every new one until the mode changes; Forward then
        // lets new connections through, as a server started again does.
        Reset,
        // Forwards until a client asks to commit a read-write transaction, passes that request on
        // and then goes Silent: the server commits and the client never learns. The commits of
        // read-only transactions pass. Needs the wire protocol unencrypted (WireCrypt).
        SilentAfterCommit,
        // The same, but the commit request is dropped: the server never commits.
        SilentBeforeCommit,
        // Forwards until a client asks to commit a read-only transaction, then resets every
        // connection instead (Reset).
        ResetAtReadCommit,
    };

    // Listens on a port of 127.0.0.1 chosen by the system; every connection goes on to the
    // server's port on 127.0.0.1.
    explicit TTcpProxy(quint16 serverPort);
    ~TTcpProxy();
    TTcpProxy(const TTcpProxy &) = delete;
    TTcpProxy &operator=(const TTcpProxy &) = delete;

    quint16 port() const { return m_port; }

    // In force when it returns: a reset has been done, nothing is passed any more after Silent.
    void setMode(TMode mode);
    // Silent after SilentAfterCommit once the commit request has passed.
    TMode mode() const { return m_mode.load(); }
    // Since the last switch to SilentAfterCommit, a commit request has passed and silenced the link.
    // The fault of the commit modes has happened.
    bool commitFault() const { return m_commitFault.load(); }

    // A slow link: every piece of data either side sends is passed on this much later, as on a
    // link with that latency; zero passes at once. For Forward; the commit modes pass at once.
    void setDelay(std::chrono::milliseconds perPacket);

    // A client call blocked on a silent link would wait as long as the silence lasts, and so would
    // the test. After this long in Silent the proxy resets every connection and stays in Reset,
    // so that the blocked call ends with an error and the test can report the wait. Zero: never.
    void setHangGuard(std::chrono::milliseconds limit);

    int connectionsAccepted() const { return m_accepted.load(); }
    qint64 bytesToServer() const { return m_toServer.load(); }
    qint64 bytesToClient() const { return m_toClient.load(); }

private:
    class TLoop;

    quint16 m_port = 0;
    std::atomic<TMode> m_mode{TMode::Forward};
    std::atomic<bool> m_commitFault{false};
    std::atomic<int> m_accepted{0};
    std::atomic<qint64> m_toServer{0};
    std::atomic<qint64> m_toClient{0};
    std::unique_ptr<TLoop> m_loop;
};
