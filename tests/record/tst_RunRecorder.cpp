// The run record of a run started as the windows start it (clsMain::startRun): a line per
// engine however it was decided, the user's Skip, a click inside a slot and closing the window
// included; appended batch by batch, whole lines only on a full disk; and reading it back.
#include "app/clsMain.h"
#include "record/RunRecordFile.h"
#include "record/RunRecordWriter.h"

#include "EventWaits.h"
#include "Fixtures.h"
#include "FullDisk.h"
#include "LoopbackServer.h"
#include "SyncCounter.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Runs clsMain against a loopback server and reads the resulting record back through
// RunRecordFile. makeCore() gives each run a temporary data folder with its own engine list and
// settings; startRun() then creates the run and its recorder, and the tests attach their signal
// spies only after it returns. The server is shared by the run tests, with the answers set in
// initTestCase(), so its request count goes on from one test to the next. The tests of the writer
// and of the parser need no run: they work on bytes directly.
class tst_RunRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowRunKeepsARecord();
    void closingTheWindowMidRunRecordsTheEngineInFlight();
    void decisionInsideAChangedSlotIsRecorded();
    void recordIsAppendedNotRewritten();
    void writerKeepsWholeLinesOnAFullDisk_data();
    void writerKeepsWholeLinesOnAFullDisk();
    void readingARecord_data();
    void readingARecord();

private:
    // The order of the members matters: they are destroyed from last to first, so clsMain goes
    // before the settings it was given, and the folder is removed last.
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
    // Standard locations now point to Qt's test folders, which keeps the tests away from the
    // user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
    m_server.setAnswer("/ok", LoopbackServer::Answer::ok("<html>thanks</html>"));
    // An engine sent to this address stays in flight, which gives a test time to skip it or to end
    // the run.
    m_server.setAnswer("/hang", LoopbackServer::Answer::hang());
}

// Takes the engine lines as quoted fields, each line closed by CR LF, and adds the END line
// itself. The fields that vary here are the first, the name, and the last three: method, address
// and data. Loading comes before selecting, so that there are engines to select.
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
    c->settings->sync(); // now, not from the event loop in the middle of the run
    c->core = std::make_unique<clsMain>(data, *c->settings);
    c->core->readPreferences();
    c->core->display();
    c->core->loadEngines(QStringLiteral("Business"), QStringLiteral("Business Site"));
    c->core->selection().selectAllEngines();
    return c;
}

// The password is a word that occurs nowhere else in the test data, so finding it in a record can
// only mean that masking failed.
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
    // Two is in flight at this point, so the click decides Two, as Unsuccess with the failure
    // "skipped", and the run goes on to Three.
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
    // The size is that of the real body: "p=hunter2" has 9 bytes, while the masked "p=*****" would
    // have 7.
    QCOMPARE(entries->at(2).bodySize, qint64(strlen("p=hunter2")));
    // Searches the raw file rather than the parsed entries, so the password would be found in
    // whatever field it stood.
    QVERIFY(!Fixtures::readBytes(recorder->path()).contains("hunter2"));
    // What the recorder holds in memory must equal what a later reader gets from the file.
    QCOMPARE(*entries, recorder->entries());
}

