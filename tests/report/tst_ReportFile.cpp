/*
 * Checks writeReportFile() by reading back what it left on disk, in a fresh temporary directory
 * for each test function and data row. The paths come from textReportPath() and htmlReportPath(),
 * so the file names are covered as well. A failed write is judged by its return value and by what
 * stands at the path afterwards: nothing where the folder is missing, the earlier report where
 * space ran out.
 */
#include "Fixtures.h"
#include "FullDisk.h"
#include "report/ReportFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Writing a report: whole, UTF-8, one CR LF after the document.
class tst_ReportFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void endsWithOneCrLf_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text report end")
            << QStringLiteral("a\r\n\r\nrights") << QByteArray("a\r\n\r\nrights\r\n");
        QTest::newRow("html") << QStringLiteral("<html></html>") << QByteArray("<html></html>\r\n");
        QTest::newRow("empty") << QString() << QByteArray("\r\n");
        // The ü must become the two bytes C3 BC; a local 8-bit encoding would give a single byte.
        QTest::newRow("utf-8") << QStringLiteral("Zürich") << QByteArray("Z\xc3\xbcrich\r\n");
    }

    void endsWithOneCrLf()
    {
        QFETCH(QString, document);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = textReportPath(dir.path());
        QVERIFY(writeReportFile(path, document));
        QCOMPARE(Fixtures::readBytes(path), bytes);
    }

    void replacesEarlierReport()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = htmlReportPath(dir.path());
        // The old file has 5000 bytes and the new one 5, so a write that failed to truncate would
        // leave a tail of x.
        QVERIFY(Fixtures::writeBytes(path, QByteArray(5000, 'x')));
        QVERIFY(writeReportFile(path, QStringLiteral("new")));
        QCOMPARE(Fixtures::readBytes(path), QByteArray("new\r\n"));
    }

    void unwritableDirectoryFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
        QVERIFY(!writeReportFile(textReportPath(missing), QStringLiteral("x")));
        QVERIFY(!QFile::exists(textReportPath(missing)));
    }

    void fullDisk_data() { FullDisk::addRows(); }

    void fullDisk()
    {
        QFETCH(qint64, limit);
        QFETCH(int, size);
        QFETCH(FullDisk::Outcome, outcome);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray old("<html>last run</html>\r\n");
        // Each r is one byte in UTF-8, so a complete file takes size + 2 bytes with its line end.
        const QString document(size, u'r');
        for (const QString &path : {htmlReportPath(dir.path()), textReportPath(dir.path())}) {
            QVERIFY(Fixtures::writeBytes(path, old));
            const FullDisk::Outcome got =
                FullDisk::run(limit, [&] { return writeReportFile(path, document); });
            if (got == FullDisk::Outcome::Unsupported)
                QSKIP("no file size limit on this system");
            QCOMPARE(got, outcome);
            QCOMPARE(Fixtures::readBytes(path),
                     outcome == FullDisk::Outcome::ReportedSuccess ? document.toUtf8() + "\r\n"
                                                                   : old);
        }
        // Hidden files are listed too, so a temporary file left by either outcome would show up
        // here as an extra name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList {QStringLiteral("report.html"), QStringLiteral("report.txt")}));
    }

    void dateInLongFormat()
    {
        const QDate date(2026, 3, 13);
        QCOMPARE(reportDate(date), QLocale::system().toString(date, QLocale::LongFormat));
        // The year shows that a real date came out; two empty strings would pass the comparison
        // above.
        QVERIFY(reportDate(date).contains(QStringLiteral("2026")));
    }
};

QTEST_GUILESS_MAIN(tst_ReportFile)
#include "tst_ReportFile.moc"
