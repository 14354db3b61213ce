// What quorvane-cli writes when standard output is no terminal: the lines are held back in
// blocks, yet read in one stream with standard error they stand in the order they were told.
#include "CliTestKit.h"

#include <QStandardPaths>

using namespace CliTestKit;

class tst_CliOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void errorsStandWhereTheyCame();

private:
    LoopbackServer m_server;
};

void tst_CliOutput::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
    m_server.setAnswer("/ok", LoopbackServer::Answer::ok("<html>thanks</html>"));
}

void tst_CliOutput::errorsStandWhereTheyCame()
{
    Home home;
    QVERIFY(home.isValid());
    const QString session = home.writeSession();
    home.writeEngines({{QStringLiteral("Engine 1"), QStringLiteral("GET"), m_server.url("/ok"),
                        QStringLiteral("t=<title>&p=<password>")},
                       {QStringLiteral("Engine 2"), QStringLiteral("GET"), m_server.url("/ok"),
                        QStringLiteral("t=<title>&p=<password>")}});
    // A folder where a report goes: the reports fail after the engines' lines were told.
    const QString reports = home.path(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(reports + QStringLiteral("/report.html")));

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    home.start(process,
               {QStringLiteral("run"), session, QStringLiteral("--password-from-env"),
                QStringLiteral("QV_TEST_PASSWORD"), QStringLiteral("--report-dir"), reports},
               {{QStringLiteral("QV_TEST_PASSWORD"), QStringLiteral("pw")}});
    const Outcome outcome = Home::finish(process);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 1);
    const QStringList lines = outcome.out.split(u'\n');
    QVERIFY2(lines.size() >= 5, qPrintable(outcome.out));
    QVERIFY2(lines.at(0).contains(QStringLiteral("Engine 1")), qPrintable(outcome.out));
    QVERIFY2(lines.at(1).contains(QStringLiteral("Engine 2")), qPrintable(outcome.out));
    QCOMPARE(lines.at(2), QStringLiteral("2 succeeded, 0 failed."));
    QVERIFY2(lines.at(3).startsWith(QStringLiteral("quorvane-cli: the reports could not be")),
             qPrintable(outcome.out));
    QVERIFY2(lines.at(4).startsWith(QStringLiteral("Record: ")), qPrintable(outcome.out));
}

QTEST_GUILESS_MAIN(tst_CliOutput)
#include "tst_CliOutput.moc"
