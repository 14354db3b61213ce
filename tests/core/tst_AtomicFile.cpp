#include "Fixtures.h"
#include "FullDisk.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The whole-file writer over an existing file, on a disk with and without room.
class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writeOverExisting_data()
    {
        FullDisk::addRows();
        QTest::newRow("full disk, nothing fits")
            << qint64(0) << 10 << FullDisk::Outcome::ReportedFailure;
    }

    void writeOverExisting()
    {
        QFETCH(qint64, limit);
        QFETCH(int, size);
        QFETCH(FullDisk::Outcome, outcome);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("data.txt"));
        const QByteArray old("old contents\r\n");
        QVERIFY(Fixtures::writeBytes(path, old));
        const QByteArray data(size, 'n');

        const FullDisk::Outcome got =
            FullDisk::run(limit, [&] { return AtomicFile::write(path, data); });
        if (got == FullDisk::Outcome::Unsupported)
            QSKIP("no file size limit on this system");
        QCOMPARE(got, outcome);
        QCOMPARE(Fixtures::readBytes(path),
                 outcome == FullDisk::Outcome::ReportedSuccess ? data : old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("data.txt")});
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_AtomicFile.moc"
