// Pages go to a loopback stand-in of a batch engine: the JSON body as the protocol has it, at
// most 10,000 pages a batch, rate limits waited through (the waits asked for, never slept),
// refusals ending the engine's batches, and every page's answer in the ledger.
#include "app/PagesSubmission.h"
#include "core/Inet.h"
#include "ledger/Ledger.h"

#include "EventWaits.h"
#include "LoopbackServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Answer = LoopbackServer::Answer;
using Outcome = BatchAnswer::Outcome;

// The tests search result and ledger addresses for this text to show that the key does not appear
// there.
const QString kKey = QStringLiteral("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6");

// Even pages carry a lastmod and odd ones none, so both kinds reach the ledger. The day is i % 9 +
// 1 and stays one digit long: page 0 gets day 01, page 8 day 09 and page 10 day 02. The same count
// gives the same list each time, which answers() relies on when it builds the list again to
// compare.
QList<PageToSend> pages(int count)
{
    QList<PageToSend> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append({QStringLiteral("https://www.example.org/p%1").arg(i),
                    i % 2 ? QString() : QStringLiteral("2026-12-0%1").arg(i % 9 + 1)});
    return out;
}

} // namespace

class tst_PagesSubmission : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void bodyIsTheProtocolsJson();
    void answers_data();
    void answers();
    void rateLimitWaitedThenAccepted();
    void stopMidBatch_data();
    void stopMidBatch();
    void lockedLedgerKeepsTheRowsForTheNextWrite();

private:
    // What one run gave: the results in the order they were signalled, pauses for a rate limit
    // among them, and the waits asked for in milliseconds.
    struct Sent {
        QList<PagesBatchResult> results;
        QList<qint64> waits;
    };
    Sent run(const QList<PageToSend> &list, const std::function<void()> &onWait = {});
    BatchEngine engine() const;

    LoopbackServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<Ledger> m_ledger;
    LedgerRun m_run;
};

void tst_PagesSubmission::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Registers the type by name so that signals carrying a RequestResult can also be delivered
    // through a queued connection.
    qRegisterMetaType<RequestResult>();
    QVERIFY(m_server.isListening());
    QVERIFY(m_dir.isValid());
}

// Qt Test runs this before each test function and each data row, so every case starts with no
// recorded requests, a new ledger file and one open run.
void tst_PagesSubmission::init()
{
    m_server.clearRequests();
    // The old ledger object goes before its file is removed, as some platforms refuse to delete a
    // file that is still open.
    m_ledger.reset();
    QFile::remove(m_dir.filePath(Ledger::fileName()));
    m_ledger = std::make_unique<Ledger>(m_dir.path() + u'/');
    QVERIFY(m_ledger->isWritable());
    m_run = LedgerRun();
    m_run.startedAt = QDateTime::currentDateTimeUtc();
    m_run.frontEnd = QStringLiteral("cli");
    const std::optional<qint64> id = m_ledger->beginRun(m_run);
    QVERIFY(id);
    // The rows are written under this id; answers() compares their run_id with it.
    m_run.id = *id;
}

// The key is in the query of the action as well as in the body, which gives the address checks
// something to find if it is not masked. The marks in the template stand without quotes, because
// the sender fills them in as complete JSON values; bodyIsTheProtocolsJson parses the outcome.
BatchEngine tst_PagesSubmission::engine() const
{
    BatchEngine e;
    e.name = QStringLiteral("IndexNow");
    e.form.method = QStringLiteral("JSON");
    e.form.action = m_server.url(QStringLiteral("/indexnow?key=%1").arg(kKey));
    e.form.data = QStringLiteral("{\"host\": <host>, \"key\": <password>, \"keyLocation\": "
                                 "<keylocation>, \"urlList\": [<urllist>]}");
    return e;
}

