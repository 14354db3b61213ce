// A run's way into the ledger: the windows' run written as its engines are decided, a batch at
// a time, the password nowhere in the file; the run records imported once; and the history's
// questions, their values bound.
#include "app/clsMain.h"
#include "ledger/LedgerHistory.h"
#include "ledger/LedgerImport.h"
#include "ledger/LedgerInsert.h"

#include "Fixtures.h"
#include "LedgerTestKit.h"
#include "LoopbackServer.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace LedgerTestKit;

// Each test keeps its ledger in a temporary directory of its own. The loopback server is shared,
// but just the test of a window run sends requests to it.
class tst_LedgerWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowRunIsKeptWithoutThePassword();
    void rowsGoInABatchAtATime();
    void everyRowKeepsItsOwnValues_data();
    void everyRowKeepsItsOwnValues();
    void recordsAreImportedOnce();
    void historyQuestions_data();
    void historyQuestions();

private:
    LoopbackServer m_server;
};

void tst_LedgerWriter::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
    // One address accepts and the other refuses, so a single run gives one success and one
    // failure.
    m_server.setAnswer("/ok", LoopbackServer::Answer::ok("<html>thanks</html>"));
    m_server.setAnswer("/no", LoopbackServer::Answer::withStatus(403, "<html>no</html>"));
}

// Drives a whole run through clsMain, as the windows do: an engine list is written, both engines
// are selected, and a profile with a password is submitted. The ledger is then opened separately,
// after clsMain is gone, to see what was kept.
void tst_LedgerWriter::windowRunIsKeptWithoutThePassword()
{
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    const QByteArray ok = m_server.url(QStringLiteral("/ok")).toUtf8();
    const QByteArray no = m_server.url(QStringLiteral("/no")).toUtf8();
    // One engine sends its parameters by GET and the other by POST, and both include the password,
    // so it could leak from an address as well as from a body. The END record closes the list.
    Fixtures::writeBytes(data + QStringLiteral("engqvr.dat"),
                         "\"One\",\"UK\",\"engine\",\"N\",\"GET\",\"" + ok
                             + "\",\"t=<title>&p=<password>\"\r\n"
                               "\"Two\",\"UK\",\"engine\",\"N\",\"POST\",\""
                             + no
                             + "\",\"p=<password>\"\r\n"
                               "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    QSettings settings(dir.filePath(QStringLiteral("q.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
    {
        clsMain core(data, settings);
        core.readPreferences();
        core.display();
        // Watched from before the run starts, so a failure to keep any part of it is seen.
        QSignalSpy notKept(&core, &clsMain::historyNotKept);
        core.loadEngines(QStringLiteral("Business"), QStringLiteral("Business Site"));
        core.selection().selectAllEngines();
        SiteProfile profile;
        profile.Title = QStringLiteral("Site");
        profile.URL = QStringLiteral("http://www.site.example/");
        profile.Password = QStringLiteral("hunter2");
        SubmissionRun &run = core.startRun(profile, QStringLiteral("/home/ann/site.qvr"));
        QSignalSpy ended(&run, &SubmissionRun::runEnded);
        // Waiting runs the event loop, which the requests and their answers need; ten seconds is
        // the limit.
        QVERIFY(ended.wait(10000));
        core.endRun();
        QVERIFY(notKept.isEmpty());
    }
    Ledger ledger(data);
    const auto runs = LedgerHistory::runs(ledger.database());
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().frontEnd, QStringLiteral("window"));
    QCOMPARE(runs.first().sessionFile, QStringLiteral("/home/ann/site.qvr"));
    QCOMPARE(runs.first().siteUrl, QStringLiteral("http://www.site.example/"));
    QCOMPARE(runs.first().engineCount, 2);
    QCOMPARE(runs.first().successCount, 1);
    QCOMPARE(runs.first().failureCount, 1);
    QVERIFY(runs.first().endedAt.isValid());
    QVERIFY(QFileInfo::exists(data + QStringLiteral("runs/") + runs.first().recordFile));

    const auto rows = LedgerHistory::submissions(ledger.database(), {{}, {}, runs.first().id});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).engine, QStringLiteral("One"));
    // The title is filled in as sent, while the password's value is replaced by asterisks.
    QCOMPARE(rows.at(0).address, QString::fromUtf8(ok) + QStringLiteral("?t=Site&p=*****"));
    QCOMPARE(rows.at(0).url, QStringLiteral("http://www.site.example/"));
    QCOMPARE(rows.at(1).httpStatus, 403);
    QCOMPARE(rows.at(1).method, QStringLiteral("POST"));
    // Two answered 403 and One succeeded, so Two alone is left to try again.
    QCOMPARE(LedgerHistory::enginesToRetry(ledger.database(), runs.first().id),
             QStringList {QStringLiteral("Two")});
    // The pattern takes in the files SQLite keeps beside the database, such as the write-ahead
    // log, where text may stand before it reaches the main file.
    for (const QString &name : QDir(data).entryList({QStringLiteral("ledger.sqlite*")}))
        QVERIFY2(!Fixtures::readBytes(data + name).contains("hunter2"), qPrintable(name));
}

