/*
 * Checks what the HTTP client does between requests: after a cancel, when asked to start while one
 * is running, when given something it cannot use, and with local files. Two kinds of failure are
 * kept apart here. A request that cannot be started makes Execute return false with an error text
 * and reports no state, while one that has started ends later through StateChanged. The HTTP tests
 * work against a server that init replaces before each test and row, and they use its record of
 * requests to tell how far a request has come.
 */
#include "InetTestKit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace InetTestKit;

// The client's requests one after another: cancelled, refused while one runs, unusable, local
// files.
class tst_InetOrder : public QObject, private ServerPerTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init() { QVERIFY(newServer()); }

    void cancelSilencesRequest();
    void cancelledRequestDoesNotLeakIntoNext();
    void requestsFollowOneAnother();
    void executeWhileExecutingIsRefused();
    void unusableRequestIsRefused_data();
    void unusableRequestIsRefused();
    void fileAddress();
    void missingFileFails();
};

void tst_InetOrder::cancelSilencesRequest()
{
    // As the default this holds for any path, so both /wait and /again hang, and only /next gets
    // an answer of its own later.
    m_server->setDefaultAnswer(Answer::hang());
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    inet.setRequestTimeout(1);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(inet.Execute(m_server->url("/wait"), QStringLiteral("GET")));
    // The cancel has to hit a request that is already at the server, so the test waits until it
    // has arrived there.
    QVERIFY(m_server->waitForRequests(1));
    inet.Cancel();
    // States reported while the request was still running are dropped here, after the cancel.
    // Whatever the spy holds from now on comes from a request that should be silent.
    spy.clear();
    QVERIFY(!inet.StillExecuting());
    QVERIFY(inet.GetChunk(1024).isEmpty());

    // Past the time-out too: the abandoned request reports nothing at all.
    QTest::qWait(1500);
    QVERIFY(spy.isEmpty());

    // Cancelled before the first state was posted: nothing either, before the next request's own.
    QVERIFY(inet.Execute(m_server->url("/again"), QStringLiteral("GET")));
    inet.Cancel();
    m_server->setAnswer("/next", Answer::ok("next"));
    QVERIFY(inet.Execute(m_server->url("/next"), QStringLiteral("GET")));
    QVERIFY(waitEnded(spy));
    // The spy was not cleared after /again, so the exact list shows that all four states belong to
    // /next. A queued state of the cancelled request would stand in front of them.
    QCOMPARE(states(spy),
             QList<int>({Inet::icHostResolving, Inet::icConnecting, Inet::icConnected,
                         Inet::icResponseCompleted}));
    QCOMPARE(readAll(inet), QByteArray("next"));
}

void tst_InetOrder::cancelledRequestDoesNotLeakIntoNext()
{
    m_server->setAnswer("/first", Answer::ok("first answer").delayed(300));
    m_server->setAnswer("/second", Answer::ok("second answer").delayed(600));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QVERIFY(inet.Execute(m_server->url("/first"), QStringLiteral("GET")));
    QVERIFY(m_server->waitForRequests(1));
    inet.Cancel();
    QVERIFY(inet.Execute(m_server->url("/second"), QStringLiteral("GET")));
    // The first answer is due halfway through the second request.
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    // If the first answer leaked through at 300 ms, it would end the wait early or add a second
    // completion, and its text would turn up in the body below.
    QCOMPARE(states(spy).count(Inet::icResponseCompleted), 1);
    QCOMPARE(states(spy).last(), int(Inet::icResponseCompleted));
    QCOMPARE(readAll(inet), QByteArray("second answer"));
}

void tst_InetOrder::requestsFollowOneAnother()
{
    m_server->setAnswer("/one", Answer::ok("one"));
    m_server->setAnswer("/two", Answer::ok("two"));
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);
    QByteArray second;
    // The next request starts from the handler of the completed one, as the run does it.
    connect(&inet, &Inet::StateChanged, this, [&](int state) {
        if (state != Inet::icResponseCompleted)
            return;
        // The server has seen one request when the first completes and two when the second does,
        // so the count tells the two calls apart.
        if (m_server->requestCount() == 1) {
            // A failed check in here leaves only the handler. The second request then never
            // starts, and the wait below runs out.
            QCOMPARE(readAll(inet), QByteArray("one"));
            QVERIFY(inet.Execute(m_server->url("/two"), QStringLiteral("GET")));
        } else {
            second = readAll(inet);
        }
    });

    QVERIFY(inet.Execute(m_server->url("/one"), QStringLiteral("GET")));
    QTRY_COMPARE_WITH_TIMEOUT(states(spy).count(Inet::icResponseCompleted), 2, 10000);
    QCOMPARE(second, QByteArray("two"));
    QCOMPARE(m_server->requestCount(), 2);
}

