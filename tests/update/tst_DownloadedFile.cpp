/*
 * Checks the two halves of saving downloaded data: DownloadedFile::saveSet, which has to replace
 * the three files as a whole or leave them alone, and DownloadedFile::judge, which takes or
 * refuses one body. Both are called directly on byte arrays built here, with no server involved.
 * The step number, 0 to 2, ties them together: it picks the file name and, in judge, the rules the
 * body is held to.
 */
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
        const QString data = dir.path() + u'/';
        const DownloadedFile::Set old = {"\"Old engine\",\"US\"\r\n", "[Old]\r\n", "Old\r\n"};
        for (int step = 0; step < UpdateSource::kStepCount; ++step)
            QVERIFY(Fixtures::writeBytes(data + UpdateSource::fileName(step), old[step]));
        // The last file is the one that does not fit: the two before it are not put in place.
        const DownloadedFile::Set texts = {"engines\r\n", "requests\r\n", QByteArray(size, 'c')};

        const FullDisk::Outcome got =
            FullDisk::run(limit, [&] { return DownloadedFile::saveSet(data, texts); });
        if (got == FullDisk::Outcome::Unsupported)
            QSKIP("no file size limit on this system");
        QCOMPARE(got, outcome);
        // An outcome other than a reported success must leave all three old texts; a mix of old
        // and new fails the loop below.
        const bool written = outcome == FullDisk::Outcome::ReportedSuccess;
        for (int step = 0; step < UpdateSource::kStepCount; ++step)
            QCOMPARE(Fixtures::readBytes(data + UpdateSource::fileName(step)),
                     written ? texts[step] : old[step]);
        QDir folder(dir.path());
        // Hidden files are counted too, so a temporary file left beside the set by a failed save
        // would make this more than 3.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void judge_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("taken");

        const QByteArray end = "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"";
        const QByteArray engine = "\"A\",\"UK\",\"engine\",\"N\",\"GET\",\"http://a/\",\"u=<url>\"";
        QTest::newRow("engine and END") << 0 << engine + "\r\n" + end << true;
        // Records are counted in fields, seven each, not in lines. Here the seventh field is "q
        // END", so no END record follows; in the next row a comma after q completes the record and
        // END opens one of its own.
        QTest::newRow("unquoted, one line") << 0 << QByteArray("A,,,,GET,,q END,,,,,,") << false;
        QTest::newRow("unquoted, END record after")
            << 0 << QByteArray("A,,,,GET,,q,END,,,,,,") << true;
        QTest::newRow("with a UTF-8 mark") << 0 << "\xEF\xBB\xBF" + engine + "\r\n" + end << true;
        QTest::newRow("records after END are not read")
            << 0 << engine + "\r\n" + end + "\r\nx" << true;
        QTest::newRow("lower-case end is an engine, no END")
            << 0 << engine + "\r\nend,,,,GET,,q" << false;
        // The fifth field, the method, is empty, so no usable engine is left although the END
        // record is there.
        QTest::newRow("engine without a method only") << 0 << "\"A\",,,,,,\"q\"\r\n" + end << false;
        QTest::newRow("sign-in page")
            << 0 << QByteArray("<html><body>Sign in</body></html>") << false;
        QTest::newRow("request data") << 1 << QByteArray("[A]\r\nOther=x") << true;
        QTest::newRow("request data as a web page")
            << 1 << QByteArray("\r\n  <!doctype html><p>hotel wifi") << false;
        QTest::newRow("category list") << 2 << QByteArray("Arts\r\n<Business>") << true;
        QTest::newRow("category list as a web page") << 2 << QByteArray("<HTML>") << false;
    }

    void judge()
    {
        QFETCH(int, step);
        QFETCH(QByteArray, body);
        QFETCH(bool, taken);
        const DownloadedFile::Judged judged = DownloadedFile::judge(step, body);
        QCOMPARE(judged.refusal.isEmpty(), taken);
        // A taken body comes back with one line end added; a refused one gives no text.
        QCOMPARE(judged.text, taken ? body + "\r\n" : QByteArray());
        if (!taken)
            QVERIFY(judged.refusal.startsWith(UpdateSource::fileName(step)));
    }
};

QTEST_GUILESS_MAIN(TestDownloadedFile)
#include "tst_DownloadedFile.moc"
