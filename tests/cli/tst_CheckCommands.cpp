// quorvane-cli check-key and check-catalogue as a process against loopback servers.
#include "CliTestKit.h"

#include <QStandardPaths>

using namespace CliTestKit;

namespace {

// The hyphen lets the good rows show that hyphens are accepted. The "different key" row changes
// just the last character, 6 to 7, so a comparison that stopped early would be caught.
const QString kKey = QStringLiteral("a1b2c3d4-e5f6");

// An address for the row that expects a refused connection. It is built at each call, so the port
// is looked up when the test needs it.
QString closedAddress()
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
}

} // namespace

// The servers live as long as the test object, while the home is replaced before each test
// function and each data row. Answers set by one row are therefore not undone by init(), and a
// test sets those it depends on.
class tst_CheckCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void checkKey_data();
    void checkKey();
    void checkKeyRefusesBadInput_data();
    void checkKeyRefusesBadInput();
    void checkCatalogueSortsTheEngines();
    void checkCatalogueAsksSeveralAtOnce();
    void checkCatalogueWithoutEngineData();

private:
    // Assigned in init(); replacing it destroys the previous home with its temporary directory.
    std::unique_ptr<Home> m_home;
    LoopbackServer m_server;
    // A second server, so that a redirect can lead away from the first one.
    LoopbackServer m_elsewhere;
};

// Test mode covers only this process's own standard paths. The program started by Home::run() gets
// its directories from the XDG variables in Home::environment().
void tst_CheckCommands::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
    QVERIFY(m_elsewhere.isListening());
}

void tst_CheckCommands::init()
{
    m_home = std::make_unique<Home>();
    QVERIFY(m_home->isValid());
    // Tests count requests and read the last one, so what an earlier row sent must not remain.
    m_server.clearRequests();
    m_elsewhere.clearRequests();
}

// The columns are the path the key file is served at, its body and HTTP status, then the exit
// status and the first word expected on standard output. Exit status 0 stands for a match, 1 for a
// key file that differs or is missing.
void tst_CheckCommands::checkKey_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("says");
    // White space around the key is ignored: two leading spaces and a final CRLF still match.
    QTest::newRow("matching") << QByteArray("/a1b2c3d4-e5f6.txt")
                              << QByteArray("  a1b2c3d4-e5f6\r\n") << 200 << 0 << "matches";
    QTest::newRow("under a path") << QByteArray("/blog/a1b2c3d4-e5f6.txt")
                                  << QByteArray("a1b2c3d4-e5f6") << 200 << 0 << "matches";
    QTest::newRow("different key")
        << QByteArray("/a1b2c3d4-e5f6.txt") << QByteArray("a1b2c3d4-e5f7") << 200 << 1 << "differs";
    // Only the ends are trimmed. The key followed by a line break and an x is a different body, so
    // a file that merely begins with the key fails.
    QTest::newRow("key and more") << QByteArray("/a1b2c3d4-e5f6.txt")
                                  << QByteArray("a1b2c3d4-e5f6\nx") << 200 << 1 << "differs";
    QTest::newRow("missing") << QByteArray("/a1b2c3d4-e5f6.txt") << QByteArray("no") << 404 << 1
                             << "missing";
}

void tst_CheckCommands::checkKey()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, exitStatus);
    QFETCH(QString, says);
    // Any path but the row's own gives 404, so a program that looked in the wrong place would
    // report the file missing instead of matching by luck.
    m_server.setDefaultAnswer(LoopbackServer::Answer::withStatus(404));
    m_server.setAnswer(path, LoopbackServer::Answer::withStatus(status, body));
    // The site is given as /blog without a final slash, and the key file is still expected below
    // it, at /blog/a1b2c3d4-e5f6.txt, not at the server's root.
    const QString site =
        m_server.url(path.startsWith("/blog") ? QStringLiteral("/blog") : QStringLiteral("/"));
    // The command line holds only the variable's name; the key itself travels in the environment.
    const Outcome outcome =
        m_home->run({QStringLiteral("check-key"), site, QStringLiteral("--key-from-env"),
                     QStringLiteral("QV_KEY")},
                    {{QStringLiteral("QV_KEY"), kKey}});
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    QCOMPARE(outcome.status, exitStatus);
    QVERIFY2(outcome.out.startsWith(says), qPrintable(outcome.out));
    // One request settles the answer, with no retry and no second place tried, also when the file
    // is missing.
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.lastRequest().path(), path);
    // The key must appear on neither stream, not even within the address of the file that was
    // asked for.
    QVERIFY(!(outcome.out + outcome.err).contains(kKey));
}

