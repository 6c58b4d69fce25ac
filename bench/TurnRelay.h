#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

// A TCP relay on 127.0.0.1 between Firebird clients and their server that counts round trips:
// a turn is a burst of bytes from a client followed by the server's answer, however many
// packets each takes. The wire is where the client library's lazy and batched requests show as
// what they cost; a count of client calls cannot tell them apart. It runs on a thread of its
// own, so that it keeps relaying while the benchmark's thread waits in a client call.
class TTurnRelay
{
public:
    explicit TTurnRelay(quint16 serverPort);
    ~TTurnRelay();
    TTurnRelay(const TTurnRelay &) = delete;
    TTurnRelay &operator=(const TTurnRelay &) = delete;

    // Where the clients connect instead of the server.
    quint16 port() const { return m_port; }
    // Turns on every connection so far. A turn counts when its answer arrives.
    qint64 turns() const { return m_turns.load(); }

private:
    void relay();

    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listener = -1;
    // Written to end the thread.
    int m_stop[2] = {-1, -1};
    std::atomic<qint64> m_turns{0};
    std::thread m_thread;
};