// Sends the list to one engine and turns the event loop until finished is signalled or 20 seconds
// have passed; a run that does not end only logs a warning and returns what came so far. The
// waiter notes the wait and calls done at once, so a wait of 7,000 ms takes no time. onWait runs
// before done, which lets a test change the server's answer ahead of the next try.
tst_PagesSubmission::Sent tst_PagesSubmission::run(const QList<PageToSend> &list,
                                                   const std::function<void()> &onWait)
{
    // Declared before the sender that refers to it, so that it is destroyed after it.
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    PagesSubmission sender(inet, m_ledger.get(), m_run);
    Sent sent;
    sender.setWaiter([&](qint64 ms, std::function<void()> done) {
        sent.waits << ms;
        if (onWait)
            onWait();
        done();
    });
    sender.setBudgetMs(10 * 60 * 1000);
    bool over = false;
    connect(&sender, &PagesSubmission::batchEnded, this,
            [&](const PagesBatchResult &r) { sent.results << r; });
    connect(&sender, &PagesSubmission::finished, this, [&] { over = true; });
    BatchValues values;
    values.host = QStringLiteral("www.example.org");
    values.key = kKey;
    values.keyLocation = QStringLiteral("https://www.example.org/%1.txt").arg(kKey);
    sender.start({engine()}, values, list);
    if (!runUntil([&] { return over; }, 20000))
        qWarning("the sender did not finish");
    return sent;
}

void tst_PagesSubmission::bodyIsTheProtocolsJson()
{
    m_server.setAnswer("/indexnow", Answer::withStatus(200));
    QList<PageToSend> list = pages(2);
    // A quote and a backslash would break the body if they were pasted in unescaped; the parsed
    // address must equal this one.
    list.append({QStringLiteral("https://www.example.org/\"quoted\"\\path"), QString()});
    const Sent sent = run(list);
    QCOMPARE(m_server.requestCount(), 1);
    const LoopbackServer::Request request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(body.value(u"host").toString(), QStringLiteral("www.example.org"));
    QCOMPARE(body.value(u"key").toString(), kKey);
    QCOMPARE(body.value(u"keyLocation").toString(),
             QStringLiteral("https://www.example.org/%1.txt").arg(kKey));
    const QJsonArray urls = body.value(u"urlList").toArray();
    QCOMPARE(urls.size(), 3);
    for (qsizetype i = 0; i < list.size(); ++i)
        QCOMPARE(urls.at(i).toString(), list.at(i).url);
    // Exactly the four members checked above, so an extra one fails the test as well.
    QCOMPARE(body.size(), 4);
    QCOMPARE(sent.results.size(), 1);
    QVERIFY(!sent.results.first().address.contains(kKey));
    QVERIFY(sent.results.first().address.contains(QLatin1String("*****")));
}

void tst_PagesSubmission::answers_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QList<int>>("batchSizes"); // of the batches that ended
    QTest::addColumn<int>("outcome"); // of the last batch
    QTest::addColumn<QList<qint64>>("waits");
    QTest::addColumn<int>("rows"); // ledger rows
    QTest::addColumn<int>("rowStatus");

    // One page over the batch limit: 10,001 pages make a batch of 10,000 and a batch of 1, each
    // with its own request.
    QTest::newRow("200, 10,001 pages in two batches")
        << 10001 << 200 << QByteArray() << 2 << QList<int> {10000, 1} << int(Outcome::Accepted)
        << QList<qint64> {} << 10001 << 200;
    QTest::newRow("202") << 3 << 202 << QByteArray() << 1 << QList<int> {3}
                         << int(Outcome::Accepted) << QList<qint64> {} << 3 << 202;
    // The refusal of the first batch keeps the second from going out, so there is one request, and
    // the ledger has 10,000 rows instead of 10,001.
    QTest::newRow("400 ends the engine's batches")
        << 10001 << 400 << QByteArray() << 1 << QList<int> {10000} << int(Outcome::EndEngine)
        << QList<qint64> {} << 10000 << 400;
    QTest::newRow("403") << 3 << 403 << QByteArray() << 1 << QList<int> {3}
                         << int(Outcome::EndEngine) << QList<qint64> {} << 3 << 403;
    QTest::newRow("422") << 3 << 422 << QByteArray() << 1 << QList<int> {3}
                         << int(Outcome::EndEngine) << QList<qint64> {} << 3 << 422;
    // Three tries have only two waits between them, since the third 429 makes the sender give up.
    // Retry-After counts seconds and the waits are in milliseconds, so 7 becomes 7000.
    QTest::newRow("429 with Retry-After, three tries")
        << 3 << 429 << QByteArray("7") << 3 << QList<int> {3} << int(Outcome::GiveUp)
        << QList<qint64> {7000, 7000} << 3 << 429;
    QTest::newRow("429 without Retry-After waits the default")
        << 3 << 429 << QByteArray() << 3 << QList<int> {3} << int(Outcome::GiveUp)
        << QList<qint64> {BatchAnswer::kDefaultWaitMs, BatchAnswer::kDefaultWaitMs} << 3 << 429;
}

