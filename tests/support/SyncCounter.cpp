/*
 * On Linux, counts each fsync and fdatasync in one atomic, then passes it to the next definition
 * dlsym finds; elsewhere the count stays 0.
 */
#include "SyncCounter.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<int> g_syncs {0};

int passOn(const char *name, int fd)
{
    using Call = int (*)(int);
    const auto next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
    // With no next definition the call fails, though already counted.
    return next ? next(fd) : -1;
}

} // namespace

extern "C" int fsync(int fd)
{
    ++g_syncs;
    return passOn("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    ++g_syncs;
    return passOn("fdatasync", fd);
}

int SyncCounter::count()
{
    return g_syncs;
}
#else
int SyncCounter::count()
{
    return 0;
}
#endif
