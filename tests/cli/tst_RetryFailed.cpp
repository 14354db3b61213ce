// quorvane-cli run --retry-failed as a process against loopback engines: it takes the engines
// a record tells as failed, stopped or never sent and says which kinds, and it refuses a file
// that is not a run record, passing over only a last line a killed run cut off.
#include "CliTestKit.h"

#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <signal.h> // kill() and SIGINT for the Ctrl+C case
#endif

using namespace CliTestKit;

namespace {

// The name of the variable, not the password: --password-from-env takes the name, and run() puts
// the value into the program's environment.
const QString kPasswordVar = QStringLiteral("QV_TEST_PASSWORD");

// Builds one whole record line with its line end. The arguments are inserted without JSON
// escaping, so they must not contain quotes or backslashes.
QByteArray line(const char *engine, const char *outcome, const char *failure = "")
{
    return QByteArray(R"({"address":"x","engine":")") + engine + R"(","failure":")" + failure
        + R"(","outcome":")" + outcome + "\"}\n";
}

} // namespace

// The loopback server lives as long as the test object, while init() replaces the home and
// rewrites session and engines before each test and each data row.
class tst_RetryFailed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void notARunRecordIsRefused_data();
    void notARunRecordIsRefused();
    void stoppedAndUnsentEnginesAreRunAgain();
    void retryFailedRunsOnlyTheFailed();

private:
    Engine engine(const QString &name, const QString &path) const
    {
        return {name, QStringLiteral("GET"), m_server.url(path), QStringLiteral("t=<title>")};
    }
    Outcome run(const QStringList &more) const
    {
        return m_home->run(QStringList {QStringLiteral("run"), m_session,
                                        QStringLiteral("--password-from-env"), kPasswordVar}
                               + more,
                           {{kPasswordVar, QStringLiteral("pw")}});
    }
    // Keeps the order of arrival, so comparing with a list checks the order of the engines as well
    // as the choice.
    QStringList paths() const
    {
        QStringList out;
        for (const LoopbackServer::Request &r : m_server.requests())
            out << QString::fromUtf8(r.path());
        return out;
    }

    std::unique_ptr<Home> m_home;
    QString m_session;
    LoopbackServer m_server;
};

void tst_RetryFailed::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A failure here keeps all the tests from running, since none of them can work without the
    // server.
    QVERIFY(m_server.isListening());
}

void tst_RetryFailed::init()
{
    m_home = std::make_unique<Home>();
    QVERIFY(m_home->isValid());
    m_session = m_home->writeSession();
    // The server is shared, so requests left by the test before would otherwise show up in
    // paths().
    m_server.clearRequests();
    m_server.setAnswer("/a", LoopbackServer::Answer::ok("<html>a</html>"));
    m_server.setAnswer("/b", LoopbackServer::Answer::ok("<html>b</html>"));
    m_server.setAnswer("/c", LoopbackServer::Answer::ok("<html>c</html>"));
    m_home->writeEngines({engine(QStringLiteral("A"), QStringLiteral("/a")),
                          engine(QStringLiteral("B"), QStringLiteral("/b")),
                          engine(QStringLiteral("C"), QStringLiteral("/c"))});
}

void tst_RetryFailed::notARunRecordIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("badLine"); // 0: a record
    QTest::addColumn<QStringList>("sent");

    const QByteArray b = line("B", "Unsuccess", "refused");
    QTest::newRow("a session") << QByteArray("[Web Site Info]\r\nTitle=Site\r\n") << 1
                               << QStringList();
    QTest::newRow("a report") << QByteArray("<html>\r\n<body>Report</body>\r\n</html>\r\n") << 1
                              << QStringList();
    QTest::newRow("a line of text") << QByteArray("B\n") << 1 << QStringList();
    QTest::newRow("a broken line inside")
        << line("A", "Success") + "{\"engine\":\"B\",\"outc\n" + b << 2 << QStringList();
    // Valid JSON, but an array and not an object. Because the line is complete, being the last one
    // does not excuse it.
    QTest::newRow("a whole last line that is none") << line("A", "Success") + b + "[1,2]\n"
                                                    << 3 << QStringList();
    QTest::newRow("an object without an outcome")
        << line("A", "Success") + "{\"engine\":\"C\"}\n" + b << 2 << QStringList();
    // The first 20 characters stop inside the word "engine" and have no line end, which is how a
    // killed run leaves its last line. It is passed over: C is not run, and of the whole lines
    // only B had failed.
    QTest::newRow("last line cut off")
        << line("A", "Success") + b + line("C", "Unsuccess").left(20) << 0 << QStringList {"/b"};
    // Lines ending in CR and LF must read the same as those ending in LF alone. The copy of b is
    // needed because replace() changes the array it is called on.
    QTest::newRow("line ends of the other system")
        << line("A", "Unsuccess").replace('\n', "\r\n") + QByteArray(b).replace('\n', "\r\n") << 0
        << QStringList {"/a", "/b"};
}

