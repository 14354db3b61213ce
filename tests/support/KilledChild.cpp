/*
 * Runs the work in a forked child and reads from its wait status whether it finished, failed or
 * was killed. The work's bool travels as exit code 0 or 1, while killHere leaves a SIGKILL status
 * that run() recognises.
 */
#include "KilledChild.h"

#include <QTest>

#include <cerrno>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace KilledChild {

End run(const std::function<bool()> &work)
{
#ifdef Q_OS_UNIX
    const pid_t pid = ::fork();
    if (pid < 0)
        return End::Failed;
    if (pid == 0) {
        // The child leaves by _exit: the parent's temporary folders and handlers are not its own.
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    // An interrupted wait is no result; try again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return End::Failed;
    }
    // Only SIGKILL counts as Killed; a child ended by another signal, such as a segmentation
    // fault, is Failed.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return End::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Finished : End::Failed;
#else
    Q_UNUSED(work);
    return End::Unsupported;
#endif
}

void killHere()
{
#ifdef Q_OS_UNIX
    ::kill(::getpid(), SIGKILL);
#endif
    // Keeps the promise not to return where there is no SIGKILL to send.
    std::abort();
}

char *toString(End end)
{
    switch (end) {
    case End::Finished:
        return qstrdup("Finished");
    case End::Failed:
        return qstrdup("Failed");
    case End::Killed:
        return qstrdup("Killed");
    case End::Unsupported:
        return qstrdup("Unsupported");
    }
    return qstrdup("?");
}

} // namespace KilledChild