// Each row has one thing wrong with it, so the message shows which check refused it. The addresses
// name no loopback server, as the refusal comes from the input alone.
void tst_CheckCommands::checkKeyRefusesBadInput_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("says");
    QTest::newRow("key with a slash") << "http://127.0.0.1/"
                                      << "../../etc/passwd"
                                      << "letters, digits and hyphens";
    QTest::newRow("short key") << "http://127.0.0.1/"
                               << "abc"
                               << "letters, digits and hyphens";
    // The key is valid here, which leaves the scheme as the only reason to refuse.
    QTest::newRow("not a web site") << "file:///etc/" << kKey << "not an http or https address";
    QTest::newRow("no key") << "http://127.0.0.1/"
                            << ""
                            << "no key";
}

void tst_CheckCommands::checkKeyRefusesBadInput()
{
    QFETCH(QString, site);
    QFETCH(QString, key);
    QFETCH(QString, says);
    QStringList arguments {QStringLiteral("check-key"), site};
    QList<std::pair<QString, QString>> env;
    // An empty key in the row means that the option is left out altogether, not that an empty
    // variable is passed.
    if (!key.isEmpty()) {
        arguments << QStringLiteral("--key-from-env") << QStringLiteral("QV_KEY");
        env.append({QStringLiteral("QV_KEY"), key});
    }
    const Outcome outcome = m_home->run(arguments, env);
    // Exit status 2 marks input that was refused, apart from the 1 that checkKey() expects for a
    // failed check. The refusal is a single line on standard error.
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.err.count(u'\n'), 1);
    QVERIFY2(outcome.err.contains(says), qPrintable(outcome.err));
}

// One engine for each way an address can turn out. Any HTTP answer other than 404 and 410 used
// here counts as answering, even the 500; those two and a refused connection count as gone.
void tst_CheckCommands::checkCatalogueSortsTheEngines()
{
    m_server.setAnswer("/fine", LoopbackServer::Answer::ok("hello"));
    m_server.setAnswer("/broken", LoopbackServer::Answer::withStatus(500));
    m_server.setAnswer("/none", LoopbackServer::Answer::withStatus(404));
    m_server.setAnswer("/left", LoopbackServer::Answer::withStatus(410));
    // A redirect within the same server is followed and judged by where it ends: /slash leads to
    // /fine and is listed as answering with 200.
    m_server.setAnswer(
        "/slash",
        LoopbackServer::Answer::redirect(m_server.url(QStringLiteral("/fine")).toUtf8(), 301));
    // A redirect to the other server makes the engine moved, and the line names the new address.
    m_server.setAnswer(
        "/away",
        LoopbackServer::Answer::redirect(m_elsewhere.url(QStringLiteral("/new")).toUtf8()));
    m_elsewhere.setAnswer("/new", LoopbackServer::Answer::ok("moved here"));
    const QString get = QStringLiteral("GET");
    const QString data = QStringLiteral("q=<url>");
    m_home->writeEngines(
        {{QStringLiteral("Fine"), get, m_server.url(QStringLiteral("/fine")), data},
         {QStringLiteral("Broken"), QStringLiteral("POST"), m_server.url(QStringLiteral("/broken")),
          data},
         {QStringLiteral("None"), get, m_server.url(QStringLiteral("/none")), data},
         {QStringLiteral("Left"), get, m_server.url(QStringLiteral("/left")), data},
         {QStringLiteral("Refusing"), get, closedAddress(), data},
         {QStringLiteral("Same server"), get, m_server.url(QStringLiteral("/slash")), data},
         {QStringLiteral("Away"), get, m_server.url(QStringLiteral("/away")), data}});
    // With three jobs the seven checks overlap and may end in any order, yet the lines are
    // expected in the order of the engine file.
    const Outcome outcome = m_home->run(
        {QStringLiteral("check-catalogue"), QStringLiteral("--jobs"), QStringLiteral("3")});
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    // One engine gone or moved is enough for exit status 1; checkCatalogueAsksSeveralAtOnce() has
    // none and expects 0.
    QCOMPARE(outcome.status, 1);
    const QStringList expected = {
        "answering Fine (HTTP 200)",
        "answering Broken (HTTP 500)",
        "gone      None (HTTP 404)",
        "gone      Left (HTTP 410)",
        "gone      Refusing (refused)",
        "answering Same server (HTTP 200)",
        "moved     Away (" + m_elsewhere.url(QStringLiteral("/new")) + ")",
        "3 answering, 3 gone, 1 moved.",
    };
    QCOMPARE(outcome.out.split(u'\n', Qt::SkipEmptyParts), expected);
    // Nothing was submitted: every request is a GET of the bare address.
    for (const LoopbackServer::Request &r : m_server.requests()) {
        // Broken is listed with POST and every engine has the data q=<url>, so a submission would
        // show here as a POST or a query.
        QCOMPARE(r.method, QByteArray("GET"));
        QVERIFY(r.query().isEmpty());
    }
}

