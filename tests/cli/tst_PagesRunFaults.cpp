// quorvane-cli run --pages when it is cut short: Ctrl+C, a kill, and a ledger another program
// holds locked.

#include "LedgerLocker.h"
#include "PagesRunKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <signal.h> // kill() and SIGINT for the Ctrl+C case
#include <sys/wait.h>
#include <unistd.h>

using namespace CliTestKit;
using Answer = LoopbackServer::Answer;

namespace {

// A batch of more pages than one request takes, so a run has two batches.
constexpr int kPages = 10001;

// Gives the addresses in the order they were sent. A body that is not JSON, or has no urlList,
// gives an empty list, so the caller's comparison fails instead of the helper.
QStringList urlList(const LoopbackServer::Request &request)
{
    QStringList out;
    for (const QJsonValue &url :
         QJsonDocument::fromJson(request.body).object().value(u"urlList").toArray())
        out << url.toString();
    return out;
}

// One row of an SQL answer over the ledger file, its columns joined by "|".
QString ask(const QString &file, const QString &sql)
{
    QString out;
    {
        // The inner block makes db and query go out of scope before removeDatabase() is called; Qt
        // requires that no object still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "ask");
        db.setDatabaseName(file);
        QSqlQuery query(db);
        // If opening, running or fetching fails, the result stays empty and the caller's
        // comparison reports it.
        if (db.open() && query.exec(sql) && query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            out = columns.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ask"));
    return out;
}

} // namespace

// Each test brings the program to a known moment with scripted answers or a lock, disturbs it
// there, and then checks what the user is told or what the ledger holds.
class TestPagesRunFaults : public QObject, private PagesRunKit::Rig
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ctrlCStopsTheBatchInFlight();
    void killKeepsWholeBatchesAndTheNextRunSendsTheRest();
    void lockedLedgerIsToldOnceAndTheRunGoesOn();

private:
    // The file name is appended as it is, so dataDirectory() has to end in a separator.
    QString ledgerFile() const { return m_home->dataDirectory() + QStringLiteral("ledger.sqlite"); }
    // Only builds the arguments and starts nothing, so the same list serves both m_home->run() and
    // m_home->start().
    QStringList run(const QString &session, const QString &pages, const QStringList &extra = {})
    {
        return QStringList {QStringLiteral("run"), session, QStringLiteral("--pages"), pages}
        + extra;
    }
};

void TestPagesRunFaults::init()
{
    QVERIFY(open());
}

void TestPagesRunFaults::cleanup()
{
    close();
}

void TestPagesRunFaults::ctrlCStopsTheBatchInFlight()
{
    const QString session = PagesRunKit::writeSession(*m_home, *m_site);
    // The engine takes the request but keeps its answer back, which holds the batch in flight
    // until the signal arrives.
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200).heldBack());
    const QString reports = m_home->path(QStringLiteral("reports"));
    QProcess process;
    m_home->start(process,
                  run(session, QStringLiteral("all"),
                      {QStringLiteral("--engines"), QStringLiteral("IndexNow,Bing"),
                       QStringLiteral("--report-dir"), reports}));
    // The signal must not be sent before the request is there, or it would stop a run that has no
    // batch under way. The wait gives up after 20 seconds.
    QVERIFY(runUntil([&] { return m_engines->heldCount() == 1; }, 20000));
    ::kill(pid_t(process.processId()), SIGINT);
    const Outcome outcome = Home::finish(process);
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    QCOMPARE(outcome.status, 1);
    // Bing is second in the list, so a single request shows that the run did not go on to it after
    // the stop.
    QCOMPARE(m_engines->requestCount(), 1);
    QVERIFY2(outcome.out.contains(QStringLiteral("IndexNow batch 1/1 (3 pages, try 1) stopped [")),
             qPrintable(outcome.out));
    // A stopped batch counts neither as succeeded nor as failed, yet the status above is 1 and the
    // reports are still written.
    QVERIFY(outcome.out.contains(QStringLiteral("\nBing: not sent\nStopped.\n"
                                                "0 succeeded, 0 failed.\nReports: ")));
    // Neither engine is in the reports, as with a stopped run's engines.
    const QByteArray text = Home::read(reports + QStringLiteral("/report.txt"));
    QVERIFY2(!text.contains("IndexNow") && !text.contains("Bing"), text.constData());
    // Without GROUP BY, SQLite folds all rows into one. The count of 3 therefore means one row for
    // each page of the stopped batch.
    QCOMPARE(
        ask(ledgerFile(), QStringLiteral("SELECT outcome, failure, COUNT(*) FROM submissions")),
        QStringLiteral("Stopped|stopped|3"));
}

