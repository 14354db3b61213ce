/*
 * Feeds bytes straight to the sitemap decoder, without client or server, and checks the pages,
 * sitemaps, counts and error texts it gives back. readInPieces carries every case: it adds the
 * bytes piece by piece, finishes the decoder and takes the result. Most tests repeat each row with
 * several piece sizes, because a result must not depend on where the input was cut. The rows cover
 * good files, refused XML, faults in the gzip layer and the limit on entries.
 */
#include "PagesTestKit.h"

#include "pages/GzipStream.h"
#include "pages/PageLimits.h"
#include "pages/SitemapDecoder.h"

#include <QtTest>

using namespace PagesTestKit;

namespace {

// The pages as "url|lastmod" lines.
QStringList shown(const QVector<PageEntry> &pages)
{
    // An entry without a lastmod ends in the bar, so a missing date is checked as well.
    QStringList out;
    for (const PageEntry &p : pages)
        out << p.url + u'|' + p.lastmod;
    return out;
}

// The same bytes fed in pieces of the given size.
SitemapFile readInPieces(const QByteArray &bytes, qsizetype piece)
{
    // The braces matter: with parentheses, the line would declare a function taking a HostFilter
    // named kSite.
    SitemapDecoder decoder {HostFilter(kSite)};
    // The last piece may be shorter: 10 bytes in pieces of 7 go in as 7 and 3. Empty input skips
    // the loop and reaches finish alone. For other input the piece size must be above zero, or the
    // loop would not advance.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        // A false return means the decoder takes no more. finish is still called afterwards and
        // must leave the error found here in place.
        if (!decoder.addData(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at))))
            break;
    }
    // Must come before takeResult: that a file is empty or cut short shows only once no more data
    // can follow.
    decoder.finish();
    return decoder.takeResult();
}

} // namespace

// The tests compare what the decoder returns with texts and counts in the rows; each row and each
// piece size gets a decoder of its own.
class TestSitemapReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void files_data();
    void files();
    void refusedFiles_data();
    void refusedFiles();
    void gzipFaults_data();
    void gzipFaults();
    void entryLimit_data();
    void entryLimit();
};

void TestSitemapReader::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The kind travels as an int, which Qt Test can store and print without further declarations.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("sitemaps");
    QTest::addColumn<int>("offHost");

    // Shared by the three rows made from the same fixture. The last URL is kept just as written,
    // and it belongs to the site although its host is in capitals, its scheme is http and it names
    // a port.
    const QStringList urlsetPages {
        QStringLiteral("https://www.site.example/|2026-11-02"),
        QStringLiteral("https://www.site.example/a?x=1&y=2|"),
        QStringLiteral("HTTP://WWW.SITE.EXAMPLE:80/c|2026-12-01T10:00:00+01:00"),
    };
    QTest::newRow("urlset, extensions and other hosts")
        << fixture(QStringLiteral("urlset.xml")) << int(SitemapFile::Kind::UrlSet) << urlsetPages
        << QStringList() << 2;
    QTest::newRow("the same gzipped")
        << fixture(QStringLiteral("urlset.xml.gz")) << int(SitemapFile::Kind::UrlSet) << urlsetPages
        << QStringList() << 2;
    // The XML is split at byte 300 and each part is packed alone. A decoder that stopped at the
    // end of the first member would see only those 300 bytes and report a file cut short.
    QTest::newRow("two gzip members")
        << gzip(fixture(QStringLiteral("urlset.xml")).left(300))
            + gzip(fixture(QStringLiteral("urlset.xml")).mid(300))
        << int(SitemapFile::Kind::UrlSet) << urlsetPages << QStringList() << 2;
    // An index fills sitemaps and leaves pages empty.
    QTest::newRow("index") << fixture(QStringLiteral("index.xml")) << int(SitemapFile::Kind::Index)
                           << QStringList()
                           << QStringList {QStringLiteral(
                                               "https://www.site.example/pages.xml|2026-12-01"),
                                           QStringLiteral("https://www.site.example/posts.xml.gz|")}
                           << 0;
    QTest::newRow("no namespace") << fixture(QStringLiteral("no-namespace.xml"))
                                  << int(SitemapFile::Kind::UrlSet)
                                  << QStringList {QStringLiteral(
                                         "https://www.site.example/plain|2025-01-01")}
                                  << QStringList() << 0;
    // Three entries and one page: x:loc does not give the URL of its entry, and x:url is no entry
    // at all, although the loc inside it is in the sitemap's own namespace.
    QTest::newRow("other namespace's loc passed over")
        << QByteArray("<urlset xmlns='http://www.sitemaps.org/schemas/sitemap/0.9' xmlns:x='x'>"
                      "<url><x:loc>https://www.site.example/x</x:loc>"
                      "<loc>https://www.site.example/y</loc></url>"
                      "<x:url><loc>https://www.site.example/z</loc></x:url></urlset>")
        << int(SitemapFile::Kind::UrlSet)
        << QStringList {QStringLiteral("https://www.site.example/y|")} << QStringList() << 0;
    // A sitemap without entries is whole and gives no error, unlike a file without any bytes.
    QTest::newRow("empty urlset") << QByteArray("<urlset/>") << int(SitemapFile::Kind::UrlSet)
                                  << QStringList() << QStringList() << 0;
    // Once the root has closed the sitemap is whole, however the rest arrives.
    QTest::newRow("text after the root")
        << QByteArray("<urlset><url><loc>https://www.site.example/t</loc></url></urlset>\n"
                      "://www.site.example</loc>")
        << int(SitemapFile::Kind::UrlSet)
        << QStringList {QStringLiteral("https://www.site.example/t|")} << QStringList() << 0;
}

