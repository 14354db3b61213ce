#pragma once

// The server of the run benchmark: HTTP/1.1 keep-alive on 127.0.0.1, one epoll loop in a thread
// of its own, answering every request at once with a page of about 3 KB (under "/c/" the clean
// page, elsewhere the refused one) and counting requests, connections and a digest of what was
// asked (with the User-Agent and Accept-Encoding fields), so that the sides can be shown to have
// made the same requests over as many connections.

#include "LoopbackListener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class RunPageServer
{
public:
    struct Counts {
        long requests = 0;
        long connections = 0;
        std::uint64_t digest = 0; // sum of requestDigest() over the requests
    };

    RunPageServer()
        : m_clean(answer(page(true)))
        , m_refused(answer(page(false)))
    {
        m_listener.start([this] { loop(); });
    }

    RunPageServer(const RunPageServer &) = delete;
    RunPageServer &operator=(const RunPageServer &) = delete;

    quint16 port() const { return m_listener.port(); }

    Counts counts() const { return {m_requests.load(), m_connections.load(), m_digest.load()}; }

    // The page of about 3 KB; the refused one holds a failure word near its end, so the run's
    // failure-word test reads nearly all of it.
    static std::string page(bool clean)
    {
        std::string out = "<html><head><title>Listing</title></head><body>\n";
        for (int i = 0; out.size() < 2900; ++i)
            out += "<p>Line " + std::to_string(i) + " of the listing page of this directory.</p>\n";
        out += clean ? "<p>Thank you, your site was added.</p>\n"
                     : "<p>Sorry, this site is listed already.</p>\n";
        out += "</body></html>\n";
        return out;
    }

    // What a request counts for in the digest: its method, target, body and the values of its
    // User-Agent and Accept-Encoding fields (lowered, empty when missing).
    static std::uint64_t requestDigest(std::string_view method, std::string_view target,
                                       std::string_view body, std::string_view agent,
                                       std::string_view encoding)
    {
        std::uint64_t hash = 14695981039346656037ull;
        const auto add = [&hash](std::string_view bytes) {
            for (const char c : bytes) {
                hash ^= static_cast<unsigned char>(c);
                hash *= 1099511628211ull;
            }
        };
        add(method);
        add(" ");
        add(target);
        add("\n");
        add(body);
        add("\n");
        add(agent);
        add("\n");
        add(encoding);
        return hash;
    }

private:
    // The value of a field of a lowered head, empty when it is missing.
    static std::string_view fieldOf(std::string_view head, std::string_view name)
    {
        const size_t at = head.find(name);
        if (at == std::string_view::npos)
            return {};
        size_t start = at + name.size();
        while (start < head.size() && head[start] == ' ')
            ++start;
        const size_t end = std::min(head.find("\r\n", start), head.size());
        return head.substr(start, end - start);
    }

    static std::string answer(const std::string &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    static bool sendAll(int fd, const std::string &bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd out {fd, POLLOUT, 0};
                if (::poll(&out, 1, 5000) <= 0)
                    return false; // a client that reads nothing for 5 s is given up
            } else {
                return false;
            }
        }
        return true;
    }

    void loop()
    {
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = m_listener.wakeFd();
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, m_listener.wakeFd(), &event);
        event.data.fd = m_listener.listenFd();
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, m_listener.listenFd(), &event);
        std::unordered_map<int, std::string> inputs;
        epoll_event ready[64];
        for (bool stop = false; !stop;) {
            const int n = ::epoll_wait(epoll, ready, 64, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = ready[i].data.fd;
                if (fd == m_listener.wakeFd()) {
                    stop = true;
                } else if (fd == m_listener.listenFd()) {
                    accept(epoll, inputs);
                } else if (!serve(fd, inputs[fd])) {
                    ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
                    ::close(fd);
                    inputs.erase(fd);
                }
            }
        }
        for (const auto &[fd, input] : inputs)
            ::close(fd);
        ::close(epoll);
    }

    // One connection per wake-up: the listening socket blocks, and the loop comes back while
    // more are waiting.
    void accept(int epoll, std::unordered_map<int, std::string> &inputs)
    {
        const int fd =
            ::accept4(m_listener.listenFd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
        inputs[fd].clear();
        ++m_connections;
    }

    // Reads what the connection holds and answers every whole request in it; false when the
    // connection has ended.
    bool serve(int fd, std::string &input)
    {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                input.append(buffer, size_t(got));
                continue;
            }
            if (got == 0)
                return false;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            if (errno != EINTR)
                return false;
        }
        for (;;) {
            const size_t headEnd = input.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                return true;
            std::string head = input.substr(0, headEnd);
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            size_t bodyLength = 0;
            const size_t field = head.find("\r\ncontent-length:");
            if (field != std::string::npos)
                bodyLength = std::stoul(head.substr(field + 17));
            const size_t total = headEnd + 4 + bodyLength;
            if (input.size() < total)
                return true;
            // The request line as it came, not lowered.
            const std::string_view whole(input);
            const size_t space = whole.find(' ');
            const size_t lineEnd = whole.find("\r\n");
            const size_t targetEnd = whole.rfind(' ', lineEnd);
            if (space == std::string_view::npos || targetEnd <= space)
                return false;
            const std::string_view target = whole.substr(space + 1, targetEnd - space - 1);
            m_digest += requestDigest(
                whole.substr(0, space), target, whole.substr(headEnd + 4, bodyLength),
                fieldOf(head, "\r\nuser-agent:"), fieldOf(head, "\r\naccept-encoding:"));
            // Counted before the answer goes out: a client that is done reads the count at once.
            ++m_requests;
            if (!sendAll(fd, target.substr(0, 3) == "/c/" ? m_clean : m_refused))
                return false;
            input.erase(0, total);
            if (head.find("\r\nconnection: close") != std::string::npos)
                return false;
        }
    }

    const std::string m_clean;
    const std::string m_refused;
    std::atomic<long> m_requests {0};
    std::atomic<long> m_connections {0};
    std::atomic<std::uint64_t> m_digest {0};
    LoopbackListener m_listener {128}; // last: its thread stops first
};