void tst_RunRecorder::closingTheWindowMidRunRecordsTheEngineInFlight()
{
    const QByteArray hang = m_server.url(QStringLiteral("/hang")).toUtf8();
    auto c = makeCore("\"Slow\",\"UK\",\"engine\",\"N\",\"GET\",\"" + hang
                      + "\",\"t=<title>\"\r\n"
                        "\"Never\",\"UK\",\"engine\",\"N\",\"GET\",\""
                      + hang + "\",\"t=<title>&p=<password>\"\r\n");
    // Earlier tests have already raised the server's count, so the wait below is measured from
    // here.
    const int before = m_server.requestCount();
    c->core->startRun(profile());
    // The spy comes after startRun(), yet misses nothing: the first engine does not answer, so
    // both entries are recorded later.
    QSignalSpy recorded(c->core->runRecorder(), &RunRecorder::recorded);
    QVERIFY(m_server.waitForRequests(before + 1, 10000));
    // Fetched before the run ends, so that reading the file does not depend on the recorder still
    // being there.
    const QString path = c->core->runRecorder()->path();
    // The file is read straight after this call, with no event loop in between, so both lines must
    // be on disk when it returns.
    c->core->endRun();
    const auto entries = RunRecordFile::read(path);
    QVERIFY(entries);
    QCOMPARE(entries->size(), 2);
    QCOMPARE(recorded.size(), 2);
    QCOMPARE(entries->at(0).engine, QStringLiteral("Slow"));
    QCOMPARE(entries->at(0).outcome, QStringLiteral("Stopped"));
    QCOMPARE(entries->at(0).failure, QStringLiteral("stopped"));
    // The engine never reached tells what it would have been sent, the password masked.
    QCOMPARE(entries->at(1).engine, QStringLiteral("Never"));
    QCOMPARE(entries->at(1).outcome, QStringLiteral("Stopped"));
    QCOMPARE(entries->at(1).failure, QStringLiteral("not sent"));
    QCOMPARE(entries->at(1).address, QString::fromUtf8(hang) + QStringLiteral("?t=Site&p=*****"));
    // Both entries have the outcome Stopped; the failure text is what sorts Slow under stopped and
    // Never under not sent.
    const RunRecordFile::RetryEngines retry = RunRecordFile::retryEngines(*entries);
    QCOMPARE(retry.names, (QStringList {"Slow", "Never"}));
    QCOMPARE(retry.stopped, 1);
    QCOMPARE(retry.notSent, 1);
    QCOMPARE(retry.unsuccess, 0);
}

void tst_RunRecorder::decisionInsideAChangedSlotIsRecorded()
{
    // Two is refused; a slot of changed() that sees it skips at once, which decides Three
    // before the run has told of Three's row.
    const QByteArray ok = m_server.url(QStringLiteral("/ok")).toUtf8();
    const QByteArray hang = m_server.url(QStringLiteral("/hang")).toUtf8();
    // Nothing listens on a closed port, so the connection is refused without waiting for a
    // time-out.
    const QByteArray refused = "http://127.0.0.1:" + QByteArray::number(closedPort()) + "/x";
    auto c = makeCore("\"One\",\"UK\",\"engine\",\"N\",\"GET\",\"" + ok
                      + "\",\"t=<title>\"\r\n\"Two\",\"UK\",\"engine\",\"N\",\"GET\",\"" + refused
                      + "\",\"t=<title>\"\r\n\"Three\",\"UK\",\"engine\",\"N\",\"GET\",\"" + hang
                      + "\",\"t=<title>\"\r\n\"Four\",\"UK\",\"engine\",\"N\",\"GET\",\"" + ok
                      + "\",\"t=<title>\"\r\n");
    SubmissionRun &run = c->core->startRun(profile());
    QSignalSpy ended(&run, &SubmissionRun::runEnded);
    QSignalSpy decided(&run, &SubmissionRun::engineDecided);
    bool clicked = false;
    connect(&run, &SubmissionRun::changed, this, [&] {
        // Rows count from 1, so status(2) is Two's. The flag is set before the click because the
        // click may emit changed() again, and a second pass through this slot would skip another
        // engine.
        if (!clicked && run.statusList().status(2) == QLatin1String("Unsuccess")) {
            clicked = true;
            run.clickCommand1(1);
        }
    });
    QVERIFY(ended.wait(10000));
    QVERIFY(clicked);
    QStringList decidedRows;
    for (const QList<QVariant> &signal : decided)
        decidedRows << signal.at(0).toString();
    // Each row must be told once and in order, even though Three is decided while the news of Two
    // is still being delivered.
    QCOMPARE(decidedRows, (QStringList {"1", "2", "3", "4"}));
    const auto entries = RunRecordFile::read(c->core->runRecorder()->path());
    QVERIFY(entries);
    QStringList lines;
    for (const RunRecordEntry &e : *entries)
        lines << e.engine + u' ' + e.outcome + u' ' + e.failure;
    // A success has an empty failure, which is why the first and last texts end in a space.
    QCOMPARE(lines,
             (QStringList {"One Success ", "Two Unsuccess refused", "Three Unsuccess skipped",
                           "Four Success "}));
}

