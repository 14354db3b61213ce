/*
 * Drives an Inet client against loopback servers and checks which of them, if any, receives the
 * request for a given access type and proxy text. init() makes a fresh m_server for each data row;
 * it stands for the proxy in namedProxyCarriesRequest and for the target in the other tests.
 * Access type and proxy are set before Execute, and the spy is attached in between, so it records
 * the signals of the request alone. Request counts then show who was contacted, and the recorded
 * target shows in which form.
 */
#include "InetTestKit.h"

using namespace InetTestKit;

// The client's proxy settings: proxy text refused, the named proxy, the system's proxy modes.
class tst_InetProxy : public QObject, private ServerPerTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init() { QVERIFY(newServer()); }

    void badProxyTextIsRefused_data();
    void badProxyTextIsRefused();
    void namedProxyCarriesRequest_data();
    void namedProxyCarriesRequest();
    void proxyModes_data();
    void proxyModes();
};

void tst_InetProxy::badProxyTextIsRefused_data()
{
    QTest::addColumn<QString>("proxy");

    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << " ";
    QTest::newRow("port not a number") << "127.0.0.1:port";
    QTest::newRow("port too large") << "127.0.0.1:70000";
    QTest::newRow("port zero") << "127.0.0.1:0";
    QTest::newRow("other scheme") << "socks5://127.0.0.1:1080";
    QTest::newRow("with a path") << "127.0.0.1:8080/path";
    QTest::newRow("with user") << "user:secret@127.0.0.1:8080";
    QTest::newRow("space inside") << "127.0.0.1 :8080";
}

void tst_InetProxy::badProxyTextIsRefused()
{
    QFETCH(QString, proxy);
    Inet inet;
    inet.setAccessType(Inet::icNamedProxy);
    inet.setProxy(proxy);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QString error;
    // The refusal must come from Execute itself: it returns false, fills the error text and leaves
    // nothing running. Had the request gone out directly instead, m_server would have counted it.
    QVERIFY(!inet.Execute(m_server->url("/x"), QStringLiteral("GET"), QString(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!inet.StillExecuting());
    // Delivers events still queued, so a StateChanged emitted late by a posted call would be in
    // the spy before it is checked.
    QCoreApplication::sendPostedEvents();
    QVERIFY(spy.isEmpty());
    QCOMPARE(m_server->requestCount(), 0);
}

void tst_InetProxy::namedProxyCarriesRequest_data()
{
    QTest::addColumn<QString>("proxyForm");

    QTest::newRow("host:port") << "127.0.0.1:%1";
    QTest::newRow("with scheme") << "http://127.0.0.1:%1/";
    QTest::newRow("padded") << "  127.0.0.1:%1 ";
}

void tst_InetProxy::namedProxyCarriesRequest()
{
    QFETCH(QString, proxyForm);
    m_server->setAnswer("/page", Answer::ok("through the proxy"));
    // Nothing listens at the target itself: only the proxy can answer.
    const QString target = QStringLiteral("http://127.0.0.1:%1/page?q=%27a%27").arg(closedPort());
    Inet inet;
    inet.setAccessType(Inet::icNamedProxy);
    inet.setProxy(proxyForm.arg(m_server->port()));
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(inet.Execute(target, QStringLiteral("GET")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    QCOMPARE(m_server->requestCount(), 1);
    // A proxy gets the absolute address as its request target, with %27 still encoded. arg() left
    // those sequences alone because it fills just the lowest-numbered marker, here %1.
    QCOMPARE(m_server->lastRequest().target, target.toLatin1());
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
    QCOMPARE(readAll(inet), QByteArray("through the proxy"));
}

void tst_InetProxy::proxyModes_data()
{
    QTest::addColumn<int>("accessType");
    QTest::addColumn<QByteArray>("answeredBy");

    QTest::newRow("system settings") << int(Inet::icUseDefault) << QByteArray("system proxy");
    QTest::newRow("direct") << int(Inet::icDirect) << QByteArray("server");
    QTest::newRow("named proxy") << int(Inet::icNamedProxy) << QByteArray("named proxy");
}

// Each mode takes its own way, whatever the others would take: the system's settings (here the
// process environment) name one proxy, the preference another.
void tst_InetProxy::proxyModes()
{
    QFETCH(int, accessType);
    QFETCH(QByteArray, answeredBy);
    LoopbackServer systemProxy;
    LoopbackServer namedProxy;
    systemProxy.setDefaultAnswer(Answer::ok("system proxy"));
    namedProxy.setDefaultAnswer(Answer::ok("named proxy"));
    m_server->setDefaultAnswer(Answer::ok("server"));
    const ScopedEnv httpProxy("http_proxy", systemProxy.url(QString()).toLatin1());
    const ScopedEnv noProxy("no_proxy", QByteArray());
    const ScopedEnv noProxyUpper("NO_PROXY", QByteArray());
    Inet inet;
    inet.setAccessType(accessType);
    inet.setProxy(QStringLiteral("127.0.0.1:%1").arg(namedProxy.port()));
    QSignalSpy spy(&inet, &Inet::StateChanged);

    const QString target = m_server->url("/page?q=%27a%27");
    QVERIFY(inet.Execute(target, QStringLiteral("GET")));
    QVERIFY(waitEnded(spy));

    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
    QCOMPARE(readAll(inet), answeredBy);
    LoopbackServer &way = answeredBy == "server" ? *m_server
        : answeredBy == "named proxy"            ? namedProxy
                                                 : systemProxy;
    // One request in total, and that one at the expected server, proves that the other two were
    // left alone.
    QCOMPARE(systemProxy.requestCount() + namedProxy.requestCount() + m_server->requestCount(), 1);
    QCOMPARE(way.requestCount(), 1);
    // A proxy is asked for the whole address, the server for its path.
    QCOMPARE(way.lastRequest().target,
             &way == m_server.get() ? QByteArray("/page?q=%27a%27") : target.toLatin1());
}

QTEST_GUILESS_MAIN(tst_InetProxy)
#include "tst_InetProxy.moc"
