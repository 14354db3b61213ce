// Many runs over loopback engines of every kind, each with its own seeded sequence of clicks on
// the three buttons mixed with turns of the event loop. After every step: never two requests
// outstanding, no engine sent twice, every decided engine decided once; at the end every engine
// reached has exactly one outcome, the one its answer calls for unless a click cut it short.
// In a second mode some clicks are also made at once from inside slots of the run's changed()
// and statusRowAdded(), as a window that opens a message box there lets them be.
#include "RunTestKit.h"

#include <QHash>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTest>

using namespace RunTestKit;
using Answer = LoopbackServer::Answer;

namespace {

constexpr int kSchedules = 250;
constexpr quint32 kFirstSeed = 20261218;
// Puts an end to a run that does not close by itself, so that it is reported with its seed and
// steps instead of holding up the test.
constexpr int kMaxSteps = 50000;

// What an engine does with its request. A connection reset before any answer is left out: the
// network layer may send such a request once more by itself.
enum class Kind {
    Clean,
    FailureWord,
    EmptyBody,
    Delayed,
    Stream,
    Redirect,
    NotFound,
    ServerError,
    CloseMidBody,
    ResetAfterHeaders,
    Hang,
    Refused,
    NoRequest,
    NoAddress,
    // Must stay the last kind: kKinds is worked out from it, and plan() draws the other kinds as
    // numbers below it.
    BadAddress,
};
// 14 + 1 = 15 kinds, so bounded(kKinds - 1) in plan() gives 0 to 13, Clean to NoAddress.
constexpr int kKinds = int(Kind::BadAddress) + 1;

// The table is indexed by the enumerator's value, so a new kind needs its name at the same
// position.
const char *kindName(Kind kind)
{
    static const char *const names[] = {
        "clean",    "failure-word", "empty",      "delayed",        "stream",
        "redirect", "404",          "500",        "close-mid-body", "reset-after-headers",
        "hang",     "refused",      "no-request", "no-address",     "bad-address"};
    return names[int(kind)];
}

// A failure word still counts as success, since it only keeps the page from being shown. A kind
// not listed here is expected to fail.
bool succeeds(Kind kind)
{
    switch (kind) {
    case Kind::Clean:
    case Kind::FailureWord:
    case Kind::EmptyBody:
    case Kind::Delayed:
    case Kind::Stream:
    case Kind::Redirect:
        return true;
    default:
        return false;
    }
}

// For the kinds ruled out here, check() treats any request seen by the server as an error.
bool reachesServer(Kind kind)
{
    return kind != Kind::Refused && kind != Kind::NoRequest && kind != Kind::NoAddress
        && kind != Kind::BadAddress;
}

struct Plan {
    Kind kind = Kind::Clean;
    QByteArray path;
    // Empty means that the page must not be shown. An engine with an empty body has "\r\n" here,
    // so the two cases stay apart.
    QByteArray page; // the page shown for a clean answer, CR LF included; empty when none
};

// One run and what the test knows of it.
class Schedule
{
public:
    Schedule(quint32 seed, bool clicksFromSlots)
        : m_seed(seed)
        , m_rng(seed)
        , m_clicksFromSlots(clicksFromSlots)
    { }

    // Empty when every check held; otherwise what went wrong, with the steps taken.
    QString play();

private:
    void plan();
    void step();
    void press(int button);
    void maybePressFromSlot();
    QString check();
    QString checkEnd();
    QString fail(const QString &what) const
    {
        return QStringLiteral("seed %1, engines [%2], steps [%3]: %4")
            .arg(m_seed)
            .arg(m_kinds.join(u' '), m_trace.right(600), what);
    }