// Shows that --jobs 4 is both reached and kept to. Fewer than four requests at once would leave
// the held answers waiting, and more would raise the peak above 4.
void tst_CheckCommands::checkCatalogueAsksSeveralAtOnce()
{
    QList<Engine> engines;
    // Twelve is a multiple of four, so the answers go out in three full groups. With 13 engines
    // the last request would wait alone and not be released.
    for (int i = 0; i < 12; ++i) {
        const QString path = QStringLiteral("/slow%1").arg(i);
        m_server.setAnswer(path.toUtf8(), LoopbackServer::Answer::ok("ok").heldBack());
        engines.append({QStringLiteral("Engine %1").arg(i), QStringLiteral("GET"),
                        m_server.url(path), QStringLiteral("q=<url>")});
    }
    m_home->writeEngines(engines);
    m_server.resetInFlightPeak();
    // The answers go out four at a time, once four are waiting, however fast the program asks.
    const QMetaObject::Connection release =
        connect(&m_server, &LoopbackServer::requestReceived, this, [this] {
            if (m_server.heldCount() == 4)
                m_server.releaseHeld();
        });
    // run() turns the event loop of this process, and that is what lets the server answer and the
    // lambda above release the held answers.
    const Outcome outcome = m_home->run(
        {QStringLiteral("check-catalogue"), QStringLiteral("--jobs"), QStringLiteral("4")});
    QCOMPARE(outcome.status, 0);
    QCOMPARE(m_server.requestCount(), 12);
    // The server outlives this test function, so the connection would otherwise go on releasing
    // answers in later ones.
    disconnect(release);
    QCOMPARE(m_server.inFlightPeak(), 4);
    QVERIFY(outcome.out.endsWith(QStringLiteral("12 answering, 0 gone, 0 moved.\n")));
}

// init() writes no engine file, so a new home has nothing to check. That is refused with 2, not
// reported as an empty catalogue.
void tst_CheckCommands::checkCatalogueWithoutEngineData()
{
    const Outcome outcome = m_home->run({QStringLiteral("check-catalogue")});
    QCOMPARE(outcome.status, 2);
    QVERIFY2(outcome.err.contains(QStringLiteral("no engine data")), qPrintable(outcome.err));
}

QTEST_GUILESS_MAIN(tst_CheckCommands)
#include "tst_CheckCommands.moc"
