// The run record of a run started as the windows start it (clsMain::startRun): a line per
// engine however it was decided, the user's Skip and closing the window included, and reading
// a record back.
#include "app/clsMain.h"
#include "record/RunRecordFile.h"

#include "Fixtures.h"
#include "LoopbackServer.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_RunRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowRunKeepsARecord();
    void closingTheWindowMidRunRecordsTheEngineInFlight();
    void readingARecord_data();
    void readingARecord();

private:
    struct Core {
        QTemporaryDir dir;
        std::unique_ptr<QSettings> settings;
        std::unique_ptr<clsMain> core;
    };
    std::unique_ptr<Core> makeCore(const QByteArray &engines);
    SiteProfile profile() const;

    LoopbackServer m_server;
};

void tst_RunRecorder::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
    m_server.setAnswer("/ok", LoopbackServer::Answer::ok("<html>thanks</html>"));
    m_server.setAnswer("/hang", LoopbackServer::Answer::hang());
}

std::unique_ptr<tst_RunRecorder::Core> tst_RunRecorder::makeCore(const QByteArray &engines)
{
    auto c = std::make_unique<Core>();
    const QString data = c->dir.path() + u'/';
    Fixtures::writeBytes(data + QStringLiteral("engqvr.dat"),
                         engines + "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    c->settings = std::make_unique<QSettings>(c->dir.filePath(QStringLiteral("q.conf")),
                                              QSettings::IniFormat);
    c->settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
    c->settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("5"));
    c->core = std::make_unique<clsMain>(data, *c->settings);
    c->core->readPreferences();
    c->core->display();
    c->core->loadEngines(QStringLiteral("Business"), QStringLiteral("Business Site"));
    c->core->selection().selectAllEngines();
    return c;
}

SiteProfile tst_RunRecorder::profile() const
{
    SiteProfile p;
    p.Title = QStringLiteral("Site");
    p.URL = QStringLiteral("http://www.site.example/");
    p.Password = QStringLiteral("hunter2");
    return p;
}

void tst_RunRecorder::windowRunKeepsARecord()
{
    const QByteArray ok = m_server.url(QStringLiteral("/ok")).toUtf8();
    const QByteArray hang = m_server.url(QStringLiteral("/hang")).toUtf8();
    auto c = makeCore("\"One\",\"UK\",\"engine\",\"N\",\"GET\",\"" + ok
                      + "\",\"t=<title>&p=<password>\"\r\n"
                        "\"Two\",\"UK\",\"engine\",\"N\",\"GET\",\""
                      + hang
                      + "\",\"t=<title>\"\r\n"
                        "\"Three\",\"UK\",\"engine\",\"N\",\"POST\",\""
                      + ok + "\",\"p=<password>\"\r\n");
    SubmissionRun &run = c->core->startRun(profile());
    QSignalSpy ended(&run, &SubmissionRun::runEnded);
    QSignalSpy rows(&run, &SubmissionRun::statusRowAdded);
    // The user skips the engine that does not answer.
    QVERIFY(m_server.waitForRequests(m_server.requestCount() + 2, 10000));
    QCOMPARE(rows.size(), 1); // Two's row; One's came inside startRun
    run.clickCommand1(1);
    QVERIFY(ended.wait(10000));

    RunRecorder *recorder = c->core->runRecorder();
    QVERIFY(recorder);
    QVERIFY(recorder->path().startsWith(c->dir.path() + QStringLiteral("/runs/")));
    const auto entries = RunRecordFile::read(recorder->path());
    QVERIFY(entries);
    QCOMPARE(entries->size(), 3);
    QCOMPARE(entries->at(0).engine, QStringLiteral("One"));
    QCOMPARE(entries->at(0).outcome, QStringLiteral("Success"));
    QCOMPARE(entries->at(0).address, QString::fromUtf8(ok) + QStringLiteral("?t=Site&p=*****"));
    QCOMPARE(entries->at(1).outcome, QStringLiteral("Unsuccess"));
    QCOMPARE(entries->at(1).failure, QStringLiteral("skipped"));
    QCOMPARE(entries->at(2).method, QStringLiteral("POST"));
    QCOMPARE(entries->at(2).bodySize, qint64(strlen("p=hunter2")));
    QVERIFY(!Fixtures::readBytes(recorder->path()).contains("hunter2"));
    QCOMPARE(*entries, recorder->entries());
}

void tst_RunRecorder::closingTheWindowMidRunRecordsTheEngineInFlight()
{
    const QByteArray hang = m_server.url(QStringLiteral("/hang")).toUtf8();
    auto c = makeCore("\"Slow\",\"UK\",\"engine\",\"N\",\"GET\",\"" + hang
                      + "\",\"t=<title>\"\r\n"
                        "\"Never\",\"UK\",\"engine\",\"N\",\"GET\",\""
                      + hang + "\",\"t=<title>\"\r\n");
    const int before = m_server.requestCount();
    c->core->startRun(profile());
    QVERIFY(m_server.waitForRequests(before + 1, 10000));
    const QString path = c->core->runRecorder()->path();
    c->core->endRun();
    const auto entries = RunRecordFile::read(path);
    QVERIFY(entries);
    QCOMPARE(entries->size(), 1);
    QCOMPARE(entries->first().engine, QStringLiteral("Slow"));
    QCOMPARE(entries->first().outcome, QStringLiteral("Stopped"));
    QVERIFY(RunRecordFile::failedEngines(*entries).isEmpty());
}

void tst_RunRecorder::readingARecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("engines");
    QTest::addColumn<QStringList>("failed");
    const QByteArray a = R"({"engine":"A","outcome":"Success"})";
    const QByteArray b = R"({"engine":"B","outcome":"Unsuccess","failure":"refused"})";
    const QByteArray c = R"({"engine":"C","outcome":"Unsuccess"})";
    QTest::newRow("whole lines") << a + '\n' + b + '\n' + c + '\n'
                                 << QStringList {"A", "B", "C"} << QStringList {"B", "C"};
    QTest::newRow("last line cut off")
        << a + '\n' + b + '\n' + c.left(12) << QStringList {"A", "B"} << QStringList {"B"};
    QTest::newRow("foreign lines passed over") << "[1,2]\n{\"x\":1}\n\n" + b + "\r\n"
                                               << QStringList {"B"} << QStringList {"B"};
    QTest::newRow("engine twice") << b + '\n' + b + '\n'
                                  << QStringList {"B", "B"} << QStringList {"B"};
    QTest::newRow("empty") << QByteArray() << QStringList {} << QStringList {};
}

void tst_RunRecorder::readingARecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, engines);
    QFETCH(QStringList, failed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.jsonl"));
    QVERIFY(Fixtures::writeBytes(path, bytes));
    const auto entries = RunRecordFile::read(path);
    QVERIFY(entries);
    QStringList names;
    for (const RunRecordEntry &e : *entries)
        names << e.engine;
    QCOMPARE(names, engines);
    QCOMPARE(RunRecordFile::failedEngines(*entries), failed);
    QVERIFY(!RunRecordFile::read(dir.filePath(QStringLiteral("none.jsonl"))));
}

QTEST_GUILESS_MAIN(tst_RunRecorder)
#include "tst_RunRecorder.moc"