    quint32 m_seed;
    QRandomGenerator m_rng;
    bool m_clicksFromSlots = false;
    // True while press() is at work. It keeps signals raised by one click from making another.
    bool m_pressing = false;
    // Declared before the rig, so that when play() returns early the rig is destroyed first, while
    // the server still exists.
    LoopbackServer m_server;
    std::unique_ptr<Rig> m_rig;
    QVector<Plan> m_plans;
    QVector<EngineRecord> m_engines;
    QStringList m_kinds;
    QString m_trace;
    QHash<QByteArray, int> m_sent;
    // The first problem noticed inside a signal handler or press(), which cannot return it. The
    // next check() hands it on; later ones do not overwrite it.
    QString m_violation;
    QStringList m_decided; // statuses as last seen
    // Indexed by engine number from 1, so it has one entry more than there are engines and entry 0
    // stands unused.
    QVector<bool> m_cutShort; // a click met the engine while it was current
    int m_stoppedAt = 0; // the engine current when Stop was pressed
};

// Builds the engines, their answers and the pages expected from them. All of it is drawn before
// the run starts and before any click, so a seed gives the same kinds in both modes.
void Schedule::plan()
{
    const quint16 refused = closedPort();
    // bounded(5) gives 0 to 4, so a run has 2 to 6 engines.
    const int count = 2 + int(m_rng.bounded(5));
    for (int i = 1; i <= count; ++i) {
        Plan p;
        // Addresses the client refuses stop the run until a click; they come less often.
        p.kind = m_rng.bounded(kKinds * 3) < 3 ? Kind::BadAddress : Kind(m_rng.bounded(kKinds - 1));
        // check() reads the engine number back from this path by dropping its first two
        // characters, so the prefix must stay "/e".
        p.path = "/e" + QByteArray::number(i);
        QString action = m_server.url(QString::fromLatin1(p.path));
        QString data = QStringLiteral("t=<title>&n=%1").arg(i);
        const QByteArray page = "<p>engine " + QByteArray::number(i) + "</p>";
        switch (p.kind) {
        case Kind::Clean:
            m_server.setAnswer(p.path, Answer::ok(page));
            p.page = page + "\r\n";
            break;
        // The page stays empty in the plan: the answer is expected to count as a success without
        // being shown.
        case Kind::FailureWord:
            m_server.setAnswer(p.path, Answer::ok(page + "Invalid input"));
            break;
        case Kind::EmptyBody:
            m_server.setAnswer(p.path, Answer::ok(QByteArray()));
            p.page = "\r\n";
            break;
        case Kind::Delayed:
            m_server.setAnswer(p.path, Answer::ok(page).delayed(1 + int(m_rng.bounded(8))));
            p.page = page + "\r\n";
            break;
        case Kind::Stream: {
            // From 4096 to 65535 bytes. The expected page is made by the same generator as the
            // answer, over the same range.
            const qint64 size = 4096 + qint64(m_rng.bounded(60 * 1024));
            m_server.setAnswer(p.path, Answer::stream(size));
            p.page = LoopbackServer::streamBytes(0, size) + "\r\n";
            break;
        }
        // The second hop has a path of its own, such as /e3/moved. Sharing the first path would
        // make the redirect look like an engine sent twice.
        case Kind::Redirect:
            m_server.setAnswer(p.path, Answer::redirect(p.path + "/moved"));
            m_server.setAnswer(p.path + "/moved", Answer::ok(page));
            p.page = page + "\r\n";
            break;
        case Kind::NotFound:
            m_server.setAnswer(p.path, Answer::withStatus(404, page));
            break;
        case Kind::ServerError:
            m_server.setAnswer(p.path, Answer::withStatus(500, page));
            break;
        case Kind::CloseMidBody:
            m_server.setAnswer(p.path, Answer::closeMidBody(9000, QByteArray(3000, 'x')));
            break;
        case Kind::ResetAfterHeaders:
            m_server.setAnswer(p.path, Answer::resetAfterHeaders());
            break;
        // Ends only through the client's timeout, set to 1 second in play(), or through a click.
        case Kind::Hang:
            m_server.setAnswer(p.path, Answer::hang());
            break;
        case Kind::Refused:
            action = QStringLiteral("http://127.0.0.1:%1/e%2").arg(refused).arg(i);
            break;
        // Without a placeholder there is nothing to send, so the engine is expected to fail with
        // no request.
        case Kind::NoRequest:
            data = QStringLiteral("nothing to fill");
            break;
        case Kind::NoAddress:
            action.clear();
            break;
        case Kind::BadAddress:
            action = QStringLiteral("ftp://127.0.0.1/e%1").arg(i);
            break;
        }
        m_plans << p;
        m_kinds << QString::fromLatin1(kindName(p.kind));
        m_engines << engine(QStringLiteral("Engine %1").arg(i), action,
                            m_rng.bounded(2) ? QStringLiteral("GET") : QStringLiteral("POST"),
                            data);
    }
    m_cutShort.fill(false, count + 1);
}

// Plays one run to its close, with a check after every step. The handlers are connected before the
// start so that the first request and the first signals are seen too.
QString Schedule::play()
{
    if (!m_server.isListening())
        return fail(QStringLiteral("no server"));
    m_rig = std::make_unique<Rig>(1, 20);
    plan();
    // The run is the context object, so the connection ends with it. The handler only notes the
    // problem, since it has no way to stop the schedule from here.
    QObject::connect(&m_server, &LoopbackServer::requestReceived, m_rig->run.get(), [this] {
        const QByteArray path = m_server.lastRequest().path();
        if (++m_sent[path] > 1 && m_violation.isEmpty())
            m_violation = QStringLiteral("%1 sent twice").arg(QString::fromLatin1(path));
    });
    if (m_clicksFromSlots) {
        QObject::connect(m_rig->run.get(), &SubmissionRun::changed, m_rig->run.get(),
                         [this] { maybePressFromSlot(); });
        QObject::connect(m_rig->run.get(), &SubmissionRun::statusRowAdded, m_rig->run.get(),
                         [this] { maybePressFromSlot(); });
    }
    m_rig->start(m_engines);

    // The schedule goes on after the run has ended or paused, with further clicks and turns, until
    // the rig counts a request to close.
    for (int n = 0; n < kMaxSteps && m_rig->closeRequests == 0; ++n) {
        step();
        const QString problem = check();
        if (!problem.isEmpty())
            return fail(problem);
    }
    if (m_rig->closeRequests == 0)
        return fail(QStringLiteral("the run did not come to an end"));

    // Closed: whatever was still under way must not change anything now.
    const QStringList atClose = m_rig->statuses();
    // A copy and not a reference, so that a change made after the close shows up in the comparison
    // below.
    const RunResults results = m_rig->run->results();
    runFor(10);
    if (m_rig->statuses() != atClose || !(m_rig->run->results() == results))
        return fail(QStringLiteral("changed after close: %1").arg(m_rig->statuses().join(u',')));
    QString problem = check();
    if (problem.isEmpty())
        problem = checkEnd();
    // fail() needs only the seed, the kinds and the trace, so the message can still be built once
    // the rig is gone.
    m_rig.reset();
    return problem.isEmpty() ? QString() : fail(problem);
}

// Of 100 draws, 0 to 3 click a button, 4 to 91 run one turn of the event loop, and 92 to 99 wait a
// little so that delays and timeouts can pass.
void Schedule::step()
{
    const quint32 r = m_rng.bounded(100);
    if (r < 4) {
        const quint32 b = m_rng.bounded(5);
        // One click in five is Stop, two are Skip and two are Pause. Stop ends the run, so more of
        // it would cut many schedules short.
        press(b == 0 ? 0 : b <= 2 ? 1 : 2);
    } else if (r < 92) {
        m_trace += u'.';
        QCoreApplication::processEvents();
        // processEvents() alone leaves deferred deletions waiting, so they are delivered here as a
        // running event loop would do.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        m_trace += u'w';
        runFor(1);
    }
}

// Called from the run's own signals, it clicks in about 8 of 100 cases. The "!" in the trace sets
// such a click apart from one made between turns.
void Schedule::maybePressFromSlot()
{
    // One click at a time: a click's own signals may not click again before its checks are done.
    if (m_pressing || m_rng.bounded(100) >= 8)
        return;
    const quint32 b = m_rng.bounded(5);
    m_trace += u'!';
    press(b == 0 ? 0 : b <= 2 ? 1 : 2);
}

// Clicks a button and compares the rows with what they were before. The trace entry holds the
// button, the current engine and the start of its status, so "[2@3" opens a click on button 2 at
// engine 3.
void Schedule::press(int button)
{
    // Restores the old value on every way out, including the early return for a disabled button.
    const QScopedValueRollback<bool> pressing(m_pressing, true);
    SubmissionRun &run = *m_rig->run;
    // The state is read before the click, because the click itself may pause or end the run or
    // move it to the next engine.
    const bool running = run.isRunning();
    const bool paused = run.isPaused();
    const bool enabled = run.isEnabled(button);
    const int current = run.nCurrentIndex();
    const QString before = m_rig->statuses().value(current - 1);
    const QStringList statusesBefore = m_rig->statuses();
    m_trace += QStringLiteral("[%1@%2%3]").arg(button).arg(current).arg(before.left(2));

    run.clickCommand1(button);

    const auto expectNoChange = [&](const char *what) {
        if (m_rig->statuses() != statusesBefore && m_violation.isEmpty())
            m_violation = QString::fromLatin1(what);
    };
    if (!enabled) {
        expectNoChange("a disabled button changed the rows");
        return;
    }
    if (running) {
        // Set for every button, and also when the engine was already decided. checkEnd() then no
        // longer asks for the outcome its answer calls for, but its page must not have been shown.
        m_cutShort[current] = true;
        const QString now = m_rig->statuses().value(current - 1);
        // An engine still in progress is recorded failed by Skip and Pause and left as it is by
        // Stop; an engine already decided keeps its outcome.
        const QString expected = (button == 0 || before != kSubmitting) ? before : kUnsuccess;
        // With Skip, an engine in progress must now be failed, while one that had already
        // succeeded must still be a success.
        if (now != expected && m_violation.isEmpty())
            m_violation = QStringLiteral("engine %1 is %2 after button %3, %4 expected")
                              .arg(current)
                              .arg(now)
                              .arg(button)
                              .arg(expected);
        if (button == 0) {
            m_stoppedAt = current;
            if (!run.isEnded() && m_violation.isEmpty())
                m_violation = QStringLiteral("Stop did not end the run");
        }
        if (button == 2 && !run.isPaused() && m_violation.isEmpty())
            m_violation = QStringLiteral("Pause did not pause");
    } else if (paused && button == 2) {
        // Going on may also end the run at once, for example when the paused engine was the last
        // one, so either state will do.
        if (!run.isRunning() && !run.isEnded() && m_violation.isEmpty())
            m_violation = QStringLiteral("Continue did not go on");
    } else if (button != 0) {
        expectNoChange("a button changed an ended run");
    }
}

// Checks the rules that must hold after every step and returns the first one broken, or an empty
// string. It compares with the rows of the step before and so must run once after each step.
QString Schedule::check()
{
    if (!m_violation.isEmpty())
        return m_violation;
    // The server keeps the highest number seen, so an overlap that came and went within one step
    // is still caught.
    if (m_server.inFlightPeak() > 1)
        return QStringLiteral("%1 requests outstanding at once").arg(m_server.inFlightPeak());
    const QStringList statuses = m_rig->statuses();
    if (statuses.size() > m_engines.size())
        return QStringLiteral("more rows than engines");
    // The rows must be the names of the first engines in their order, with none left out or
    // repeated.
    if (m_rig->rowNames() != m_rig->names.mid(0, statuses.size()))
        return QStringLiteral("rows out of order");
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        // Only an engine in progress may change its status. A success or failure seen at an
        // earlier step has to stay.
        if (i < m_decided.size() && m_decided.at(i) != kSubmitting
            && statuses.at(i) != m_decided.at(i))
            return QStringLiteral("engine %1 went from %2 to %3")
                .arg(i + 1)
                .arg(m_decided.at(i), statuses.at(i));
        if (statuses.at(i) == kSubmitting && i + 1 != statuses.size())
            return QStringLiteral("engine %1 left in progress behind the current one").arg(i + 1);
    }
    // Stored only after the loop, which needs the rows of the step before.
    m_decided = statuses;
    if (!m_rig->resultsMatchRows())
        return QStringLiteral("results disagree with rows: ") + describe(m_rig->run->results());
    for (auto it = m_sent.cbegin(); it != m_sent.cend(); ++it) {
        // "/e3/moved" becomes "3/moved" and then 3, so both hops of a redirect belong to the same
        // engine.
        const int engineNo = it.key().mid(2).split('/').value(0).toInt();
        // An engine has its row before its request goes out. The range test also keeps the index
        // into the plans valid.
        if (engineNo < 1 || engineNo > statuses.size())
            return QStringLiteral("%1 sent before its turn").arg(QString::fromLatin1(it.key()));
        if (!reachesServer(m_plans.at(engineNo - 1).kind))
            return QStringLiteral("%1 should not have been sent")
                .arg(QString::fromLatin1(it.key()));
    }
    return QString();
}

