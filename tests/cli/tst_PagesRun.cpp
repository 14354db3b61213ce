/*
 * Starts the command-line program as a separate process and judges a --pages run from outside: by
 * its exit status, its printed lines, the requests that reached the engines and the files left on
 * disk. Every test runs between init(), which opens the shared rig, and cleanup(), which closes
 * it. The usual path is to write a session file, script the engines' answers, run the program, and
 * then compare the outcome with the requests the engine server recorded. Tests with several cases
 * fetch their columns from the matching _data slot.
 */
#include "PagesRunKit.h"

#include "profile/SessionFile.h"
#include "report/HtmlReport.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "submit/RunResults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace CliTestKit;
using PagesRunKit::kKey;
using Answer = LoopbackServer::Answer;

// quorvane-cli run --pages, run as the real program against a loopback site and batch engines.
class TestPagesRun : public QObject, private PagesRunKit::Rig
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pagesInBatches_data();
    void pagesInBatches();
    void reportsAreTheRunsReports();
    void recentDaysDecidePagesWithoutLastmod_data();
    void recentDaysDecidePagesWithoutLastmod();
    void ledgerLeftOut_data();
    void ledgerLeftOut();
};

void TestPagesRun::init()
{
    // A failed check here makes Qt Test skip the test function, so no test body works with a rig
    // that did not open.
    QVERIFY(open());
}

void TestPagesRun::cleanup()
{
    close();
}

void TestPagesRun::pagesInBatches_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("path"); // the one engine sent to
    QTest::addColumn<int>("urls");
    QTest::addColumn<int>("exitCode");
    // Matched with contains(), so a row may give just the part of the output it cares about.
    QTest::addColumn<QString>("line");

    QTest::newRow("all, IndexNow alone by default")
        << "all" << QStringList() << 200 << QByteArray("/IndexNow") << 3 << 0
        << "IndexNow batch 1/1 (3 pages, try 1) HTTP 200 Accepted (200).";
    // FILE stands for a path known only at run time; the test swaps it for a list of two
    // addresses, hence 2 URLs here. The row also shows that 202 counts as success.
    QTest::newRow("a file's URLs") << "FILE" << QStringList() << 202 << QByteArray("/IndexNow") << 2
                                   << 0 << "IndexNow batch 1/1 (2 pages, try 1) HTTP 202";
    QTest::newRow("named engine") << "changed" << QStringList {"--engines", "Bing"} << 200
                                  << QByteArray("/Bing") << 3 << 0 << "Bing batch 1/1";
    // One refused batch is enough for exit code 1. The request still carries all 3 pages, so the
    // body checks below hold for this row too.
    QTest::newRow("key refused") << "all" << QStringList() << 403 << QByteArray("/IndexNow") << 3
                                 << 1 << "HTTP 403 Key not valid (403)";
}

void TestPagesRun::pagesInBatches()
{
    QFETCH(QString, pages);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    QFETCH(QByteArray, path);
    QFETCH(int, urls);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    // Ends in a slash, so page names can be appended directly, as in site + "x".
    const QByteArray site = m_site->url(QStringLiteral("/")).toUtf8();
    const QString session = PagesRunKit::writeSession(*m_home, *m_site);
    if (pages == QLatin1String("FILE")) {
        pages = m_home->path(QStringLiteral("pages.txt"));
        Home::write(pages, site + "x\n" + site + "y\n");
    }
    m_engines->setAnswer(path, Answer::withStatus(status, "answer"));

    const Outcome outcome = m_home->run(
        QStringList {QStringLiteral("run"), session, QStringLiteral("--pages"), pages} + extra);
    QVERIFY2(outcome.status == exitCode, qPrintable(outcome.out + outcome.err));
    // A count of exactly one shows both that no other engine was asked and that a refused batch
    // (403) was not tried again.
    QCOMPARE(m_engines->requestCount(), 1);
    const LoopbackServer::Request request = m_engines->lastRequest();
    QCOMPARE(request.path(), path);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(u"key").toString(), kKey);
    // The expected host is the bare address, with no port.
    QCOMPARE(body.value(u"host").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(body.value(u"urlList").toArray().size(), urls);
    QVERIFY2(outcome.out.contains(line), qPrintable(outcome.out));
    // The key has to travel in the request body but must not appear on either output stream, even
    // when the engine refuses it.
    QVERIFY(!outcome.out.contains(kKey) && !outcome.err.contains(kKey));
}

