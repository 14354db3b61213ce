#include "core/AtomicFile.h"

#include <QSaveFile>

namespace AtomicFile {

bool write(const QString &path, QByteArrayView bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() flushes the write buffer too, but a failure there (a full disk) is not reported:
    // the buffer is flushed and checked here, so the old file stays when the data did not fit.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace AtomicFile
