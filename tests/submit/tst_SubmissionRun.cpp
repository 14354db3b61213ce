// The submission run over the real HTTP client and loopback engines: the outcome of each kind
// of answer, the texts and buttons of the run view, and the requests as the engines receive
// them.
#include "RunTestKit.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

using namespace RunTestKit;
using Answer = LoopbackServer::Answer;

namespace {

// Where the engine under test sends its request.
enum class Target { Server, RefusedPort, NoAddress };

// The value is 20,971,520 bytes. The "20 MB answer" row uses it both for the length the server
// streams and for the length of the page it expects, so the two change together.
constexpr qint64 kBigBody = qint64(20) * 1024 * 1024;

} // namespace

// Each test builds its own LoopbackServer before its Rig. Locals are destroyed in reverse order,
// so the server, and a clock variable declared earlier still, outlive the run that uses them. Keep
// that order when adding a test.
class tst_SubmissionRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points the writable QStandardPaths locations at separate test directories, so a
    // run started here does not touch the user's own files there.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test pairs a test with its table by the "_data" suffix. Rename both together, or the test
    // runs without its rows and QFETCH finds nothing.
    void outcomeOfEachAnswer_data();
    void outcomeOfEachAnswer();
    void mixedRunListsAndTexts();
    void singleEngineWithoutRequestEndsAtOnce();
    void unusableAddressWaitsForTheUser();
    void clicksAfterTheEnd();
    void elapsedTimeAndAnimation();
    void requestArrivesAsBuilt_data();
    void requestArrivesAsBuilt();
};

void tst_SubmissionRun::outcomeOfEachAnswer_data()
{
    // The values of a row are streamed in the order of these columns and must have exactly their
    // types. QFETCH later looks the columns up by name, so its variables must keep the same names.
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
    // A page that is shown ends in CR LF at least, even for an empty answer, so "-" cannot be
    // mistaken for a real page. An empty array would blur that difference.
    const QByteArray none = "-";

    QTest::newRow("clean answer") << Answer::ok("<html>Thanks, your site was added.</html>")
                                  << Target::Server << get << fill << 30 << kSuccess
                                  << QByteArray("<html>Thanks, your site was added.</html>\r\n")
                                  << 1;
    QTest::newRow("clean answer by post")
        << Answer::ok("<p>queued</p>") << Target::Server << QStringLiteral("post") << fill << 30
        << kSuccess << QByteArray("<p>queued</p>\r\n") << 1;
    // An empty body with a good status is still an answer: the engine succeeds, and the page shown
    // is just the line end that is added to every body.
    QTest::newRow("empty answer") << Answer::ok(QByteArray()) << Target::Server << get << fill << 30
                                  << kSuccess << QByteArray("\r\n") << 1;
    // The failure words only keep an answer from being shown: the engine did answer.
    QTest::newRow("failure word") << Answer::ok("<html>Sorry, try again later</html>")
                                  << Target::Server << get << fill << 30 << kSuccess << none << 1;
    // The body here would pass as a clean answer, so only the status code can make the engine
    // unsuccessful. The 500 row works the same way.
    QTest::newRow("404") << Answer::withStatus(404, "<html>thanks</html>") << Target::Server << get
                         << fill << 30 << kUnsuccess << none << 1;
    QTest::newRow("500") << Answer::withStatus(500, "<html>thanks</html>") << Target::Server << get
                         << fill << 30 << kUnsuccess << none << 1;
    // The Answer is only there to fill its column. The request goes to a closed port, so the
    // test's server counts none for the target, although a connection was attempted.
    QTest::newRow("refused connection")
        << Answer() << Target::RefusedPort << get << fill << 30 << kUnsuccess << none << 0;
    // The timeout is one second here, so the row ends soon after the run gives up on the silent
    // server. The request did arrive, hence the count of 1.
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
    // Both the request for /target and the one for /moved are counted, which gives 2. The page
    // expected is that of the final address.
    QTest::newRow("redirect followed")
        << Answer::redirect("/moved") << Target::Server << get << fill << 30 << kSuccess
        << QByteArray("<p>moved here</p>\r\n") << 2;
    // The address redirects to itself, so the number of requests depends on how many hops the
    // client allows. The count is therefore left open with -1.
    QTest::newRow("redirect loop") << Answer::redirect("/target") << Target::Server << get << fill
                                   << 30 << kUnsuccess << none << -1;
    // A template without any placeholder produces no request. The engine is decided as
    // unsuccessful at once and the server sees nothing for it.
    QTest::newRow("no request") << Answer::ok("<p>never</p>") << Target::Server << get
                                << QStringLiteral("no placeholders") << 30 << kUnsuccess << none
                                << 0;
    // An empty address fails the engine by itself and the run goes on. An address that is present
    // but unusable behaves differently: unusableAddressWaitsForTheUser shows that it holds the run
    // until a click.
    QTest::newRow("no address") << Answer::ok("<p>never</p>") << Target::NoAddress << get << fill
                                << 30 << kUnsuccess << none << 0;
}