// The 10001 pages make one batch of 10000 and one of a single page. The first is answered and the
// second is still waiting at the kill, so the ledger must hold exactly the first.
void TestPagesRunFaults::killKeepsWholeBatchesAndTheNextRunSendsTheRest()
{
    const QString root = m_site->url(QStringLiteral("/p"));
    QByteArray list;
    for (int i = 1; i <= kPages; ++i)
        list += root.toUtf8() + QByteArray::number(i) + '\n';
    const QString listFile = m_home->path(QStringLiteral("pages.txt"));
    Home::write(listFile, list);
    const QString session = PagesRunKit::writeSession(
        *m_home, *m_site, "[Pages]\r\nList=" + listFile.toUtf8() + "\r\n");
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200).heldBack());

    QProcess process;
    m_home->start(process, run(session, QStringLiteral("changed")));
    QVERIFY(runUntil([&] { return m_engines->heldCount() == 1; }, 20000));
    QCOMPARE(urlList(m_engines->lastRequest()).size(), 10000);
    // Answers the first batch only. The next request is held back again, and its arrival shows
    // that the program has moved on to the second batch.
    QCOMPARE(m_engines->releaseHeld(), 1);
    // Killed while the second batch waits for its answer.
    QVERIFY(runUntil([&] { return m_engines->heldCount() == 1; }, 20000));
    QCOMPARE(urlList(m_engines->lastRequest()), QStringList {root + QString::number(kPages)});
    // On Unix this is SIGKILL, which a process cannot catch, so the program gets no chance to tidy
    // up. What the ledger holds had to be written before this point.
    process.kill();
    Home::finish(process);

    QCOMPARE(ask(ledgerFile(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Equal total and distinct counts mean no page was recorded twice, and equal MIN and MAX mean
    // that every row has the outcome Success.
    QCOMPARE(ask(ledgerFile(),
                 QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT url), MIN(outcome), "
                                "MAX(outcome), MIN(batch_size) FROM submissions")),
             QStringLiteral("10000|10000|Success|Success|10000"));

    // Replaces the held-back answer, without which this run would wait as the killed one did.
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200));
    m_engines->clearRequests();
    const Outcome again = m_home->run(run(session, QStringLiteral("changed")));
    QVERIFY2(again.status == 0, qPrintable(again.out + again.err));
    // The 10000 accepted pages are left out on the strength of the ledger, so only page 10001,
    // which never got an answer, remains.
    QVERIFY2(again.out.contains(QStringLiteral("Sending 1 of 10001 pages.")),
             qPrintable(again.out));
    QCOMPARE(m_engines->requestCount(), 1);
    QCOMPARE(urlList(m_engines->lastRequest()), QStringList {root + QString::number(kPages)});
}

void TestPagesRunFaults::lockedLedgerIsToldOnceAndTheRunGoesOn()
{
    const QString session = PagesRunKit::writeSession(*m_home, *m_site);
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200));
    m_engines->setAnswer("/Bing", Answer::withStatus(202));
    const QStringList args = run(session, QStringLiteral("all"),
                                 {QStringLiteral("--engines"), QStringLiteral("IndexNow,Bing")});
    // The locker needs an existing file, so an undisturbed run comes first.
    QCOMPARE(m_home->run(args).status, 0); // the ledger is made

    LedgerLocker locker;
    QVERIFY(locker.lock(ledgerFile()));

    m_engines->clearRequests();
    const Outcome outcome = m_home->run(args);
    // The lock spans the whole run and is released before the remaining checks, since a failed
    // check returns from the function at once.
    QVERIFY(locker.release());

    // A history that cannot be kept does not change the status: both engines are asked and both
    // count as succeeded.
    QVERIFY2(outcome.status == 0, qPrintable(outcome.out + outcome.err));
    QCOMPARE(m_engines->requestCount(), 2);
    QVERIFY(outcome.out.contains(QStringLiteral("2 succeeded, 0 failed.")));
    const QStringList errors = outcome.err.split(u'\n', Qt::SkipEmptyParts);
    // Two batches, one per engine, go unrecorded, but the user is told with a single line.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("quorvane-cli: The history could not be "
                                                      "kept")),
             qPrintable(outcome.err));
}

QTEST_GUILESS_MAIN(TestPagesRunFaults)
#include "tst_PagesRunFaults.moc"
