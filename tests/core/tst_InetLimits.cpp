// The client's limits against servers that flood, redirect inward or hang, and the named proxy
// carrying every request whatever the environment says.
#include "core/Inet.h"

#include "EventWaits.h"
#include "InetTestKit.h"
#include "LoopbackServer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using Answer = LoopbackServer::Answer;

// Waits for the request's result; the one handed over, or an empty one after a minute.
RequestResult waitResult(QSignalSpy &spy)
{
    if (!runUntil([&spy] { return !spy.isEmpty(); }, 60000))
        return {};
    // The result is the first argument of the first signal. It is stored as a QVariant, which is
    // why initTestCase registers the type.
    return spy.first().first().value<RequestResult>();
}

using InetTestKit::ScopedEnv;

} // namespace

class tst_InetLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // One server serves the whole class, so its record has to be emptied before each test and row
    // for the counts to start at zero. Answers set earlier stay in place until a test sets the
    // same path again.
    void init() { m_server.clearRequests(); }
    void redirectBodyCountsTowardsTheLimit();
    void redirectIntoPrivateRangesIsRefused_data();
    void redirectIntoPrivateRangesIsRefused();
    void namedProxyIgnoresNoProxy();
    void timeOutWithoutLimitIsTheDefault_data();
    void timeOutWithoutLimitIsTheDefault();

private:
    LoopbackServer m_server;
};

void tst_InetLimits::initTestCase()
{
    qRegisterMetaType<RequestResult>();
    QVERIFY(m_server.isListening());
}

void tst_InetLimits::redirectBodyCountsTowardsTheLimit()
{
    // A redirect whose body never ends (no length announced) is cut at the limit.
    Answer flood = Answer::flood(qint64(257) * 1024 * 1024).unannouncedLength();
    flood.status = 302;
    flood.withHeader("Location", "/next");
    m_server.setAnswer("/flood", flood);
    m_server.setAnswer("/next", Answer::ok("next"));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::finished);

    QVERIFY(inet.Execute(m_server.url("/flood"), QStringLiteral("GET")));
    const RequestResult result = waitResult(spy);
    QCOMPARE(result.failure, Inet::Failure::Capped);
    QVERIFY(!result.completed);
    // The Location was valid and /next would have answered, so a count of 1 shows that going over
    // the limit ends the request instead of moving on to the target.
    QCOMPARE(m_server.requestCount(), 1);
}

void tst_InetLimits::redirectIntoPrivateRangesIsRefused_data()
{
    // The rule looks at both ends of the step: a target in a private range is refused when the
    // request started outside, and allowed when it started inside.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("followed");

    const QString outside = QStringLiteral("http://198.51.100.7/start");
    QTest::newRow("outside to loopback") << outside << QByteArray("http://127.0.0.1:9/in") << false;
    QTest::newRow("outside to 10/8") << outside << QByteArray("http://10.1.2.3/in") << false;
    QTest::newRow("outside to 192.168/16")
        << outside << QByteArray("http://192.168.0.1/in") << false;
    QTest::newRow("outside to link-local")
        << outside << QByteArray("http://169.254.169.254/in") << false;
    QTest::newRow("outside to IPv6 loopback") << outside << QByteArray("http://[::1]/in") << false;
    QTest::newRow("outside to fc00::/7") << outside << QByteArray("http://[fd00::1]/in") << false;
    QTest::newRow("outside to localhost") << outside << QByteArray("http://localhost/in") << false;
    // A host that is one decimal number is an address too, so it must not slip through as a name
    // the way engine.example does.
    QTest::newRow("outside to a number") << outside << QByteArray("http://2130706433/in") << false;
    QTest::newRow("outside to outside") << outside << QByteArray("http://203.0.113.9/out") << true;
    QTest::newRow("outside to a name")
        << outside << QByteArray("http://engine.example/out") << true;
    // Both ends lie in private ranges here. A check of the target alone would refuse this row,
    // although the request never crosses from outside to inside.
    QTest::newRow("inside to inside")
        << QStringLiteral("http://10.0.0.2/start") << QByteArray("http://127.0.0.1:9/in") << true;
}

