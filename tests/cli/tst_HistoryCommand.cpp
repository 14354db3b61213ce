// quorvane-cli history, and run --retry-failed with a run of the history, started as processes
// against loopback engines: the runs listed, a run's engines, a URL's and an engine's answers,
// JSON, and a damaged ledger that stops no run.
#include "CliTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

using namespace CliTestKit;

namespace {

// The ampersand and the space are changed when the password is encoded into a query. The tests
// look for the leading "S3cr", which reads the same encoded or not.
const QString kPassword = QStringLiteral("S3cr&t pw");

} // namespace

// Each test starts from an empty history in a new home, so runs are numbered from 1 and the tests
// can name them by number.
class tst_HistoryCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void historyAnswersFromTheLedger();
    void retryFailedTakesARunOfTheHistory();
    void badQuestionsAreRefused_data();
    void badQuestionsAreRefused();
    void damagedLedgerStopsNoRun();

private:
    // Sends the session to both engines, with further options put after the fixed ones. The exit
    // status is 1 while Beta is refused and 0 once all engines asked have accepted.
    Outcome runOnce(const QStringList &more = {}) const
    {
        return m_home->run(QStringList {QStringLiteral("run"), m_session,
                                        QStringLiteral("--password-from-env"),
                                        QStringLiteral("QV_TEST_PASSWORD")}
                               + more,
                           {{QStringLiteral("QV_TEST_PASSWORD"), kPassword}});
    }
    Outcome history(const QStringList &more = {}) const
    {
        return m_home->run(QStringList {QStringLiteral("history")} + more);
    }

    std::unique_ptr<Home> m_home;
    // Lies inside the home, so it must be written again whenever m_home is replaced.
    QString m_session;
    LoopbackServer m_server;
};

void tst_HistoryCommand::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
}

// The server is shared by all tests and some of them turn /no into a success, so both answers are
// set again here. A plain run then gives one success, Alpha, and one failure, Beta with 403.
void tst_HistoryCommand::init()
{
    m_home = std::make_unique<Home>();
    QVERIFY(m_home->isValid());
    m_session = m_home->writeSession();
    m_server.clearRequests();
    m_server.setAnswer("/ok", LoopbackServer::Answer::ok("<html>thanks</html>"));
    m_server.setAnswer("/no", LoopbackServer::Answer::withStatus(403, "<html>no</html>"));
    // The password is part of what is sent; otherwise finding no trace of it in the ledger would
    // prove nothing.
    const QString tmpl = QStringLiteral("url=<url>&key=<password>");
    m_home->writeEngines({{QStringLiteral("Alpha"), QStringLiteral("GET"),
                           m_server.url(QStringLiteral("/ok")), tmpl},
                          {QStringLiteral("Beta"), QStringLiteral("GET"),
                           m_server.url(QStringLiteral("/no")), tmpl}});
}

// Makes two runs that differ only in Beta's answer, 403 and then 200, and asks the history about
// them in four ways: all runs, one run, one engine and one URL.
void tst_HistoryCommand::historyAnswersFromTheLedger()
{
    QCOMPARE(runOnce().status, 1);
    m_server.setAnswer("/no", LoopbackServer::Answer::ok("fine now"));
    QCOMPARE(runOnce().status, 0);

    const Outcome list = history();
    QVERIFY2(list.finished && list.status == 0, qPrintable(list.err));
    const QStringList lines = list.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QLatin1String("Run 2 ")), qPrintable(lines.at(0)));
    QVERIFY(lines.at(0).contains(QLatin1String("cli")));
    QVERIFY(lines.at(0).contains(QLatin1String("http://www.site.example/")));
    QVERIFY(lines.at(0).endsWith(QLatin1String("2 succeeded, 0 failed")));
    QVERIFY(lines.at(1).endsWith(QLatin1String("1 succeeded, 1 failed")));

    // Run 1 keeps the outcome it had, although Beta has accepted since.
    const Outcome first = history({QStringLiteral("--run"), QStringLiteral("1")});
    QCOMPARE(first.status, 0);
    QVERIFY(first.out.contains(QLatin1String("Success   Alpha (HTTP 200")));
    QVERIFY2(first.out.contains(QLatin1String("Unsuccess Beta (HTTP 403")), qPrintable(first.out));

    // Beta was asked once in each run, so the array has two rows.
    const Outcome beta =
        history({QStringLiteral("--engine"), QStringLiteral("Beta"), QStringLiteral("--json")});
    QCOMPARE(beta.status, 0);
    const QJsonArray rows = QJsonDocument::fromJson(beta.out.toUtf8()).array();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)[QStringLiteral("run")].toInt(), 2); // newest first
    QCOMPARE(rows.at(0)[QStringLiteral("outcome")].toString(), QStringLiteral("Success"));
    QCOMPARE(rows.at(1)[QStringLiteral("httpStatus")].toInt(), 403);
    QCOMPARE(rows.at(1)[QStringLiteral("url")].toString(),
             QStringLiteral("http://www.site.example/"));

    const Outcome page =
        history({QStringLiteral("--url"), QStringLiteral("http://www.site.example/")});
    // Two runs with two engines each give four lines for the URL.
    QCOMPARE(page.out.trimmed().split(u'\n').size(), 4);
    // The key was masked before it reached the ledger.
    for (const QString &name : QDir(m_home->dataDirectory()).entryList({"ledger.sqlite*"}))
        QVERIFY(!Home::read(m_home->dataDirectory() + name).contains("S3cr"));
    QVERIFY(!beta.out.contains(QLatin1String("S3cr")));
}