void TestSitemapReader::files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, sitemaps);
    QFETCH(int, offHost);

    // Whole, and in pieces that cut tokens, characters and the gzip header apart.
    for (const qsizetype piece : {bytes.size(), qsizetype(1), qsizetype(7)}) {
        // A piece of 1 separates every byte from the next, while 7 cuts at changing places within
        // tags and characters.
        const SitemapFile file = readInPieces(bytes, piece);
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        QCOMPARE(int(file.kind), kind);
        QCOMPARE(shown(file.pages), pages);
        QCOMPARE(shown(file.sitemaps), sitemaps);
        QCOMPARE(file.offHost, offHost);
        QVERIFY(!file.cut);
    }
}

void TestSitemapReader::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("billion laughs")
        << fixture(QStringLiteral("billion-laughs.xml"))
        << QStringLiteral("line 12: a sitemap declares no document type");
    QTest::newRow("external entity")
        << fixture(QStringLiteral("external-entity.xml"))
        << QStringLiteral("line 2: a sitemap declares no document type");
    // Rows that give only a line number leave the words after it open; what they pin is the place
    // of the fault.
    QTest::newRow("undeclared entity")
        << fixture(QStringLiteral("undeclared-entity.xml")) << QStringLiteral("line 3: ");
    QTest::newRow("mismatched tags")
        << fixture(QStringLiteral("mismatched.xml")) << QStringLiteral("line 4: ");
    QTest::newRow("an HTML page") << fixture(QStringLiteral("not-a-sitemap.xml"))
                                  << QStringLiteral("line 2: <html> is not a sitemap's");
    QTest::newRow("invalid UTF-8") << fixture(QStringLiteral("invalid-utf8.xml"))
                                   << QStringLiteral("line 3: the text is not valid UTF-8");
    // Not read, but still checked: a file is judged the same wherever its pieces were cut.
    QTest::newRow("invalid UTF-8 after the root")
        << QByteArray("<urlset><url><loc>https://www.site.example/t</loc></url></urlset>\n\xff")
        << QStringLiteral("line 2: the text is not valid UTF-8");
    QTest::newRow("cut short") << fixture(QStringLiteral("truncated.xml"))
                               << QStringLiteral("the file ends before its end");
    // No bytes at all and a single "<" get different messages: the first is empty, the second was
    // begun and never ended.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("the file is empty");
    QTest::newRow("one byte") << QByteArray("<") << QStringLiteral("ends before its end");
    QTest::newRow("text") << QByteArray("User-agent: *\n") << QStringLiteral("line 1: ");
}

