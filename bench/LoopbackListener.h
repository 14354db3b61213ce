#pragma once

// A listening socket on 127.0.0.1 and the thread that serves it, stopped through a pipe: what
// the benchmark servers share, which run in a thread of their own so the measured side has the
// event loop to itself. A server declares it as its last member, so that the thread has
// stopped before anything it uses goes away.

#include <QtGlobal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

class LoopbackListener
{
public:
    explicit LoopbackListener(int backlog)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listen, backlog) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0
            || ::pipe2(m_wake, O_CLOEXEC) != 0)
            qFatal("cannot start the loopback server");
        m_port = ntohs(address.sin_port);
    }

    ~LoopbackListener()
    {
        if (m_thread.joinable()) {
            const char stop = 'x';
            if (::write(m_wake[1], &stop, 1) != 1)
                qWarning("cannot wake the loopback server");
            m_thread.join();
        }
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        ::close(m_listen);
    }

    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    // Runs serve in the serving thread; it returns once wakeFd() turns readable.
    void start(std::function<void()> serve) { m_thread = std::thread(std::move(serve)); }

    int listenFd() const { return m_listen; }
    int wakeFd() const { return m_wake[0]; }
    quint16 port() const { return m_port; }

private:
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
};
