/*
 * Drives whole readings of a site's pages, from robots.txt through sitemap indexes to the page
 * URLs, against a server on the loopback interface. Each test sets the server's answers by path,
 * then hands finish a call that starts one reading, waits for the finished signal and compares the
 * returned result. Problems, which make a reading incomplete, are kept apart from notes, which do
 * not. The last test reads local files by path and by file URL instead.
 */
#include "EventWaits.h"
#include "LoopbackServer.h"
#include "PagesTestKit.h"

#include "pages/PageLimits.h"
#include "pages/PagesReader.h"

#include <QSignalSpy>
#include <QtTest>

using namespace PagesTestKit;
using Answer = LoopbackServer::Answer;
// Lets Answer be a column type in brokenFiles_data and be fetched back in brokenFiles. The macro
// has to stand at global scope, ahead of those uses.
Q_DECLARE_METATYPE(LoopbackServer::Answer)

namespace {

// The URLs go in without XML escaping, so a caller must pass none that holds an & or a <.
QByteArray urlsetOf(const QStringList &urls)
{
    QByteArray out = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const QString &url : urls)
        out += "<url><loc>" + url.toUtf8() + "</loc></url>\n";
    return out + "</urlset>\n";
}

// As in urlsetOf, nothing is escaped. The order of the URLs is kept, and tests rely on it for the
// order of reading.
QByteArray indexOf(const QStringList &urls)
{
    QByteArray out = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const QString &url : urls)
        out += "<sitemap><loc>" + url.toUtf8() + "</loc></sitemap>\n";
    return out + "</sitemapindex>\n";
}

QStringList urlsOf(const PagesResult &result)
{
    QStringList out;
    for (const PageEntry &page : result.pages)
        out << page.url;
    return out;
}

} // namespace

// Reading a site's pages from a loopback stand-in of the site, through the real client.
class TestPagesReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so every row meets a new
    // server without answers or requests from the one before.
    void init();
    void cleanup();

    void robotsIndexAndGzip();
    void withoutRobotsTheDefaultSitemap();
    void gzipAnswerDecodedByTheClient();
    void brokenFiles_data();
    void brokenFiles();
    void entryLimitIsNoted();
    void indexLevelsBounded();
    void notesBounded();
    void localListAndSitemap();

private:
    // Runs one reading to its end.
    PagesResult finish(const std::function<void(PagesReader &)> &start);

    // Made anew in init and dropped in cleanup; it must outlive the reader, which finish keeps
    // within the test's own call.
    std::unique_ptr<LoopbackServer> m_site;
};

void TestPagesReader::init()
{
    m_site = std::make_unique<LoopbackServer>();
    QVERIFY(m_site->isListening());
}

void TestPagesReader::cleanup()
{
    m_site.reset();
}

// The spy is attached before start runs, so a finished signal sent during that call is counted
// too. The low request timeout ends a request that is never answered, as in the "a hang" row. If
// the waiting runs out there is only a warning, and the result so far goes to the caller, whose
// comparisons then fail.
PagesResult TestPagesReader::finish(const std::function<void(PagesReader &)> &start)
{
    PagesReader reader;
    reader.client().setAccessType(Inet::icDirect);
    reader.client().setRequestTimeout(2);
    QSignalSpy finished(&reader, &PagesReader::finished);
    start(reader);
    if (!runUntil([&] { return finished.count() > 0; }, 20000))
        qWarning("the reading did not end");
    return reader.result();
}

