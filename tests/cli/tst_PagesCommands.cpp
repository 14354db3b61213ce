/*
 * Starts the program in a new home for each test and compares the page addresses on standard
 * output, and the counts and errors on standard error, with what a small loopback site offers.
 * init() gives the site a robots.txt and two sitemaps with different pages, so the addresses that
 * come out show which source was read. session() writes the session that points at the site and
 * must be called after init(). For --changed the home's ledger is the link: the test writes a row
 * to it and the program reads it.
 */
#include "CliTestKit.h"
#include "ledger/Ledger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace CliTestKit;
using Answer = LoopbackServer::Answer;

namespace {

// Every page gets the same lastmod, the date the tests expect in the output. Addresses are put in
// as they are, so one with an ampersand or an angle bracket would break the XML.
QByteArray urlsetOf(const QStringList &urls)
{
    QByteArray out = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const QString &url : urls)
        out += "<url><loc>" + url.toUtf8() + "</loc><lastmod>2026-12-01</lastmod></url>\n";
    return out + "</urlset>\n";
}

} // namespace

// quorvane-cli pages and new-key, run as the real program against a loopback site.
class TestPagesCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pagesFromTheSessionsSources_data();
    void pagesFromTheSessionsSources();
    void changedReadsTheLedger_data();
    void changedReadsTheLedger();
    void pagesAsJson();
    void brokenSitemapFailsAndNamesIt();
    void pagesRefusals_data();
    void pagesRefusals();
    void newKey();
    void newKeyUnwritableFolder();

private:
    // A session of the loopback site with the given [Pages] lines.
    QString session(const QByteArray &pagesLines);

    // Both are made in init() and dropped in cleanup(), so they are null while a data function
    // runs.
    std::unique_ptr<Home> m_home;
    std::unique_ptr<LoopbackServer> m_site;
};

// robots.txt leads to r1 and r2; named.xml, which robots.txt does not mention, holds n1 and one
// page of another host. No page is in both.
void TestPagesCommands::init()
{
    m_home = std::make_unique<Home>();
    QVERIFY(m_home->isValid());
    m_site = std::make_unique<LoopbackServer>();
    QVERIFY(m_site->isListening());
    // Ends with a slash, so page names are added without one.
    const QString root = m_site->url(QStringLiteral("/"));
    m_site->setAnswer(
        "/robots.txt",
        Answer::ok("Sitemap: " + m_site->url(QStringLiteral("/from-robots.xml")).toUtf8() + '\n',
                   "text/plain"));
    m_site->setAnswer(
        "/from-robots.xml",
        Answer::ok(urlsetOf({root + QStringLiteral("r1"), root + QStringLiteral("r2")})));
    // The page at other.example is there to be left out: a run that reads this sitemap must print
    // only n1 and count one address off the host.
    m_site->setAnswer("/named.xml",
                      Answer::ok(urlsetOf({root + QStringLiteral("n1"),
                                           QStringLiteral("https://other.example/x")})));
}

void TestPagesCommands::cleanup()
{
    m_site.reset();
    m_home.reset();
}

// Writes site.qvr with nothing but the site's URL and the given lines, replacing an earlier one.
// An empty argument gives a session without a [Pages] section, for which the program turns to
// robots.txt.
QString TestPagesCommands::session(const QByteArray &pagesLines)
{
    const QString path = m_home->path(QStringLiteral("site.qvr"));
    Home::write(path,
                "[Web Site Info]\r\nURL=" + m_site->url(QStringLiteral("/")).toUtf8() + "\r\n"
                    + pagesLines);
    return path;
}

// SITE and LIST stand for the server's address and the list file, which are not known until init()
// has run and the test puts them in. The paths column holds the pages expected, offHost the number
// left out for being on another host.
void TestPagesCommands::pagesFromTheSessionsSources_data()
{
    QTest::addColumn<QByteArray>("pagesLines");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("offHost");

    QTest::newRow("no section: robots.txt")
        << QByteArray() << QStringList() << QStringList {"/r1", "/r2"} << 0;
    QTest::newRow("the session's sitemap") << QByteArray("[Pages]\r\nSitemap=SITE/named.xml\r\n")
                                           << QStringList() << QStringList {"/n1"} << 1;
    // The session names the sitemap with r1 and r2, so getting n1 shows that the option replaces
    // the session's source and is not added to it.
    QTest::newRow("--sitemap over the session's")
        << QByteArray("[Pages]\r\nSitemap=SITE/from-robots.xml\r\n")
        << QStringList {"--sitemap", "SITE/named.xml"} << QStringList {"/n1"} << 1;
    QTest::newRow("--list") << QByteArray() << QStringList {"--list", "LIST"}
                            << QStringList {"/l1", "/l2"} << 1;
    // Nothing has been accepted yet, so --changed must leave out no page.
    QTest::newRow("--changed: an empty ledger, every page")
        << QByteArray() << QStringList {"--changed"} << QStringList {"/r1", "/r2"} << 0;
}

