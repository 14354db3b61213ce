/*
 * Plain file and event helpers for tests, with directories that come from the compile-time macros
 * QUORVANE_TEST_DATA and QUORVANE_SOURCE_DATA.
 */
#include "Fixtures.h"

#include <QCoreApplication>
#include <QFile>

namespace Fixtures {

QString path(const QString &name)
{
    return QStringLiteral(QUORVANE_TEST_DATA) + u'/' + name;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one look the same to the caller.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

void flushPostedEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::sendPostedEvents();
}

bool copyBundledLists(const QString &dataDirectory)
{
    const QString bundled = QStringLiteral(QUORVANE_SOURCE_DATA);
    // QFile::copy does not overwrite, so an existing target gives false, and a failed first copy
    // skips the second.
    return QFile::copy(bundled + QStringLiteral("/coundata.qvr"),
                       dataDirectory + QStringLiteral("coundata.qvr"))
        && QFile::copy(bundled + QStringLiteral("/enginedata/category.qvr"),
                       dataDirectory + QStringLiteral("category.qvr"));
}

} // namespace Fixtures
