#pragma once

#include "core/ParsedProfile.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// Parsed profile files by path, checked on every use against the file's size, times and
// identity, so that a file changed by anyone is parsed again.
class ProfileCache
{
public:
    // Nanoseconds since the epoch, the clock file times are kept in.
    using Clock = std::function<qint64()>;

    // An empty clock is the system clock.
    explicit ProfileCache(Clock clock = {});
    void setClock(Clock clock);

    // The file as it is now, or nothing when it is missing or cannot be read.
    std::shared_ptr<const ParsedProfile> file(const QString &path);

    // Drops what is kept of one file (after a write of our own) or of all.
    void forget(const QString &path);
    void clear();

    // File times come from a coarse clock: two writes within one tick (or one second on file
    // systems that keep whole seconds) can leave size, times and even the reused inode of a
    // renamed file alike. A file's status is only trusted once the file is older than that.
    static bool isSettled(qint64 modifiedNs, qint64 changedNs, qint64 readAtNs);

private:
    // What tells one version of a file from another without reading it.
    struct FileStamp {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct Kept {
        FileStamp stamp;
        bool settled = false; // the stamp alone tells whether the file changed
        std::shared_ptr<const ParsedProfile> file;
    };

    static std::optional<FileStamp> stampOf(const QString &path);
    qint64 now() const;

    Clock m_clock;
    QHash<QString, Kept> m_files;
};
