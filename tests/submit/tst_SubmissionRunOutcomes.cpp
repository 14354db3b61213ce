// The submission run over the real HTTP client and loopback engines: the outcome of each kind
// of answer and of each address the client cannot use, and that the run goes on after it.
#include "RunTestKit.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace RunTestKit;
using Answer = LoopbackServer::Answer;

namespace {

// Where the engine under test sends its request.
enum class Target { Server, RefusedPort, NoAddress };

// The first factor is widened to qint64, so the whole product, 20971520 bytes, is worked out in 64
// bits. The streamed answer and the page expected from it both use this value and so change
// together.
constexpr qint64 kBigBody = qint64(20) * 1024 * 1024;

} // namespace

class tst_SubmissionRunOutcomes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at separate test locations, away from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void outcomeOfEachAnswer_data();
    void outcomeOfEachAnswer();
    void singleEngineWithoutRequestEndsAtOnce();
    void unusableAddressWaitsForTheUser();
};

// Each row must give its values in the order the columns are added here, and outcomeOfEachAnswer()
// fetches them by the same names and types. The timeout is in seconds.
void tst_SubmissionRunOutcomes::outcomeOfEachAnswer_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("shownPage"); // the target's page as shown; "-" when not shown
    QTest::addColumn<int>("requests"); // requests the target's server received; -1 any

    const QString get = QStringLiteral("GET");
    const QString fill = QStringLiteral("t=<title>&u=<url>&k=<keyword>");
    // Expected pages end in CR LF, even the one for an empty answer, so a lone "-" cannot be
    // mistaken for a page.
    const QByteArray none = "-";

    QTest::newRow("clean answer") << Answer::ok("<html>Thanks, your site was added.</html>")
                                  << Target::Server << get << fill << 30 << kSuccess
                                  << QByteArray("<html>Thanks, your site was added.</html>\r\n")
                                  << 1;
    QTest::newRow("clean answer by post")
        << Answer::ok("<p>queued</p>") << Target::Server << QStringLiteral("post") << fill << 30
        << kSuccess << QByteArray("<p>queued</p>\r\n") << 1;
    // An empty body still counts as an answer: the engine succeeds, and the page shown is just the
    // CR LF that follows every body.
    QTest::newRow("empty answer") << Answer::ok(QByteArray()) << Target::Server << get << fill << 30
                                  << kSuccess << QByteArray("\r\n") << 1;
    // The failure words only keep an answer from being shown: the engine did answer.
    QTest::newRow("failure word") << Answer::ok("<html>Sorry, try again later</html>")
                                  << Target::Server << get << fill << 30 << kSuccess << none << 1;
    // The friendly body does not help: the status code alone fails the engine and keeps the page
    // from being shown.
    QTest::newRow("404") << Answer::withStatus(404, "<html>thanks</html>") << Target::Server << get
                         << fill << 30 << kUnsuccess << none << 1;
    QTest::newRow("500") << Answer::withStatus(500, "<html>thanks</html>") << Target::Server << get
                         << fill << 30 << kUnsuccess << none << 1;
    // The default Answer only fills the column. The request goes to another port, so the server's
    // own count stays at 0.
    QTest::newRow("refused connection")
        << Answer() << Target::RefusedPort << get << fill << 30 << kUnsuccess << none << 0;
    // A timeout of 1 second instead of 30 keeps this row short. The request did arrive before the
    // wait began, so it counts as 1.
    QTest::newRow("never answers")
        << Answer::hang() << Target::Server << get << fill << 1 << kUnsuccess << none << 1;
    QTest::newRow("closed mid-body")
        << Answer::closeMidBody(50000, QByteArray(20000, 'x')) << Target::Server << get << fill
        << 30 << kUnsuccess << none << 1;
    // A GET may go once more by itself when a reused connection drops before any answer; a
    // submission by POST has a connection of its own and is sent exactly once.
    QTest::newRow("reset before headers") << Answer::resetBeforeHeaders() << Target::Server << get
                                          << fill << 30 << kUnsuccess << none << -1;
    QTest::newRow("reset before headers by post")
        << Answer::resetBeforeHeaders() << Target::Server << QStringLiteral("POST") << fill << 30
        << kUnsuccess << none << 1;
    QTest::newRow("reset after headers") << Answer::resetAfterHeaders() << Target::Server << get
                                         << fill << 30 << kUnsuccess << none << 1;
    QTest::newRow("20 MB answer") << Answer::stream(kBigBody) << Target::Server << get << fill
                                  << 120 << kSuccess
                                  << LoopbackServer::streamBytes(0, kBigBody) + "\r\n"
                                  << 1;
    // Both hops are counted: /target gives the redirect and /moved gives the page, which makes 2
    // requests.
    QTest::newRow("redirect followed")
        << Answer::redirect("/moved") << Target::Server << get << fill << 30 << kSuccess
        << QByteArray("<p>moved here</p>\r\n") << 2;
    // /target redirects to itself. How often the client goes round depends on its own limit, so
    // the count is left open with -1.
    QTest::newRow("redirect loop") << Answer::redirect("/target") << Target::Server << get << fill
                                   << 30 << kUnsuccess << none << -1;
    // The data has no placeholder to fill, so the engine fails without a request and the prepared
    // answer is not asked for.
    QTest::newRow("no request") << Answer::ok("<p>never</p>") << Target::Server << get
                                << QStringLiteral("no placeholders") << 30 << kUnsuccess << none
                                << 0;
    QTest::newRow("no address") << Answer::ok("<p>never</p>") << Target::NoAddress << get << fill
                                << 30 << kUnsuccess << none << 0;
}

