// Stop, Skip, Pause and Continue at each point of an engine's life in a run over loopback
// engines: before its request goes out, while its answer is awaited, between the chunks of its
// answer, once its answer is shown, and when its request could not be sent. Clicks come as the
// user's do, handled at the next turn of the event loop, and also at once from inside a slot of
// the run's own signals, as a window that opens a message box there lets them.
#include "RunTestKit.h"

#include <QHash>
#include <QStandardPaths>
#include <QTest>

using namespace RunTestKit;
using Answer = LoopbackServer::Answer;

namespace {

enum class Point {
    BeforeSending,
    Waiting,
    Reading,
    Shown,
    SendFailed,
    // At once, from a slot: of statusRowAdded() for the engine's row; of changed() once the
    // engine is recorded "Success"; of changed() once it is recorded "Unsuccess".
    RowAddedNow,
    SuccessNow,
    FailureNow,
};
enum class Click { Stop, Skip, Pause, PauseThenContinue };
enum class End { Ended, Stopped, Paused };

} // namespace

class tst_SubmissionRunInterrupts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void clickDuringEngine_data();
    void clickDuringEngine();
};

void tst_SubmissionRunInterrupts::clickDuringEngine_data()
{
    QTest::addColumn<Point>("point");
    QTest::addColumn<Click>("click");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QByteArrayList>("requested"); // paths the server received, in order
    QTest::addColumn<End>("end");
    QTest::addColumn<QList<int>>("shownEngines");

    const QString S = kSuccess, U = kUnsuccess, W = kSubmitting;
    const QByteArrayList one = {"/e1"}, oneTwo = {"/e1", "/e2"}, oneThree = {"/e1", "/e3"},
                         all = {"/e1", "/e2", "/e3"};
    struct Row {
        const char *name;
        Point point;
        Click click;
        QStringList statuses;
        QByteArrayList requested;
        End end;
        QList<int> shown;
    };
    const Row rows[] = {
        {"before sending, stop", Point::BeforeSending, Click::Stop, {S, W}, one, End::Stopped, {1}},
        {"before sending, skip",
         Point::BeforeSending,
         Click::Skip,
         {S, U, S},
         oneThree,
         End::Ended,
         {1, 3}},
        {"before sending, pause",
         Point::BeforeSending,
         Click::Pause,
         {S, U},
         one,
         End::Paused,
         {1}},
        {"before sending, pause, continue",
         Point::BeforeSending,
         Click::PauseThenContinue,
         {S, U, S},
         oneThree,
         End::Ended,
         {1, 3}},

        {"waiting, stop", Point::Waiting, Click::Stop, {S, W}, oneTwo, End::Stopped, {1}},
        {"waiting, skip", Point::Waiting, Click::Skip, {S, U, S}, all, End::Ended, {1, 3}},
        {"waiting, pause", Point::Waiting, Click::Pause, {S, U}, oneTwo, End::Paused, {1}},
        {"waiting, pause, continue",
         Point::Waiting,
         Click::PauseThenContinue,
         {S, U, S},
         all,
         End::Ended,
         {1, 3}},

        // The answer is complete, so the engine is decided; a cancelled read shows nothing.
        {"reading, stop", Point::Reading, Click::Stop, {S, S}, oneTwo, End::Stopped, {1}},
        {"reading, skip", Point::Reading, Click::Skip, {S, S, S}, all, End::Ended, {1, 3}},
        {"reading, pause", Point::Reading, Click::Pause, {S, S}, oneTwo, End::Paused, {1}},
        {"reading, pause, continue",
         Point::Reading,
         Click::PauseThenContinue,
         {S, S, S},
         all,
         End::Ended,
         {1, 3}},

        // Once the answer is shown the run has gone on: the click meets the third engine.
        {"shown, stop", Point::Shown, Click::Stop, {S, S, W}, oneTwo, End::Stopped, {1, 2}},
        {"shown, skip", Point::Shown, Click::Skip, {S, S, U}, oneTwo, End::Ended, {1, 2}},
        {"shown, pause", Point::Shown, Click::Pause, {S, S, U}, oneTwo, End::Paused, {1, 2}},
        {"shown, pause, continue",
         Point::Shown,
         Click::PauseThenContinue,
         {S, S, U},
         oneTwo,
         End::Ended,
         {1, 2}},

        {"send failed, stop", Point::SendFailed, Click::Stop, {S, W}, one, End::Stopped, {1}},
        {"send failed, skip",
         Point::SendFailed,
         Click::Skip,
         {S, U, S},
         oneThree,
         End::Ended,
         {1, 3}},
        {"send failed, pause", Point::SendFailed, Click::Pause, {S, U}, one, End::Paused, {1}},
        {"send failed, pause, continue",
         Point::SendFailed,
         Click::PauseThenContinue,
         {S, U, S},
         oneThree,
         End::Ended,
         {1, 3}},

        {"row added, stop at once",
         Point::RowAddedNow,
         Click::Stop,
         {S, W},
         one,
         End::Stopped,
         {1}},
        {"row added, skip at once",
         Point::RowAddedNow,
         Click::Skip,
         {S, U, S},
         oneThree,
         End::Ended,
         {1, 3}},
        {"row added, pause at once",
         Point::RowAddedNow,
         Click::Pause,
         {S, U},
         one,
         End::Paused,
         {1}},
        {"row added, pause at once, continue",
         Point::RowAddedNow,
         Click::PauseThenContinue,
         {S, U, S},
         oneThree,
         End::Ended,
         {1, 3}},

        // The engine keeps its "Success"; its answer is not read once the click moved on.
        {"success, stop at once",
         Point::SuccessNow,
         Click::Stop,
         {S, S},
         oneTwo,
         End::Stopped,
         {1}},
        {"success, skip at once",
         Point::SuccessNow,
         Click::Skip,
         {S, S, S},
         all,
         End::Ended,
         {1, 3}},
        {"success, pause at once",
         Point::SuccessNow,
         Click::Pause,
         {S, S},
         oneTwo,
         End::Paused,
         {1}},
        {"success, pause at once, continue",
         Point::SuccessNow,
         Click::PauseThenContinue,
         {S, S, S},
         all,
         End::Ended,
         {1, 3}},

        // The second engine's connection is refused; the step that records it also starts the
        // third engine, so the click meets the third before its request goes out.
        {"failure, stop at once",
         Point::FailureNow,
         Click::Stop,
         {S, U, W},
         one,
         End::Stopped,
         {1}},
        {"failure, skip at once", Point::FailureNow, Click::Skip, {S, U, U}, one, End::Ended, {1}},
        {"failure, pause at once",
         Point::FailureNow,
         Click::Pause,
         {S, U, U},
         one,
         End::Paused,
         {1}},
        {"failure, pause at once, continue",
         Point::FailureNow,
         Click::PauseThenContinue,
         {S, U, U},
         one,
         End::Ended,
         {1}},
    };
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.point << r.click << r.statuses << r.requested << r.end
                              << r.shown;
}