void tst_InetOrder::executeWhileExecutingIsRefused()
{
    m_server->setDefaultAnswer(Answer::hang());
    Inet inet;
    inet.setAccessType(Inet::icDirect);

    QVERIFY(inet.Execute(m_server->url("/a"), QStringLiteral("GET")));
    QString error;
    // The refusal is told to the caller alone: the request already running goes on as if nothing
    // had happened, which the check on StillExecuting confirms.
    QVERIFY(!inet.Execute(m_server->url("/b"), QStringLiteral("GET"), QString(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(inet.StillExecuting());
    inet.Cancel();
}

void tst_InetOrder::unusableRequestIsRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("operation");

    QTest::newRow("empty address") << QString() << "GET";
    QTest::newRow("blank address") << "   "
                                   << "GET";
    QTest::newRow("no scheme") << "www.example.test/page"
                               << "GET";
    QTest::newRow("other scheme") << "ftp://127.0.0.1/file"
                                  << "GET";
    QTest::newRow("mail address") << "mailto:someone@example.test"
                                  << "GET";
    QTest::newRow("no server") << "http:///path"
                               << "GET";
    // Ports end at 65535, so 99999 cannot be used although the address is well formed otherwise.
    QTest::newRow("bad port") << "http://127.0.0.1:99999/"
                              << "GET";
    QTest::newRow("space in the server") << "http://127.0.0 .1/page?a=1"
                                         << "GET";
    // The address in this row and the next one would do, so only the operation can be the ground
    // for refusing.
    QTest::newRow("unknown operation") << "http://127.0.0.1:1/"
                                       << "PUT";
    QTest::newRow("empty operation") << "http://127.0.0.1:1/"
                                     << "";
    // Files can be read with GET, as fileAddress shows, but there is no server to take a body.
    QTest::newRow("posting a file") << "file:///tmp/x"
                                    << "POST";
}

void tst_InetOrder::unusableRequestIsRefused()
{
    QFETCH(QString, url);
    QFETCH(QString, operation);
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    QSignalSpy spy(&inet, &Inet::StateChanged);

    QString error;
    QVERIFY(!inet.Execute(url, operation, QStringLiteral("a=1"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!inet.StillExecuting());
    // Delivers what is queued without waiting, so a state that was posted in spite of the refusal
    // would reach the spy before the check.
    QCoreApplication::sendPostedEvents();
    QVERIFY(spy.isEmpty());
}

void tst_InetOrder::fileAddress()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Line ends and bytes above 127 have to come through as they are, without any conversion of
    // text. With the 5000 bytes added below, the file is 5017 bytes long and takes several chunks
    // to read.
    QByteArray bytes("engine data\r\n\xE9t\xE9\r\n", 17);
    bytes += QByteArray(5000, 'z');
    const QString path = dir.filePath(QStringLiteral("engqvr.dat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what QFile still buffers. Without it the client could find a file that is
    // too short.
    file.close();

    Inet inet;
    QSignalSpy spy(&inet, &Inet::StateChanged);
    QVERIFY(inet.Execute(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded),
                         QStringLiteral("get")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);

    const QList<int> seen = states(spy);
    // A local file has no host to look up, yet it begins with the same two states as a request to
    // a server, so a handler needs no separate path for files.
    QCOMPARE(seen.mid(0, 2), QList<int>({Inet::icHostResolving, Inet::icConnecting}));
    QCOMPARE(seen.last(), int(Inet::icResponseCompleted));
    QCOMPARE(readAll(inet), bytes);
}

void tst_InetOrder::missingFileFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Inet inet;
    QSignalSpy spy(&inet, &Inet::StateChanged);
    const QString url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.dat"))).toString();
    // The address is well formed, so Execute accepts it. That the file is missing comes out only
    // afterwards, as an icError from the event loop and not as a refusal.
    QVERIFY(inet.Execute(url, QStringLiteral("GET")));
    QTRY_VERIFY_WITH_TIMEOUT(ended(spy), 10000);
    QCOMPARE(states(spy).last(), int(Inet::icError));
    QVERIFY(inet.GetChunk(1024).isEmpty());
}

QTEST_GUILESS_MAIN(tst_InetOrder)
#include "tst_InetOrder.moc"
