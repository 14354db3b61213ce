#include "app/DataDirectoryLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

DataDirectoryLock::DataDirectoryLock() = default;

DataDirectoryLock::~DataDirectoryLock()
{
#ifdef Q_OS_UNIX
    // The file stays: removed, a program that opened it a moment before could lock a file that
    // no longer has the name while the next one locks a new one.
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

DataDirectoryLock::Outcome DataDirectoryLock::take(const QString &path)
{
#ifdef Q_OS_UNIX
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (handle < 0)
        return Outcome::Unavailable;
    // Locks of two opens conflict even within one process; a program that held it with
    // QLockFile held this lock too.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(handle);
        return held ? Outcome::HeldByAnother : Outcome::Unavailable;
    }
    m_handle = handle;
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8()
        + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
    // The lock holds without these lines: a failed write leaves it taken.
    const bool written = ::ftruncate(handle, 0) == 0
        && ::pwrite(handle, holder.constData(), size_t(holder.size()), 0) == holder.size();
    Q_UNUSED(written);
    return Outcome::Taken;
#else
    m_fallback = std::make_unique<QLockFile>(path);
    // Never stale by age, however long the program runs; a lock whose program has gone (a
    // crash, a kill) is taken over.
    m_fallback->setStaleLockTime(0);
    if (m_fallback->tryLock(0))
        return Outcome::Taken;
    return m_fallback->error() == QLockFile::LockFailedError ? Outcome::HeldByAnother
                                                             : Outcome::Unavailable;
#endif
}