void TestPagesReader::robotsIndexAndGzip()
{
    const QString site = m_site->url(QStringLiteral("/"));
    const QString a = m_site->url(QStringLiteral("/a.xml"));
    const QString b = m_site->url(QStringLiteral("/b.xml.gz"));
    const QString index = m_site->url(QStringLiteral("/index.xml"));
    m_site->setAnswer("/robots.txt",
                      Answer::ok("User-agent: *\nSitemap: " + index.toUtf8()
                                     + "\nSitemap: ftp://127.0.0.1/x.xml\n",
                                 "text/plain"));
    // The index names two good files, itself and a sitemap on another host. Following itself would
    // loop, and the last may not be fetched for this site.
    m_site->setAnswer(
        "/index.xml",
        Answer::ok(indexOf({a, b, index, QStringLiteral("http://other.example/x.xml")}),
                   "application/xml"));
    // Four entries yield two pages here: the second "one" is a duplicate, and "three" is off the
    // host and only counted.
    m_site->setAnswer(
        "/a.xml",
        Answer::ok(
            urlsetOf({site + QStringLiteral("one"), site + QStringLiteral("one"),
                      site + QStringLiteral("two"), QStringLiteral("https://other.example/three")}),
            "application/xml"));
    // "two" was already given by a.xml, so duplicates have to be dropped across files and not just
    // within one. No Content-Encoding is set, which leaves the inflating to the reader.
    m_site->setAnswer(
        "/b.xml.gz",
        Answer::ok(gzip(urlsetOf({site + QStringLiteral("two"), site + QStringLiteral("four")})),
                   "application/gzip"));

    const PagesResult result = finish([&](PagesReader &r) { r.discover(site); });
    QVERIFY2(result.complete(), qPrintable(result.problems.join(u'\n')));
    QCOMPARE(urlsOf(result),
             (QStringList {site + QStringLiteral("one"), site + QStringLiteral("two"),
                           site + QStringLiteral("four")}));
    QCOMPARE(result.offHost, 1);
    // The index, a.xml and b.xml.gz; robots.txt is not counted as a file.
    QCOMPARE(result.files, 3);
    // One note for the repeated index and one for the other host's sitemap. The ftp line of
    // robots.txt is passed over without a note.
    QCOMPARE(result.notes.size(), 2);
    QVERIFY(result.notes.at(0).contains(QStringLiteral("named more than once")));
    QVERIFY(result.notes.at(1).contains(QStringLiteral("not on the index's host")));
    // The index that names itself and the other host's sitemap are never fetched.
    QStringList paths;
    for (const LoopbackServer::Request &request : m_site->requests())
        paths << QString::fromLatin1(request.path());
    // The order counts as well: files are fetched in the order in which the index names them.
    QCOMPARE(paths,
             (QStringList {QStringLiteral("/robots.txt"), QStringLiteral("/index.xml"),
                           QStringLiteral("/a.xml"), QStringLiteral("/b.xml.gz")}));
}

void TestPagesReader::withoutRobotsTheDefaultSitemap()
{
    // The site lies in a folder, which separates two rules: robots.txt is asked for at the root of
    // the host, the default sitemap inside the site's folder. No answer is set for robots.txt, and
    // that alone must not make the reading incomplete.
    const QString site = m_site->url(QStringLiteral("/shop/"));
    m_site->setAnswer("/shop/sitemap.xml",
                      Answer::ok(urlsetOf({site + QStringLiteral("cart")}), "text/xml"));

    const PagesResult result = finish([&](PagesReader &r) { r.discover(site); });
    QVERIFY2(result.complete(), qPrintable(result.problems.join(u'\n')));
    QCOMPARE(urlsOf(result), QStringList {site + QStringLiteral("cart")});
    QCOMPARE(m_site->requests().at(0).path(), QByteArray("/robots.txt"));
    QCOMPARE(m_site->requests().at(1).path(), QByteArray("/shop/sitemap.xml"));
    QVERIFY(result.notes.value(0).contains(QStringLiteral("names no sitemap")));
}

void TestPagesReader::gzipAnswerDecodedByTheClient()
{
    const QString site = m_site->url(QStringLiteral("/"));
    // With this header the client removes the gzip layer before the reader sees the bytes, so the
    // reader must take the body as the plain XML it now is and not go by the answer as sent.
    m_site->setAnswer("/sitemap.xml",
                      Answer::ok(gzip(urlsetOf({site + QStringLiteral("z")})), "application/xml")
                          .withHeader("Content-Encoding", "gzip"));
    const PagesResult result = finish(
        [&](PagesReader &r) { r.readSitemap(m_site->url(QStringLiteral("/sitemap.xml")), site); });
    QVERIFY2(result.complete(), qPrintable(result.problems.join(u'\n')));
    QCOMPARE(urlsOf(result), QStringList {site + QStringLiteral("z")});
}