void tst_SubmissionRunInterrupts::clickDuringEngine()
{
    QFETCH(Point, point);
    QFETCH(Click, click);
    QFETCH(QStringList, statuses);
    QFETCH(QByteArrayList, requested);
    QFETCH(End, end);
    QFETCH(QList<int>, shownEngines);

    LoopbackServer server;
    QVERIFY(server.isListening());
    server.setAnswer("/e1", Answer::ok("<p>one</p>"));
    server.setAnswer("/e3", Answer::ok("<p>three</p>"));
    QString secondAction = server.url(QStringLiteral("/e2"));
    switch (point) {
    case Point::Waiting:
        // Kept back until the click has been handled, however slow the machine.
        server.setAnswer("/e2", Answer::ok("<p>two</p>").heldBack());
        break;
    case Point::Reading:
        server.setAnswer("/e2", Answer::stream(256 * 1024));
        break;
    case Point::SendFailed:
        secondAction = QStringLiteral("ftp://127.0.0.1/e2");
        break;
    case Point::FailureNow:
        secondAction = QStringLiteral("http://127.0.0.1:%1/e2").arg(closedPort());
        break;
    default:
        server.setAnswer("/e2", Answer::ok("<p>two</p>"));
        break;
    }

    Rig rig;
    // What the run tells of each row: added, then decided once, whoever decided it.
    QList<int> told; // +row added, -row decided
    connect(rig.run.get(), &SubmissionRun::statusRowAdded, this, [&](int row) { told << row; });
    // What ended each decided row's request, as the run handed it on.
    QHash<int, RequestResult> handed;
    connect(rig.run.get(), &SubmissionRun::engineDecided, this,
            [&](int row, const RequestResult &request) {
                told << -row;
                handed.insert(row, request);
            });
    const int button = click == Click::Stop ? 0 : click == Click::Skip ? 1 : 2;
    bool clicked = false;
    bool readingAtClick = false;
    // The click is posted as the user's would be: it is handled at the next turn of the loop.
    const auto postClick = [&] {
        if (clicked)
            return;
        clicked = true;
        QMetaObject::invokeMethod(
            this,
            [&, button] {
                readingAtClick = rig.page->isReading();
                rig.run->clickCommand1(button);
                // An answer kept back arrives after the click, to a request given up.
                server.releaseHeld();
            },
            Qt::QueuedConnection);
    };
    // The click made inside the slot, before the signal has returned.
    const auto clickNow = [&] {
        if (clicked)
            return;
        clicked = true;
        readingAtClick = rig.page->isReading();
        rig.run->clickCommand1(button);
    };
    const auto secondIs = [&](const QString &status) {
        return rig.run->statusList().rowCount() >= 2 && rig.run->statusList().status(2) == status;
    };
    switch (point) {
    case Point::BeforeSending:
        connect(rig.run.get(), &SubmissionRun::changed, this, [&] {
            if (rig.run->statusList().rowCount() == 2)
                postClick();
        });
        break;
    case Point::Waiting:
        connect(&server, &LoopbackServer::requestReceived, this, [&] {
            if (server.lastRequest().path() == "/e2")
                postClick();
        });
        break;
    case Point::Reading:
        connect(&rig.inet, &Inet::StateChanged, this, [&](int state) {
            if (state == Inet::icResponseCompleted && rig.run->nCurrentIndex() == 2)
                postClick();
        });
        break;
    case Point::Shown:
        connect(rig.page.get(), &AnswerPage::answerShown, this, [&] {
            if (rig.run->nCurrentIndex() == 2)
                postClick();
        });
        break;
    case Point::SendFailed:
        connect(rig.run.get(), &SubmissionRun::submittingError, this, postClick);
        break;
    case Point::RowAddedNow:
        connect(rig.run.get(), &SubmissionRun::statusRowAdded, this, [&](int row) {
            if (row == 2)
                clickNow();
        });
        break;
    case Point::SuccessNow:
    case Point::FailureNow:
        connect(rig.run.get(), &SubmissionRun::changed, this, [&, point] {
            if (secondIs(point == Point::SuccessNow ? kSuccess : kUnsuccess))
                clickNow();
        });
        break;
    }

    rig.start({engine(QStringLiteral("One"), server.url(QStringLiteral("/e1"))),
               engine(QStringLiteral("Two"), secondAction),
               engine(QStringLiteral("Three"), server.url(QStringLiteral("/e3")))});
    QVERIFY(rig.waitSettled());
    QVERIFY(clicked);
    QCOMPARE(readingAtClick, point == Point::Reading);

    // Whatever the cancelled request still had coming is dropped: once the server has sent or
    // given up all it had, the loop turns a while longer.
    const QStringList settled = rig.statuses();
    const RunResults before = rig.run->results();
    QCOMPARE(server.heldCount(), 0);
    QVERIFY(runUntil([&] { return server.inFlight() == 0; }));
    runFor(100);
    QCOMPARE(rig.statuses(), settled);
    QVERIFY(rig.run->results() == before);

    if (click == Click::PauseThenContinue) {
        QVERIFY(rig.run->isPaused());
        QCOMPARE(rig.buttons(), kPausedButtons);
        rig.run->clickCommand1(2);
        if (!rig.run->isEnded()) {
            QCOMPARE(rig.buttons(), kRunningButtons);
            QVERIFY(rig.run->isAnimating());
        }
        QVERIFY(rig.waitSettled());
    }

    QCOMPARE(rig.statuses(), statuses);
    QVERIFY2(rig.resultsMatchRows(), qPrintable(describe(rig.run->results())));
    for (int row = 1; row <= statuses.size(); ++row) {
        const bool decided = statuses.at(row - 1) != kSubmitting;
        QCOMPARE(told.count(row), 1);
        QCOMPARE(told.count(-row), decided ? 1 : 0);
        if (decided)
            QVERIFY(told.indexOf(row) < told.indexOf(-row));
        // An answer hands its own result; a click, or a request never sent, hands a blank one.
        const RequestResult request = handed.value(row);
        if (statuses.at(row - 1) == kSuccess) {
            QVERIFY(request.completed);
            QCOMPARE(request.status, 200);
        } else if (decided) {
            QVERIFY(!request.completed);
            const bool refused = row == 2 && point == Point::FailureNow;
            QCOMPARE(request.failure,
                     refused ? RequestResult::Failure::Refused : RequestResult::Failure::None);
        }
    }
    QByteArrayList paths;
    for (const auto &r : server.requests())
        paths << r.path();
    QCOMPARE(paths, requested);
    QCOMPARE(server.inFlightPeak(), 1);

    QList<int> shown;
    QByteArray lastShown;
    for (const Rig::Shown &s : rig.shown) {
        shown << s.engine;
        lastShown = s.bytes;
    }
    QCOMPARE(shown, shownEngines);
    // A read that was given up leaves the page of the last answer shown.
    rig.page->writePage();
    QCOMPARE(fileBytes(rig.answerFile()), lastShown);

    switch (end) {
    case End::Ended:
        QCOMPARE(rig.ended, 1);
        QCOMPARE(rig.stopped, 0);
        QCOMPARE(rig.buttons(), kEndedButtons);
        QCOMPARE(rig.run->panel(1), QStringLiteral("Submission done !"));
        QVERIFY(!rig.run->isAnimating());
        break;
    case End::Stopped:
        QCOMPARE(rig.stopped, 1);
        QCOMPARE(rig.ended, 0);
        QVERIFY(rig.run->isEnded());
        QCOMPARE(rig.buttons(), kEndedButtons);
        QVERIFY(!rig.run->isAnimating());
        QCOMPARE(rig.run->animationFrame(), 0);
        break;
    case End::Paused:
        QVERIFY(rig.run->isPaused());
        QCOMPARE(rig.buttons(), kPausedButtons);
        QCOMPARE(rig.run->panel(1), QStringLiteral("Pause !"));
        QVERIFY(!rig.run->isAnimating());
        QCOMPARE(rig.run->animationFrame(), 0);
        QVERIFY(rig.run->bCancel());
        // Skip is disabled while paused; Close ends the run without a report.
        rig.run->clickCommand1(1);
        QCOMPARE(rig.statuses(), statuses);
        rig.run->clickCommand1(0);
        QCOMPARE(rig.closeRequests, 1);
        QCOMPARE(rig.stopped, 0);
        QCOMPARE(rig.ended, 0);
        break;
    }
    QCOMPARE(rig.sendErrors, point == Point::SendFailed ? 1 : 0);
}

QTEST_GUILESS_MAIN(tst_SubmissionRunInterrupts)
#include "tst_SubmissionRunInterrupts.moc"
