// The ledger file: its schema, and what it does with a file of garbage, one locked by another
// program, a full disk, a file of a newer version and a program killed during a batch.
#include "ledger/Ledger.h"
#include "ledger/LedgerHistory.h"
#include "ledger/LedgerWriter.h"

#include "FullDisk.h"
#include "LedgerLocker.h"
#include "LedgerTestKit.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace LedgerTestKit;

// Each test works on a ledger in a new directory from init(). What reached the file is mostly
// checked with ask(), whose separate connection sees committed data and nothing a writer still
// holds.
class tst_Ledger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void newFileHasTheSchemaInWalMode();
    void historyQuestionsSeekAnIndex_data();
    void historyQuestionsSeekAnIndex();
    void garbageIsSetAsideAndBegunAfresh_data();
    void garbageIsSetAsideAndBegunAfresh();
    void newerSchemaIsOpenedReadOnly();
    void lockedByAnotherProgramTheRunGoesOn();
    void fullDiskReportsFailureAndKeepsWhatWasWritten();
    void killDuringABatchLeavesTheFileWhole();

private:
    // Ends in a slash because file names are appended to it directly.
    QString dir() const { return m_dir->path() + u'/'; }
    QString file() const { return dir() + Ledger::fileName(); }
    // Writes one run of `rows` successes through the writer.
    qint64 writeRun(int rows);

    // Held by pointer so that init() can replace it; the replaced directory is deleted with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Ledger::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Qt Test calls this before each test function and each data row, so no ledger is carried from one
// to the next.
void tst_Ledger::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The ledger is declared before the writer that refers to it, so it is destroyed after it. Both
// are gone on return, and the caller finds the file closed. Callers take a result above 0 as proof
// that the run was stored.
qint64 tst_Ledger::writeRun(int rows)
{
    Ledger ledger(dir());
    LedgerWriter writer(ledger, run());
    for (int i = 0; i < rows; ++i)
        writer.add(entry(QStringLiteral("E%1").arg(i), RunRecordEntry::kSuccess));
    writer.finish();
    return writer.runId();
}

void tst_Ledger::newFileHasTheSchemaInWalMode()
{
    {
        Ledger ledger(dir());
        QVERIFY2(ledger.opened().message.isEmpty(), qPrintable(ledger.opened().message));
        QCOMPARE(ledger.opened().state, Ledger::State::Writable);
    }
    QCOMPARE(ask(file(), QStringLiteral("PRAGMA user_version")).toInt(), 4);
    QCOMPARE(ask(file(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The inner query sorts the names first, since group_concat by itself promises no order.
    QCOMPARE(ask(file(),
                 QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master"
                                " WHERE type = 'index' AND name LIKE 'submissions%'"
                                " ORDER BY name)"))
                 .toString(),
             QStringLiteral("submissions_by_run_engine,submissions_by_url_time"));
    // A second opening migrates nothing and keeps what was written.
    QVERIFY(writeRun(3) > 0);
    QVERIFY(writeRun(2) > 0);
    QCOMPARE(ask(file(), QStringLiteral("SELECT count(*) FROM submissions")).toInt(), 5);
}

void tst_Ledger::historyQuestionsSeekAnIndex_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<qint64>("runId");
    const QString page = QStringLiteral("http://site.example/");
    const QString engine = QStringLiteral("Bing");
    // An empty string or a run id of 0 leaves that condition out of the question.
    QTest::newRow("a page") << page << QString() << qint64(0);
    QTest::newRow("an engine") << QString() << engine << qint64(0);
    QTest::newRow("a run") << QString() << QString() << qint64(1);
    QTest::newRow("a page and an engine") << page << engine << qint64(0);
    QTest::newRow("a run and an engine") << QString() << engine << qint64(1);
}

void tst_Ledger::historyQuestionsSeekAnIndex()
{
    // A question that read every submission would take seconds in a ledger of years.
    QFETCH(QString, url);
    QFETCH(QString, engine);
    QFETCH(qint64, runId);
    QVERIFY(writeRun(3) > 0);
    Ledger ledger(dir());
    // This query is prepared but not run: its SQL text and bound values are what the plan below is
    // asked about.
    QSqlQuery question(ledger.database());
    QVERIFY(LedgerHistory::prepareSubmissions(question, QStringLiteral("id"), {url, engine, runId},
                                              false));
    QSqlQuery plan(ledger.database());
    QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + question.lastQuery()));
    // The values are bound by position, in the order the question holds them, so the plan is made
    // for the same statement.
    for (const QVariant &value : question.boundValues())
        plan.addBindValue(value);
    QVERIFY(plan.exec());
    QStringList steps;
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail, such as SEARCH or SCAN with the
    // table's name.
    while (plan.next())
        steps << plan.value(3).toString();
    // With no steps at all the check for SCAN below would pass without having looked at anything.
    QVERIFY2(!steps.isEmpty(), qPrintable(question.lastQuery()));
    QVERIFY2(steps.filter(QStringLiteral("SCAN submissions")).isEmpty(),
             qPrintable(steps.join(QStringLiteral("; "))));
}