// The engine under test, then a clean engine: the outcome, and that the run goes on after it.
void tst_SubmissionRun::outcomeOfEachAnswer()
{
    QFETCH(Answer, answer);
    QFETCH(Target, target);
    QFETCH(QString, method);
    QFETCH(QString, data);
    QFETCH(int, timeout);
    QFETCH(QString, status);
    QFETCH(QByteArray, shownPage);
    QFETCH(int, requests);

    LoopbackServer server;
    QVERIFY(server.isListening());
    server.setAnswer("/target", answer);
    server.setAnswer("/moved", Answer::ok("<p>moved here</p>"));
    server.setAnswer("/after", Answer::ok("<p>after</p>"));
    QString action = server.url(QStringLiteral("/target"));
    if (target == Target::RefusedPort)
        action = QStringLiteral("http://127.0.0.1:%1/target").arg(closedPort());
    else if (target == Target::NoAddress)
        action.clear();

    Rig rig(timeout);
    QVERIFY(rig.dir.isValid());
    rig.start({engine(QStringLiteral("Target"), action, method, data),
               engine(QStringLiteral("After"), server.url(QStringLiteral("/after")))});
    // The limit is the request timeout in milliseconds plus a minute for everything else: 1 second
    // gives 61,000 ms, 120 seconds give 180,000 ms.
    QVERIFY(rig.waitSettled(timeout * 1000 + 60000));

    QCOMPARE(rig.statuses(), QStringList({status, kSuccess}));
    QCOMPARE(rig.ended, 1);
    QCOMPARE(rig.stopped, 0);
    QCOMPARE(rig.sendErrors, 0);
    const RunResults &results = rig.run->results();
    // The two lists are numbered separately. After is number 2 when Target succeeded before it,
    // but number 1 when Target went to the failure list.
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
    // The connecting text is expected whenever a connection was tried. That includes the rows with
    // -1, and the refused port, whose count is 0. The port is read from the action because the
    // refused one differs from the server's.
    if (target == Target::RefusedPort || requests != 0)
        QVERIFY(rig.panel1Log.contains(
            QStringLiteral("Connecting to server: http://127.0.0.1:%1/").arg(QUrl(action).port())));
    QVERIFY(rig.panel1Log.contains(QStringLiteral("Submitting post to After")));

    // Each shown page belongs to the engine that was current, and only clean answers are shown.
    QByteArrayList pages;
    for (const Rig::Shown &s : rig.shown) {
        // Engine numbers start at 1. The condition covers the whole "&&" expression: the first
        // page belongs to engine 1 only if the row expects Target to be shown. Otherwise the first
        // page, like a second one, must come from engine 2.
        QCOMPARE(s.engine, pages.isEmpty() && shownPage != "-" ? 1 : 2);
        pages << s.bytes;
    }
    QByteArrayList expected;
    if (shownPage != "-")
        expected << shownPage;
    expected << QByteArray("<p>after</p>\r\n");
    QCOMPARE(pages.size(), expected.size());
    // The pages are compared by hand so that a mismatch reports the page number and both sizes
    // instead of the contents, which can be 20 MB long.
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY2(pages.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("page %1: %2 bytes, %3 expected")
                                .arg(i)
                                .arg(pages.at(i).size())
                                .arg(expected.at(i).size())));
    // The file must hold the page shown last, which is After's in every row, whatever Target did
    // before it.
    rig.page->writePage();
    QCOMPARE(fileBytes(rig.answerFile()), QByteArray("<p>after</p>\r\n"));

    int targetRequests = 0;
    // Everything except /after is counted, so the extra requests of a redirect fall to Target as
    // well.
    for (const auto &r : server.requests())
        targetRequests += r.path() != "/after" ? 1 : 0;
    if (requests >= 0)
        QCOMPARE(targetRequests, requests);
    // After's request has to be the last one received: nothing for Target may reach the server
    // once the run has moved on.
    QCOMPARE(server.requests().last().path(), QByteArray("/after"));

    QCOMPARE(rig.run->panel(1), QStringLiteral("Submission done !"));
    QCOMPARE(rig.run->panel(2), QStringLiteral("0 engines remaining"));
    QCOMPARE(rig.buttons(), kEndedButtons);
    QVERIFY(!rig.run->isAnimating());
    QCOMPARE(rig.run->animationFrame(), 0);
    QVERIFY(!rig.inet.StillExecuting());
}

