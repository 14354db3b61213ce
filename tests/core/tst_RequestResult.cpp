// One RequestResult per ended request, handed right after the last state.
#include "core/Inet.h"

#include "EventWaits.h"
#include "LoopbackServer.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Answer = LoopbackServer::Answer;

} // namespace

// Sends requests through Inet to a loopback server and checks the RequestResult that the finished
// signal carries. initTestCase sets up the server's answers first, since the _data methods build
// addresses from m_server and the tests then request those paths. One test records states and
// results in a single list to prove their order, one cancels a request and expects no result, and
// one checks which headers reach the result. Each request needs the event loop to run, so the
// tests wait with runUntil or qWait before they compare.
class tst_RequestResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oneResultPerRequest_data();
    void oneResultPerRequest();
    void cancelledRequestHandsNoResult();
    void lastAnswersWaitAndDateAreKept_data();
    void lastAnswersWaitAndDateAreKept();

private:
    LoopbackServer m_server;
};

void tst_RequestResult::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant, so the type has to be known to Qt's
    // meta-object system.
    qRegisterMetaType<RequestResult>();
    QVERIFY(m_server.isListening());
    m_server.setAnswer("/ok", Answer::ok("hello"));
    m_server.setAnswer("/old", Answer::redirect("/ok"));
    // The unusual reason text shows that the result carries what the server sent and not a
    // standard phrase for 404.
    m_server.setAnswer("/gone", Answer::withStatus(404, "no").withReason("Gone Away"));
    m_server.setAnswer("/hang", Answer::hang());
    m_server.setAnswer("/busy",
                       Answer::withStatus(429, "slow down")
                           .withHeader("Retry-After", "120")
                           .withHeader("Date", "Wed, 21 Oct 2026 07:28:00 GMT"));
    // This redirect has its own Retry-After and Date while /ok sets neither, so any value in the
    // result must have leaked from the redirect.
    m_server.setAnswer("/moved-busy",
                       Answer::redirect("/ok")
                           .withHeader("Retry-After", "9")
                           .withHeader("Date", "Wed, 21 Oct 2026 07:28:00 GMT"));
}

void tst_RequestResult::oneResultPerRequest_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("failure");
    QTest::addColumn<qint64>("answerSize");
    QTest::addColumn<bool>("redirected");

    // The size is that of the body: 5 for "hello" here and 2 for "no" in the 404 row, which is
    // counted although the request failed.
    QTest::newRow("answer") << m_server.url("/ok") << true << 200 << "OK"
                            << int(Inet::Failure::None) << qint64(5) << false;
    QTest::newRow("redirected") << m_server.url("/old") << true << 200 << "OK"
                                << int(Inet::Failure::None) << qint64(5) << true;
    QTest::newRow("refused by status") << m_server.url("/gone") << false << 404 << "Gone Away"
                                       << int(Inet::Failure::HttpStatus) << qint64(2) << false;
    // No answer ever arrives here, so status, reason and size stay at zero or empty, and only the
    // failure tells what happened.
    QTest::newRow("refused connection")
        << QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()) << false << 0 << ""
        << int(Inet::Failure::Refused) << qint64(0) << false;
}

void tst_RequestResult::oneResultPerRequest()
{
    QFETCH(QString, address);
    QFETCH(bool, completed);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(int, failure);
    QFETCH(qint64, answerSize);
    QFETCH(bool, redirected);
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    // The value comes back in result.timeoutSeconds, which is compared with 7 below.
    inet.setRequestTimeout(7);
    // Both signals write to this one list, so it shows their order as well as their number.
    QList<QString> events;
    RequestResult result;
    connect(&inet, &Inet::StateChanged, this,
            [&events](int state) { events << QString::number(state); });
    connect(&inet, &Inet::finished, this, [&](const RequestResult &r) {
        events << QStringLiteral("result");
        result = r;
    });

    QVERIFY(inet.Execute(address, QStringLiteral("GET")));
    QVERIFY(runUntil([&events] { return events.contains(QStringLiteral("result")); }));
    // Let anything that would follow arrive.
    QTest::qWait(50);
    QCOMPARE(events.count(QStringLiteral("result")), 1);
    QCOMPARE(events.last(), QStringLiteral("result"));
    // The entry just before the result must be the final state: 12 for a completed request, 11 for
    // a failed one.
    QCOMPARE(events.at(events.size() - 2), QString::number(completed ? 12 : 11));
    QCOMPARE(result.completed, completed);
    QCOMPARE(result.status, status);
    QCOMPARE(result.reason, reason);
    QCOMPARE(int(result.failure), failure);
    QCOMPARE(result.answerSize, answerSize);
    QCOMPARE(result.redirectedTo.isEmpty(), !redirected);
    QCOMPARE(result.timeoutSeconds, 7);
    QVERIFY(result.elapsedMs >= 0);
    // Info text must be present exactly when the request did not complete.
    QCOMPARE(!result.completed, !result.info.isEmpty());
}

void tst_RequestResult::cancelledRequestHandsNoResult()
{
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::finished);
    QVERIFY(inet.Execute(m_server.url("/hang"), QStringLiteral("GET")));
    // The request has to reach the server before Cancel, so that the test cancels one that is
    // under way.
    QVERIFY(m_server.waitForRequests(1));
    inet.Cancel();
    // A result sent late through the event loop would arrive during this wait.
    QTest::qWait(50);
    QVERIFY(spy.isEmpty());
}

void tst_RequestResult::lastAnswersWaitAndDateAreKept_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<QByteArray>("date");

    QTest::newRow("rate limited") << "/busy" << QByteArray("120")
                                  << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT");
    // A redirect's headers belong to the redirect, not to the answer it led to.
    QTest::newRow("redirect's headers dropped") << "/moved-busy" << QByteArray() << QByteArray();
}

void tst_RequestResult::lastAnswersWaitAndDateAreKept()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, retryAfter);
    QFETCH(QByteArray, date);
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::finished);
    QVERIFY(inet.Execute(m_server.url(path), QStringLiteral("GET")));
    QVERIFY(runUntil([&spy] { return !spy.isEmpty(); }));
    // The first index picks the first emission of the signal, the second its only argument.
    const auto result = spy.first().first().value<RequestResult>();
    QCOMPARE(result.retryAfter, retryAfter);
    // The loopback server sends no Date of its own; only the one asked for arrives.
    QCOMPARE(result.date, date);
}

QTEST_GUILESS_MAIN(tst_RequestResult)
#include "tst_RequestResult.moc"
