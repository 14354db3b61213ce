#include "update/DataFileSet.h"

#include "core/AtomicFile.h"
#include "core/StaleCopies.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Long enough for another program to finish its renames, short enough not to hold up a start.
constexpr int kLockWaitMilliseconds = 5000;

QString lockPath(const QString &dataDirectory)
{
    return dataDirectory + QStringLiteral("update.lock");
}

// The journal names the set it commits; anything else in its place commits nothing.
QByteArray journalText()
{
    QByteArray text;
    for (int step = 0; step < UpdateSource::kStepCount; ++step)
        text += UpdateSource::fileName(step).toLatin1() + "\r\n";
    return text;
}

void callHook(const DataFileSet::StageHook &hook, DataFileSet::Stage stage, int step)
{
    if (hook)
        hook(stage, step);
}

// Written and synced under its fixed name: before the journal exists it is only a leftover.
bool writeAside(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()
        || !file.flush())
        return false;
#ifdef Q_OS_UNIX
    // A disk that fills up at the sync (delayed allocation) fails here, before the commit.
    if (::fsync(file.handle()) != 0)
        return false;
#endif
    return true;
}

void removeAsides(const QString &dataDirectory)
{
    for (int step = 0; step < UpdateSource::kStepCount; ++step)
        QFile::remove(DataFileSet::asidePath(dataDirectory, step));
}

// Replaces the old file in one step (QFile::rename never replaces an existing file).
bool replace(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

// The committed part: every aside file still there takes its place, then the journal goes.
// Each rename is done at most once, so a kill anywhere here is finished by the next start.
bool rollForward(const QString &dataDirectory, const DataFileSet::StageHook &hook)
{
    for (int step = 0; step < UpdateSource::kStepCount; ++step) {
        const QString aside = DataFileSet::asidePath(dataDirectory, step);
        if (!QFileInfo::exists(aside))
            continue;
        if (!replace(aside, dataDirectory + UpdateSource::fileName(step)))
            return false;
        callHook(hook, DataFileSet::Stage::Renamed, step);
    }
    return QFile::remove(DataFileSet::journalPath(dataDirectory));
}

bool isCommitted(const QString &dataDirectory)
{
    QFile journal(DataFileSet::journalPath(dataDirectory));
    return journal.open(QIODevice::ReadOnly) && journal.readAll() == journalText();
}

// Under the lock: leaves the data directory with no set half in place.
void settle(const QString &dataDirectory, const DataFileSet::StageHook &hook)
{
    const QString journal = DataFileSet::journalPath(dataDirectory);
    // A journal write killed half-way leaves its temporary copy, never a journal.
    StaleCopies::remove(journal);
    if (isCommitted(dataDirectory)) {
        rollForward(dataDirectory, hook);
        return;
    }
    QFile::remove(journal);
    removeAsides(dataDirectory);
}

bool lock(QLockFile &file)
{
    // A lock whose program has gone (a kill) is taken over at once.
    file.setStaleLockTime(0);
    return file.tryLock(kLockWaitMilliseconds);
}

} // namespace

namespace DataFileSet {

QString journalPath(const QString &dataDirectory)
{
    return dataDirectory + QStringLiteral("update.journal");
}

QString asidePath(const QString &dataDirectory, int step)
{
    return dataDirectory + UpdateSource::fileName(step) + QStringLiteral(".new");
}

bool save(const QString &dataDirectory, const DownloadedFile::Set &texts, const StageHook &hook)
{
    QLockFile guard(lockPath(dataDirectory));
    if (!lock(guard))
        return false;
    settle(dataDirectory, {});
    for (int step = 0; step < UpdateSource::kStepCount; ++step) {
        // A folder in a file's place would stop its rename after the commit.
        if (QFileInfo(dataDirectory + UpdateSource::fileName(step)).isDir()
            || !writeAside(asidePath(dataDirectory, step), texts[std::size_t(step)])) {
            removeAsides(dataDirectory);
            return false;
        }
        callHook(hook, Stage::AsideWritten, step);
    }
    if (!AtomicFile::write(journalPath(dataDirectory), journalText())) {
        removeAsides(dataDirectory);
        return false;
    }
    callHook(hook, Stage::Committed, -1);
    return rollForward(dataDirectory, hook);
}

void finish(const QString &dataDirectory, const StageHook &hook)
{
    // Nothing to do saves a lock file on every start.
    bool leftovers = QFileInfo::exists(journalPath(dataDirectory));
    for (int step = 0; step < UpdateSource::kStepCount && !leftovers; ++step)
        leftovers = QFileInfo::exists(asidePath(dataDirectory, step));
    if (!leftovers)
        return;
    QLockFile guard(lockPath(dataDirectory));
    if (lock(guard))
        settle(dataDirectory, hook);
}

} // namespace DataFileSet
