// The run view over the real HTTP client and loopback engines: the lists, panels and buttons as
// each engine goes by, the clicks once the run is over, the elapsed time and the animation.
#include "RunTestKit.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTest>

using namespace RunTestKit;
using Answer = LoopbackServer::Answer;

// Each test plays a run through a Rig, which holds the SubmissionRun and logs what it reports:
// panel texts, shown answers, and how often it ended or asked to close. In each test the server is
// declared before the rig, so it is destroyed after it and can answer for as long as the run
// exists.
class tst_SubmissionRunView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode moves the QStandardPaths locations to separate directories, so whatever is kept
    // there stays apart from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void mixedRunListsAndTexts();
    void clicksAfterTheEnd();
    void elapsedTimeAndAnimation();
};

// Five engines of all kinds: the lists in their exact form, and what the run view shows while
// each engine goes by.
void tst_SubmissionRunView::mixedRunListsAndTexts()
{
    LoopbackServer server;
    server.setAnswer("/alpha", Answer::ok("<p>alpha ok</p>"));
    // Gamma's page speaks of an error and Delta's says thanks, yet below Gamma counts as a success
    // and Delta as a failure: the 404 decides, not the wording.
    server.setAnswer("/gamma", Answer::ok("<p>An error occurred</p>"));
    server.setAnswer("/delta/path", Answer::withStatus(404, "<p>thanks</p>"));
    server.setAnswer("/echo", Answer::ok("<p>echo ok</p>").delayed(30));
    Rig rig;
    // Bravo has no URL and so must fail without a request, and the markup characters in its name
    // must reach lists and panels unescaped. Delta's URL already carries a query.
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
    // Connected before the start so that the first row is not missed. Comparing row counts tells a
    // new row from other changes. Rows count from 1 in name() and status(), so the new count is
    // also the index of the newest row.
    connect(rig.run.get(), &SubmissionRun::changed, this, [&] {
        if (rig.run->statusList().rowCount() == rows)
            return;
        rows = rig.run->statusList().rowCount();
        // The last arg() call fills %2 to %6 in one pass, so a percent sign inside a name or panel
        // text would not be substituted again.
        atRowAdded << QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(rows)
                          .arg(rig.run->statusList().name(rows), rig.run->statusList().status(rows),
                               rig.run->panel(1), rig.run->panel(2), rig.buttons());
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

    // The remaining count leaves out the engine now being submitted: with five engines the first
    // row shows 5 - 1 = 4 and the last shows 0.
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
    // Each list numbers its own entries from 1, so Gamma, the third engine, is 2 among the
    // successes. Every entry ends in CR LF, the last one too.
    QCOMPARE(r.sSuccessList, QStringLiteral(" 1. Alpha\r\n 2. Gamma\r\n 3. Echo\r\n"));
    QCOMPARE(r.sFailureList, QStringLiteral(" 1. Bravo <b>&\r\n 2. Delta\r\n"));
    QCOMPARE(r.successNames, QStringList({"Alpha", "Gamma", "Echo"}));
    QCOMPARE(r.failureNames, QStringList({"Bravo <b>&", "Delta"}));

    const QString server1 =
        QStringLiteral("Connecting to server: http://127.0.0.1:%1/").arg(server.port());
    // Bravo never gets a connecting line, and Delta connects but gets no success line: a failure
    // leaves no text of its own here. The server line stops at the root path, so it is the same
    // for all four requests.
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

    // Three engines succeed but only two pages are shown; Gamma's is held back. The bytes shown
    // are those served plus a CR LF.
    QCOMPARE(rig.shown.size(), 2);
    QCOMPARE(rig.shown.at(0).bytes, QByteArray("<p>alpha ok</p>\r\n"));
    QCOMPARE(rig.shown.at(0).engine, 1);
    QCOMPARE(rig.shown.at(1).bytes, QByteArray("<p>echo ok</p>\r\n"));
    QCOMPARE(rig.shown.at(1).engine, 5);
    QVERIFY(rig.page->answerVisible());
    // The last page is still up when the run settles and then goes away without a click.
    QVERIFY(runUntil([&] { return !rig.page->answerVisible(); }, 5000));

    QCOMPARE(server.requestCount(), 4);
    // Bravo sent nothing, so Delta's is the third request, at index 2. The t parameter comes with
    // its own question mark even after an existing query; its value is left out of the comparison.
    QVERIFY(server.requests().at(2).target.startsWith("/delta/path?x=1?t="));
    QCOMPARE(server.requests().at(3).method, QByteArray("POST"));
    QCOMPARE(rig.ended, 1);
    QCOMPARE(rig.buttons(), kEndedButtons);
    QCOMPARE(rig.run->panel(2), QStringLiteral("0 engines remaining"));
}

// Once the run is over only Close does anything.
void tst_SubmissionRunView::clicksAfterTheEnd()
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

    rig.run->clickCommand1(1);
    rig.run->clickCommand1(2);
    // Gives anything the clicks might have queued a chance to run, so that a late effect would
    // show in the checks below.
    runFor(20);
    QCOMPARE(rig.statuses(), QStringList({kSuccess}));
    QCOMPARE(rig.run->results().nSuccessCount, 1);
    QCOMPARE(rig.run->results().nFailureCount, 0);
    QCOMPARE(QStringList({rig.run->panel(1), rig.run->panel(2)}), panels);
    QCOMPARE(rig.buttons(), kEndedButtons);
    QCOMPARE(rig.closeRequests, 0);

    // Closing a finished run is not a stop, and it does not report the end a second time.
    rig.run->clickCommand1(0);
    QCOMPARE(rig.closeRequests, 1);
    QCOMPARE(rig.stopped, 0);
    QCOMPARE(rig.ended, 1);
    QCOMPARE(server.requestCount(), 1);
}

void tst_SubmissionRunView::elapsedTimeAndAnimation()
{
    const QDateTime start(QDate(2026, 12, 18), QTime(10, 0, 0));
    // The clock passed to the rig reads this variable by reference, so it must be declared before
    // the rig, and assigning to it moves the run's time.
    QDateTime now = start;
    LoopbackServer server;
    // With no answer coming, the first engine stays pending and the run is still going during all
    // the ticks and clicks.
    server.setDefaultAnswer(Answer::hang());
    Rig rig(5, 50, [&now] { return now; });
    rig.start({engine(QStringLiteral("Slow"), server.url(QStringLiteral("/slow"))),
               engine(QStringLiteral("Later"), server.url(QStringLiteral("/later")))});

    // There is no hours field: 75 seconds give 01:15, but 3600 wrap to 00:00 and 3605 to 00:05. A
    // clock set back before the start shows zero rather than a negative time.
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
    // Seven ticks over six frames pass the wrap and go one further: starting from 2 they give 3,
    // 4, 5, 0, 1, 2, 3.
    for (int i = 0; i < 7; ++i) {
        rig.run->tick();
        frames << rig.run->animationFrame();
    }
    QList<int> expected;
    for (int i = 1; i <= 7; ++i)
        expected << (first + i) % 6;
    QCOMPARE(frames, expected);
    QVERIFY(rig.run->isAnimating());
    // Pause is clicked only after a request has reached the server, so it meets an engine that is
    // waiting for its answer.
    QVERIFY(server.waitForRequests(1));
    rig.run->clickCommand1(2);
    QVERIFY(!rig.run->isAnimating());
    QCOMPARE(rig.run->animationFrame(), 0);
    rig.run->clickCommand1(2);
    QVERIFY(rig.run->isAnimating());
    // Unlike in clicksAfterTheEnd, button 0 meets a run still in progress here; it ends the
    // animation and puts it back on the first picture.
    rig.run->clickCommand1(0);
    QVERIFY(!rig.run->isAnimating());
    QCOMPARE(rig.run->animationFrame(), 0);
}

// Creates a QCoreApplication, which gives the event loop without a GUI. The moc output is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_SubmissionRunView)
#include "tst_SubmissionRunView.moc"