void TestPagesReader::brokenFiles_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("problem");

    // Large enough to cut in two: the answer is given the full size but only the first half of the
    // body, so the transfer itself fails and no half sitemap is parsed.
    const QByteArray whole = urlset(200);
    QTest::newRow("a body cut short")
        << Answer::closeMidBody(whole.size(), whole.left(whole.size() / 2))
        << QStringLiteral("could not be fetched: no whole answer came");
    QTest::newRow("invalid UTF-8") << Answer::ok(fixture(QStringLiteral("invalid-utf8.xml")))
                                   << QStringLiteral("line 3: the text is not valid UTF-8");
    // Sent as a plain gzip file, this one is inflated by the reader. Its message differs from that
    // of the next row, where the client does the inflating, so the two bounds are told apart.
    QTest::newRow("a gzip bomb") << Answer::ok(gzipBomb(PageLimits::kBytesPerFile * 2),
                                               "application/gzip")
                                 << QStringLiteral("it inflates to more than 50 MB");
    // The client inflates an answer's own gzip encoding; the reader's bound still holds.
    QTest::newRow("a gzip bomb as the answer's encoding")
        << Answer::ok(gzipBomb(PageLimits::kBytesPerFile + 1024 * 1024), "application/xml")
               .withHeader("Content-Encoding", "gzip")
        << QStringLiteral("the file is larger than 50 MB");
    QTest::newRow("billion laughs")
        << Answer::ok(fixture(QStringLiteral("billion-laughs.xml")))
        << QStringLiteral("line 12: a sitemap declares no document type");
    QTest::newRow("not found") << Answer::withStatus(404)
                               << QStringLiteral("could not be fetched: HTTP 404");
    // The same text as for the body cut short: in both cases no whole answer arrives.
    QTest::newRow("a hang") << Answer::hang()
                            << QStringLiteral("could not be fetched: no whole answer came");
}

void TestPagesReader::brokenFiles()
{
    QFETCH(Answer, answer);
    QFETCH(QString, problem);

    const QString site = m_site->url(QStringLiteral("/"));
    const QString index = m_site->url(QStringLiteral("/index.xml"));
    const QString good = m_site->url(QStringLiteral("/good.xml"));
    const QString bad = m_site->url(QStringLiteral("/bad.xml"));
    // The broken file is named first, so the page of the good one can only appear if the reading
    // continues after the failure.
    m_site->setAnswer("/index.xml", Answer::ok(indexOf({bad, good})));
    m_site->setAnswer("/good.xml", Answer::ok(urlsetOf({site + QStringLiteral("kept")})));
    m_site->setAnswer("/bad.xml", answer);

    const PagesResult result = finish([&](PagesReader &r) { r.readSitemap(index, site); });
    // The broken file is named and gives nothing; the reading goes on to the next one.
    QCOMPARE(result.problems, QStringList {bad + QStringLiteral(": ") + problem});
    QCOMPARE(urlsOf(result), QStringList {site + QStringLiteral("kept")});
    // The index and the good file; a file that failed is not counted.
    QCOMPARE(result.files, 2);
}

void TestPagesReader::entryLimitIsNoted()
{
    // One entry over the limit, numbered p0 to p50000; the last one is dropped.
    m_site->setAnswer("/big.xml", Answer::ok(urlset(PageLimits::kUrlsPerFile + 1)));
    const QString big = m_site->url(QStringLiteral("/big.xml"));
    // The pages lie on kSite while the sitemap comes from the loopback server. The host filter
    // goes by the site passed in, not by the address of the file that is read first.
    const PagesResult result = finish([&](PagesReader &r) { r.readSitemap(big, kSite); });
    QVERIFY(result.complete());
    QCOMPARE(result.pages.size(), PageLimits::kUrlsPerFile);
    QCOMPARE(
        result.notes,
        QStringList {big + QStringLiteral(": more than 50000 entries, only the first ones read")});
}