// The engine under test, then a clean engine: the outcome, and that the run goes on after it.
void tst_SubmissionRunOutcomes::outcomeOfEachAnswer()
{
    QFETCH(Answer, answer);
    QFETCH(Target, target);
    QFETCH(QString, method);
    QFETCH(QString, data);
    QFETCH(int, timeout);
    QFETCH(QString, status);
    QFETCH(QByteArray, shownPage);
    QFETCH(int, requests);

    // Declared before the rig, so it is destroyed after it: the client side is gone before the
    // server it talks to.
    LoopbackServer server;
    QVERIFY(server.isListening());
    server.setAnswer("/target", answer);
    server.setAnswer("/moved", Answer::ok("<p>moved here</p>"));
    server.setAnswer("/after", Answer::ok("<p>after</p>"));
    QString action = server.url(QStringLiteral("/target"));
    // Only the target's address varies. The second engine keeps the real server in every row, so
    // its success shows that the run went on.
    if (target == Target::RefusedPort)
        action = QStringLiteral("http://127.0.0.1:%1/target").arg(closedPort());
    else if (target == Target::NoAddress)
        action.clear();

    Rig rig(timeout);
    QVERIFY(rig.dir.isValid());
    rig.start({engine(QStringLiteral("Target"), action, method, data),
               engine(QStringLiteral("After"), server.url(QStringLiteral("/after")))});
    // The wait must outlast the client's own timeout. It is that timeout in milliseconds plus a
    // minute: 61000 for the row that never answers, 180000 for the 20 MB row.
    QVERIFY(rig.waitSettled(timeout * 1000 + 60000));

    QCOMPARE(rig.statuses(), QStringList({status, kSuccess}));
    QCOMPARE(rig.ended, 1);
    QCOMPARE(rig.stopped, 0);
    QCOMPARE(rig.sendErrors, 0);
    const RunResults &results = rig.run->results();
    // Each list numbers its own entries rather than giving the engine's place in the run: After is
    // 2 behind a successful Target, but 1 when Target went to the failure list.
    if (status == kSuccess) {
        QCOMPARE(results.sSuccessList, QStringLiteral(" 1. Target\r\n 2. After\r\n"));
        QCOMPARE(results.successNames, QStringList({"Target", "After"}));
        QCOMPARE(results.sFailureList, QString());
        QCOMPARE(results.nFailureCount, 0);
    } else {
        QCOMPARE(results.sSuccessList, QStringLiteral(" 1. After\r\n"));
        QCOMPARE(results.sFailureList, QStringLiteral(" 1. Target\r\n"));
        QCOMPARE(results.failureNames, QStringList({"Target"}));
        QCOMPARE(results.nSuccessCount, 1);
        QCOMPARE(results.nFailureCount, 1);
    }
    // Panel 1 as the window sees it at each change: a success stays while its answer is read; a
    // failure gives way to the next engine's row in the same step.
    QCOMPARE(rig.panel1Log.contains(status + QStringLiteral(" post to Target")),
             status == kSuccess);
    // A connection is announced wherever there is an address and a request to send. The refused
    // port has a count of 0 and needs its own test; -1 passes as non-zero. Only the rows without a
    // request or an address are left out.
    if (target == Target::RefusedPort || requests != 0)
        QVERIFY(rig.panel1Log.contains(
            QStringLiteral("Connecting to server: http://127.0.0.1:%1/").arg(QUrl(action).port())));
    QVERIFY(rig.panel1Log.contains(QStringLiteral("Submitting post to After")));

    // Each shown page belongs to the engine that was current, and only clean answers are shown.
    QByteArrayList pages;
    // When the target's page is expected, the first page shown must belong to engine 1 and the
    // next to engine 2. When it is not, the first page already belongs to engine 2.
    for (const Rig::Shown &s : rig.shown) {
        QCOMPARE(s.engine, pages.isEmpty() && shownPage != "-" ? 1 : 2);
        pages << s.bytes;
    }
    QByteArrayList expected;
    if (shownPage != "-")
        expected << shownPage;
    expected << QByteArray("<p>after</p>\r\n");
    // A failed comparison leaves the function here, so the loop below can index both lists with
    // the same i.
    QCOMPARE(pages.size(), expected.size());
    // The message gives sizes and not contents, as a page may be 20971522 bytes long. Equal sizes
    // in a failure mean that the bytes differ.
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY2(pages.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("page %1: %2 bytes, %3 expected")
                                .arg(i)
                                .arg(pages.at(i).size())
                                .arg(expected.at(i).size())));
    // The file must hold the last page alone: After's page replaces the target's and is not added
    // to it.
    rig.page->writePage();
    QCOMPARE(fileBytes(rig.answerFile()), QByteArray("<p>after</p>\r\n"));

    int targetRequests = 0;
    // Everything except /after is put down to the target, so the second hop of a redirect to
    // /moved is counted too.
    for (const auto &r : server.requests())
        targetRequests += r.path() != "/after" ? 1 : 0;
    if (requests >= 0)
        QCOMPARE(targetRequests, requests);
    // The second engine's request comes last, after any retry or redirect of the first. The list
    // is not empty here, because After has already been found successful.
    QCOMPARE(server.requests().last().path(), QByteArray("/after"));

    QCOMPARE(rig.run->panel(1), QStringLiteral("Submission done !"));
    QCOMPARE(rig.run->panel(2), QStringLiteral("0 engines remaining"));
    QCOMPARE(rig.buttons(), kEndedButtons);
    QVERIFY(!rig.run->isAnimating());
    QCOMPARE(rig.run->animationFrame(), 0);
    QVERIFY(!rig.inet.StillExecuting());
}