// Lets one engine accept and one refuse, then builds both reports in this process from the same
// session and the same two engine names, and compares them byte for byte with the files the
// program wrote.
void TestPagesRun::reportsAreTheRunsReports()
{
    const QString session = PagesRunKit::writeSession(*m_home, *m_site);
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200));
    m_engines->setAnswer("/Bing", Answer::withStatus(403));
    const QString reports = m_home->path(QStringLiteral("reports"));
    const Outcome outcome =
        m_home->run({QStringLiteral("run"), session, QStringLiteral("--pages"),
                     QStringLiteral("all"), QStringLiteral("--engines"),
                     QStringLiteral("IndexNow,Bing"), QStringLiteral("--report-dir"), reports});
    // One failing engine decides the status, although the other one succeeded.
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.out.contains(QStringLiteral("\n1 succeeded, 1 failed.\n")),
             qPrintable(outcome.out));

    // The builders of every run's reports, given the engines: no page in them.
    SiteProfile profile = loadSessionFile(session);
    RunResults results;
    results.recordSuccess(QStringLiteral("IndexNow"));
    results.recordFailure(QStringLiteral("Bing"));
    const QString date = reportDate(QDate::currentDate());
    const QString expected = m_home->path(QStringLiteral("expected"));
    QVERIFY(QDir().mkpath(expected));
    // The HTML builder takes the name lists and the text builder takes the sSuccessList and
    // sFailureList pair; the two record calls above have to fill both.
    QVERIFY(writeReportFile(
        htmlReportPath(expected),
        buildHtmlReport(date, profile, results.successNames, results.failureNames)));
    QVERIFY(
        writeReportFile(textReportPath(expected),
                        getReportText(date, profile, results.sSuccessList, results.sFailureList)));
    // One of the pages this run sends, so finding it would mean that pages had got into a report.
    const QByteArray page = m_site->url(QStringLiteral("/c")).toUtf8();
    // The loop runs over the two path functions themselves; each is called once with the program's
    // folder and once with the expected one.
    for (const auto path : {htmlReportPath, textReportPath}) {
        const QByteArray got = Home::read(path(reports));
        QCOMPARE(got, Home::read(path(expected)));
        // Two empty reads would compare equal, so the content is checked as well.
        QVERIFY(!got.isEmpty() && !got.contains(page));
    }
}

void TestPagesRun::recentDaysDecidePagesWithoutLastmod_data()
{
    QTest::addColumn<QByteArray>("pages"); // the session's [Pages] lines
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("sent"); // the second run's pages

    // The first run has just had the pages accepted, so with no [Pages] section all 3 are recent
    // and none is left to send.
    QTest::newRow("older session: accepted within 7 days")
        << QByteArray() << "Sending 0 of 3 pages.\nNothing to send.\n"
        << QStringList();
    // With 0 days no earlier acceptance is recent enough, so b and c go again, while the third
    // page stays out even so.
    QTest::newRow("RecentDays=0: sent again")
        << QByteArray("[Pages]\r\nRecentDays=0\r\n") << "Sending 2 of 3 pages.\n"
        << QStringList {QStringLiteral("b"), QStringLiteral("c")};
}

void TestPagesRun::recentDaysDecidePagesWithoutLastmod()
{
    QFETCH(QByteArray, pages);
    QFETCH(QString, line);
    QFETCH(QStringList, sent);
    const QString session = PagesRunKit::writeSession(*m_home, *m_site, pages);
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200));
    const QStringList args = {QStringLiteral("run"), session, QStringLiteral("--pages"),
                              QStringLiteral("changed")};
    // This run fills the ledger that the second one decides by. Its requests are cleared
    // afterwards, so that only the second run's pages are collected.
    QCOMPARE(m_home->run(args).status, 0);
    m_engines->clearRequests();

    const Outcome again = m_home->run(args);
    QVERIFY2(again.status == 0, qPrintable(again.out + again.err));
    QVERIFY2(again.out.contains(line), qPrintable(again.out));
    // Each address is cut to what follows the site's root, so the root followed by "b" gives "b".
    // With no request at all the list stays empty, which is what the first row expects.
    QStringList urls;
    for (const LoopbackServer::Request &request : m_engines->requests())
        for (const QJsonValue &url :
             QJsonDocument::fromJson(request.body).object().value(u"urlList").toArray())
            urls << url.toString().mid(m_site->url(QStringLiteral("/")).size());
    QCOMPARE(urls, sent);
}

void TestPagesRun::ledgerLeftOut_data()
{
    QTest::addColumn<bool>("noLedger");
    QTest::newRow("kept") << false;
    QTest::newRow("QUORVANE_NO_LEDGER") << true;
}

// QUORVANE_NO_LEDGER, the benchmarks' far side, sends the batch and keeps nothing.
void TestPagesRun::ledgerLeftOut()
{
    QFETCH(bool, noLedger);
    const QString session = m_home->path(QStringLiteral("site.qvr"));
    QByteArray fields = Home::read(m_home->writeSession(kKey));
    // Points the session at the loopback site in place of the address the kit writes into it.
    fields.replace("http://www.site.example/", m_site->url(QStringLiteral("/")).toUtf8());
    Home::write(session, fields);
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200, "answer"));
    QList<std::pair<QString, QString>> extra;
    // The variable is handed to the started program only; in the "kept" row it is absent, not set
    // to an empty value.
    if (noLedger)
        extra.append({QStringLiteral("QUORVANE_NO_LEDGER"), QStringLiteral("1")});
    const Outcome outcome = m_home->run(
        {QStringLiteral("run"), session, QStringLiteral("--pages"), QStringLiteral("all")}, extra);
    QVERIFY2(outcome.status == 0, qPrintable(outcome.out + outcome.err));
    QCOMPARE(m_engines->requestCount(), 1);
    // The batch is sent in both rows; only the presence of the ledger file differs.
    QCOMPARE(QFile::exists(m_home->dataDirectory() + QStringLiteral("ledger.sqlite")), !noLedger);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so no display is needed. The moc include below
// must stay, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPagesRun)
#include "tst_PagesRun.moc"
