#include "TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace orv::test {

namespace {

// A request at least this long carries many values; the protocol's other requests are far shorter.
constexpr ssize_t largeRequest = 400;
// A commit travels alone as its operation code and the transaction's handle, four bytes each.
constexpr ssize_t commitRequest = 8;

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

struct Link
{
    int client = -1;
    int server = -1;
    // AnswerAfterLargeRequest: 1 once the large request passed, 2 once the commit did, 3 once the client
    // was cut off and what the server still sends is thrown away.
    int phase = 0;
    bool answered = true; // the server spoke last: the client's next bytes are a new request
    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
    }
};

bool forward(int from, int to, char* buffer, ssize_t& length)
{
    length = ::read(from, buffer, 65536);
    return length > 0 && ::write(to, buffer, size_t(length)) == length;
}

} // namespace

TcpRelay::TcpRelay(quint16 serverPort) : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    if (::pipe(m_stop) != 0)
        qFatal("TcpRelay: no pipe");
    m_thread = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay()
{
    [[maybe_unused]] const ssize_t written = ::write(m_stop[1], "x", 1);
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_listener);
}

void TcpRelay::run()
{
    std::vector<Link> links;
    std::vector<char> buffer(65536);
    for (;;) {
        std::vector<pollfd> watched{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link& link : links) {
            watched.push_back({link.client, POLLIN, 0});
            watched.push_back({link.server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents)
            break;
        if (watched[1].revents & POLLIN) {
            Link link;
            link.client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            link.server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in server = loopback(m_serverPort);
            if (::connect(link.server, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0)
                links.push_back(link);
            else
                link.close();
        }
        for (size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            const short fromClient = watched[2 + 2 * i].revents;
            const short fromServer = watched[3 + 2 * i].revents;
            ssize_t length = 0;
            if (fromClient && link.client >= 0) {
                length = ::read(link.client, buffer.data(), buffer.size());
                if (length > 0 && std::exchange(link.answered, false))
                    ++m_roundTrips;
                const Cut cut = m_cut;
                if (length > 0 && cut == Cut::BeforeLargeRequest && length >= largeRequest) {
                    link.close();
                    m_cut = Cut::None;
                    continue;
                }
                if (length > 0 && cut == Cut::AnswerAfterLargeRequest) {
                    if (link.phase == 0 && length >= largeRequest)
                        link.phase = 1;
                    else if (link.phase == 1 && length == commitRequest)
                        link.phase = 2;
                }
                if (length <= 0 || ::write(link.server, buffer.data(), size_t(length)) != length) {
                    link.close();
                    continue;
                }
            }
            if (fromServer && link.phase >= 2) {
                // The answer to the commit never reaches the client. The server side is ended with a FIN
                // after reading what it sent (a reset would throw away requests it has not read yet).
                length = ::read(link.server, buffer.data(), buffer.size());
                if (link.phase == 2) {
                    ::close(link.client);
                    link.client = -1;
                    ::shutdown(link.server, SHUT_WR);
                    link.phase = 3;
                }
                if (length <= 0) { // the server has read everything and ended the attachment
                    ::close(link.server);
                    link.server = -1;
                    m_cut = Cut::None;
                }
            } else if (fromServer) {
                link.answered = true;
                if (!forward(link.server, link.client, buffer.data(), length))
                    link.close();
            }
        }
        std::erase_if(links, [](const Link& link) { return link.client < 0 && link.server < 0; });
    }
    for (Link& link : links)
        link.close();
}

} // namespace orv::test
