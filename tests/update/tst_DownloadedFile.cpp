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

    void fullDisk_data() { FullDisk::addRows(); }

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

        const FullDisk::Outcome got =
            FullDisk::run(limit, [&] { return DownloadedFile::save(path, body); });
        if (got == FullDisk::Outcome::Unsupported)
            QSKIP("no file size limit on this system");
        QCOMPARE(got, outcome);
        QCOMPARE(Fixtures::readBytes(path),
                 outcome == FullDisk::Outcome::ReportedSuccess ? body + "\r\n" : old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("engqvr.dat")});
    }
};

QTEST_GUILESS_MAIN(TestDownloadedFile)
#include "tst_DownloadedFile.moc"
