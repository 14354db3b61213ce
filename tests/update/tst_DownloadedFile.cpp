#include "Fixtures.h"
#include "update/DownloadedFile.h"

#include <QStandardPaths>
#include <QTest>

// A downloaded data file written over the one the user has.
class TestDownloadedFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void judge_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("taken");

        const QByteArray end = "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"";
        const QByteArray engine = "\"A\",\"UK\",\"engine\",\"N\",\"GET\",\"http://a/\",\"u=<url>\"";
        QTest::newRow("engine and END") << 0 << engine + "\r\n" + end << true;
        QTest::newRow("unquoted, one line") << 0 << QByteArray("A,,,,GET,,q END,,,,,,") << false;
        QTest::newRow("unquoted, END record after")
            << 0 << QByteArray("A,,,,GET,,q,END,,,,,,") << true;
        QTest::newRow("with a UTF-8 mark") << 0 << "\xEF\xBB\xBF" + engine + "\r\n" + end << true;
        QTest::newRow("records after END are not read")
            << 0 << engine + "\r\n" + end + "\r\nx" << true;
        QTest::newRow("lower-case end is an engine, no END")
            << 0 << engine + "\r\nend,,,,GET,,q" << false;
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
        QCOMPARE(judged.text, taken ? body + "\r\n" : QByteArray());
        if (!taken)
            QVERIFY(judged.refusal.startsWith(UpdateSource::fileName(step)));
    }
};

QTEST_GUILESS_MAIN(TestDownloadedFile)
#include "tst_DownloadedFile.moc"
