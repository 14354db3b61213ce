/*
 * Feeds the update answers that arrive but must not be taken, and checks that it stops at that
 * file with the old set in place. One group of rows gives bodies that stand for a missing file,
 * the other pairs an answer with a piece of the reason it must produce. In both, refusedStep says
 * which of the three files gets the bad answer, and the number of requests follows from it. The
 * server and directory are shared by the tests, so init() has to restore them before each row.
 */
#include "Fixtures.h"
#include "LoopbackServer.h"
#include "UpdateTestKit.h"

#include "core/Inet.h"
#include "update/EngineDataUpdate.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace UpdateTestKit;

// Files the update refuses: a missing file (a page saying "not found", an HTTP 404), a web page
// for a data file, an engine data file cut short. Each stops the update with the set untouched.
class tst_UpdateRefusals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void missingFileAnswerStopsTheUpdate_data();
    void missingFileAnswerStopsTheUpdate();
    void refusedAnswer_data();
    void refusedAnswer();

private:
    // These live as long as the test object, unlike per-test pointers, so requests and files carry
    // over until init() resets them.
    QTemporaryDir m_data;
    LoopbackServer m_server;
};

void tst_UpdateRefusals::init()
{
    QVERIFY(m_data.isValid());
    QVERIFY(m_server.isListening());
    // The tests compare the total number of requests, so those of the row before must not count.
    // Answers need no reset here, because each test sets all three itself.
    m_server.clearRequests();
    QVERIFY(writeOldFiles(m_data.path() + u'/'));
}

void tst_UpdateRefusals::missingFileAnswerStopsTheUpdate_data()
{
    QTest::addColumn<int>("refusedStep");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("server page, second file") << 1 << QByteArray("<html><h1>Not Found</h1></html>");
    // The wording is looked for regardless of case and, as the next row shows, also in the middle
    // of a body that otherwise looks like data.
    QTest::newRow("upper case, second file") << 1 << QByteArray("ERROR: FILE NOT FOUND");
    QTest::newRow("mixed case in data, second file")
        << 1 << QByteArray("[Engine]\r\nOther=nOt FoUnD\r\n");
    QTest::newRow("first file") << 0
                                << QByteArray("The requested URL was not found on this server.");
    QTest::newRow("third file") << 2 << QByteArray("not found");
    QTest::newRow("empty answer, first file") << 0 << QByteArray();
    // Spaces at the ends of a body are trimmed, so six of them amount to an empty answer.
    QTest::newRow("only spaces, second file") << 1 << QByteArray("      ");
}

void tst_UpdateRefusals::missingFileAnswerStopsTheUpdate()
{
    QFETCH(int, refusedStep);
    QFETCH(QByteArray, answer);

    // Just one file gets the bad answer; the other two get bodies the update takes, so the stop
    // can only come from the file under test.
    answerAll(m_server, refusedStep == 0 ? answer : kNewEngines,
              refusedStep == 1 ? answer : QByteArray("requests"),
              refusedStep == 2 ? answer : QByteArray("categories"));
    EngineDataUpdate update(QUrl(m_server.url(QString())), m_data.path());
    update.updateEngineData();
    QTRY_COMPARE(update.label1Text(), EngineDataUpdate::errorMessage());

    // Steps count from 0: a refusal at step 1 comes after the requests for steps 0 and 1, which
    // makes 2.
    QCOMPARE(m_server.requestCount(), refusedStep + 1);
    // The set stays whole: the files that arrived before are not put in place either.
    verifyOldSet(m_data.path() + u'/');
    QCOMPARE(update.buttonCaption(), QStringLiteral("&Cancel"));
    QCOMPARE(update.label2Text(), QString());
    QVERIFY(update.isLabel2Visible());
    QCOMPARE(update.nUpdateStep(), refusedStep);

    // Nothing else is asked for afterwards: the client is idle once what was queued has run.
    Fixtures::flushPostedEvents();
    QVERIFY(!update.client().StillExecuting());
    QCOMPARE(m_server.requestCount(), refusedStep + 1);
}

void tst_UpdateRefusals::refusedAnswer_data()
{
    using Answer = LoopbackServer::Answer;
    QTest::addColumn<int>("refusedStep");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("reason");

    const QByteArray signIn = "<!DOCTYPE html>\r\n<html><head><title>Sign in</title></head>"
                              "<body><form action=\"/login\">Welcome, guest</form></body></html>";
    // The server reports success here, so the content alone has to give the page away. The same
    // page gets different reasons: the engine data file is judged by its records, the request data
    // by looking like a web page.
    QTest::newRow("sign-in page for the engine data file")
        << 0 << Answer::ok(signIn) << QStringLiteral("engqvr.dat is no engine data file");
    QTest::newRow("sign-in page for the request data")
        << 1 << Answer::ok(signIn) << QStringLiteral("catqvr.dat is a web page");
    // Keeps the text up to END and three more bytes (3 + 3 = 6), so the file has its END mark but
    // not the rest of that record.
    QTest::newRow("engine data cut short, no length announced")
        << 0 << Answer::closeUnannounced(kNewEngines.left(kNewEngines.indexOf("END") + 6))
        << QStringLiteral("cut short");
    QTest::newRow("engine data ending mid-record")
        << 0 << Answer::closeUnannounced(kNewEngines.left(30)) << QStringLiteral("cut short");
    // The opposite case: the END record is whole, but no engine comes before it.
    QTest::newRow("engine data without an engine")
        << 0 << Answer::ok("\"END\",\"\",\"\",\"\",\"\",\"\",\"\"") << QStringLiteral("no engine");
    // Statuses 404 and 410 are handled as a refused file and keep "&Cancel", while the 500 in
    // tst_EngineDataUpdate ends with "Close".
    QTest::newRow("HTTP 404 for the third file")
        << 2 << Answer::withStatus(404, "<html>Gone</html>") << QStringLiteral("404");
    QTest::newRow("HTTP 410 for the first file")
        << 0 << Answer::withStatus(410) << QStringLiteral("410");
}

// Refused like a page saying "not found": the error message, an empty status line, the button
// still "&Cancel", the update stops and the three files stay the set they were.
void tst_UpdateRefusals::refusedAnswer()
{
    QFETCH(int, refusedStep);
    QFETCH(LoopbackServer::Answer, answer);
    QFETCH(QString, reason);

    // All three answers are set to good ones first and the one under test is then replaced, which
    // also clears what the row before left on the shared server.
    answerAll(m_server, kNewEngines, "requests", "categories");
    m_server.setAnswer(refusedStep == 0       ? kEnginePath
                           : refusedStep == 1 ? kRequestPath
                                              : kCategoryPath,
                       answer);
    EngineDataUpdate update(QUrl(m_server.url(QString())), m_data.path());
    update.updateEngineData();
    QTRY_COMPARE(update.label1Text(), EngineDataUpdate::errorMessage());

    QCOMPARE(update.buttonCaption(), QStringLiteral("&Cancel"));
    QCOMPARE(update.label2Text(), QString());
    QVERIFY(update.isLabel2Visible());
    // On failure this prints the reason actually given, since a plain QVERIFY would only show the
    // expression.
    QVERIFY2(update.failureReason().contains(reason), qPrintable(update.failureReason()));
    Fixtures::flushPostedEvents();
    QCOMPARE(m_server.requestCount(), refusedStep + 1);
    verifyOldSet(m_data.path() + u'/');
}

QTEST_GUILESS_MAIN(tst_UpdateRefusals)
#include "tst_UpdateRefusals.moc"
