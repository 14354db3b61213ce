// What a server says back reaches the user's screen and the run record as text, never as a
// secret or a format: the password and the key masked in every form a server may echo them,
// a '%2' in its words kept as it stands. And both programs run without core dumps.
#include "CliTestKit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <sys/resource.h>

using namespace CliTestKit;

namespace {

const QString kPassword = QStringLiteral("S3cr&t pw/x");
const QString kKey = QStringLiteral("a1b2c3d4-e5f6");

// The core-file limit of a running process, as /proc shows it: "0 0" when switched off.
QByteArray coreLimit(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (line.startsWith("Max core file size"))
            return line.mid(26).simplified().left(3);
    }
    return {};
}

} // namespace

class tst_ServerEchoes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void runMasksEchoedPassword_data();
    void runMasksEchoedPassword();
    void checkKeyMasksEchoedKey_data();
    void checkKeyMasksEchoedKey();
    void noCoreDumps_data();
    void noCoreDumps();

private:
    std::unique_ptr<Home> m_home;
    LoopbackServer m_server;
};

void tst_ServerEchoes::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
}

void tst_ServerEchoes::init()
{
    m_home = std::make_unique<Home>();
    QVERIFY(m_home->isValid());
    m_server.clearRequests();
}

void tst_ServerEchoes::runMasksEchoedPassword_data()
{
    // The password goes out as "S3cr%26t+pw%2Fx".
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower-case escapes")
        << QByteArray("Forbidden %2 key=S3cr%26t+pw%2fx") << "Forbidden %2 key=*****";
    QTest::newRow("decoded") << QByteArray("Forbidden S3cr&t pw/x!") << "Forbidden *****!";
    QTest::newRow("space as %20") << QByteArray("Forbidden S3cr%26t%20pw%2Fx") << "Forbidden *****";
}

void tst_ServerEchoes::runMasksEchoedPassword()
{
    QFETCH(QByteArray, reason);
    QFETCH(QString, shown);
    m_server.setAnswer("/echo", LoopbackServer::Answer::withStatus(403, "no").withReason(reason));
    m_home->writeEngines({{QStringLiteral("Echo"), QStringLiteral("GET"),
                           m_server.url(QStringLiteral("/echo")), QStringLiteral("p=<password>")}});
    const Outcome run =
        m_home->run({QStringLiteral("run"), m_home->writeSession(),
                     QStringLiteral("--password-from-env"), QStringLiteral("QV_TEST_PASSWORD")},
                    {{QStringLiteral("QV_TEST_PASSWORD"), kPassword}});
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(m_server.requestCount(), 1);
    QVERIFY(m_server.lastRequest().query().contains("S3cr%26t+pw%2Fx"));
    // The server's words as they came, but for the password.
    QVERIFY2(run.out.contains(QStringLiteral("HTTP 403 ") + shown), qPrintable(run.out));
    QByteArray everything = (run.out + run.err).toUtf8();
    QCOMPARE(m_home->records().size(), 1);
    const QByteArray record = Home::read(m_home->records().first());
    QCOMPARE(QJsonDocument::fromJson(record.split('\n').first()).object().value("reason"),
             QJsonValue(shown));
    everything += record;
    QVERIFY2(!everything.contains("S3cr"), everything.constData());
}

void tst_ServerEchoes::checkKeyMasksEchoedKey_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing, the key as sent")
        << 404 << QByteArray("Gone /e404/a1b2c3d4-e5f6.txt") << "HTTP 404 Gone /e404/*****.txt";
    QTest::newRow("missing, lower-case escapes")
        << 410 << QByteArray("Gone /%61%31b2c3d4-e5f6.txt") << "HTTP 410 Gone /*****.txt";
    QTest::newRow("unreachable, upper-case escapes")
        << 403 << QByteArray("No /%61%31%62%32c3d4-e5f6.txt %2") << "HTTP 403 No /*****.txt %2";
}

void tst_ServerEchoes::checkKeyMasksEchoedKey()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QString, says);
    m_server.setDefaultAnswer(LoopbackServer::Answer::withStatus(status).withReason(reason));
    const Outcome outcome =
        m_home->run({QStringLiteral("check-key"), m_server.url(QStringLiteral("/")),
                     QStringLiteral("--key-from-env"), QStringLiteral("QV_KEY")},
                    {{QStringLiteral("QV_KEY"), kKey}});
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.out.contains(says), qPrintable(outcome.out));
    QVERIFY2(!(outcome.out + outcome.err).contains(QStringLiteral("c3d4")),
             qPrintable(outcome.out));
}

void tst_ServerEchoes::noCoreDumps_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("quorvane-cli") << QStringLiteral(QUORVANE_CLI)
                                  << QStringList {QStringLiteral("check-key"), QString(),
                                                  QStringLiteral("--key-from-env"),
                                                  QStringLiteral("QV_KEY")};
    QTest::newRow("quorvane") << QStringLiteral(QUORVANE_WINDOWS) << QStringList();
}

// Each program, while it runs (the command-line one waiting for a server that never answers,
// the window one at its first start), holds a core-file limit of zero.
void tst_ServerEchoes::noCoreDumps()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    m_server.setDefaultAnswer(LoopbackServer::Answer::hang());
    if (!arguments.isEmpty())
        arguments[1] = m_server.url(QStringLiteral("/"));
    QProcessEnvironment env = m_home->environment();
    env.insert(QStringLiteral("QV_KEY"), kKey);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    // Core files allowed to begin with, so that only the program itself can switch them off.
    process.setChildProcessModifier([] {
        const rlimit any {RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_CORE, &any);
    });
    process.start(program, arguments);
    QVERIFY(process.waitForStarted());
    const bool off = runUntil([&] { return coreLimit(process.processId()) == "0 0"; }, 20000);
    const QByteArray seen = coreLimit(process.processId());
    process.kill();
    process.waitForFinished();
    QVERIFY2(off, seen.constData());
}

QTEST_GUILESS_MAIN(tst_ServerEchoes)
#include "tst_ServerEchoes.moc"