void tst_RetryFailed::notARunRecordIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, badLine);
    QFETCH(QStringList, sent);
    const QString file = m_home->path(QStringLiteral("given.jsonl"));
    Home::write(file, bytes);
    const Outcome outcome = run({QStringLiteral("--retry-failed"), file});
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    if (badLine > 0) {
        QCOMPARE(outcome.status, 2);
        QCOMPARE(
            outcome.err.trimmed(),
            QStringLiteral("quorvane-cli: %1: not a run record (line %2)").arg(file).arg(badLine));
        // A refused file must not leave a new run record behind either.
        QVERIFY(m_home->records().isEmpty());
    } else {
        QVERIFY2(outcome.status == 0, qPrintable(outcome.out + outcome.err));
    }
    // Checked for both kinds of row; for a refused file the expected list is empty, so no engine
    // may have been asked.
    QCOMPARE(paths(), sent);
}

// Brings a single record to hold all four fates: A succeeds, Gone fails with 404, Slow is stopped
// while waiting and Later is never reached. The retry must take the last three.
void tst_RetryFailed::stoppedAndUnsentEnginesAreRunAgain()
{
#ifndef Q_OS_UNIX
    QSKIP("Ctrl+C is sent as the POSIX signal SIGINT");
#else
    m_home->writeEngines({engine(QStringLiteral("A"), QStringLiteral("/a")),
                          engine(QStringLiteral("Gone"), QStringLiteral("/gone")),
                          engine(QStringLiteral("Slow"), QStringLiteral("/slow")),
                          engine(QStringLiteral("Later"), QStringLiteral("/c"))});
    m_server.setAnswer("/gone", LoopbackServer::Answer::withStatus(404));
    m_server.setAnswer("/slow", LoopbackServer::Answer::hang());
    QProcess process;
    m_home->start(
        process,
        {QStringLiteral("run"), m_session, QStringLiteral("--password-from-env"), kPasswordVar},
        {{kPasswordVar, QStringLiteral("pw")}});
    // The third request is the one to Slow, which never gets an answer. Waiting for it makes sure
    // that A and Gone were asked before the signal and that Later was not.
    QVERIFY(m_server.waitForRequests(3, 20000));
    ::kill(pid_t(process.processId()), SIGINT);
    QCOMPARE(Home::finish(process).status, 1);

    m_server.clearRequests();
    // Only Slow's answer changes; Gone keeps its 404, so the retry has one engine that fails
    // again.
    m_server.setAnswer("/slow", LoopbackServer::Answer::ok("<html>now</html>"));
    const QString record = m_home->records().first();
    const Outcome again = run({QStringLiteral("--retry-failed"), record});
    QVERIFY2(again.finished, qPrintable(again.err));
    // The engines come in catalogue order and without A, which had succeeded.
    QCOMPARE(paths(), (QStringList {"/gone", "/slow", "/c"}));
    QVERIFY2(again.out.startsWith(QStringLiteral("Running again 3 engines of ") + record
                                  + QStringLiteral(": 1 Unsuccess, 1 stopped, 1 not sent.\n")),
             qPrintable(again.out));
    QCOMPARE(again.status, 1); // Gone fails again
#endif
}

// Goes through three runs: a full one with two failures, a retry of just those two, and a retry of
// the retry's own record, which has none left.
void tst_RetryFailed::retryFailedRunsOnlyTheFailed()
{
    m_home->writeEngines({engine(QStringLiteral("First"), QStringLiteral("/a")),
                          engine(QStringLiteral("Second"), QStringLiteral("/later")),
                          engine(QStringLiteral("Third"), QStringLiteral("/b")),
                          engine(QStringLiteral("Fourth"), QStringLiteral("/later2"))});
    m_server.setAnswer("/later", LoopbackServer::Answer::withStatus(503));
    m_server.setAnswer("/later2", LoopbackServer::Answer::withStatus(500));
    QCOMPARE(run({}).status, 1);
    // The home has seen one run so far, so this is that run's record.
    const QString record = m_home->records().first();

    m_server.clearRequests();
    // The failing engines now answer, so a second failure could only come from the retry itself.
    m_server.setAnswer("/later", LoopbackServer::Answer::ok("fine now"));
    m_server.setAnswer("/later2", LoopbackServer::Answer::ok("fine now"));
    const Outcome retry = run({QStringLiteral("--retry-failed"), record});
    QVERIFY2(retry.finished, qPrintable(retry.err));
    QCOMPARE(retry.status, 0);
    QCOMPARE(paths(), (QStringList {"/later", "/later2"}));
    // Kinds that no engine falls into are not named: the sentence ends right after the 2 failures,
    // with no "0 stopped".
    QVERIFY2(retry.out.contains(QStringLiteral(": 2 Unsuccess.\n")), qPrintable(retry.out));

    // A record with no failure leaves nothing to run again.
    m_server.clearRequests();
    const Outcome clean = run({QStringLiteral("--retry-failed"), m_home->records().last()});
    QCOMPARE(clean.status, 0);
    // Having nothing to do is a success with status 0, and it must not fall back to running the
    // whole catalogue.
    QCOMPARE(m_server.requestCount(), 0);
    QVERIFY(clean.out.contains(QStringLiteral("nothing to run again")));
}

QTEST_GUILESS_MAIN(tst_RetryFailed)
#include "tst_RetryFailed.moc"
