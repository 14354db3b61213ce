// The last acceptance of a page by an engine, as "changed" and the Pages window read it: only
// 200 and 202 count, the newest wins, engines and URLs apart, values bound; and a file of an
// older version keeps its rows and gains the indexes of today.
#include "ledger/Ledger.h"
#include "ledger/LedgerAcceptances.h"
#include "ledger/LedgerHistory.h"

#include "LedgerTestKit.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace LedgerTestKit;

// latest() reads one ledger that initTestCase() fills for all its rows. The migration test changes
// the schema of its file and therefore builds its own in a separate directory.
class tst_LedgerAcceptances : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void latest_data();
    void latest();
    void olderVersionIsMigrated_data();
    void olderVersionIsMigrated();

private:
    QTemporaryDir m_dir;
};

namespace {

// Builds a submission decided at a given millisecond. The outcome follows from the status, so 200
// and 202 give Success and 403, 422 or 429 give Unsuccess.
LedgerSubmission row(const QString &url, const QString &engine, int status, const QString &lastmod,
                     qint64 at)
{
    LedgerSubmission s;
    s.engine = engine;
    s.method = QStringLiteral("JSON");
    s.url = url;
    s.lastmod = lastmod;
    s.batchSize = 3;
    s.outcome =
        status == 200 || status == 202 ? QStringLiteral("Success") : QStringLiteral("Unsuccess");
    s.httpStatus = status;
    s.decidedAt = QDateTime::fromMSecsSinceEpoch(at);
    return s;
}

} // namespace

void tst_LedgerAcceptances::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    Ledger ledger(m_dir.path() + u'/');
    LedgerRun r = run();
    const std::optional<qint64> id = ledger.beginRun(r);
    QVERIFY(id);
    // The id handed out by beginRun must be in r before the write, because the rows are stored
    // under the run that r describes.
    r.id = *id;
    const QString a = QStringLiteral("http://site.example/a");
    const QString b = QStringLiteral("http://site.example/b");
    const QString quoted = QStringLiteral("http://site.example/it's");
    const QString engine = QStringLiteral("IndexNow");
    // Page a is accepted at 1000 and 2000 and refused at 3000, so neither the first acceptance nor
    // the newest row is the right answer for IndexNow. Bing's acceptance at 1500 has no lastmod,
    // which shows if the engines are mixed up. Page b has refusals alone.
    QVERIFY(ledger.write(r,
                         {row(a, engine, 200, QStringLiteral("2024-01-01"), 1000),
                          row(a, engine, 202, QStringLiteral("2024-02-01"), 2000),
                          row(a, engine, 403, QStringLiteral("2024-03-01"), 3000),
                          row(a, QStringLiteral("Bing"), 200, QString(), 1500),
                          row(b, engine, 429, QStringLiteral("2024-01-01"), 1000),
                          row(b, engine, 422, QStringLiteral("2024-01-01"), 1100),
                          row(quoted, engine, 200, QStringLiteral("2024-05-05"), 4000)}));
}

void tst_LedgerAcceptances::latest_data()
{
    // Where found is false, lastmod and at are fillers that latest() does not compare.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("lastmod");
    QTest::addColumn<qint64>("at");

    QTest::newRow("newest 200/202, a later 403 ignored")
        << "http://site.example/a"
        << "IndexNow" << true << "2024-02-01" << qint64(2000);
    QTest::newRow("another engine's own, without lastmod")
        << "http://site.example/a"
        << "Bing" << true << QString() << qint64(1500);
    QTest::newRow("only 429 and 422: never accepted")
        << "http://site.example/b"
        << "IndexNow" << false << QString() << qint64(0);
    QTest::newRow("engine that never saw it") << "http://site.example/a"
                                              << "Yandex" << false << QString() << qint64(0);
    // Pasted into the SQL text, the apostrophe would end the string early and break the statement.
    QTest::newRow("quote in the URL is a value")
        << "http://site.example/it's"
        << "IndexNow" << true << "2024-05-05" << qint64(4000);
    QTest::newRow("unknown page") << "http://site.example/c"
                                  << "IndexNow" << false << QString() << qint64(0);
}

void tst_LedgerAcceptances::latest()
{
    QFETCH(QString, url);
    QFETCH(QString, engine);
    QFETCH(bool, found);
    QFETCH(QString, lastmod);
    QFETCH(qint64, at);
    Ledger ledger(m_dir.path() + u'/');
    LedgerAcceptances acceptances(ledger.database());
    // Asked twice: the prepared statement is used again.
    for (int i = 0; i < 2; ++i) {
        const auto last = acceptances.latest(url, engine);
        // The result is turned into a plain bool because QCOMPARE needs the same type on both
        // sides.
        QCOMPARE(bool(last), found);
        if (last) {
            QCOMPARE(last->lastmod, lastmod);
            QCOMPARE(last->decidedAt.toMSecsSinceEpoch(), at);
        }
    }
}