void tst_RunRecorder::recordIsAppendedNotRewritten()
{
    // More engines than a batch holds, so the record is written more than once.
    QByteArray engines;
    const QByteArray ok = m_server.url(QStringLiteral("/ok")).toUtf8();
    // One full batch and six lines more, so at least two writes are needed.
    const int count = RunRecorder::kBatchLines + 6;
    // The last engine's answer is kept back until the first batch has been looked at.
    const QByteArray held = m_server.url(QStringLiteral("/held")).toUtf8();
    m_server.setAnswer("/held", LoopbackServer::Answer::ok("<html>thanks</html>").heldBack());
    for (int i = 1; i <= count; ++i)
        engines += "\"E" + QByteArray::number(i) + "\",\"UK\",\"engine\",\"N\",\"GET\",\""
            + (i == count ? held : ok) + "\",\"t=<title>\"\r\n";
    auto c = makeCore(engines);
    // Taken after makeCore(), whose own syncing of the settings must not be counted with the
    // run's.
    const int syncs = SyncCounter::count();
    SubmissionRun &run = c->core->startRun(profile());
    const QString path = c->core->runRecorder()->path();
    QSignalSpy ended(&run, &SubmissionRun::runEnded);
    // The held request belongs to the last engine; once it has arrived, the lines of the engines
    // before it can be looked at while the run is still open.
    QVERIFY(runUntil([&] { return m_server.heldCount() == 1; }, 10000));
    const QByteArray first = Fixtures::readBytes(path);
    // A full batch at least, or what the batch timer has written since; the last line is to come.
    QVERIFY(first.count('\n') >= RunRecorder::kBatchLines && first.count('\n') < count);
    struct stat before {
    };
    // Keeps the inode number, which stays the same when a file is appended to but changes when a
    // new file is renamed over it.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QCOMPARE(m_server.releaseHeld(), 1);
    QVERIFY(ended.wait(20000));
    struct stat after {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    // The same file grown, not a new one put in its place.
    QCOMPARE(after.st_ino, before.st_ino);
    const QByteArray last = Fixtures::readBytes(path);
    // The bytes seen in mid-run must stand unchanged at the start of the finished file.
    QVERIFY(last.startsWith(first));
    QCOMPARE(last.count('\n'), count);
#ifdef Q_OS_LINUX
    // One sync for the record at the end; the clean answer pages are written without one.
    QCOMPARE(SyncCounter::count() - syncs, 1);
#else
    Q_UNUSED(syncs);
#endif
}

// Each batch is 100 bytes long. A limit of 150 holds the first batch and half of the second, and a
// limit of 50 only half of the first, so the cut falls inside a line in both cases.
void tst_RunRecorder::writerKeepsWholeLinesOnAFullDisk_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("appended"); // batches whose lines are in the file
    QTest::newRow("room for both") << qint64(1 << 20) << 2;
    QTest::newRow("second batch cut") << qint64(150) << 1;
    QTest::newRow("first batch cut") << qint64(50) << 0;
}

void tst_RunRecorder::writerKeepsWholeLinesOnAFullDisk()
{
#ifndef Q_OS_UNIX
    QSKIP("the full disk is a file-size limit of a POSIX child process");
#else
    QFETCH(qint64, limit);
    QFETCH(int, appended);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.jsonl"));
    const QByteArray batch1 = QByteArray(99, 'a') + '\n';
    const QByteArray batch2 = QByteArray(99, 'b') + '\n';
    // The lambda runs under the size limit in a child process and reports back through its return
    // value alone; the file is then examined here, without the limit.
    const FullDisk::Outcome outcome = FullDisk::run(limit, [&] {
        RunRecordWriter writer(path);
        // Each result is stored on its own, so the second append is tried even after the first has
        // failed, and close() is called whatever the two returned.
        const bool one = writer.append(batch1);
        const bool two = writer.append(batch2);
        // A later batch that fits is not written after a cut one: it would stand on no line.
        return writer.close() && one && two;
    });
    QCOMPARE(outcome,
             appended == 2 ? FullDisk::Outcome::ReportedSuccess
                           : FullDisk::Outcome::ReportedFailure);
    const QByteArray bytes = Fixtures::readBytes(path);
    // Indexed by the number of batches kept. With the limit of 150 the file must hold exactly 100
    // bytes: the 50 bytes of the second batch that would fit may not remain.
    QCOMPARE(bytes, (QList<QByteArray> {QByteArray(), batch1, batch1 + batch2}).at(appended));
#endif
}