// Follows the row count through the three ways a batch goes in: it is full, its time has come, or
// the run finishes. The count is asked after each step.
void tst_LedgerWriter::rowsGoInABatchAtATime()
{
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    Ledger ledger(data);
    const QString file = ledger.path();
    // Counts through a separate connection, so rows the writer still holds in memory are not
    // included.
    const auto count = [&] {
        return ask(file, QStringLiteral("SELECT count(*) FROM submissions")).toInt();
    };
    LedgerWriter writer(ledger, run());
    // Stops one row short of a full batch, so nothing may be in the file yet.
    for (int i = 0; i < LedgerWriter::kBatchRows - 1; ++i)
        writer.add(entry(QStringLiteral("E%1").arg(i), RunRecordEntry::kSuccess));
    QCOMPARE(count(), 0);
    // This row completes the batch, which must be stored before add() returns, as no event loop
    // runs before the count.
    writer.add(entry(QStringLiteral("Full"), RunRecordEntry::kSuccess));
    QCOMPARE(count(), LedgerWriter::kBatchRows);
    // A row alone waits for the batch's moment, then goes in by itself.
    writer.add(entry(QStringLiteral("Late"), RunRecordEntry::kUnsuccess, 403));
    QCOMPARE(count(), LedgerWriter::kBatchRows);
    // Runs the event loop while it waits; a write put off to a later moment could not happen
    // without it.
    QTRY_COMPARE_WITH_TIMEOUT(count(), LedgerWriter::kBatchRows + 1, 5000);
    writer.add(entry(QStringLiteral("Last"), RunRecordEntry::kSuccess));
    writer.finish();
    // The full batch, Late and Last make kBatchRows + 2, so finish() did not wait for a batch to
    // fill.
    QCOMPARE(count(), LedgerWriter::kBatchRows + 2);
    // A row added after the end is dropped: neither the count nor the run's totals below include
    // it.
    writer.add(entry(QStringLiteral("After"), RunRecordEntry::kSuccess));
    QCOMPARE(count(), LedgerWriter::kBatchRows + 2);
    const auto kept = LedgerHistory::run(ledger.database(), writer.runId());
    QVERIFY(kept);
    // The first batch and Last are the successes; Late, with its 403, is the one failure.
    QCOMPARE(kept->successCount, LedgerWriter::kBatchRows + 1);
    QCOMPARE(kept->failureCount, 1);
    QVERIFY(kept->endedAt.isValid());
}

void tst_LedgerWriter::everyRowKeepsItsOwnValues_data()
{
    QTest::addColumn<int>("rows");
    // Around the statement of many rows: alone, one short, whole, and whole ones with a rest.
    for (const int rows :
         {1, LedgerInsert::kChunk - 1, LedgerInsert::kChunk, 2 * LedgerInsert::kChunk + 3})
        QTest::addRow("%d", rows) << rows;
}