void TestPagesCommands::pagesFromTheSessionsSources()
{
    QFETCH(QByteArray, pagesLines);
    QFETCH(QStringList, options);
    QFETCH(QStringList, paths);
    QFETCH(int, offHost);

    // No slash at the end here, as the expected paths begin with one.
    const QByteArray site = m_site->url(QString()).toUtf8();
    const QString list = m_home->path(QStringLiteral("pages.txt"));
    // Holds a comment, a blank line and a page of another host among two good pages. The first two
    // are skipped without being counted, and the third makes the off-host count 1. Rows without
    // --list leave the file unused.
    Home::write(list, "# mine\n" + site + "/l1\n\n" + site + "/l2\nhttps://other.example/\n");
    QStringList arguments {QStringLiteral("pages"), session(pagesLines.replace("SITE", site))};
    // Taken by value because replace() changes the string in place.
    for (QString option : options)
        arguments << option.replace(QStringLiteral("SITE"), QString::fromUtf8(site))
                         .replace(QStringLiteral("LIST"), list);

    const Outcome outcome = m_home->run(arguments);
    QVERIFY2(outcome.status == 0, qPrintable(outcome.err));
    QStringList expected;
    // A list gives no dates, so its pages, the paths beginning with /l, are printed bare. Those of
    // a sitemap are followed by a tab and the lastmod, as in /r1, tab, 2026-12-01.
    for (const QString &path : paths)
        expected << QString::fromUtf8(site) + path
                + (path.startsWith(QStringLiteral("/l")) ? QString()
                                                         : QStringLiteral("\t2026-12-01"));
    QCOMPARE(outcome.out.split(u'\n', Qt::SkipEmptyParts), expected);
    QVERIFY2(outcome.err.contains(QStringLiteral("off the site's host, left out: %1").arg(offHost)),
             qPrintable(outcome.err));
    // Checks both ways: the line about the last acceptance must be there with --changed and must
    // be absent without it.
    QCOMPARE(outcome.err.contains(QStringLiteral("last accepted them: %1 of").arg(paths.size())),
             options.contains(QStringLiteral("--changed")));
}

// Each row puts one earlier answer for r1 in the ledger, while r2 has none and so is always
// expected. r1 is left out only if IndexNow accepted it at the lastmod the sitemap still gives,
// 2026-12-01.
void TestPagesCommands::changedReadsTheLedger_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("lastmod");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("accepted at today's lastmod: left out") << 200 << "IndexNow"
                                                           << "2026-12-01" << QStringList {"/r2"};
    QTest::newRow("202 counts as accepted") << 202 << "IndexNow"
                                            << "2026-12-01" << QStringList {"/r2"};
    // The sitemap's date is a day later than the one accepted, so the page counts as changed.
    QTest::newRow("accepted at an older lastmod: changed")
        << 200 << "IndexNow"
        << "2026-11-30" << QStringList {"/r1", "/r2"};
    QTest::newRow("refused: changed") << 403 << "IndexNow"
                                      << "2026-12-01" << QStringList {"/r1", "/r2"};
    // The ledger row would do if its engine were IndexNow; what Bing accepted does not count for
    // this comparison.
    QTest::newRow("another engine's acceptance: changed")
        << 200 << "Bing"
        << "2026-12-01" << QStringList {"/r1", "/r2"};
}

void TestPagesCommands::changedReadsTheLedger()
{
    QFETCH(int, status);
    QFETCH(QString, engine);
    QFETCH(QString, lastmod);
    QFETCH(QStringList, paths);

    const QString site = m_site->url(QString());
    {
        // The inner block destroys this Ledger before the program starts, so the two do not have
        // the ledger open at the same time.
        Ledger ledger(m_home->dataDirectory());
        LedgerRun run;
        run.startedAt = QDateTime::currentDateTimeUtc();
        run.frontEnd = QStringLiteral("cli");
        // The run is begun first because its row is written under the id that this returns.
        const std::optional<qint64> id = ledger.beginRun(run);
        QVERIFY(id);
        run.id = *id;
        LedgerSubmission row;
        row.engine = engine;
        row.method = QStringLiteral("JSON");
        // Must be the very address that the sitemap lists, or the program would find no earlier
        // answer for the page.
        row.url = site + QStringLiteral("/r1");
        row.lastmod = lastmod;
        // 200 and 202 become Success, 403 becomes Unsuccess, so outcome and status agree in every
        // row.
        row.outcome = status < 300 ? QStringLiteral("Success") : QStringLiteral("Unsuccess");
        row.httpStatus = status;
        row.decidedAt = run.startedAt;
        QVERIFY(ledger.write(run, {row}));
    }
    const Outcome outcome =
        m_home->run({QStringLiteral("pages"), session(QByteArray()), QStringLiteral("--changed")});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.err));
    QStringList expected;
    for (const QString &path : paths)
        expected << site + path + QStringLiteral("\t2026-12-01");
    QCOMPARE(outcome.out.split(u'\n', Qt::SkipEmptyParts), expected);
    // The summary counts the pages printed against all pages found: 1 of 2 when r1 is left out, 2
    // of 2 otherwise.
    QVERIFY2(outcome.err.contains(QStringLiteral("%1 of 2").arg(paths.size())),
             qPrintable(outcome.err));
}

