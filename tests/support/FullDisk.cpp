/*
 * Forks a child, lowers its file size limit, runs the write there and translates the way the child
 * ended into an Outcome. The exit code is the only channel back: 0 and 1 carry the writer's own
 * result, kDiedAtLimit the death at the limit, and other codes count as a crash. Changes the write
 * makes in memory stay in the child.
 */
#include "FullDisk.h"

#include <QByteArray>
#include <QTest>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace FullDisk {

#ifdef Q_OS_UNIX
namespace {

// Must differ from 0, 1 and the 3 used when setting the limit fails, or run() would confuse the
// outcomes.
constexpr int kDiedAtLimit = 4;

// Ends the child on the spot, as the default action would, without leaving a core dump.
void dieAtLimit(int)
{
    ::_exit(kDiedAtLimit);
}

} // namespace
#endif

Outcome run(qint64 limitBytes, const std::function<bool()> &write, bool killAtLimit)
{
#ifdef Q_OS_UNIX
    const pid_t pid = ::fork();
    if (pid < 0)
        return Outcome::Crashed;
    if (pid == 0) {
        // The child leaves by _exit: the parent's temporary folders and handlers are not its own.
        ::signal(SIGXFSZ, killAtLimit ? dieAtLimit : SIG_IGN);
        struct rlimit limit {
        };
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        // Only the soft limit is lowered; the hard limit stays as getrlimit reported it.
        limit.rlim_cur = rlim_t(limitBytes);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    // A signal arriving in the parent interrupts the wait without the child having ended, so it is
    // repeated.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return Outcome::Crashed;
    }
    // Ended by a signal, so there is no exit code to read.
    if (!WIFEXITED(status))
        return Outcome::Crashed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return Outcome::ReportedSuccess;
    case 1:
        return Outcome::ReportedFailure;
    case kDiedAtLimit:
        return Outcome::Killed;
    default:
        return Outcome::Crashed;
    }
#else
    Q_UNUSED(limitBytes);
    Q_UNUSED(write);
    Q_UNUSED(killAtLimit);
    return Outcome::Unsupported;
#endif
}

void addRows()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("size");
    QTest::addColumn<Outcome>("outcome");
    // 1 << 20 is 1048576 bytes, well above 4000; the other rows allow 1024, which both sizes
    // exceed.
    QTest::newRow("room enough") << qint64(1 << 20) << 4000 << Outcome::ReportedSuccess;
    QTest::newRow("full disk, data within the write buffer")
        << qint64(1024) << 4000 << Outcome::ReportedFailure;
    QTest::newRow("full disk, data beyond the write buffer")
        << qint64(1024) << 100000 << Outcome::ReportedFailure;
}

char *toString(Outcome outcome)
{
    const char *name = "unsupported";
    switch (outcome) {
    case Outcome::ReportedSuccess:
        name = "reported success";
        break;
    case Outcome::ReportedFailure:
        name = "reported failure";
        break;
    case Outcome::Killed:
        name = "killed at the limit";
        break;
    case Outcome::Crashed:
        name = "crashed";
        break;
    case Outcome::Unsupported:
        break;
    }
    // The test library frees the text with delete[], so it needs a heap copy.
    return qstrdup(name);
}

} // namespace FullDisk
