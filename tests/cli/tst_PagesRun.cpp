#include "CliTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace CliTestKit;
using Answer = LoopbackServer::Answer;

namespace {

const QString kKey = QStringLiteral("f00dfeedf00dfeedf00dfeedf00dfeed");

} // namespace

// quorvane-cli run --pages, run as the real program against a loopback site and batch engines.
class TestPagesRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pagesInBatches_data();
    void pagesInBatches();
    void ledgerLeftOut_data();
    void ledgerLeftOut();

private:
    std::unique_ptr<Home> m_home;
    std::unique_ptr<LoopbackServer> m_site;
    std::unique_ptr<LoopbackServer> m_engines;
};

void TestPagesRun::init()
{
    m_home = std::make_unique<Home>();
    QVERIFY(m_home->isValid());
    m_site = std::make_unique<LoopbackServer>();
    m_engines = std::make_unique<LoopbackServer>();
    QVERIFY(m_site->isListening() && m_engines->isListening());
    const QByteArray root = m_site->url(QStringLiteral("/")).toUtf8();
    m_site->setAnswer("/robots.txt", Answer::ok("Sitemap: " + root + "map.xml\n", "text/plain"));
    m_site->setAnswer("/map.xml",
                      Answer::ok("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                                 "<url><loc>"
                                 + root
                                 + "a</loc><lastmod>2026-12-01</lastmod></url>"
                                   "<url><loc>"
                                 + root + "b</loc></url><url><loc>" + root
                                 + "c</loc></url></urlset>\n"));
    m_home->writeEngines({{QStringLiteral("IndexNow"), QStringLiteral("GET"),
                           m_engines->url(QStringLiteral("/one")), QStringLiteral("u=<url>")},
                          {QStringLiteral("Bing"), QStringLiteral("GET"),
                           m_engines->url(QStringLiteral("/one")), QStringLiteral("u=<url>")}});
    QByteArray requestData;
    for (const char *name : {"IndexNow", "Bing"})
        requestData += QByteArray("[") + name + "]\r\nBatchMethod=JSON\r\nBatchAction="
            + m_engines->url(QStringLiteral("/") + QLatin1String(name)).toUtf8()
            + "\r\nBatchData={\"host\": <host>, \"key\": <password>, \"keyLocation\": "
              "<keylocation>, \"urlList\": [<urllist>]}\r\n";
    Home::write(m_home->dataDirectory() + QStringLiteral("catqvr.dat"), requestData);
}

void TestPagesRun::cleanup()
{
    m_engines.reset();
    m_site.reset();
    m_home.reset();
}

void TestPagesRun::pagesInBatches_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("path"); // the one engine sent to
    QTest::addColumn<int>("urls");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");

    QTest::newRow("all, IndexNow alone by default")
        << "all" << QStringList() << 200 << QByteArray("/IndexNow") << 3 << 0
        << "IndexNow batch 1/1 (3 pages, try 1) HTTP 200 Accepted (200).";
    QTest::newRow("a file's URLs") << "FILE" << QStringList() << 202 << QByteArray("/IndexNow") << 2
                                   << 0 << "IndexNow batch 1/1 (2 pages, try 1) HTTP 202";
    QTest::newRow("named engine") << "changed" << QStringList {"--engines", "Bing"} << 200
                                  << QByteArray("/Bing") << 3 << 0 << "Bing batch 1/1";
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
    const QByteArray site = m_site->url(QStringLiteral("/")).toUtf8();
    const QString session = m_home->path(QStringLiteral("site.qvr"));
    QByteArray fields = Home::read(m_home->writeSession(kKey));
    fields.replace("http://www.site.example/", site);
    Home::write(session, fields);
    if (pages == QLatin1String("FILE")) {
        pages = m_home->path(QStringLiteral("pages.txt"));
        Home::write(pages, site + "x\n" + site + "y\n");
    }
    m_engines->setAnswer(path, Answer::withStatus(status, "answer"));

    const Outcome outcome = m_home->run(
        QStringList {QStringLiteral("run"), session, QStringLiteral("--pages"), pages} + extra);
    QVERIFY2(outcome.status == exitCode, qPrintable(outcome.out + outcome.err));
    QCOMPARE(m_engines->requestCount(), 1);
    const LoopbackServer::Request request = m_engines->lastRequest();
    QCOMPARE(request.path(), path);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(u"key").toString(), kKey);
    QCOMPARE(body.value(u"host").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(body.value(u"urlList").toArray().size(), urls);
    QVERIFY2(outcome.out.contains(line), qPrintable(outcome.out));
    QVERIFY(!outcome.out.contains(kKey) && !outcome.err.contains(kKey));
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
    fields.replace("http://www.site.example/", m_site->url(QStringLiteral("/")).toUtf8());
    Home::write(session, fields);
    m_engines->setAnswer("/IndexNow", Answer::withStatus(200, "answer"));
    QList<std::pair<QString, QString>> extra;
    if (noLedger)
        extra.append({QStringLiteral("QUORVANE_NO_LEDGER"), QStringLiteral("1")});
    const Outcome outcome = m_home->run(
        {QStringLiteral("run"), session, QStringLiteral("--pages"), QStringLiteral("all")}, extra);
    QVERIFY2(outcome.status == 0, qPrintable(outcome.out + outcome.err));
    QCOMPARE(m_engines->requestCount(), 1);
    QCOMPARE(QFile::exists(m_home->dataDirectory() + QStringLiteral("ledger.sqlite")), !noLedger);
}

QTEST_GUILESS_MAIN(TestPagesRun)
#include "tst_PagesRun.moc"
