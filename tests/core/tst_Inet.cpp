/*
 * Drives the HTTP client against a server on loopback and checks both ends: what the server
 * received, and which states, result and body the client gave back. A new server stands ready
 * before every test function and every data row, so request and connection counts start from zero.
 * The tests script answers by path, call Execute, let the event loop run until the request has
 * ended, and only then look at the server's records and read the body. The check that libcurl
 * loads late holds only while no request has run in the process, so it stays the first test.
 */
#include "InetTestKit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace InetTestKit;

class tst_Inet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    // First: no earlier request of this process may have loaded the library.
    void libcurlIsLoadedAtTheFirstRequest();
    void getQueryReachesServerAsBuilt_data();
    void getQueryReachesServerAsBuilt();
    void postBodyReachesServerAsBuilt_data();
    void postBodyReachesServerAsBuilt();
    void postGoesOverConnectionOfItsOwn_data();
    void postGoesOverConnectionOfItsOwn();
    void completedAnswerIsReadInChunks();
    void compressedAnswerIsDecoded();
    void failedRequestsReportError_data();
    void failedRequestsReportError();
    void wholeRequestTimeout();
    void largeBodyIsKeptWhole();
    void oversizedAnswerFails();
    void redirectIsFollowed();
    void redirectSendsEachRequestOnce_data();
    void redirectSendsEachRequestOnce();

private:
    // Shared by the tests but replaced in init, so neither answers nor recorded requests pass from
    // one test or row to the next.
    std::unique_ptr<LoopbackServer> m_server;
};

void tst_Inet::initTestCase()
{
    // Test mode points QStandardPaths at separate directories, which keeps the user's own settings
    // and data out of the run.
    QStandardPaths::setTestModeEnabled(true);
    // A QSignalSpy stores signal arguments as QVariant, so the type has to be known to the
    // meta-type system before a spy on finished can hand a result back.
    qRegisterMetaType<RequestResult>();
}

void tst_Inet::init()
{
    // The new server is built before the assignment destroys the old one, so both exist for a
    // moment and cannot share a listening port.
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->isListening());
}

namespace {

// Whether the process has libcurl mapped; always true where it cannot be told.
bool curlMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // The kernel lists each mapped file with its path, so a loaded library shows up by name. When
    // the list cannot be opened, the first half already gives true and nothing is read.
    return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("/libcurl");
}

} // namespace

// Looks at the process's mappings on both sides of Execute: creating a client and choosing its
// access type must leave the library unloaded, and the first request must bring it in.
void tst_Inet::libcurlIsLoadedAtTheFirstRequest()
{
#ifndef Q_OS_LINUX
    QSKIP("libcurl is linked in here");
#endif
    m_server->setAnswer("/first", Answer::ok("thanks"));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QVERIFY(!curlMapped());
    QSignalSpy spy(&inet, &Inet::StateChanged);
    QString error;
    QVERIFY2(inet.Execute(m_server->url("/first"), QStringLiteral("GET"), QString(), &error),
             qPrintable(error));
    // Checked before the event loop runs again, so the library has to be loaded inside Execute
    // itself and not at some later step of the request.
    QVERIFY(curlMapped());
    QVERIFY(waitEnded(spy));
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
}

