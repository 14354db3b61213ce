#include "core/DisposableFile.h"

#include <QFile>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cstdio>
#endif

namespace DisposableFile {

namespace {

// Puts the written file in place of the old one in one step where the system has one.
bool replace(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    QFile::remove(to);
    return QFile::rename(from, to);
#endif
}

} // namespace

bool write(const QString &path, QByteArrayView bytes)
{
    if (path.isEmpty())
        return false;
    // Beside the file, named as the other writers name theirs, so a copy a kill left behind
    // is known for what it is.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return false;
    file.close();
    if (!replace(file.fileName(), path))
        return false;
    file.setAutoRemove(false);
    return true;
}

} // namespace DisposableFile
