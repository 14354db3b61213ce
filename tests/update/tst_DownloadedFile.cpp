#include "Fixtures.h"
#include "FullDisk.h"
#include "update/DownloadedFile.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A downloaded data file written over the one the user has.
class TestDownloadedFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fullDisk_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("size");
        QTest::addColumn<FullDisk::Outcome>("outcome");
        QTest::newRow("room enough") << qint64(1 << 20) << 4000 << FullDisk::Outcome::ReportedSuccess;
        QTest::newRow("full disk, file within the write buffer")
            << qint64(1024) << 4000 << FullDisk::Outcome::ReportedFailure;
        QTest::newRow("full disk, file beyond the write buffer")
            << qint64(1024) << 100000 << FullDisk::Outcome::ReportedFailure;
    }

    void fullDisk()
    {
        QFETCH(qint64, limit);
        QFETCH(int, size);
        QFETCH(FullDisk::Outcome, outcome);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("engqvr.dat"));
        const QByteArray old("\"Old engine\",\"US\"\r\n");
        QVERIFY(Fixtures::writeBytes(path, old));
        const QByteArray body(size, 'e');

        const FullDisk::Outcome got = FullDisk::run(limit, [&] { return DownloadedFile::save(path, body); });
        if (got == FullDisk::Outcome::Unsupported)
            QSKIP("no file size limit on this system");
        QCOMPARE(got, outcome);
        QCOMPARE(Fixtures::readBytes(path), outcome == FullDisk::Outcome::ReportedSuccess ? body + "\r\n" : old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("engqvr.dat")});
    }
};

QTEST_GUILESS_MAIN(TestDownloadedFile)
#include "tst_DownloadedFile.moc"