// The data "x=1" has no placeholder, so the only engine fails without a request. The run must
// still reach its normal end and report the failure, although no answer from the network ever
// drives it on.
void tst_SubmissionRunOutcomes::singleEngineWithoutRequestEndsAtOnce()
{
    LoopbackServer server;
    Rig rig;
    rig.start({engine(QStringLiteral("Only"), server.url(QStringLiteral("/only")),
                      QStringLiteral("GET"), QStringLiteral("x=1"))});
    QVERIFY(rig.waitSettled());
    QCOMPARE(rig.ended, 1);
    QCOMPARE(rig.statuses(), QStringList({kUnsuccess}));
    QCOMPARE(rig.run->results().sFailureList, QStringLiteral(" 1. Only\r\n"));
    QCOMPARE(rig.run->results().nSuccessCount, 0);
    QCOMPARE(rig.run->panel(1), QStringLiteral("Submission done !"));
    QCOMPARE(rig.run->panel(2), QStringLiteral("0 engines remaining"));
    // Gives a request sent by mistake time to arrive before the counts are read. The connection
    // count also rules out a connection opened without a request.
    runFor(50);
    QCOMPARE(server.requestCount(), 0);
    QCOMPARE(server.connectionCount(), 0);
}

// An address the client cannot use stops the run at that engine until the user goes on. A
// local file is such an address too: it is not read, shown or counted as a submission.
void tst_SubmissionRunOutcomes::unusableAddressWaitsForTheUser()
{
    // One server serves all the runs of the loop, so its request count adds up over the addresses
    // and is checked once after the loop.
    LoopbackServer server;
    server.setAnswer("/next", Answer::ok("<p>next</p>"));
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString notes = local.filePath(QStringLiteral("notes.txt"));
    {
        // The inner block closes the file, which writes its contents out before any run could try
        // to read it.
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("private notes");
    }
    // Three addresses fail by scheme, form or missing host. The other three name the same local
    // file: as an encoded URL, with the scheme in capitals, and with a space in front, so a plain
    // comparison with "file:" would miss the last two.
    const QStringList addresses = {QStringLiteral("ftp://127.0.0.1/x"),
                                   QStringLiteral("not an address"),
                                   QStringLiteral("http:///nohost"),
                                   QUrl::fromLocalFile(notes).toString(QUrl::FullyEncoded),
                                   QStringLiteral("FILE://") + notes,
                                   QStringLiteral(" file://") + notes};
    for (const QString &address : addresses) {
        Rig rig;
        rig.start({engine(QStringLiteral("Odd"), address),
                   engine(QStringLiteral("Next"), server.url(QStringLiteral("/next")))});
        QVERIFY(runUntil([&] { return rig.sendErrors == 1; }, 5000));
        // The extra time shows that the run really waits: without a click it must not move on to
        // the second engine.
        runFor(50);
        QVERIFY(rig.run->isRunning());
        // The engine is still in progress at this point. The failure is recorded only by the click
        // below, so the failure count is 0.
        QCOMPARE(rig.statuses(), QStringList({kSubmitting}));
        QCOMPARE(rig.buttons(), kRunningButtons);
        QCOMPARE(rig.run->results().nFailureCount, 0);

        // Button 1 skips the current engine: Odd is recorded as failed and the run goes on to
        // Next. The error count must stay at 1, as the bad address is not tried again.
        rig.run->clickCommand1(1);
        QVERIFY(rig.waitSettled());
        QCOMPARE(rig.statuses(), QStringList({kUnsuccess, kSuccess}));
        QCOMPARE(rig.sendErrors, 1);
        QCOMPARE(rig.shown.size(), 1);
        QCOMPARE(rig.shown.at(0).bytes, QByteArray("<p>next</p>\r\n"));
    }
    // One request for each address, and by the loop below each of them for /next, so none of the
    // odd addresses led to a request here.
    QCOMPARE(server.requestCount(), int(addresses.size()));
    for (const auto &r : server.requests())
        QCOMPARE(r.path(), QByteArray("/next"));
}

QTEST_GUILESS_MAIN(tst_SubmissionRunOutcomes)
#include "tst_SubmissionRunOutcomes.moc"
