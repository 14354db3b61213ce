#include "core/ProfileCache.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// More files than a run reads; past it the cache starts again rather than growing.
constexpr qsizetype kCacheFiles = 64;

} // namespace

ProfileCache::ProfileCache(Clock clock)
    : m_clock(std::move(clock))
{ }

void ProfileCache::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_files.clear();
}

bool ProfileCache::isSettled(qint64 modifiedNs, qint64 changedNs, qint64 readAtNs)
{
    const bool wholeSeconds = modifiedNs % 1000000000 == 0 && changedNs % 1000000000 == 0;
    const qint64 tick = wholeSeconds ? qint64(2000000000) : qint64(50000000);
    return modifiedNs < readAtNs - tick && changedNs < readAtNs - tick;
}

qint64 ProfileCache::now() const
{
    if (m_clock)
        return m_clock();
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<ProfileCache::FileStamp> ProfileCache::stampOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.size = st.st_size;
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    return stamp;
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return stamp;
#endif
}

std::shared_ptr<const ParsedProfile> ProfileCache::file(const QString &path)
{
    const auto stamp = stampOf(path);
    if (!stamp) {
        m_files.remove(path);
        return nullptr;
    }
    const auto it = m_files.constFind(path);
    if (it != m_files.constEnd() && it->settled && it->stamp == *stamp)
        return it->file;
    const qint64 readAt = now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_files.remove(path);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    // The status taken after the read describes what was read when nobody wrote in between.
    const auto after = stampOf(path);
    if (m_files.size() >= kCacheFiles)
        m_files.clear();
    const bool whole = after && after->size == bytes.size();
    Kept kept;
    kept.stamp = whole ? *after : FileStamp {};
    kept.settled = whole && isSettled(after->modified, after->changed, readAt);
    kept.file = std::make_shared<const ParsedProfile>(bytes);
    m_files.insert(path, kept);
    return kept.file;
}

void ProfileCache::forget(const QString &path)
{
    m_files.remove(path);
}

void ProfileCache::clear()
{
    m_files.clear();
}