// Writes rows whose fields are all set, in one call, and compares them after reading. An error in
// how values are laid out across a statement of many rows would show as a value in the wrong row
// or column.
void tst_LedgerWriter::everyRowKeepsItsOwnValues()
{
    QFETCH(int, rows);
    QTemporaryDir dir;
    Ledger ledger(dir.path() + u'/');
    QVector<LedgerSubmission> written;
    LedgerRun kept = run();
    kept.id = *ledger.beginRun(kept);
    // The values are built from i, with a different base for each number: row 5 has status 205,
    // time 1005, body 2005 and answer 3005. A swap of two columns or of neighbouring rows
    // therefore cannot go unseen.
    for (int i = 0; i < rows; ++i) {
        LedgerSubmission row;
        row.engine = QStringLiteral("E%1").arg(i);
        row.method = i % 2 ? QStringLiteral("POST") : QStringLiteral("GET");
        row.address = QStringLiteral("http://127.0.0.1/%1?key=*****").arg(i);
        row.url = QStringLiteral("http://site.example/%1").arg(i);
        // The day stays within 1 to 28: i = 27 gives 28 and i = 28 gives 1 again.
        row.lastmod = QStringLiteral("2024-01-%1").arg(i % 28 + 1);
        row.batchSize = i + 1;
        // Every third row, from i = 0 on, is a failure with a text of its own, so empty and filled
        // failure fields are mixed in one statement.
        row.outcome = i % 3 ? RunRecordEntry::kSuccess : RunRecordEntry::kUnsuccess;
        row.httpStatus = 200 + i;
        row.reason = QStringLiteral("R%1").arg(i);
        row.failure = i % 3 ? QString() : QStringLiteral("F%1").arg(i);
        row.timeMs = 1000 + i;
        row.bodySize = 2000 + i;
        row.answerSize = 3000 + i;
        // Times one millisecond apart give the rows a definite order, the one in which they are
        // read back by run.
        row.decidedAt = QDateTime::fromMSecsSinceEpoch(1700000000000 + i);
        written.push_back(row);
    }
    QString error;
    QVERIFY2(ledger.write(kept, written, &error), qPrintable(error));
    const auto read =
        LedgerHistory::submissions(ledger.database(), {QString(), QString(), kept.id});
    QCOMPARE(read.size(), rows);
    for (int i = 0; i < rows; ++i) {
        LedgerSubmission got = read.at(i);
        got.id = 0;
        got.runId = 0;
        const LedgerSubmission &want = written.at(i);
        // This comparison and the next cover the fourteen fields set above.
        QCOMPARE(std::tuple(got.engine, got.method, got.address, got.url, got.lastmod,
                            got.batchSize, got.outcome, got.httpStatus, got.reason),
                 std::tuple(want.engine, want.method, want.address, want.url, want.lastmod,
                            want.batchSize, want.outcome, want.httpStatus, want.reason));
        QCOMPARE(
            std::tuple(got.failure, got.timeMs, got.bodySize, got.answerSize, got.decidedAt),
            std::tuple(want.failure, want.timeMs, want.bodySize, want.answerSize, want.decidedAt));
    }
}

// Places two record files in the runs folder before any ledger exists. The first opening must take
// them in, and the second must not add them again.
void tst_LedgerWriter::recordsAreImportedOnce()
{
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    QDir().mkpath(data + QStringLiteral("runs"));
    const RunRecordEntry one = entry(QStringLiteral("IndexNow"), RunRecordEntry::kSuccess);
    const RunRecordEntry two = entry(QStringLiteral("Bing"), RunRecordEntry::kUnsuccess, 403);
    // A run killed midway leaves a cut line; a file that is no record is passed over whole.
    Fixtures::writeBytes(data + QStringLiteral("runs/2026-01-02T03-04-05.006.jsonl"),
                         one.toJsonLine() + '\n' + two.toJsonLine() + "\n{\"engine\":\"Cut");
    Fixtures::writeBytes(data + QStringLiteral("runs/2026-01-03T00-00-00.000.jsonl"),
                         one.toJsonLine() + '\n');
    {
        Ledger ledger(data);
        const auto runs = LedgerHistory::runs(ledger.database());
        QCOMPARE(runs.size(), 2);
        // The start of an imported run comes from its file name: 2026-01-02T03-04-05.006 is read
        // as local time, down to the 6 milliseconds. It is the older of the two, so it stands
        // last.
        QCOMPARE(runs.last().startedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)));
        // The first file has two whole lines, a success and a failure; its cut third line counts
        // as neither.
        QCOMPARE(runs.last().successCount, 1);
        QCOMPARE(runs.last().failureCount, 1);
        const auto rows = LedgerHistory::submissions(
            ledger.database(), {QStringLiteral("http://site.example/"), {}, 0});
        QCOMPARE(rows.size(), 3); // the page is read from the address's url=
        QCOMPARE(rows.last().address, one.address);
    }
    Ledger again(data);
    QCOMPARE(LedgerHistory::runs(again.database()).size(), 2);
    // Two rows from the first file and one from the second; a repeated import would give six.
    QCOMPARE(ask(again.path(), QStringLiteral("SELECT count(*) FROM submissions")).toInt(), 3);
}

