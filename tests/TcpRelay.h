#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace orv::test {

// A TCP relay on 127.0.0.1 in front of a server port, on a thread of its own (the client under test blocks
// in its calls), that can cut the link at a chosen point of the client's traffic, as a dropped network
// would: the client then sees its connection lost.
class TcpRelay
{
public:
    enum class Cut
    {
        None,
        // The next large request (a write with many values, such as a 63-column insert) never reaches the
        // server.
        BeforeLargeRequest,
        // The next large request and the commit that follows it reach the server, which commits and
        // answers; that answer never reaches the client.
        AnswerAfterLargeRequest
    };

    explicit TcpRelay(quint16 serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    quint16 port() const { return m_port; }
    void arm(Cut cut) { m_cut = cut; }
    // The cut happened, and the server has dealt with everything that reached it.
    bool fired() const { return m_cut == Cut::None; }
    // Requests that waited for an answer so far: each time a client speaks after the server answered it (or
    // first), one more round trip.
    qint64 roundTrips() const { return m_roundTrips; }

private:
    void run();

    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<Cut> m_cut{Cut::None};
    std::atomic<qint64> m_roundTrips{0};
    std::thread m_thread;
};

} // namespace orv::test
