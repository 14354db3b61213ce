#pragma once

// What the benchmark servers do alike: the one poll loop over the listener and its open
// connections, reading what a connection has, writing an answer whole, and the head of a
// plain 200 answer. Each server keeps its own reading of requests and its own counting.

#include "LoopbackListener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace HttpServing {

// The head of a 200 answer of text/html, its body's length announced.
inline std::string okHead(size_t bodyLength)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
        + std::to_string(bodyLength) + "\r\n\r\n";
}

inline std::string okAnswer(std::string_view body)
{
    std::string out = okHead(body.size());
    out.append(body);
    return out;
}

inline bool sendAll(int fd, const char *data, size_t size)
{
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

inline bool sendAll(int fd, std::string_view bytes)
{
    return sendAll(fd, bytes.data(), bytes.size());
}

// An open connection and what has come in on it that is not yet answered.
struct Connection {
    int fd = -1;
    std::string input;
};

// Appends what the socket holds now to input, without waiting; false when the peer has
// closed or the connection failed.
inline bool readAvailable(int fd, std::string &input)
{
    char buffer[64 * 1024];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0)
        return false;
    input.append(buffer, size_t(got));
    return true;
}

// Serves until the listener is told to stop. Each round polls for at most timeoutMs(open
// connections) (-1: until something happens), then calls step(connection, readable) for every
// open connection, closing those it returns false for, then accepts one new connection and
// keeps accepted(fd), the Connection (with an int fd) it makes for it. Small answers leave at
// once: Nagle's delay is off on every connection.
template <typename Connection, typename TimeoutMs, typename Step, typename Accepted>
void serveConnections(const LoopbackListener &listener, TimeoutMs timeoutMs, Step step,
                      Accepted accepted)
{
    std::vector<Connection> connections;
    std::vector<pollfd> fds;
    for (;;) {
        const int timeout = timeoutMs(static_cast<const std::vector<Connection> &>(connections));
        fds.clear();
        fds.push_back({listener.wakeFd(), POLLIN, 0});
        fds.push_back({listener.listenFd(), POLLIN, 0});
        for (const Connection &c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), timeout) < 0)
            continue;
        if (fds[0].revents != 0)
            break;
        for (size_t i = 0; i < connections.size(); ++i) {
            if (!step(connections[i], fds[i + 2].revents != 0)) {
                ::close(connections[i].fd);
                connections[i].fd = -1;
            }
        }
        std::erase_if(connections, [](const Connection &c) { return c.fd < 0; });
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listener.listenFd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                connections.push_back(accepted(fd));
            }
        }
    }
    for (const Connection &c : connections)
        ::close(c.fd);
}

// The same for servers that answer only what they read: step(connection) runs when the
// connection is readable.
template <typename Connection, typename Serve, typename Accepted>
void serveConnections(const LoopbackListener &listener, Serve serve, Accepted accepted)
{
    serveConnections<Connection>(
        listener, [](const std::vector<Connection> &) { return -1; },
        [&serve](Connection &c, bool readable) { return !readable || serve(c); }, accepted);
}

} // namespace HttpServing