// An empty url or engine sets no condition, and firstRun asks for the run of site a alone. Each
// expected entry is the engine and the one letter that names the site.
void tst_LedgerWriter::historyQuestions_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QStringList>("expected"); // engine@site, as answered

    QTest::newRow("a run, in the order decided")
        << QString() << QString() << true << QStringList {"A@a", "B@a", "C@a"};
    QTest::newRow("a URL, newest first")
        << "http://b.example/" << QString() << false << QStringList {"C@b", "A@b"};
    QTest::newRow("an engine, newest first")
        << QString() << "A" << false << QStringList {"A@b", "A@a"};
    QTest::newRow("URL and engine") << "http://a.example/"
                                    << "B" << false << QStringList {"B@a"};
    QTest::newRow("a URL never sent")
        << "http://c.example/" << QString() << false << QStringList {};
    // Pasted into the statement, this text would make the condition true for every row, so an
    // empty answer shows it was bound as a value.
    QTest::newRow("SQL in the search is text")
        << "' OR '1'='1" << QString() << false << QStringList {};
    QTest::newRow("SQL in the engine is text")
        << QString() << "A' OR 1=1; DROP TABLE runs; --" << false << QStringList {};
}

// Writes two runs and asks one question. Site a gets engines A, B and C, site b gets A and C, so
// the five rows differ by site and engine.
void tst_LedgerWriter::historyQuestions()
{
    QFETCH(QString, url);
    QFETCH(QString, engine);
    QFETCH(bool, firstRun);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    Ledger ledger(dir.path() + u'/');
    qint64 clock = 1000;
    // Each call is one second later than the last, starting at 2000 ms, so no two rows share a
    // time and newest first has one possible answer.
    const auto tick = [&clock] { return QDateTime::fromMSecsSinceEpoch(clock += 1000); };
    qint64 first = 0;
    for (const char *site : {"http://a.example/", "http://b.example/"}) {
        LedgerWriter writer(ledger, LedgerTestKit::run(QString::fromLatin1(site)), nullptr, tick);
        writer.add(entry(QStringLiteral("A"), RunRecordEntry::kSuccess));
        // The id is still 0 during the first run alone, so B is sent for site a and not for site
        // b.
        if (first == 0)
            writer.add(entry(QStringLiteral("B"), RunRecordEntry::kUnsuccess, 403));
        writer.add(entry(QStringLiteral("C"), RunRecordEntry::kSuccess));
        writer.finish();
        // Keeps the id of the first run; the second pass leaves it as it is.
        first = first == 0 ? writer.runId() : first;
    }
    // A run id of 0 asks across both runs.
    const auto rows =
        LedgerHistory::submissions(ledger.database(), {url, engine, firstRun ? first : 0});
    QStringList got;
    for (const LedgerSubmission &row : rows)
        got << row.engine + u'@' + row.url.mid(7, 1);
    QCOMPARE(got, expected);
    // Both runs are still there, also after the row whose engine text contains DROP TABLE.
    QCOMPARE(LedgerHistory::runs(ledger.database()).size(), 2);
}

QTEST_GUILESS_MAIN(tst_LedgerWriter)
#include "tst_LedgerWriter.moc"
