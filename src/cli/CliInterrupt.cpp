/*
 * Turns process signals into a Qt signal through a pipe: the handler writes to one end, a
 * QSocketNotifier watches the other, and drain() empties it and emits. Pipe and flag are global
 * because a handler gets no object.
 */
#include "cli/CliInterrupt.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_arrived = 0;

extern "C" void onSignal(int)
{
    // Only what is safe in a handler: a flag and a write.
    g_arrived = 1;
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CliInterrupt::CliInterrupt(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CliInterrupt::drain);
    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read of the password prompt returns on Ctrl+C.
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

CliInterrupt::~CliInterrupt()
{
    // The default actions come back first, so that no handler writes to a closed pipe.
    struct sigaction action {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    delete m_notifier;
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

bool CliInterrupt::arrived()
{
    return g_arrived != 0;
}

void CliInterrupt::drain()
{
    char bytes[16];
    // Several signals may have left several bytes; O_NONBLOCK ends the loop once the pipe is
    // empty.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
    Q_EMIT interrupted();
}