void tst_LedgerAcceptances::olderVersionIsMigrated_data()
{
    // What turns a file of today into one of the version named, as that version made it.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("back");
    // The SQL that leads back to version 3 is the base of all three rows; the older two append
    // their own differences to it.
    const QString third =
        QStringLiteral("DROP INDEX submissions_by_run_engine; DROP INDEX submissions_by_url_time;"
                       " CREATE INDEX submissions_by_engine ON submissions(engine);"
                       " CREATE INDEX submissions_by_run ON submissions(run_id);"
                       " CREATE INDEX submissions_by_url_engine"
                       " ON submissions(url, engine, decided_at)");
    // Version 1 loses the index of page and engine and has one of the page alone.
    QTest::newRow("first version: no index of page and engine") << 1
                                                                << third
            + QStringLiteral("; DROP INDEX submissions_by_url_engine;"
                             " CREATE INDEX submissions_by_url ON submissions(url)");
    // Version 2 has both the index of the page alone and the one that begins with the page.
    QTest::newRow("second version: a second index of the page")
        << 2 << third + QStringLiteral("; CREATE INDEX submissions_by_url ON submissions(url)");
    QTest::newRow("third version: indexes by engine and by page and engine") << 3 << third;
}

// Fills a ledger of the current schema, takes its indexes and version number back with plain SQL,
// then opens it again. The rows are real ones written by the ledger, so the same questions can be
// asked after the migration.
void tst_LedgerAcceptances::olderVersionIsMigrated()
{
    QFETCH(int, version);
    QFETCH(QString, back);
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    const QString file = data + Ledger::fileName();
    const QString page = QStringLiteral("http://site.example/a");
    const QString other = QStringLiteral("http://site.example/b");
    qint64 runId = 0;
    {
        // This ledger is closed at the end of the block, before its schema is changed through
        // other connections.
        Ledger ledger(data);
        LedgerRun r = run();
        r.id = runId = *ledger.beginRun(r);
        QVERIFY(ledger.write(
            r,
            {row(page, QStringLiteral("IndexNow"), 200, QStringLiteral("2024-01-01"), 10),
             row(page, QStringLiteral("Bing"), 403, QString(), 20),
             row(other, QStringLiteral("Bing"), 202, QString(), 30)}));
    }
    // The SQLite driver runs one statement per call, so the list is split at its semicolons; none
    // of the statements has one inside.
    for (const QString &sql : back.split(u';'))
        ask(file, sql);
    ask(file, QStringLiteral("PRAGMA user_version = %1").arg(version));
    {
        Ledger ledger(data);
        QCOMPARE(ledger.opened().state, Ledger::State::Writable);
        // The log of the new indexes is written back at once, not read by every later opening.
        QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
        // Every question answers as before: by page, by engine, by run, and the acceptance.
        const auto engines = [&](const HistoryFilter &filter) {
            // Joins engine and page of each row into one string, so a single comparison checks
            // which rows came and in what order.
            QStringList out;
            for (const LedgerSubmission &s : LedgerHistory::submissions(ledger.database(), filter))
                out << s.engine + u'@' + s.url;
            return out.join(u' ');
        };
        // By page the newest comes first: Bing was decided at 20, IndexNow at 10.
        QCOMPARE(engines({page, {}, 0}),
                 QStringLiteral("Bing@http://site.example/a IndexNow@http://site.example/a"));
        // By engine too the newest comes first, page b at 30 before page a at 20.
        QCOMPARE(engines({{}, QStringLiteral("Bing"), 0}),
                 QStringLiteral("Bing@http://site.example/b Bing@http://site.example/a"));
        QCOMPARE(engines({page, QStringLiteral("Bing"), 0}),
                 QStringLiteral("Bing@http://site.example/a"));
        // By run the order is that of the decisions, 10, 20 and 30.
        QCOMPARE(engines({{}, {}, runId}),
                 QStringLiteral("IndexNow@http://site.example/a Bing@http://site.example/a"
                                " Bing@http://site.example/b"));
        const auto last =
            LedgerAcceptances(ledger.database()).latest(page, QStringLiteral("IndexNow"));
        QVERIFY(last);
        QCOMPARE(last->lastmod, QStringLiteral("2024-01-01"));
        // Bing answered 403 for this page, so the row exists but is no acceptance.
        QVERIFY(!LedgerAcceptances(ledger.database()).latest(page, QStringLiteral("Bing")));
    }
    QCOMPARE(ask(file, QStringLiteral("PRAGMA user_version")).toInt(), 4);
    // Asking by table, not by name, would also show an index of an older version that the
    // migration left behind.
    QCOMPARE(ask(file,
                 QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master"
                                " WHERE type = 'index' AND tbl_name = 'submissions'"
                                " ORDER BY name)"))
                 .toString(),
             QStringLiteral("submissions_by_run_engine,submissions_by_url_time"));
    QCOMPARE(ask(file, QStringLiteral("SELECT count(*) FROM submissions")).toInt(), 3);
}

QTEST_GUILESS_MAIN(tst_LedgerAcceptances)
#include "tst_LedgerAcceptances.moc"