void tst_Ledger::garbageIsSetAsideAndBegunAfresh_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("this is no database at all\n").repeated(300);
    QByteArray header("SQLite format 3");
    // The SQLite header is 16 bytes, the 15 visible characters and a NUL, which the constructor
    // from a C string leaves out.
    header.append('\0');
    QTest::newRow("database header, then noise") << header + QByteArray(8000, '\xa5');
}

void tst_Ledger::garbageIsSetAsideAndBegunAfresh()
{
    QFETCH(QByteArray, bytes);
    {
        QFile out(file());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    {
        Ledger ledger(dir());
        QCOMPARE(ledger.opened().state, Ledger::State::Writable);
        QVERIFY(ledger.opened().message.contains(QLatin1String("set aside")));
        QString error;
        // Starting a run proves that the fresh file takes writes, beyond merely being reported as
        // writable.
        QVERIFY2(ledger.beginRun(run(), &error), qPrintable(error));
    }
    const QStringList aside =
        QDir(dir()).entryList({Ledger::fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(dir() + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The file set aside must hold the very bytes found, so nothing of the user's is lost.
    QCOMPARE(kept.readAll(), bytes);
    QCOMPARE(ask(file(), QStringLiteral("SELECT count(*) FROM runs")).toInt(), 1);
}

void tst_Ledger::newerSchemaIsOpenedReadOnly()
{
    QVERIFY(writeRun(2) > 0);
    // Any version above the 4 a new file gets stands for a later program; 7 leaves a gap.
    ask(file(), QStringLiteral("PRAGMA user_version = 7"));
    QFile before(file());
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Read after the version was changed and that connection closed, so a later difference can
    // come only from the ledger opened below.
    const QByteArray bytes = before.readAll();
    before.close();
    {
        Ledger ledger(dir());
        QCOMPARE(ledger.opened().state, Ledger::State::ReadOnly);
        QVERIFY(ledger.opened().message.contains(QLatin1String("newer version")));
        // What it holds is still shown.
        QCOMPARE(LedgerHistory::runs(ledger.database()).size(), 1);
        LedgerWriter writer(ledger, run());
        QSignalSpy failed(&writer, &LedgerWriter::failed);
        // One row more than a batch makes the writer meet the refusal at a full batch and again
        // with the rest at finish(), yet a single signal is expected.
        for (int i = 0; i < LedgerWriter::kBatchRows + 1; ++i)
            writer.add(entry(QStringLiteral("A"), RunRecordEntry::kSuccess));
        writer.finish();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), ledger.opened().message);
    }
    QFile after(file());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    QCOMPARE(ask(file(), QStringLiteral("PRAGMA user_version")).toInt(), 7);
}

void tst_Ledger::lockedByAnotherProgramTheRunGoesOn()
{
    // Writing a run first makes the file exist with its schema, so the lock meets an ordinary
    // ledger.
    QVERIFY(writeRun(1) > 0);
    LedgerLocker locker;
    QVERIFY(locker.lock(file()));

    Ledger ledger(dir());
    LedgerWriter writer(ledger, run());
    QSignalSpy failed(&writer, &LedgerWriter::failed);
    // The batch fills once while the lock is held and six more rows follow. All of them must be
    // kept in memory, as none can go in yet.
    for (int i = 0; i < LedgerWriter::kBatchRows + 6; ++i)
        writer.add(entry(QStringLiteral("L%1").arg(i), RunRecordEntry::kUnsuccess, 403));
    // Told once however many batches could not go in.
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains(QLatin1String("locked")));

    // The other program lets go: the rows that waited go in with the run's end.
    QVERIFY(locker.release());
    writer.finish();
    QCOMPARE(failed.size(), 1);
    // An id of 0 would drop the run condition from the question below and count the first run's
    // row too.
    QVERIFY(writer.runId() > 0);
    const auto rows =
        LedgerHistory::submissions(ledger.database(), {QString(), QString(), writer.runId()});
    QCOMPARE(rows.size(), LedgerWriter::kBatchRows + 6);
    QCOMPARE(LedgerHistory::run(ledger.database(), writer.runId())->failureCount,
             LedgerWriter::kBatchRows + 6);
}

void tst_Ledger::fullDiskReportsFailureAndKeepsWhatWasWritten()
{
    QVERIFY(writeRun(5) > 0);
    // The size is taken with the ledger closed, so it covers the five rows that must survive.
    const qint64 size = QFileInfo(file()).size();
    const FullDisk::Outcome outcome = FullDisk::run(size, [this] {
        Ledger ledger(dir());
        LedgerWriter writer(ledger, run());
        // A ledger that could not be opened for writing counts as a reported failure too, as does
        // the signal connected below.
        bool failed = !ledger.isWritable();
        QObject::connect(&writer, &LedgerWriter::failed, &writer, [&failed] { failed = true; });
        RunRecordEntry big = entry(QStringLiteral("Big"), RunRecordEntry::kSuccess);
        // The 2000 extra characters in each row make the file outgrow its starting size quickly.
        big.address += QString(2000, u'x');
        for (int i = 0; i < 3 * LedgerWriter::kBatchRows; ++i)
            writer.add(big);
        writer.finish();
        return !failed;
    });
    QCOMPARE(outcome, FullDisk::Outcome::ReportedFailure);
    QCOMPARE(ask(file(), QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    // The five earlier rows are named E0 to E4, so leaving out Big counts exactly them.
    QCOMPARE(ask(file(), QStringLiteral("SELECT count(*) FROM submissions WHERE engine <> 'Big'"))
                 .toInt(),
             5);
    // Nothing half written: the batches that went in went in whole.
    QCOMPARE(
        ask(file(), QStringLiteral("SELECT count(*) FROM submissions WHERE engine = 'Big'")).toInt()
            % LedgerWriter::kBatchRows,
        0);
    // And the next run, with room again, is kept.
    QVERIFY(writeRun(1) > 0);
}

void tst_Ledger::killDuringABatchLeavesTheFileWhole()
{
    QVERIFY(writeRun(1) > 0);
    // The child sends one byte through this pipe once a batch is full, so the parent kills it at a
    // known point and not after a guessed delay.
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    // No ledger is open here, because an SQLite connection must not be carried across a fork.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::close(ready[0]);
        Ledger ledger(dir());
        LedgerWriter writer(ledger, run());
        // The loop has no end, so the child never returns into the test framework; it leaves by
        // the kill or by _exit.
        for (int i = 0;; ++i) {
            writer.add(entry(QStringLiteral("K%1").arg(i), RunRecordEntry::kSuccess));
            // True once, after the add that completes the first batch has returned. The child then
            // goes on adding, so the kill may land anywhere in a later batch.
            if (i + 1 == LedgerWriter::kBatchRows) {
                char c = 1;
                if (::write(ready[1], &c, 1) != 1)
                    ::_exit(3);
            }
        }
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child's byte arrives. The parent has closed its own writing end, so a child
    // that died early gives 0 here and fails the check, where otherwise the read would wait for
    // ever.
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    ::kill(pid, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // Tells death by the signal from the child's own exit with code 3.
    QVERIFY(WIFSIGNALED(status));

    Ledger ledger(dir());
    QCOMPARE(ledger.opened().state, Ledger::State::Writable);
    QVERIFY(ledger.opened().message.isEmpty());
    QCOMPARE(ask(file(), QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
    const int killed = ask(file(),
                           QStringLiteral("SELECT count(*) FROM submissions WHERE engine "
                                          "LIKE 'K%'"))
                           .toInt();
    // The child may have stored further batches before the signal reached it, so the count is a
    // minimum; the remainder below shows that none was stored in part.
    QVERIFY(killed >= LedgerWriter::kBatchRows);
    QCOMPARE(killed % LedgerWriter::kBatchRows, 0);
    // The run killed midway keeps its row and counts as far as its last batch.
    const auto runs = LedgerHistory::runs(ledger.database());
    QCOMPARE(runs.size(), 2);
    // Runs are listed newest first, so this is the child's run and the single-row run comes
    // second.
    QCOMPARE(runs.first().successCount, killed);
    // The child never reached finish(), so no end was recorded.
    QVERIFY(!runs.first().endedAt.isValid());
}

QTEST_GUILESS_MAIN(tst_Ledger)
#include "tst_Ledger.moc"