// Through a named proxy on loopback, so that no request leaves the machine: the proxy plays
// every server.
void tst_InetLimits::redirectIntoPrivateRangesIsRefused()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, followed);
    // The proxy picks its answers by path whatever the host, so /start, /in and /out are enough to
    // play all the servers in the table.
    m_server.setAnswer("/start", Answer::redirect(to));
    m_server.setAnswer("/in", Answer::ok("inside"));
    m_server.setAnswer("/out", Answer::ok("outside"));
    Inet inet;
    inet.setAccessType(Inet::icNamedProxy);
    inet.setProxy(QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    QSignalSpy spy(&inet, &Inet::finished);

    QVERIFY(inet.Execute(from, QStringLiteral("GET")));
    const RequestResult result = waitResult(spy);
    QCOMPARE(result.completed, followed);
    // The count tells refusing from failing: a refused target must never be asked, so the proxy
    // sees only the request for /start.
    QCOMPARE(m_server.requestCount(), followed ? 2 : 1);
    if (!followed) {
        QCOMPARE(result.failure, Inet::Failure::Redirect);
        // The result keeps the status of the redirect that was turned down, as there is no later
        // answer to take one from.
        QCOMPARE(result.status, 302);
    }
}

void tst_InetLimits::namedProxyIgnoresNoProxy()
{
    m_server.setAnswer("/page", Answer::ok("through the proxy"));
    const ScopedEnv noProxy("no_proxy", "127.0.0.1,localhost");
    const ScopedEnv noProxyUpper("NO_PROXY", "127.0.0.1,localhost");
    // Nothing listens at the target itself: only the proxy can answer.
    const QString target = QStringLiteral("http://127.0.0.1:%1/page").arg(closedPort());
    Inet inet;
    inet.setAccessType(Inet::icNamedProxy);
    inet.setProxy(QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    QSignalSpy spy(&inet, &Inet::finished);

    QVERIFY(inet.Execute(target, QStringLiteral("GET")));
    const RequestResult result = waitResult(spy);
    QVERIFY2(result.completed, qPrintable(result.info));
    QCOMPARE(m_server.requestCount(), 1);
    // A proxy gets the full address in the request line, where a server asked directly gets only
    // "/page". The target therefore shows that the request was made for a proxy.
    QCOMPARE(m_server.lastRequest().target, target.toLatin1());
}

void tst_InetLimits::timeOutWithoutLimitIsTheDefault_data()
{
    // Zero and anything below it mean that no limit was given, and the default of 30 takes their
    // place. A positive number is used as it is.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("used");
    QTest::newRow("zero") << 0 << 30;
    QTest::newRow("below zero") << -1 << 30;
    QTest::newRow("far below zero") << -32768 << 30;
    QTest::newRow("a limit") << 2 << 2;
}

// A hanging server cannot hold the client for ever; the test does not wait the 30 s, it shows
// the limit in force.
void tst_InetLimits::timeOutWithoutLimitIsTheDefault()
{
    QFETCH(int, seconds);
    QFETCH(int, used);
    Inet inet;
    QCOMPARE(inet.RequestTimeout(), Inet::kDefaultTimeoutSeconds);
    inet.setRequestTimeout(seconds);
    QCOMPARE(inet.RequestTimeout(), used);
    // The rows that fall back to 30 end here, with the getter as their proof. Only the row with 2
    // goes on to a hanging server and waits for the time-out.
    if (used > 2)
        return;
    m_server.setAnswer("/hang", Answer::hang());
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::finished);
    QVERIFY(inet.Execute(m_server.url("/hang"), QStringLiteral("GET")));
    const RequestResult result = waitResult(spy);
    QCOMPARE(result.failure, Inet::Failure::TimedOut);
    // The result names the limit that was in force, so it must carry the 2 set above and not the
    // default.
    QCOMPARE(result.timeoutSeconds, used);
}

QTEST_GUILESS_MAIN(tst_InetLimits)
#include "tst_InetLimits.moc"