void tst_Inet::getQueryReachesServerAsBuilt_data()
{
    // The query is what the caller hands over, onTheWire the exact bytes the server must see. What
    // is already escaped has to stay as it is, and only what cannot stand in a request line may be
    // escaped.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("onTheWire");

    QTest::newRow("escapes kept") << "a=%27x%27&b=Tom+%26+Jerry&c=%2F%3F"
                                  << QByteArray("a=%27x%27&b=Tom+%26+Jerry&c=%2F%3F");
    QTest::newRow("percent and plus") << "p=100%25&q=1%2B1" << QByteArray("p=100%25&q=1%2B1");
    QTest::newRow("second question mark") << "x=1?y=2" << QByteArray("x=1?y=2");
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("n=Zo\u00eb&c=K\u00f8benhavn")
                                        << QByteArray("n=Zo%C3%AB&c=K%C3%B8benhavn");
    // %7E and %41 stand for "~" and "A", which need no escape. A URL class that normalises would
    // decode them, and the server would then get other bytes than the caller built.
    QTest::newRow("unreserved escape kept") << "t=%7E&u=%41" << QByteArray("t=%7E&u=%41");
    // A percent sign counts as an escape only with two hex digits behind it. In "100%&q" and "%zz"
    // there are none, so the sign itself becomes %25, giving "100%25&q" and "%25zz".
    QTest::newRow("lone percent escaped") << "p=100%&q=%zz" << QByteArray("p=100%25&q=%25zz");
    QTest::newRow("space and quote escaped") << "s=a b\"c" << QByteArray("s=a%20b%22c");
}

void tst_Inet::getQueryReachesServerAsBuilt()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, onTheWire);
    m_server->setAnswer("/submit", Answer::ok("thanks"));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QString error;
    // The query is joined to the address as plain text, so any re-encoding happens in the client
    // and not in the test. The operation is in lower case here, yet the server must see GET.
    QVERIFY2(
        inet.Execute(m_server->url("/submit?") + query, QStringLiteral("get"), QString(), &error),
        qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    // Exactly one request: a client that quietly sent it again would still pass the checks on the
    // last request below.
    QCOMPARE(m_server->requestCount(), 1);
    const LoopbackServer::Request request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, "/submit?" + onTheWire);
    QVERIFY(QRegularExpression(QStringLiteral("^Quorvane/\\d+\\.\\d+\\.\\d+$"))
                .match(QString::fromLatin1(request.header("User-Agent")))
                .hasMatch());
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
}

void tst_Inet::postBodyReachesServerAsBuilt_data()
{
    // An empty contentType means the caller named none, and the form type is then expected. The
    // body itself must arrive byte for byte in every row.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("expectedType");
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray json = "application/json; charset=utf-8";

    QTest::newRow("escapes kept") << QStringLiteral(
        "a=%27x%27&b=Tom+%26+Jerry&c=%2F%3F&t=%7E&e=a%40b.c")
                                  << QByteArray() << form;
    QTest::newRow("empty") << QString() << QByteArray() << form;
    // Large enough that a client might first ask the server to continue, and wait for it.
    QTest::newRow("two megabytes")
        << QStringLiteral("d=") + QString(2 * 1024 * 1024, u'x') << QByteArray() << form;
    QTest::newRow("typed JSON") << QStringLiteral("{\"urlList\":[\"a\"]}") << json << json;
    // Put into the request unchanged, the CR LF would end the Content-Type line and make the rest
    // a header of its own. The whole type has to give way to the form type, not just the part
    // behind the break, and the check on X-Evil shows that no such header arrived.
    QTest::newRow("a type with a line break goes as a form")
        << QStringLiteral("x=1") << QByteArray("text/plain\r\nX-Evil: 1") << form;
}

void tst_Inet::postBodyReachesServerAsBuilt()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, expectedType);
    m_server->setAnswer("/post", Answer::ok("received"));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(
        inet.Execute(m_server->url("/post"), QStringLiteral("PoSt"), body, nullptr, contentType));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    const LoopbackServer::Request request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/post"));
    // The bodies in the table are plain ASCII, so Latin-1 gives the same bytes as UTF-8 would.
    QCOMPARE(request.body, body.toLatin1());
    QCOMPARE(request.header("Content-Type"), expectedType);
    QVERIFY(request.header("X-Evil").isEmpty());
    QVERIFY(request.header("User-Agent").startsWith("Quorvane/"));
    // With "Expect: 100-continue" the client holds the body back until the server agrees or a wait
    // runs out. The two megabyte row is the one large enough to bring that header about.
    QVERIFY(request.header("Expect").isEmpty());
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
    QCOMPARE(readAll(inet), QByteArray("received"));
}