void tst_RunRecorder::readingARecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("engines");
    QTest::addColumn<int>("badLine");
    // These lines carry two or three of the ten keys, so a reader must accept an entry whose other
    // keys are absent.
    const QByteArray a = R"({"engine":"A","outcome":"Success"})";
    const QByteArray b = R"({"engine":"B","outcome":"Unsuccess","failure":"refused"})";
    const QByteArray c = R"({"engine":"C","outcome":"Stopped","failure":"not sent"})";
    QTest::newRow("whole lines") << a + '\n' + b + '\n' + c + '\n'
                                 << QStringList {"A", "B", "C"} << 0;
    // The first 12 bytes of c end just after the letter C, inside the engine's name. As the last
    // line of the file it is dropped without making the record bad.
    QTest::newRow("last line cut off")
        << a + '\n' + b + '\n' + c.left(12) << QStringList {"A", "B"} << 0;
    // Only the final newline is missing here; the object is complete, so its entry is kept.
    QTest::newRow("last line whole without its end") << a + '\n' + b << QStringList {"A", "B"} << 0;
    QTest::newRow("blank lines and CR LF") << "\r\n" + b + "\r\n\n" << QStringList {"B"} << 0;
    QTest::newRow("engine twice") << b + '\n' + b + '\n' << QStringList {"B", "B"} << 0;
    QTest::newRow("empty") << QByteArray() << QStringList {} << 0;
    // One foreign line spoils the whole record: no entries come back, not even B from the good
    // line before it, and badLine is 2, counted from 1.
    QTest::newRow("foreign line") << b + "\n[1,2]\n" + a + '\n' << QStringList {} << 2;
    QTest::newRow("object of another kind") << "{\"x\":1}\n" + b << QStringList {} << 1;
    // The same kind of cut is an error when further lines follow it, since only the last line may
    // be incomplete.
    QTest::newRow("cut-off line inside") << b + '\n' + a.left(9) + '\n' + b << QStringList {} << 2;
    // The last line is forgiven only as the beginning of an entry, and this text does not start
    // with a brace.
    QTest::newRow("text as last line") << b + "\nthe end" << QStringList {} << 2;
}

void tst_RunRecorder::readingARecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, engines);
    QFETCH(int, badLine);
    const RunRecordFile::Contents contents = RunRecordFile::parse(bytes);
    QStringList names;
    for (const RunRecordEntry &e : contents.entries)
        names << e.engine;
    QCOMPARE(names, engines);
    QCOMPARE(contents.badLine, badLine);
    // A badLine of 0 means that no line was bad, so an empty file counts as read, with no entries.
    QCOMPARE(contents.status,
             badLine ? RunRecordFile::Contents::Status::NotARecord
                     : RunRecordFile::Contents::Status::Read);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.jsonl"));
    QVERIFY(Fixtures::writeBytes(path, bytes));
    // read() folds the result into an optional, which has a value for an empty record and none for
    // a bad one.
    QCOMPARE(RunRecordFile::read(path).has_value(), badLine == 0);
    // A file that does not exist has a status of its own, apart from one that could be read but is
    // not a record.
    QCOMPARE(RunRecordFile::load(dir.filePath(QStringLiteral("none.jsonl"))).status,
             RunRecordFile::Contents::Status::Unreadable);
}

QTEST_GUILESS_MAIN(tst_RunRecorder)
#include "tst_RunRecorder.moc"