// Sends the row's pages against one fixed answer, then compares three views of the run: the
// requests the server saw, the results signalled, and the rows the ledger holds.
void tst_PagesSubmission::answers()
{
    QFETCH(int, pageCount);
    QFETCH(int, status);
    QFETCH(QByteArray, retryAfter);
    QFETCH(int, requests);
    QFETCH(QList<int>, batchSizes);
    QFETCH(int, outcome);
    QFETCH(QList<qint64>, waits);
    QFETCH(int, rows);
    QFETCH(int, rowStatus);
    Answer answer = Answer::withStatus(status, "answer");
    if (!retryAfter.isEmpty())
        answer.withHeader("Retry-After", retryAfter);
    m_server.setAnswer("/indexnow", answer);
    const Sent sent = run(pages(pageCount));
    QCOMPARE(m_server.requestCount(), requests);
    QCOMPARE(sent.waits, waits);
    QList<int> sizes;
    for (const PagesBatchResult &r : sent.results) {
        QVERIFY(!r.reason.isEmpty());
        QVERIFY(!r.address.contains(kKey));
        // A waiting result reports a pause between two tries; the batch has not ended, so its size
        // is not counted here.
        if (!r.waiting)
            sizes << r.size;
    }
    QCOMPARE(sizes, batchSizes);
    QCOMPARE(int(sent.results.last().outcome), outcome);
    // Batches before the last took one request each in these rows, so the rest are tries of the
    // last one. Two batches with 2 requests give 2 - 2 + 1 = 1 try; one batch with 3 requests
    // gives 3 - 1 + 1 = 3.
    QCOMPARE(sent.results.last().tries, requests - int(batchSizes.size()) + 1);
    for (const LoopbackServer::Request &request : m_server.requests()) {
        const QJsonArray urls =
            QJsonDocument::fromJson(request.body).object().value(u"urlList").toArray();
        // Every try has to carry its whole batch, also when it repeats one after a 429.
        QVERIFY(urls.size() == batchSizes.first() || urls.size() == batchSizes.last());
    }

    QSqlQuery query(m_ledger->database());
    QVERIFY(query.exec(QStringLiteral(
        "SELECT url, lastmod, batch_size, http_status, reason, address, engine, run_id"
        " FROM submissions ORDER BY id")));
    const QList<PageToSend> list = pages(pageCount);
    int count = 0;
    while (query.next()) {
        QCOMPARE(query.value(0).toString(), list.at(count).url);
        QCOMPARE(query.value(1).toString(), list.at(count).lastmod);
        // Rows 0 to 9,999 belong to the first batch and row 10,000 to the second. With a single
        // batch, first and last are the same entry.
        QCOMPARE(query.value(2).toInt(), count < 10000 ? batchSizes.first() : batchSizes.last());
        QCOMPARE(query.value(3).toInt(), rowStatus);
        // The last batch's reason fits all rows because the server gives every batch of a case the
        // same answer.
        QCOMPARE(query.value(4).toString(), sent.results.last().reason);
        QVERIFY(!query.value(5).toString().contains(kKey));
        QCOMPARE(query.value(6).toString(), QStringLiteral("IndexNow"));
        QCOMPARE(query.value(7).toLongLong(), m_run.id);
        ++count;
    }
    // The loop above also passes when rows are missing, so their number is checked on its own.
    QCOMPARE(count, rows);

    // The run is ended, its batches counted.
    QVERIFY(query.exec(QStringLiteral(
        "SELECT ended_at IS NOT NULL, engine_count, success_count + failure_count FROM runs")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(1).toInt(), 1);
    // The run counts batches, not pages: 10,001 accepted pages add 2 here, and a batch given up or
    // refused counts as one too.
    QCOMPARE(query.value(2).toInt(), int(batchSizes.size()));
}

void tst_PagesSubmission::rateLimitWaitedThenAccepted()
{
    // The Date header must not change a wait given in seconds: 12 still has to become 12,000 ms.
    m_server.setAnswer("/indexnow",
                       Answer::withStatus(429)
                           .withHeader("Retry-After", "12")
                           .withHeader("Date", "Wed, 21 Oct 2026 07:28:00 GMT"));
    // The answer is switched during the wait, so the first request meets the 429 and the second
    // one the 200.
    const Sent sent =
        run(pages(2), [this] { m_server.setAnswer("/indexnow", Answer::withStatus(200)); });
    QCOMPARE(m_server.requestCount(), 2);
    QCOMPARE(sent.waits, QList<qint64> {12000});
    // One batch gives two results here, the pause and then the acceptance.
    QCOMPARE(sent.results.size(), 2);
    QVERIFY(sent.results.first().waiting);
    QVERIFY(sent.results.first().reason.contains(QLatin1String("12 s")));
    QCOMPARE(int(sent.results.last().outcome), int(Outcome::Accepted));
    QCOMPARE(sent.results.last().tries, 2);
    // A wait is no answer of the batch's: only the acceptance is kept.
    QSqlQuery query(m_ledger->database());
    QVERIFY(query.exec(QStringLiteral("SELECT http_status, COUNT(*) FROM submissions GROUP BY 1")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 200);
    QCOMPARE(query.value(1).toInt(), 2);
    // A second group would mean that rows had been kept for the 429.
    QVERIFY(!query.next());
}

void tst_PagesSubmission::stopMidBatch_data()
{
    QTest::addColumn<int>("waitingOn"); // the rate limit's status; 0 for an answer awaited
    QTest::newRow("answer awaited") << 0;
    QTest::newRow("429 waited out") << 429;
    QTest::newRow("503 waited out") << 503;
}

// Stops the sender with the first engine's batch still open, once while the server holds its
// answer back and once in each kind of rate-limit wait. Both the open batch and the second
// engine's unsent one must be reported, and nothing that arrives afterwards may change the
// outcome.
void tst_PagesSubmission::stopMidBatch()
{
    QFETCH(int, waitingOn);
    const bool waiting = waitingOn != 0;
    m_server.setAnswer("/indexnow",
                       waiting ? Answer::withStatus(waitingOn).withHeader("Retry-After", "40")
                               : Answer::withStatus(200).heldBack());
    Inet inet;
    inet.setAccessType(Inet::icDirect);
    PagesSubmission sender(inet, m_ledger.get(), m_run);
    std::function<void()> waitOver;
    // The callback is only stored, never run by the waiter, so the sender stays in its wait until
    // the test ends it.
    sender.setWaiter([&](qint64, std::function<void()> done) { waitOver = std::move(done); });
    QList<PagesBatchResult> started;
    QList<PagesBatchResult> results;
    int finished = 0;
    connect(&sender, &PagesSubmission::batchStarted, this,
            [&](const PagesBatchResult &r) { started << r; });
    connect(&sender, &PagesSubmission::batchEnded, this,
            [&](const PagesBatchResult &r) { results << r; });
    connect(&sender, &PagesSubmission::finished, this, [&] { ++finished; });
    BatchEngine second = engine();
    second.name = QStringLiteral("Second");
    BatchValues values;
    values.host = QStringLiteral("www.example.org");
    values.key = kKey;
    sender.start({engine(), second}, values, pages(3));
    // Goes on once the sender is where the case wants it: its wait callback is in hand, or its
    // request has reached the server.
    QVERIFY(
        runUntil([&] { return waiting ? bool(waitOver) : m_server.requestCount() == 1; }, 5000));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().batch, 1);
    QCOMPARE(started.first().tries, 1);
    // The pause for a rate limit has already come through batchEnded; clearing leaves only the
    // results that stop() adds.
    results.clear();
    sender.stop();
    // The event loop does not turn between stop() and these checks, so finished must have been
    // signalled before stop() returned.
    QCOMPARE(finished, 1);
    QVERIFY(sender.wasStopped());
    QVERIFY(!sender.isRunning());
    QCOMPARE(results.size(), 2);
    QCOMPARE(int(results.at(0).outcome), int(Outcome::Stopped));
    QCOMPARE(results.at(0).size, 3);
    QCOMPARE(results.at(1).engine, QStringLiteral("Second"));
    QCOMPARE(results.at(1).reason, QStringLiteral("not sent"));

    // An answer let go or a wait ended late changes nothing, and no other batch goes out.
    m_server.releaseHeld();
    // Plays a timer that fires after the stop; in the case of an awaited answer no wait was asked
    // for and there is nothing to call.
    if (waitOver)
        waitOver();
    // The condition is never true, so this turns the event loop for the full 100 ms and gives a
    // late answer or a stray request time to show up.
    runUntil([] { return false; }, 100);
    QCOMPARE(results.size(), 2);
    QCOMPARE(finished, 1);
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(started.size(), 1);

    QSqlQuery query(m_ledger->database());
    // Without GROUP BY the count covers the whole table in one result row. A count of 3 means that
    // the pages of the interrupted batch were kept and that the second engine's unsent pages left
    // no rows.
    QVERIFY(query.exec(QStringLiteral("SELECT outcome, failure, COUNT(*) FROM submissions")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("Stopped"));
    QCOMPARE(query.value(1).toString(), QStringLiteral("stopped"));
    QCOMPARE(query.value(2).toInt(), 3);
    QVERIFY(query.exec(QStringLiteral("SELECT ended_at IS NOT NULL FROM runs")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
}

// The first engine's rows meet a locked database and the second engine's do not. Both sets must be
// in the ledger at the end, so rows that could not be written have to be held and written later.
void tst_PagesSubmission::lockedLedgerKeepsTheRowsForTheNextWrite()
{
    m_server.setAnswer("/indexnow", Answer::withStatus(200));
    {
        // Another connection holds the write lock until the first batch is answered.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "locker");
        db.setDatabaseName(m_ledger->path());
        QVERIFY(db.open());
        QSqlQuery lock(db);
        // EXCLUSIVE takes the lock at once; a plain BEGIN would take none before its first
        // statement.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        Inet inet;
        inet.setAccessType(Inet::icDirect);
        PagesSubmission sender(inet, m_ledger.get(), m_run);
        QStringList failures;
        bool over = false;
        connect(&sender, &PagesSubmission::ledgerFailed, this,
                [&](const QString &message) { failures << message; });
        // The lock is released when the first batch is signalled as ended, so the sender must have
        // tried to write that batch's rows before the signal. At the second batch no transaction
        // is open any more, and the result of this COMMIT is not looked at.
        connect(&sender, &PagesSubmission::batchEnded, this,
                [&] { lock.exec(QStringLiteral("COMMIT")); });
        connect(&sender, &PagesSubmission::finished, this, [&] { over = true; });
        BatchEngine second = engine();
        second.name = QStringLiteral("Second");
        sender.start({engine(), second}, BatchValues {}, pages(3));
        QVERIFY(runUntil([&] { return over; }, 10000));
        // Exactly one failure: the first batch's write ran into the lock and the later writes went
        // through.
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().startsWith(QLatin1String("The history could not be kept")));
    }
    // Called after the block because Qt wants no QSqlDatabase or QSqlQuery of a connection left
    // when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    QSqlQuery query(m_ledger->database());
    QVERIFY(query.exec(QStringLiteral("SELECT engine, COUNT(*) FROM submissions GROUP BY 1")));
    // The names are listed in the order the groups are expected in, IndexNow before Second.
    for (const char *name : {"IndexNow", "Second"}) {
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString::fromLatin1(name));
        QCOMPARE(query.value(1).toInt(), 3);
    }
    QVERIFY(query.exec(QStringLiteral("SELECT success_count, ended_at IS NOT NULL FROM runs")));
    QVERIFY(query.next());
    // Both batches count as successes: the failed write concerned the ledger, not the engine's
    // answer.
    QCOMPARE(query.value(0).toInt(), 2);
    QCOMPARE(query.value(1).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_PagesSubmission)
#include "tst_PagesSubmission.moc"
