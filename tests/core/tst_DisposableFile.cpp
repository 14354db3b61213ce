#include "OverwriteKit.h"
#include "SyncCounter.h"
#include "core/AtomicFile.h"
#include "core/DisposableFile.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The writer of files the program can make again: whole or not at all over an existing file,
// on a disk with and without room and when killed part-way, and never waiting for a disk sync.
class tst_DisposableFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writeOverExisting_data() { OverwriteKit::addRows(); }

    void writeOverExisting()
    {
        OverwriteKit::checkOverwrite(&DisposableFile::write, QStringLiteral("qvrtemp.html"),
                                     "<p>old page</p>\r\n");
    }

    void killedMidWriteLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qvrtemp.html"));
        const QByteArray old("<p>old page</p>\r\n");
        QVERIFY(Fixtures::writeBytes(path, old));
        const FullDisk::Outcome got = FullDisk::run(
            4096, [&] { return DisposableFile::write(path, QByteArray(100000, 'n')); }, true);
        if (got == FullDisk::Outcome::Unsupported)
            QSKIP("no file size limit on this system");
        QCOMPARE(got, FullDisk::Outcome::Killed);
        QCOMPARE(Fixtures::readBytes(path), old);
    }

    void writesWithoutASync()
    {
#ifndef Q_OS_LINUX
        QSKIP("syncs are counted on Linux");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qvrtemp.html"));
        const int before = SyncCounter::count();
        for (int i = 0; i < 3; ++i)
            QVERIFY(DisposableFile::write(path, QByteArray::number(i)));
        QCOMPARE(SyncCounter::count(), before);
        QCOMPARE(Fixtures::readBytes(path), QByteArray("2"));
        // The count does see a sync: the writer of the user's files makes one.
        QVERIFY(AtomicFile::write(dir.filePath(QStringLiteral("kept.txt")), "x"));
        QVERIFY(SyncCounter::count() > before);
    }
};

QTEST_GUILESS_MAIN(tst_DisposableFile)
#include "tst_DisposableFile.moc"