void TestPagesReader::indexLevelsBounded()
{
    const QString site = m_site->url(QStringLiteral("/"));
    // Each index names the next index and then one page file: i1 names i2 and p1, i2 names i3 and
    // p2, and so on. i4 names an i5 that has no answer, which does no harm because the reading
    // never gets that far.
    for (int level = 1; level <= 4; ++level)
        m_site->setAnswer(
            "/i" + QByteArray::number(level) + ".xml",
            Answer::ok(indexOf({m_site->url(QStringLiteral("/i%1.xml").arg(level + 1)),
                                m_site->url(QStringLiteral("/p%1.xml").arg(level))})));
    for (int level = 1; level <= 4; ++level)
        m_site->setAnswer("/p" + QByteArray::number(level) + ".xml",
                          Answer::ok(urlsetOf({site + QStringLiteral("p%1").arg(level)})));

    // i1 names i2 ahead of p1, yet p1's page is expected before p2's: what i2 names has to wait
    // behind the files already named by i1.
    const PagesResult result = finish(
        [&](PagesReader &r) { r.readSitemap(m_site->url(QStringLiteral("/i1.xml")), site); });
    QVERIFY(result.complete());
    // i1 (level 1) and i2 (2) are followed; i3 is read at level 3, its sitemaps are not.
    QCOMPARE(urlsOf(result),
             (QStringList {site + QStringLiteral("p1"), site + QStringLiteral("p2")}));
    // As many notes as i3 names sitemaps, which are i4 and p3.
    QCOMPARE(result.notes.size(), 2);
    QVERIFY(result.notes.at(0).contains(QStringLiteral("deeper than 3 levels")));
}

void TestPagesReader::notesBounded()
{
    QStringList others;
    for (int i = 0; i < 150; ++i)
        others << QStringLiteral("https://other.example/s%1.xml").arg(i);
    // Each of the 150 sitemaps is on another host than the index, so each one is a reason for a
    // note and none is fetched.
    m_site->setAnswer("/index.xml", Answer::ok(indexOf(others)));
    const PagesResult result = finish(
        [&](PagesReader &r) { r.readSitemap(m_site->url(QStringLiteral("/index.xml")), kSite); });
    // The first 100 notes are kept and one closing line counts the rest: 150 - 100 = 50.
    QCOMPARE(result.notes.size(), 101);
    QCOMPARE(result.notes.last(), QStringLiteral("and 50 notes more of the same kinds"));
    // The one request is for the index itself.
    QCOMPARE(m_site->requestCount(), 1);
}

void TestPagesReader::localListAndSitemap()
{
    const PagesResult list = finish([](PagesReader &r) {
        r.readList(Fixtures::path(QStringLiteral("pages/list.txt")), kSite);
    });
    QVERIFY(list.complete());
    QCOMPARE(list.pages.size(), 3);
    QCOMPARE(list.offHost, 2);

    // The gzipped fixture is given as a file URL and the plain one below as a bare path. Both
    // spellings and both forms must lead to the same pages.
    const QString file =
        QUrl::fromLocalFile(Fixtures::path(QStringLiteral("pages/urlset.xml.gz"))).toString();
    const PagesResult sitemap = finish([&](PagesReader &r) { r.readSitemap(file, kSite); });
    QVERIFY2(sitemap.complete(), qPrintable(sitemap.problems.join(u'\n')));
    QCOMPARE(sitemap.pages.size(), 3);
    const PagesResult byPath = finish([&](PagesReader &r) {
        r.readSitemap(Fixtures::path(QStringLiteral("pages/urlset.xml")), kSite);
    });
    QCOMPARE(byPath.pages, sitemap.pages);

    // A file that cannot be opened still has to end the reading with finished, and its problem
    // begins with the path just as the caller gave it.
    const PagesResult missing =
        finish([](PagesReader &r) { r.readList(QStringLiteral("/nonexistent/list.txt"), kSite); });
    QCOMPARE(missing.problems.size(), 1);
    QVERIFY(missing.problems.at(0).startsWith(QStringLiteral("/nonexistent/list.txt: ")));

    const QString gone = QStringLiteral("file:///nonexistent/sitemap.xml");
    const PagesResult missingSitemap = finish([&](PagesReader &r) { r.readSitemap(gone, kSite); });
    QCOMPARE(missingSitemap.problems.size(), 1);
    QVERIFY2(missingSitemap.problems.at(0).startsWith(gone + QStringLiteral(": could not be")),
             qPrintable(missingSitemap.problems.at(0)));
    // A sitemap that could not be opened is not counted as read.
    QCOMPARE(missingSitemap.files, 0);
}

QTEST_GUILESS_MAIN(TestPagesReader)
#include "tst_PagesReader.moc"
