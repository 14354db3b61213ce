#pragma once

// What the tests of the whole-file writers share: a write over an existing file on a disk with
// and without room, in a child process whose files cannot grow beyond the row's limit.

#include "Fixtures.h"
#include "FullDisk.h"

#include <QByteArrayView>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace OverwriteKit {

using Writer = bool (*)(const QString &path, QByteArrayView bytes);

// The rows of every writer's full-disk test, and one where not a byte fits.
inline void addRows()
{
    FullDisk::addRows();
    QTest::newRow("full disk, nothing fits")
        << qint64(0) << 10 << FullDisk::Outcome::ReportedFailure;
}

// The whole test of the current row of addRows(): a file that held old holds the new bytes
// when the writer reports success and the old ones otherwise, with no other file left beside
// it. Called as a test's last step, as a failed check only returns from here.
inline void checkOverwrite(Writer write, const QString &fileName, const QByteArray &old)
{
    QFETCH(qint64, limit);
    QFETCH(int, size);
    QFETCH(FullDisk::Outcome, outcome);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    QVERIFY(Fixtures::writeBytes(path, old));
    const QByteArray data(size, 'n');

    const FullDisk::Outcome got = FullDisk::run(limit, [&] { return write(path, data); });
    if (got == FullDisk::Outcome::Unsupported)
        QSKIP("no file size limit on this system");
    QCOMPARE(got, outcome);
    QCOMPARE(Fixtures::readBytes(path), outcome == FullDisk::Outcome::ReportedSuccess ? data : old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {fileName});
}

} // namespace OverwriteKit