void tst_Inet::postGoesOverConnectionOfItsOwn_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("outcome");

    QTest::newRow("answered") << Answer::ok("done") << int(Inet::icResponseCompleted);
    // A reused connection that dies here makes the transport send the request again unasked.
    QTest::newRow("reset before the answer") << Answer::resetBeforeHeaders() << int(Inet::icError);
}

// A submission reaches its server exactly once: never over a connection an earlier request left
// open. The GET after it takes the first one's connection again.
void tst_Inet::postGoesOverConnectionOfItsOwn()
{
    // Three requests in a row from one client: a GET that leaves its connection open, the POST,
    // and the same GET again. Each has to end before the next starts, since the client runs one at
    // a time.
    QFETCH(Answer, answer);
    QFETCH(int, outcome);
    m_server->setAnswer("/warm", Answer::ok("warm"));
    m_server->setAnswer("/post", answer);
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(inet.Execute(m_server->url("/warm"), QStringLiteral("GET")));
    QVERIFY(waitEnded(spy));
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
    // Drops the states of the first GET, so that the wait and the last state below speak of the
    // POST alone.
    spy.clear();
    QVERIFY(inet.Execute(m_server->url("/post"), QStringLiteral("POST"), QStringLiteral("a=1")));
    QVERIFY(waitEnded(spy));
    QCOMPARE(states(spy).last(), outcome);
    spy.clear();
    QVERIFY(inet.Execute(m_server->url("/warm"), QStringLiteral("GET")));
    QVERIFY(waitEnded(spy));

    QStringList paths;
    for (const LoopbackServer::Request &r : m_server->requests())
        paths << QString::fromLatin1(r.method + ' ' + r.path());
    // The full list in order shows that the POST came once, also in the row where its connection
    // was reset: a silent second try would stand here as another "POST /post".
    QCOMPARE(paths, QStringList({"GET /warm", "POST /post", "GET /warm"}));
    // The first GET opens connection one, the POST opens the second, and the last GET goes back to
    // the first. A count of 1 would mean that the POST took over the old connection, and 3 that
    // the GET did not.
    QCOMPARE(m_server->connectionCount(), 2);
}

void tst_Inet::completedAnswerIsReadInChunks()
{
    // With 500 numbered lines the page comes to 4916 bytes, so reading it takes several chunks:
    // four of 1024 bytes and one of 820.
    QByteArray page = "<html><body>";
    for (int i = 0; i < 500; ++i)
        page += "line " + QByteArray::number(i) + "\r\n";
    page += "</body></html>";
    m_server->setAnswer("/page", Answer::ok(page));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);
    QSignalSpy results(&inet, &Inet::finished);

    QVERIFY(inet.Execute(m_server->url("/page"), QStringLiteral("GET")));
    // Execute only starts the request and returns while it runs. States come later from the event
    // loop, so a caller can finish its own work after Execute before a handler is called.
    QVERIFY(inet.StillExecuting());
    QVERIFY2(spy.isEmpty(), "states must not be reported inside Execute");
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    const QList<int> seen = states(spy);
    // The first two states are fixed, while icConnected only has to come somewhere after them. The
    // end state must be the last one and must come once.
    QCOMPARE(seen.mid(0, 2), QList<int>({Inet::icHostResolving, Inet::icConnecting}));
    QVERIFY(seen.indexOf(Inet::icConnected) > 1);
    QCOMPARE(seen.count(Inet::icResponseCompleted), 1);
    QCOMPARE(seen.last(), int(Inet::icResponseCompleted));
    QVERIFY(!seen.contains(Inet::icError));
    QVERIFY(!inet.StillExecuting());
    QCOMPARE(results.size(), 1);
    QCOMPARE(lastResult(results).status, 200);
    QCOMPARE(readAll(inet), page);
    // Once the body has been read to its end, a further call gives an empty chunk and does not
    // start over.
    QVERIFY(inet.GetChunk(1024).isEmpty());

    // Whatever the first request still reported would come before the end of the next one.
    spy.clear();
    QVERIFY(inet.Execute(m_server->url("/page"), QStringLiteral("GET")));
    QVERIFY(waitEnded(spy));
    // The second request runs over the connection already open, yet it must report the same states
    // as the first, icConnected included. A late state from the first request would make this list
    // longer.
    QCOMPARE(states(spy), seen);
    // GETs to one server go over one connection.
    QCOMPARE(m_server->connectionCount(), 1);
}