// Five engines of all kinds: the lists in their exact form, and what the run view shows while
// each engine goes by.
void tst_SubmissionRun::mixedRunListsAndTexts()
{
    LoopbackServer server;
    server.setAnswer("/alpha", Answer::ok("<p>alpha ok</p>"));
    // This text holds a failure word. Gamma is therefore recorded as a success further down but is
    // missing from the pages shown.
    server.setAnswer("/gamma", Answer::ok("<p>An error occurred</p>"));
    // The answer is registered under the bare path, while the request for Delta arrives with a
    // query. The server finds answers by path alone.
    server.setAnswer("/delta/path", Answer::withStatus(404, "<p>thanks</p>"));
    server.setAnswer("/echo", Answer::ok("<p>echo ok</p>").delayed(30));
    Rig rig;
    const QVector<EngineRecord> engines = {
        engine(QStringLiteral("Alpha"), server.url(QStringLiteral("/alpha"))),
        engine(QStringLiteral("Bravo <b>&"), QString()),
        engine(QStringLiteral("Gamma"), server.url(QStringLiteral("/gamma"))),
        engine(QStringLiteral("Delta"), server.url(QStringLiteral("/delta/path?x=1"))),
        engine(QStringLiteral("Echo"), server.url(QStringLiteral("/echo")), QStringLiteral("POST")),
    };

    // What the run view shows as each row is added.
    QStringList atRowAdded;
    int rows = 0;
    // changed() is emitted for other reasons than a new row, so the row count is compared with the
    // last one seen and the rest is ignored. The connection is made before start() so that the
    // first row is not missed.
    connect(rig.run.get(), &SubmissionRun::changed, this, [&] {
        if (rig.run->statusList().rowCount() == rows)
            return;
        rows = rig.run->statusList().rowCount();
        atRowAdded << QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(rows)
                          .arg(rig.run->statusList().name(rows), rig.run->statusList().status(rows),
                               rig.run->panel(1), rig.run->panel(2), rig.buttons());
        // The current index counts from 1 and already points at the new row when the signal
        // arrives. A failing QCOMPARE here leaves only the lambda, but the test is still marked as
        // failed.
        QCOMPARE(rig.run->nCurrentIndex(), rows);
    });
    QCOMPARE(rig.run->statusList().headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Submitted Engines"));
    QCOMPARE(rig.run->statusList().headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Status"));

    rig.start(engines);
    QVERIFY(rig.run->isRunning());
    QVERIFY(rig.run->isAnimating());
    QVERIFY(rig.waitSettled());

    // The remaining count leaves out the engine being submitted: five engines less row 1 gives 4,
    // and row 5 shows 0 while Echo is still under way. The text keeps "engines" for 1 too.
    QCOMPARE(
        atRowAdded,
        QStringList(
            {"1|Alpha|Submitting|Submitting post to Alpha|4 engines remaining|" + kRunningButtons,
             "2|Bravo <b>&|Submitting|Submitting post to Bravo <b>&|3 engines remaining|"
                 + kRunningButtons,
             "3|Gamma|Submitting|Submitting post to Gamma|2 engines remaining|" + kRunningButtons,
             "4|Delta|Submitting|Submitting post to Delta|1 engines remaining|" + kRunningButtons,
             "5|Echo|Submitting|Submitting post to Echo|0 engines remaining|" + kRunningButtons}));
    QCOMPARE(rig.statuses(), QStringList({kSuccess, kUnsuccess, kSuccess, kUnsuccess, kSuccess}));
    const RunResults &r = rig.run->results();
    QCOMPARE(r.nSuccessCount, 3);
    QCOMPARE(r.nFailureCount, 2);
    QCOMPARE(r.sSuccessList, QStringLiteral(" 1. Alpha\r\n 2. Gamma\r\n 3. Echo\r\n"));
    QCOMPARE(r.sFailureList, QStringLiteral(" 1. Bravo <b>&\r\n 2. Delta\r\n"));
    QCOMPARE(r.successNames, QStringList({"Alpha", "Gamma", "Echo"}));
    QCOMPARE(r.failureNames, QStringList({"Bravo <b>&", "Delta"}));

    const QString server1 =
        QStringLiteral("Connecting to server: http://127.0.0.1:%1/").arg(server.port());
    // Bravo has no connecting line, because without an address nothing is connected. Neither Bravo
    // nor Delta leaves a failure text, since the next engine's text has replaced it by the time
    // changed() is seen.
    QCOMPARE(
        rig.panel1Log,
        QStringList({QStringLiteral("Submitting post to Alpha"), server1,
                     QStringLiteral("Success post to Alpha"),
                     QStringLiteral("Submitting post to Bravo <b>&"),
                     QStringLiteral("Submitting post to Gamma"), server1,
                     QStringLiteral("Success post to Gamma"),
                     QStringLiteral("Submitting post to Delta"), server1,
                     QStringLiteral("Submitting post to Echo"), server1,
                     QStringLiteral("Success post to Echo"), QStringLiteral("Submission done !")}));
    QVERIFY(rig.mainPanelLog.contains(QStringLiteral("Connecting to host ...... ")));
    QVERIFY(rig.mainPanelLog.contains(QStringLiteral("Retrieving data ...... ")));

    QCOMPARE(rig.shown.size(), 2);
    QCOMPARE(rig.shown.at(0).bytes, QByteArray("<p>alpha ok</p>\r\n"));
    QCOMPARE(rig.shown.at(0).engine, 1);
    QCOMPARE(rig.shown.at(1).bytes, QByteArray("<p>echo ok</p>\r\n"));
    QCOMPARE(rig.shown.at(1).engine, 5);
    QVERIFY(rig.page->answerVisible());
    // The answer leaves the view by itself after a while, without a click. The check before this
    // one must come straight after the run settles, while the answer is still up.
    QVERIFY(runUntil([&] { return !rig.page->answerVisible(); }, 5000));

    QCOMPARE(server.requestCount(), 4);
    // Bravo sent nothing, so Delta's is the third request, at index 2. The filled template is
    // joined with "?" even though the address already has a query, hence the second question mark.
    QVERIFY(server.requests().at(2).target.startsWith("/delta/path?x=1?t="));
    QCOMPARE(server.requests().at(3).method, QByteArray("POST"));
    QCOMPARE(rig.ended, 1);
    QCOMPARE(rig.buttons(), kEndedButtons);
    QCOMPARE(rig.run->panel(2), QStringLiteral("0 engines remaining"));
}

void tst_SubmissionRun::singleEngineWithoutRequestEndsAtOnce()
{
    LoopbackServer server;
    Rig rig;
    // The template has no placeholder, so the only engine is decided without a request. With no
    // next engine to start, the run must still reach its end and report it once.
    rig.start({engine(QStringLiteral("Only"), server.url(QStringLiteral("/only")),
                      QStringLiteral("GET"), QStringLiteral("x=1"))});
    QVERIFY(rig.waitSettled());
    QCOMPARE(rig.ended, 1);
    QCOMPARE(rig.statuses(), QStringList({kUnsuccess}));
    QCOMPARE(rig.run->results().sFailureList, QStringLiteral(" 1. Only\r\n"));
    QCOMPARE(rig.run->results().nSuccessCount, 0);
    QCOMPARE(rig.run->panel(1), QStringLiteral("Submission done !"));
    QCOMPARE(rig.run->panel(2), QStringLiteral("0 engines remaining"));
    // The event loop turns a little longer before the zero counts are checked, so that a late
    // connection would be noticed. The connection count is the stricter of the two, as it also
    // catches a connection without a request.
    runFor(50);
    QCOMPARE(server.requestCount(), 0);
    QCOMPARE(server.connectionCount(), 0);
}

// An address the client cannot use stops the run at that engine until the user goes on. A
// local file is such an address too: it is not read, shown or counted as a submission.
void tst_SubmissionRun::unusableAddressWaitsForTheUser()
{
    // One server serves all the rounds of the loop below, so the total at the end covers every
    // address.
    LoopbackServer server;
    server.setAnswer("/next", Answer::ok("<p>next</p>"));
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString notes = local.filePath(QStringLiteral("notes.txt"));
    {
        // The file really exists and has contents, so a client that accepted local addresses would
        // have something to show. The inner block closes it, and so writes it out, before a run
        // starts.
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("private notes");
    }
    // The last three name the same local file in different spellings: as an encoded URL, with the
    // scheme in capitals and with a leading space. Each must be turned down like the others.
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
        // The pause shows that the run stays at the engine by itself: the row keeps its submitting
        // status and no failure is counted before the click.
        runFor(50);
        QVERIFY(rig.run->isRunning());
        QCOMPARE(rig.statuses(), QStringList({kSubmitting}));
        QCOMPARE(rig.buttons(), kRunningButtons);
        QCOMPARE(rig.run->results().nFailureCount, 0);

        // Button 1 is Skip. It records the waiting engine as unsuccessful and starts the next one;
        // the error is not reported a second time.
        rig.run->clickCommand1(1);
        QVERIFY(rig.waitSettled());
        QCOMPARE(rig.statuses(), QStringList({kUnsuccess, kSuccess}));
        QCOMPARE(rig.sendErrors, 1);
        QCOMPARE(rig.shown.size(), 1);
        QCOMPARE(rig.shown.at(0).bytes, QByteArray("<p>next</p>\r\n"));
    }
    // Each of the six rounds sends exactly one request, the one for the engine after the odd
    // address, so six requests are expected and all of them go to /next.
    QCOMPARE(server.requestCount(), int(addresses.size()));
    for (const auto &r : server.requests())
        QCOMPARE(r.path(), QByteArray("/next"));
}

// Once the run is over only Close does anything.
void tst_SubmissionRun::clicksAfterTheEnd()
{
    LoopbackServer server;
    server.setAnswer("/one", Answer::ok("<p>one</p>"));
    Rig rig;
    rig.start({engine(QStringLiteral("One"), server.url(QStringLiteral("/one")))});
    QVERIFY(rig.waitSettled());
    QCOMPARE(rig.ended, 1);
    // The answer is still shown.
    QVERIFY(rig.page->answerVisible());
    const QStringList panels = {rig.run->panel(1), rig.run->panel(2)};

    // Buttons 1 and 2 are Skip and Pause during a run. After the end they must change neither
    // rows, counts nor panels, and the loop is turned once more in case an effect were only
    // queued.
    rig.run->clickCommand1(1);
    rig.run->clickCommand1(2);
    runFor(20);
    QCOMPARE(rig.statuses(), QStringList({kSuccess}));
    QCOMPARE(rig.run->results().nSuccessCount, 1);
    QCOMPARE(rig.run->results().nFailureCount, 0);
    QCOMPARE(QStringList({rig.run->panel(1), rig.run->panel(2)}), panels);
    QCOMPARE(rig.buttons(), kEndedButtons);
    QCOMPARE(rig.closeRequests, 0);

    // Button 0 stops a running run, but after the end it asks for the window to be closed. It must
    // not report the run as stopped or ended again.
    rig.run->clickCommand1(0);
    QCOMPARE(rig.closeRequests, 1);
    QCOMPARE(rig.stopped, 0);
    QCOMPARE(rig.ended, 1);
    QCOMPARE(server.requestCount(), 1);
}

void tst_SubmissionRun::elapsedTimeAndAnimation()
{
    const QDateTime start(QDate(2026, 12, 18), QTime(10, 0, 0));
    QDateTime now = start;
    LoopbackServer server;
    server.setDefaultAnswer(Answer::hang());
    // The run reads its time through this function. The lambda refers to the local variable, so
    // the test moves the clock simply by assigning to it.
    Rig rig(5, 50, [&now] { return now; });
    rig.start({engine(QStringLiteral("Slow"), server.url(QStringLiteral("/slow"))),
               engine(QStringLiteral("Later"), server.url(QStringLiteral("/later")))});

    // Only minutes and seconds are shown and the minutes wrap at the hour: 3605 seconds are 60
    // minutes and 5 seconds, shown as 00:05. A clock set back, as with -3, shows zero instead of a
    // negative time.
    const struct {
        qint64 seconds;
        const char *text;
    } times[] = {{0, "Time: 00:00"},    {5, "Time: 00:05"},    {75, "Time: 01:15"},
                 {3599, "Time: 59:59"}, {3600, "Time: 00:00"}, {3605, "Time: 00:05"},
                 {-3, "Time: 00:00"}};
    for (const auto &t : times) {
        now = start.addSecs(t.seconds);
        rig.run->tick();
        QCOMPARE(rig.run->panel(3), QString::fromLatin1(t.text));
    }

    // The frame goes round 0 to 5; Pause stops it at the first picture, Continue restarts it.
    const int first = rig.run->animationFrame();
    QList<int> frames;
    for (int i = 0; i < 7; ++i) {
        rig.run->tick();
        frames << rig.run->animationFrame();
    }
    // Seven ticks cover the full round of six frames and one step beyond, so the wrap is always
    // met. Starting from 4, the frames are 5, 0, 1, 2, 3, 4, 5.
    QList<int> expected;
    for (int i = 1; i <= 7; ++i)
        expected << (first + i) % 6;
    QCOMPARE(frames, expected);
    QVERIFY(rig.run->isAnimating());
    // The first request has to be out before the click, so that Pause meets an engine that is
    // waiting for its answer. The server never answers, so the engine cannot finish first.
    QVERIFY(server.waitForRequests(1));
    rig.run->clickCommand1(2);
    QVERIFY(!rig.run->isAnimating());
    QCOMPARE(rig.run->animationFrame(), 0);
    rig.run->clickCommand1(2);
    QVERIFY(rig.run->isAnimating());
    rig.run->clickCommand1(0);
    QVERIFY(!rig.run->isAnimating());
    QCOMPARE(rig.run->animationFrame(), 0);
}

void tst_SubmissionRun::requestArrivesAsBuilt_data()
{
    QTest::addColumn<SiteProfile>("site");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // The filled template, as the run must build it.
    QTest::addColumn<QString>("built");
    // What the address parser does to the built query on its way out, as (built, sent) pairs.
    QTest::addColumn<QStringList>("onTheWire");

    // The template in the test uses only some of these fields. Postcode, State, Country, Phone,
    // Fax and WebType are filled in but do not appear in the expected texts.
    SiteProfile all = siteProfile();
    all.Company = QStringLiteral("Gardens (Ltd.) 50% off! #1");
    all.Address = QStringLiteral("1 High St., [Flat 2]");
    all.City = QStringLiteral("Oxford");
    all.postcode = QStringLiteral("OX1 2AB");
    all.State = QStringLiteral("Oxon");
    all.Country = QStringLiteral("United Kingdom");
    all.Phone = QStringLiteral("+44 1865 000000");
    all.Fax = QStringLiteral("+44-1865-000001");
    all.WebType = QStringLiteral("General Interest");
    all.Password = QStringLiteral("p@ss=w0rd&?");
    all.Description =
        QStringLiteral("Line one\r\nLine two: 'quoted' \"double\" `back` $5 ^ \\ <tag>");

    SiteProfile tilde = all;
    tilde.URL = QStringLiteral("http://127.0.0.1/~tom/");

    SiteProfile accents = all;
    accents.YourName = QStringLiteral("Zo\u00eb \u00c6r\u00f8");
    accents.City = QStringLiteral("K\u00f8benhavn");

    // Single control characters and the CR LF in the title stay as they are in the built text. The
    // CR LF in the description of the other rows becomes one "+" instead, as in
    // "Line+one+Line+two".
    SiteProfile controls = all;
    controls.Title = QStringLiteral("Evil\r\nX-Injected: 1\tTab");
    controls.Description = QStringLiteral("lone\nline\rbreaks");

    // The filled template, worked out by hand from the encoding table: pieces the rows share.
    const QString rest =
        QStringLiteral("&c=Gardens+%28Ltd.%29+50%25+off%21+%231&a=1+High+St.%2C+%5BFlat+2%5D");
    // Double quotes are expected as %27, the same as single ones, while "@" and the backtick stay
    // as they are. The category is already encoded in the engine record and must not be encoded
    // again.
    const QString tail = QStringLiteral(
        "&d=Line+one+Line+two%3A+%27quoted%27+%27double%27+%60back%60+%245+%5E+%5C+%3Ctag%3E"
        "&pw=p@ss%3Dw0rd%26%3F&cat=Home%2FGarden");
    const QString title = QStringLiteral("t=Less+%3Cthan%3E+%26+more");
    const QString url = QStringLiteral("&u=http%3A%2F%2Fwww.example.com%2F");
    // The pieces must be joined in the order of the template in requestArrivesAsBuilt: title,
    // address of the site, name, company and address, city, then the tail. A change to that
    // template has to be repeated here.
    const QString allBuilt = title + url + QStringLiteral("&n=Ann+Lee+Smith") + rest
        + QStringLiteral("&ci=Oxford") + tail;
    const QString tildeBuilt = title + QStringLiteral("&u=http%3A%2F%2F127.0.0.1%2F%7Etom%2F")
        + QStringLiteral("&n=Ann+Lee+Smith") + rest + QStringLiteral("&ci=Oxford") + tail;
    const QString accentsBuilt = title + url + QStringLiteral("&n=Zo\u00eb+\u00c6r\u00f8") + rest
        + QStringLiteral("&ci=K\u00f8benhavn") + tail;
    const QString controlsBuilt = QStringLiteral("t=Evil\r\nX-Injected%3A+1\tTab") + url
        + QStringLiteral("&n=Ann+Lee+Smith") + rest + QStringLiteral("&ci=Oxford")
        + QStringLiteral("&d=lone\nline\rbreaks&pw=p@ss%3Dw0rd%26%3F&cat=Home%2FGarden");

    const QStringList asBuilt;
    // Every case runs with both methods. Only a GET gets replacement pairs, because its text
    // passes through the address parser; a POST body goes out untouched. An empty list means that
    // nothing changes.
    for (const QString &method : {QStringLiteral("GET"), QStringLiteral("POST")}) {
        const bool get = method == QLatin1String("GET");
        QTest::addRow("all fields %s", qPrintable(method))
            << all << method << "/submit" << allBuilt << asBuilt;
        QTest::addRow("action with a query %s", qPrintable(method))
            << all << method << "/submit?id=7" << allBuilt << asBuilt;
        QTest::addRow("tilde %s", qPrintable(method))
            << tilde << method << "/submit" << tildeBuilt << asBuilt;
        QTest::addRow("non-ASCII %s", qPrintable(method))
            << accents << method << "/submit" << accentsBuilt
            << (get ? QStringList({QStringLiteral("\u00eb"), QStringLiteral("%C3%AB"),
                                   QStringLiteral("\u00c6"), QStringLiteral("%C3%86"),
                                   QStringLiteral("\u00f8"), QStringLiteral("%C3%B8")})
                    : asBuilt);
        QTest::addRow("control characters %s", qPrintable(method))
            << controls << method << "/submit" << controlsBuilt
            << (get ? QStringList({QStringLiteral("\r"), QStringLiteral("%0D"),
                                   QStringLiteral("\n"), QStringLiteral("%0A"),
                                   QStringLiteral("\t"), QStringLiteral("%09")})
                    : asBuilt);
    }
}

// The engine receives the filled template exactly: as the query of a GET, as the body of a POST.
void tst_SubmissionRun::requestArrivesAsBuilt()
{
    QFETCH(SiteProfile, site);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, built);
    QFETCH(QStringList, onTheWire);

    LoopbackServer server;
    server.setDefaultAnswer(Answer::ok("<p>thanks</p>"));
    Rig rig;
    const QString data = QStringLiteral(
        "t=<title>&u=<url>&n=<name>&c=<company>&a=<address>&ci=<city>&d=<description>"
        "&pw=<password>&cat=<category>");
    EngineRecord e = engine(QStringLiteral("Engine"), server.url(path), method, data);
    // The value already contains %2F and is expected to arrive exactly so, which a second encoding
    // would turn into %252F.
    e.Category = QStringLiteral("Home%2FGarden");
    rig.start({e}, site);
    QVERIFY(rig.waitSettled());
    QCOMPARE(rig.statuses(), QStringList({kSuccess}));

    QCOMPARE(server.requestCount(), 1);
    const LoopbackServer::Request got = server.lastRequest();
    if (method == QLatin1String("GET")) {
        // The "?" is added even if the path has a query: "/submit?id=7" gives
        // "/submit?id=7?t=Less...".
        QString wire = path + u'?' + built;
        for (qsizetype i = 0; i + 1 < onTheWire.size(); i += 2)
            wire.replace(onTheWire.at(i), onTheWire.at(i + 1));
        QCOMPARE(got.method, QByteArray("GET"));
        QCOMPARE(got.target, wire.toLatin1());
        QVERIFY(got.body.isEmpty());
        // Clients may leave the length out of a GET or send it as zero; both mean that there is no
        // body.
        QVERIFY(got.header("Content-Length").isEmpty() || got.header("Content-Length") == "0");
    } else {
        QCOMPARE(got.method, QByteArray("POST"));
        QCOMPARE(got.target, path.toLatin1());
        QCOMPARE(got.body, built.toUtf8());
        QCOMPARE(got.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }
    // In the rows with control characters the title contains a line break followed by "X-Injected:
    // 1". It must arrive as part of the query or the body and never as a header of its own.
    QVERIFY(got.header("X-Injected").isEmpty());
}

// The test runs under QCoreApplication and needs no display. The moc include has to follow because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SubmissionRun)
#include "tst_SubmissionRun.moc"