// The number after --retry-failed is the one that history shows. Of run 1 only Beta failed, so the
// retry sends a single request, to /no, and leaves Alpha alone.
void tst_HistoryCommand::retryFailedTakesARunOfTheHistory()
{
    QCOMPARE(runOnce().status, 1);
    m_server.clearRequests();
    m_server.setAnswer("/no", LoopbackServer::Answer::ok("fine now"));
    const Outcome retry = runOnce({QStringLiteral("--retry-failed"), QStringLiteral("1")});
    QVERIFY2(retry.finished && retry.status == 0, qPrintable(retry.err));
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.requests().first().path(), QByteArray("/no"));
    // The retry succeeded: nothing is left to send again from it.
    m_server.clearRequests();
    // The retry was itself recorded, as run 2, with Beta's success as its only answer. Retrying it
    // sends nothing and still ends with 0.
    const Outcome clean = runOnce({QStringLiteral("--retry-failed"), QStringLiteral("2")});
    QCOMPARE(clean.status, 0);
    QCOMPARE(m_server.requestCount(), 0);
}

// Qt Test calls this function before init(), when the home of the row does not exist yet. The rows
// write @session instead, and the test puts in the real path.
void tst_HistoryCommand::badQuestionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("run not in the history")
        << QStringList {"history", "--run", "99"} << "run 99 is not in the history";
    QTest::newRow("run is no number") << QStringList {"history", "--run", "x"} << "--run needs";
    // An empty value is refused; it is not taken as no filter, which would list everything.
    QTest::newRow("empty URL") << QStringList {"history", "--url", ""} << "need a value";
    QTest::newRow("history takes no session")
        << QStringList {"history", "a.qvr"} << "takes no argument";
    QTest::newRow("retry of a run not in the history")
        << QStringList {"run", "@session", "--retry-failed", "42", "--password-from-env", "QV"}
        << "run 42 is not in the history";
}

void tst_HistoryCommand::badQuestionsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Rows without the placeholder pass through unchanged.
    arguments.replaceInStrings(QStringLiteral("@session"), m_session);
    // The variable is set for every row, so a missing password cannot be what the retry row is
    // refused for.
    const Outcome outcome = m_home->run(arguments, {{QStringLiteral("QV"), kPassword}});
    QCOMPARE(outcome.status, 2);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    // One line break means one message and no usage text after it.
    QCOMPARE(outcome.err.count(u'\n'), 1);
}

// A ledger that cannot be read costs the old history but not the run: the engines are still asked
// and the exit status depends on their answers alone.
void tst_HistoryCommand::damagedLedgerStopsNoRun()
{
    // Written before the first run, so the program finds 1700 bytes of plain text where its
    // database should be.
    Home::write(m_home->dataDirectory() + QStringLiteral("ledger.sqlite"),
                QByteArray("no database here\n").repeated(100));
    const Outcome run = runOnce();
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.status, 1); // Beta's 403, as without a ledger
    // The user is told once, not again for each engine.
    QCOMPARE(run.err.count(QLatin1String("set aside")), 1);
    QVERIFY(run.out.contains(QLatin1String("Record: ")));
    // The history starts anew: the run just made is number 1 in a fresh ledger, and reading it
    // brings no second complaint.
    const Outcome list = history();
    QCOMPARE(list.status, 0);
    QVERIFY(list.err.isEmpty());
    QVERIFY(list.out.startsWith(QLatin1String("Run 1 ")));
}

QTEST_GUILESS_MAIN(tst_HistoryCommand)
#include "tst_HistoryCommand.moc"