void TestSitemapReader::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    // The lower bound of 1 is for the empty row, whose size would otherwise give a piece of 0.
    for (const qsizetype piece : {qMax(bytes.size(), qsizetype(1)), qsizetype(5)}) {
        const SitemapFile file = readInPieces(bytes, piece);
        // Some rows hold just a part from within the message, hence contains.
        QVERIFY2(file.error.startsWith(error) || file.error.contains(error),
                 qPrintable(file.error));
        // Pages read ahead of the fault may stay in the result, provided the error stands beside
        // them.
        QVERIFY(file.pages.isEmpty() || !file.error.isEmpty());
        // Nothing of an entity ever shows up in what was read.
        for (const PageEntry &page : file.pages)
            QVERIFY(!page.url.contains(QStringLiteral("lol")));
    }
}

void TestSitemapReader::gzipFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QByteArray packed = fixture(QStringLiteral("urlset.xml.gz"));
    // The opening tag comes on top of the blanks, so the inflated size is past the limit by more
    // than one byte.
    QTest::newRow("bomb beyond 50 MB") << gzipBomb(PageLimits::kBytesPerFile + 1)
                                       << QStringLiteral("it inflates to more than 50 MB");
    QTest::newRow("cut short") << packed.left(packed.size() / 2)
                               << QStringLiteral("the gzip data ends before its end");
    // The first 20 bytes stay, and with them gzip's fixed 10-byte header, so the file is still
    // recognised as gzip. The next 40 are overwritten and the length is unchanged, which leaves
    // the data as damaged and not as cut short.
    QTest::newRow("damaged") << packed.left(20) + QByteArray(40, '\x7f') + packed.mid(60)
                             << QStringLiteral("the gzip data is damaged");
    QTest::newRow("trailing bytes")
        << packed + "junk" << QStringLiteral("the gzip data is followed by other bytes");
    // One byte is too short to hold the two that open a gzip member, so the decoder must not go on
    // waiting for a second one.
    QTest::newRow("one trailing byte")
        << packed + "j" << QStringLiteral("the gzip data is followed by other bytes");
}

void TestSitemapReader::gzipFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    // Fed whole, the bomb arrives in a single addData call, so the bound on inflated bytes has to
    // hold within a call and not only between pieces.
    for (const qsizetype piece : {bytes.size(), qsizetype(4096)}) {
        const SitemapFile file = readInPieces(bytes, piece);
        QVERIFY2(file.error.startsWith(error), qPrintable(file.error));
    }
}

void TestSitemapReader::entryLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("cut");

    // The limit itself is allowed; cut is set by the first entry beyond it.
    QTest::newRow("50,000") << PageLimits::kUrlsPerFile << false;
    QTest::newRow("50,001") << PageLimits::kUrlsPerFile + 1 << true;
}

void TestSitemapReader::entryLimit()
{
    QFETCH(int, count);
    QFETCH(bool, cut);

    const SitemapFile file = readInPieces(urlset(count), 64 * 1024);
    // Too many entries are no error: the first 50,000 are kept and cut tells the caller that more
    // were there.
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    QCOMPARE(file.pages.size(), PageLimits::kUrlsPerFile);
    QCOMPARE(file.cut, cut);
    // Numbering starts at p0, so the 50,000th entry is p49999; in the second row p50000 is the one
    // left out.
    QCOMPARE(file.pages.last().url, QStringLiteral("https://www.site.example/p49999"));
}

QTEST_GUILESS_MAIN(TestSitemapReader)
#include "tst_SitemapReader.moc"
