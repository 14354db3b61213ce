#pragma once

// What the profile-file tests share: fresh files in a temporary folder, read through the
// program's read cache on a clock the tests can move on.

#include "Fixtures.h"
#include "core/ProfileCache.h"
#include "core/ProfileFile.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

namespace ProfileFileKit {

// Byte literals that may hold NUL bytes.
template <std::size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

inline qint64 systemNowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// The folder of one test executable, in the test mode of the standard paths. While it lives
// the read cache's clock is the system's plus clockAhead.
struct Files {
    Files()
    {
        QStandardPaths::setTestModeEnabled(true);
        profileCache().setClock([this] { return systemNowNs() + clockAhead; });
    }
    ~Files() { profileCache().setClock({}); }
    Files(const Files &) = delete;
    Files &operator=(const Files &) = delete;

    // Moves the cache's clock on until the files written so far count as settled.
    void letFileSettle() { clockAhead += qint64(5000000000); }

    // A fresh file name per call: the read cache never sees two tests under one name.
    QString newPath() { return dir.filePath(QStringLiteral("p%1.ini").arg(++serial)); }

    QString fileWith(const QByteArray &content)
    {
        const QString path = newPath();
        if (!Fixtures::writeBytes(path, content))
            qFatal("cannot write a fixture");
        return path;
    }

    QTemporaryDir dir;
    int serial = 0;
    qint64 clockAhead = 0; // how far the read cache's clock runs ahead of the system's
};

} // namespace ProfileFileKit
