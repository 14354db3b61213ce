// quorvane-cli update as a process against a loopback update server.
#include "CliTestKit.h"

#include "app/clsMain.h"

#include <QStandardPaths>

using namespace CliTestKit;

// Runs the command line program in a fresh home directory for each row and compares its exit
// status, its output and the files left on disk. One loopback server is shared by the rows, so
// update() clears the recorded requests and sets all three answers again before each run.
// Preferences written into the home lead the child process to that server. One row lets every
// download through and the other refuses the middle file, which shows that a partial download
// changes nothing.
class tst_UpdateCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void update_data();
    void update();

private:
    LoopbackServer m_server;
};

void tst_UpdateCommand::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
}

void tst_UpdateCommand::update_data()
{
    QTest::addColumn<int>("catalogueStatus");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("requestData");
    // The server sends this text without a final line break, so the trailing \r\n expected here
    // shows that the installed file gets one.
    QTest::newRow("all three arrive") << 200 << 0 << QByteArray("[Alpha]\r\nOther=x\r\n");
    QTest::newRow("second one missing") << 404 << 1 << QByteArray("old request data");
}

void tst_UpdateCommand::update()
{
    QFETCH(int, catalogueStatus);
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, requestData);
    Home home;
    QVERIFY(home.isValid());
    // The port is known only once the server listens, so the address goes into the preferences at
    // run time.
    home.setPreferences(
        QStringLiteral("AccessType=1\nTimeOut=5\nUpdateServer=http://127.0.0.1:%1\n")
            .arg(m_server.port()));
    // With old contents in place, the failing row can tell an untouched file from one that was
    // replaced or removed.
    Home::write(home.dataDirectory() + QStringLiteral("catqvr.dat"), "old request data");
    m_server.clearRequests();
    m_server.setAnswer(
        "/quorvane/enginedata/engqvr.dat",
        LoopbackServer::Answer::ok(
            "\"A\",\"UK\",\"engine\",\"N\",\"GET\",\"http://127.0.0.1/a\",\"q=<url>\"\r\n"
            "END,,,,,,"));
    m_server.setAnswer("/quorvane/enginedata/catqvr.dat",
                       catalogueStatus == 200
                           ? LoopbackServer::Answer::ok("[Alpha]\r\nOther=x")
                           : LoopbackServer::Answer::withStatus(404, "Not Found"));
    m_server.setAnswer("/quorvane/enginedata/category.qvr",
                       LoopbackServer::Answer::ok("Arts\r\nBusiness"));

    const Outcome outcome = home.run({QStringLiteral("update")});
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    QCOMPARE(outcome.status, exitStatus);
    QVERIFY(outcome.out.startsWith(EngineDataUpdate::waitMessage()));
    if (exitStatus == 0) {
        QVERIFY(outcome.out.contains(EngineDataUpdate::successMessage()));
        QCOMPARE(m_server.requestCount(), 3);
    } else {
        QVERIFY(outcome.err.startsWith(EngineDataUpdate::errorMessage()));
        // The reason comes with the message.
        QVERIFY2(outcome.err.contains(QStringLiteral("catqvr.dat: the server has no such file")),
                 qPrintable(outcome.err));
        // The refused catqvr.dat ends the run, so one of the three files is not asked for.
        QCOMPARE(m_server.requestCount(), 2);
    }
    // The three files are put in place together, or none of them.
    QCOMPARE(Home::read(home.dataDirectory() + QStringLiteral("engqvr.dat")).startsWith("\"A\""),
             exitStatus == 0);
    // In the failing row engqvr.dat was served with a good answer, yet the old catalogue must
    // still be here and the new engine file must not.
    QCOMPARE(Home::read(home.dataDirectory() + QStringLiteral("catqvr.dat")), requestData);
}

QTEST_GUILESS_MAIN(tst_UpdateCommand)
#include "tst_UpdateCommand.moc"