void tst_Inet::compressedAnswerIsDecoded()
{
    QByteArray page;
    for (int i = 0; i < 300; ++i)
        page += "<p>compressed line " + QByteArray::number(i) + "</p>\r\n";
    // qCompress gives a zlib stream behind four bytes of length.
    m_server->setAnswer(
        "/z", Answer::ok(qCompress(page).mid(4)).withHeader("Content-Encoding", "deflate"));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(inet.Execute(m_server->url("/z"), QStringLiteral("GET")));
    QVERIFY(waitEnded(spy));
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
    // The client has to offer the encoding itself, because a server may only use what the request
    // accepts. The body below must then come out already unpacked.
    QVERIFY(m_server->lastRequest().header("Accept-Encoding").contains("deflate"));
    QCOMPARE(readAll(inet), page);
}

void tst_Inet::failedRequestsReportError_data()
{
    // The refused column sends the request to a closed port instead of the server. A code of -1
    // leaves the status unchecked, since the connection fails in those rows and no HTTP status
    // explains the failure.
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("code");

    QTest::newRow("404") << Answer::withStatus(404, "<html>missing</html>") << false << 404;
    QTest::newRow("500") << Answer::withStatus(500, "<html>broken</html>") << false << 500;
    QTest::newRow("403 after delay") << Answer::withStatus(403).delayed(100) << false << 403;
    QTest::newRow("closed mid-body")
        << Answer::closeMidBody(10000, QByteArray(3000, 'x')) << false << -1;
    QTest::newRow("reset before headers") << Answer::resetBeforeHeaders() << false << -1;
    QTest::newRow("reset after headers") << Answer::resetAfterHeaders() << false << -1;
    QTest::newRow("connection refused") << Answer() << true << -1;
}

