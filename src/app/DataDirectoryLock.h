#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One window program per data directory: a lock the system lets go of when its program ends,
// however it ends. Taken without writing to the disk through: QLockFile syncs its file each time,
// which cost a start of the program from one to nine milliseconds, waiting on the disk.
class DataDirectoryLock
{
public:
    enum class Outcome {
        Taken,
        HeldByAnother,
        Unavailable, // no lock can be made there (a read-only folder)
    };

    DataDirectoryLock();
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock &) = delete;
    DataDirectoryLock &operator=(const DataDirectoryLock &) = delete;

    // Writes who holds it into the file, as QLockFile does, for whoever looks.
    Outcome take(const QString &path);

private:
    int m_handle = -1;
    std::unique_ptr<QLockFile> m_fallback; // where the system has no flock()
};
