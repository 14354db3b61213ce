#pragma once

// A batch engine's stand-in on 127.0.0.1 for the pages benches: HTTP/1.1 in a thread of its
// own, one connection at a time, answering every request 200 with an empty body (as the batch
// engines do) and counting the requests and their body bytes. It keeps the last body, so the
// program's request can be written out and sent again by another side.

#include "LoopbackListener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <string>

class BatchStandIn
{
public:
    struct Counts {
        long requests = 0;
        long long bodyBytes = 0;
    };

    BatchStandIn()
    {
        m_listener.start([this] { loop(); });
    }
    BatchStandIn(const BatchStandIn &) = delete;
    BatchStandIn &operator=(const BatchStandIn &) = delete;

    quint16 port() const { return m_listener.port(); }
    Counts counts() const { return {m_requests.load(), m_bodyBytes.load()}; }

    std::string lastBody() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastBody;
    }

private:
    // True when fd turned readable; false when the bench is stopping or 10 s went by.
    bool wait(int fd) const
    {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_listener.wakeFd(), POLLIN, 0}};
        return ::poll(fds, 2, 10000) > 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0
            && fds[1].revents == 0;
    }

    static bool sendAll(int fd, const std::string &bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0 && errno != EINTR)
                return false;
            sent += n > 0 ? size_t(n) : 0;
        }
        return true;
    }

    void loop()
    {
        while (wait(m_listener.listenFd()) || !stopping()) {
            const int fd = ::accept4(m_listener.listenFd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            serve(fd);
            ::close(fd);
        }
    }

    bool stopping() const
    {
        pollfd wake {m_listener.wakeFd(), POLLIN, 0};
        return ::poll(&wake, 1, 0) > 0;
    }

    // Reads more of the connection into input; false when it ended.
    bool more(int fd, std::string &input) const
    {
        char buffer[64 * 1024];
        if (!wait(fd))
            return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return got < 0 && errno == EINTR;
        input.append(buffer, size_t(got));
        return true;
    }

    // Answers the connection's requests until the client closes it.
    void serve(int fd)
    {
        std::string input;
        for (;;) {
            size_t headEnd = input.find("\r\n\r\n");
            while (headEnd == std::string::npos) {
                if (!more(fd, input))
                    return;
                headEnd = input.find("\r\n\r\n");
            }
            std::string head = input.substr(0, headEnd);
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            size_t length = 0;
            const size_t field = head.find("\r\ncontent-length:");
            if (field != std::string::npos)
                length = std::stoul(head.substr(field + 17));
            if (head.find("\r\nexpect: 100-continue") != std::string::npos
                && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
                return;
            while (input.size() < headEnd + 4 + length) {
                if (!more(fd, input))
                    return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lastBody = input.substr(headEnd + 4, length);
            }
            m_bodyBytes += (long long)length;
            // Counted before the answer goes out: a client that is done reads the count at once.
            ++m_requests;
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"))
                return;
            input.erase(0, headEnd + 4 + length);
        }
    }

    std::atomic<long> m_requests {0};
    std::atomic<long long> m_bodyBytes {0};
    mutable std::mutex m_mutex;
    std::string m_lastBody;
    LoopbackListener m_listener {16}; // last: its thread stops first
};