void tst_Inet::failedRequestsReportError()
{
    QFETCH(Answer, answer);
    QFETCH(bool, refused);
    QFETCH(int, code);
    // The answer is set in the refused row too, where the request never gets as far as this
    // server.
    m_server->setAnswer("/x", answer);
    const QString url =
        refused ? QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()) : m_server->url("/x");
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);
    QSignalSpy results(&inet, &Inet::finished);

    QVERIFY(inet.Execute(url, QStringLiteral("GET")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    const QList<int> seen = states(spy);
    // A failure ends the request with one icError as the last state, whether the server answered
    // with an error status or the connection broke. One finished signal with a text goes with it,
    // so a handler can count on a single end.
    QCOMPARE(seen.count(Inet::icError), 1);
    QCOMPARE(seen.last(), int(Inet::icError));
    QVERIFY(!seen.contains(Inet::icResponseCompleted));
    QVERIFY(!inet.StillExecuting());
    QCOMPARE(results.size(), 1);
    QVERIFY(!lastResult(results).info.isEmpty());
    if (code > 0)
        QCOMPARE(lastResult(results).status, code);

    // The failed request reports nothing more, and the client works on.
    m_server->setAnswer("/next", Answer::ok("next"));
    spy.clear();
    QVERIFY(inet.Execute(m_server->url("/next"), QStringLiteral("GET")));
    QVERIFY(waitEnded(spy));
    QCOMPARE(states(spy).count(Inet::icError), 0);
    QCOMPARE(states(spy).count(Inet::icResponseCompleted), 1);
    QCOMPARE(readAll(inet), QByteArray("next"));
}

void tst_Inet::wholeRequestTimeout()
{
    m_server->setAnswer("/slow", Answer::hang());
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    inet.setRequestTimeout(1);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(inet.Execute(m_server->url("/slow"), QStringLiteral("GET")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 8000);
    // The limit is 1 s and the bound 900 ms, so a timer that fires a little early still passes,
    // while a request that fails at once does not.
    QVERIFY(clock.elapsed() >= 900);
    QCOMPARE(states(spy).last(), int(Inet::icError));
    QCOMPARE(states(spy).count(Inet::icError), 1);
    QVERIFY(!inet.StillExecuting());

    // The next request has the whole time again, and the first one reports nothing more.
    const QList<int> first = states(spy);
    clock.restart();
    QVERIFY(inet.Execute(m_server->url("/slow"), QStringLiteral("GET")));
    // The spy still holds the first request's end, for which ended is already true, so the list
    // must also have grown before the wait may stop.
    QTRY_VERIFY_WITH_TIMEOUT(states(spy).size() > first.size() && ended(spy), 8000);
    QVERIFY(clock.elapsed() >= 900);
    // The spy was not cleared, so it must hold the same states exactly twice. A second time-out
    // running on from the first request's clock would have failed the time check above.
    QCOMPARE(states(spy), first + first);
}

void tst_Inet::largeBodyIsKeptWhole()
{
    // 20 MiB in chunks of 1024 bytes is 20480 chunks. The size divides evenly, so here even the
    // last chunk is full.
    const qint64 size = qint64(20) * 1024 * 1024;
    m_server->setAnswer("/big", Answer::stream(size));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(inet.Execute(m_server->url("/big"), QStringLiteral("GET")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 60000);
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));

    qint64 offset = 0;
    // An empty chunk is the only sign of the end, so the loop stops at the first one. Comparing
    // offset with size afterwards shows that it did not come too early.
    for (QByteArray chunk = inet.GetChunk(1024); !chunk.isEmpty(); chunk = inet.GetChunk(1024)) {
        // Full chunks however the body arrived, only the last one shorter.
        QCOMPARE(chunk.size(), qMin<qint64>(1024, size - offset));
        // Each chunk is checked against the bytes that belong at its offset, so swapped or
        // repeated pieces are found, not just a wrong total.
        if (chunk != LoopbackServer::streamBytes(offset, chunk.size()))
            QFAIL(qPrintable(QStringLiteral("wrong bytes at offset %1").arg(offset)));
        offset += chunk.size();
    }
    QCOMPARE(offset, size);
}

void tst_Inet::oversizedAnswerFails()
{
    // Announced beyond the limit: refused as soon as the headers arrive, nothing is kept.
    m_server->setAnswer("/flood", Answer::stream(qint64(256) * 1024 * 1024 + 1));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(inet.Execute(m_server->url("/flood"), QStringLiteral("GET")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 30000);
    QCOMPARE(states(spy).last(), int(Inet::icError));
    QVERIFY(inet.GetChunk(1024).isEmpty());
}

void tst_Inet::redirectIsFollowed()
{
    m_server->setAnswer("/old", Answer::redirect("/new"));
    m_server->setAnswer("/new", Answer::ok("the new page"));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);
    QSignalSpy results(&inet, &Inet::finished);

    // The server finds its answer by path alone, so "/old?k=v" gets the one set for "/old".
    QVERIFY(inet.Execute(m_server->url("/old?k=v"), QStringLiteral("GET")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
    // Two exchanges with the server, but one request for the caller: the redirect itself must not
    // be reported as completed, and the status is that of the final page.
    QCOMPARE(states(spy).count(Inet::icResponseCompleted), 1);
    QCOMPARE(lastResult(results).status, 200);
    QCOMPARE(readAll(inet), QByteArray("the new page"));
    QCOMPARE(m_server->requestCount(), 2);
    // The Location replaces the whole target, so the first address's query k=v must not be carried
    // over.
    QCOMPARE(m_server->requests().at(1).target, QByteArray("/new"));
}

void tst_Inet::redirectSendsEachRequestOnce_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>(
        "followedWith"); // the second request's method; empty: not followed

    QTest::newRow("GET 302") << "GET" << 302 << QByteArray("/to?r=1") << QByteArray("GET");
    // The %1 stands for the port, known only once the test has started its server, and is filled
    // in there.
    QTest::newRow("GET 301 absolute")
        << "GET" << 301 << QByteArray("http://127.0.0.1:%1/to?r=1") << QByteArray("GET");
    // After 301, 302 and 303 a POST goes on as a GET without its body. 307 and 308 keep the
    // method, so the body has to be sent a second time.
    QTest::newRow("POST 302") << "POST" << 302 << QByteArray("/to?r=1") << QByteArray("GET");
    QTest::newRow("POST 303") << "POST" << 303 << QByteArray("/to?r=1") << QByteArray("GET");
    QTest::newRow("POST 307") << "POST" << 307 << QByteArray("/to?r=1") << QByteArray("POST");
    QTest::newRow("POST 308") << "POST" << 308 << QByteArray("/to?r=1") << QByteArray("POST");
    // A redirect to a scheme other than HTTP is not followed: the server sees one request and the
    // caller gets an error.
    QTest::newRow("to another scheme")
        << "GET" << 302 << QByteArray("ftp://127.0.0.1/to") << QByteArray();
}

// The manager's own following of redirects now and then sent the first request twice; each
// request must reach its server once, whatever the timing.
void tst_Inet::redirectSendsEachRequestOnce()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, followedWith);
    // A repeat that depends on timing shows up only now and then, so each row runs 40 times.
    // Server and client are new each round, so no open connection from the last one changes the
    // timing.
    for (int round = 0; round < 40; ++round) {
        LoopbackServer server;
        // The copy is needed because replace works in place, and location must keep its %1 for the
        // next round's port.
        const QByteArray to = QByteArray(location).replace("%1", QByteArray::number(server.port()));
        server.setAnswer("/from", Answer::redirect(to, status));
        server.setAnswer("/to", Answer::ok("arrived"));
        Inet inet;
        inet.setAccessType(Inet::icDirect);
        QSignalSpy spy(&inet, &Inet::StateChanged);

        QVERIFY(inet.Execute(server.url("/from?a=1"), operation, QStringLiteral("b=2")));
        // Each wait returns at the next state, so the loop goes on until the end state. The 10 s
        // therefore bound the silence between two states, not the whole request.
        while (!ended(spy))
            QVERIFY(spy.wait(10000));

        const QList<LoopbackServer::Request> &got = server.requests();
        QCOMPARE(got.size(), followedWith.isEmpty() ? 1 : 2);
        QCOMPARE(got.at(0).target, QByteArray("/from?a=1"));
        QCOMPARE(got.at(0).method, operation.toLatin1());
        if (followedWith.isEmpty()) {
            QCOMPARE(states(spy).last(), int(Inet::icError));
            continue;
        }
        QCOMPARE(got.at(1).method, followedWith);
        QCOMPARE(got.at(1).target, QByteArray("/to?r=1"));
        // A body is passed to Execute for GET as well, so this also shows that b=2 goes along only
        // where the second request is a POST.
        QCOMPARE(got.at(1).body, followedWith == "POST" ? QByteArray("b=2") : QByteArray());
        QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
        QCOMPARE(readAll(inet), QByteArray("arrived"));
    }
}

QTEST_GUILESS_MAIN(tst_Inet)
#include "tst_Inet.moc"