// Checks the finished run. It may have come to its end with every engine decided, been stopped at
// the current engine, or been closed while paused with nothing in progress.
QString Schedule::checkEnd()
{
    const QStringList statuses = m_rig->statuses();
    const SubmissionRun &run = *m_rig->run;
    if (m_rig->ended == 1) {
        if (statuses.size() != m_engines.size() || statuses.contains(kSubmitting))
            return QStringLiteral("ended with rows %1").arg(statuses.join(u','));
    } else if (m_rig->stopped == 1) {
        // Stop adds no further row, so the engine current at the click is the last one.
        if (statuses.size() != m_stoppedAt)
            return QStringLiteral("stopped at %1 with %2 rows")
                .arg(m_stoppedAt)
                .arg(statuses.size());
    } else if (!run.isPaused() || statuses.contains(kSubmitting)) {
        return QStringLiteral("closed while neither ended, stopped nor paused");
    }
    if (m_rig->ended + m_rig->stopped > 1)
        return QStringLiteral("the report came twice");

    // Gathers the pages by engine number, so that a second page for the same engine is noticed
    // before the pages are compared.
    QHash<int, QByteArray> shown;
    for (const Rig::Shown &s : m_rig->shown) {
        if (shown.contains(s.engine))
            return QStringLiteral("engine %1 shown twice").arg(s.engine);
        shown.insert(s.engine, s.bytes);
    }
    for (int i = 1; i <= statuses.size(); ++i) {
        const Plan &p = m_plans.at(i - 1);
        const QString status = statuses.at(i - 1);
        // Only the engine at which Stop was pressed may keep its status of being in progress.
        if (status == kSubmitting && !(m_rig->stopped == 1 && i == m_stoppedAt))
            return QStringLiteral("engine %1 has no outcome").arg(i);
        if (m_cutShort.at(i)) {
            if (shown.contains(i))
                return QStringLiteral("engine %1 shown after a click cut it short").arg(i);
            continue;
        }
        const QString expected = succeeds(p.kind) ? kSuccess : kUnsuccess;
        if (status != expected)
            return QStringLiteral("engine %1 (%2) is %3")
                .arg(i)
                .arg(QString::fromLatin1(kindName(p.kind)), status);
        // True in the two wrong cases: a page was shown though none was expected, or one was
        // expected and not shown.
        if (p.page.isEmpty() == shown.contains(i))
            return QStringLiteral("engine %1 (%2) shown: %3")
                .arg(i)
                .arg(QString::fromLatin1(kindName(p.kind)))
                .arg(shown.contains(i));
        if (!p.page.isEmpty() && shown.value(i) != p.page)
            return QStringLiteral("engine %1 shown with the wrong page").arg(i);
    }
    return QString();
}

} // namespace

class tst_SubmissionRunSchedules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void randomSchedules_data()
    {
        QTest::addColumn<bool>("clicksFromSlots");
        QTest::newRow("clicks between turns") << false;
        QTest::newRow("clicks also from slots") << true;
    }

    // Each schedule has its own server, rig and random sequence, and the seed is kFirstSeed plus
    // i. The first failure ends the row, and its message names the seed to start from.
    void randomSchedules()
    {
        QFETCH(bool, clicksFromSlots);
        for (int i = 0; i < kSchedules; ++i) {
            Schedule schedule(kFirstSeed + quint32(i), clicksFromSlots);
            const QString problem = schedule.play();
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
};

QTEST_GUILESS_MAIN(tst_SubmissionRunSchedules)
#include "tst_SubmissionRunSchedules.moc"