// The session has no [Pages] section, so the pages come from the sitemap in robots.txt, in its
// order.
void TestPagesCommands::pagesAsJson()
{
    const Outcome outcome =
        m_home->run({QStringLiteral("pages"), session(QByteArray()), QStringLiteral("--json")});
    QCOMPARE(outcome.status, 0);
    QJsonParseError error;
    const QJsonObject all = QJsonDocument::fromJson(outcome.out.toUtf8(), &error).object();
    // Checked first, since text that is not JSON would give an empty object and misleading
    // failures below.
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray pages = all.value(QStringLiteral("pages")).toArray();
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).toObject().value(QStringLiteral("url")).toString(),
             m_site->url(QStringLiteral("/r1")));
    QCOMPARE(pages.at(0).toObject().value(QStringLiteral("lastmod")).toString(),
             QStringLiteral("2026-12-01"));
    // Only the sitemap is counted; robots.txt, which led to it, is not.
    QCOMPARE(all.value(QStringLiteral("files")).toInt(), 1);
    QCOMPARE(all.value(QStringLiteral("problems")).toArray().size(), 0);
}

void TestPagesCommands::brokenSitemapFailsAndNamesIt()
{
    // The loc element is closed by the wrong tag on the second line, the line number that the
    // error must give.
    m_site->setAnswer("/broken.xml", Answer::ok("<urlset>\n<url><loc>x</url>\n</urlset>\n"));
    const QString broken = m_site->url(QStringLiteral("/broken.xml"));
    const Outcome outcome = m_home->run(
        {QStringLiteral("pages"), session(QByteArray()), QStringLiteral("--sitemap"), broken});
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains(QStringLiteral("error: %1: line 2: ").arg(broken)),
             qPrintable(outcome.err));
    // No page is printed from a sitemap that fails, so a script reading the output does not take a
    // part for the whole.
    QCOMPARE(outcome.out, QString());
}

// SESSION stands for the path of a valid session, which the test writes. The other arguments are
// then the only cause for a refusal.
void TestPagesCommands::pagesRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("both sources") << QStringList {"pages", "SESSION", "--sitemap",
                                                  "x",     "--list",  "y"}
                                  << "--sitemap and --list cannot be given together";
    QTest::newRow("no session") << QStringList {"pages"} << "pages needs SESSION.qvr";
    QTest::newRow("missing session") << QStringList {"pages", "/nonexistent/site.qvr"}
                                     << "the session file /nonexistent/site.qvr cannot be read";
    QTest::newRow("not a web address")
        << QStringList {"pages", "SESSION", "--sitemap", "ftp://x/s.xml"}
        << "error: ftp://x/s.xml: not an http, https or file address";
    QTest::newRow("new-key takes no argument")
        << QStringList {"new-key", "x"} << "new-key takes no argument";
}

void TestPagesCommands::pagesRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("SESSION"), session(QByteArray()));
    const Outcome outcome = m_home->run(arguments);
    // The rows fail at different stages, so either failure status will do; the message tells them
    // apart.
    QVERIFY(outcome.status == 1 || outcome.status == 2);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
}

// Runs the command twice, first printing only and then also saving. The saved file must be named
// after the key, with .txt added, and hold the key alone, without the line break that follows it
// on standard output.
void TestPagesCommands::newKey()
{
    // The pattern covers the whole output, so a label or a hint beside the key would fail.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{32}\n$"));
    const Outcome plain = m_home->run({QStringLiteral("new-key")});
    QCOMPARE(plain.status, 0);
    QVERIFY2(form.match(plain.out).hasMatch(), qPrintable(plain.out));

    const QString folder = m_home->path(QStringLiteral("upload"));
    QVERIFY(QDir().mkpath(folder));
    const Outcome saved =
        m_home->run({QStringLiteral("new-key"), QStringLiteral("--save-to"), folder});
    QCOMPARE(saved.status, 0);
    const QString key = saved.out.trimmed();
    // Each call must make a new key.
    QVERIFY(key != plain.out.trimmed());
    QCOMPARE(Home::read(folder + u'/' + key + QStringLiteral(".txt")), key.toLatin1());
}

void TestPagesCommands::newKeyUnwritableFolder()
{
    // A folder under a regular file cannot be made or written, also for root.
    const QString file = m_home->path(QStringLiteral("plain"));
    // With a regular file as the parent, the failure does not depend on permissions, which root
    // would pass.
    Home::write(file, "x");
    const Outcome outcome = m_home->run(
        {QStringLiteral("new-key"), QStringLiteral("--save-to"), file + QStringLiteral("/sub")});
    QCOMPARE(outcome.status, 1);
    QCOMPARE(outcome.out, QString()); // no key without its file
    QVERIFY(outcome.err.contains(QStringLiteral("is not a folder")));
}

QTEST_GUILESS_MAIN(TestPagesCommands)
#include "tst_PagesCommands.moc"
