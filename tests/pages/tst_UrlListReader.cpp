/*
 * Checks the readers that turn raw bytes into addresses: readUrlList, its companion
 * readUrlListFile, which takes a path, and robotsSitemaps. Qt Test runs lists and robots once for
 * each row that the matching _data method adds. The list tests pass a HostFilter built from kSite,
 * so a result splits into the pages kept and a count of lines for other hosts. Size limits and
 * paths that cannot be read as a list have tests of their own.
 */
#include "PagesTestKit.h"

#include "pages/PageLimits.h"
#include "pages/RobotsSitemaps.h"
#include "pages/UrlListReader.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PagesTestKit;

// The two plain-text readers: URL lists and robots.txt's sitemap lines.
class TestUrlListReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lists_data();
    void lists();
    void listLimits();
    void listFileErrors();
    void robots_data();
    void robots();
};

void TestUrlListReader::lists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("offHost");

    QTest::newRow("fixture: comments, blanks, CR LF, other hosts, UTF-8")
        << fixture(QStringLiteral("list.txt"))
        << QStringList {QStringLiteral("https://www.site.example/"),
                        QStringLiteral("https://www.site.example/b"),
                        QStringLiteral("https://www.site.example/grün")}
        << 2;
    // The byte 0xFC followed by n is not valid UTF-8, so the reader has to take it as Windows-1252
    // to arrive at ü.
    QTest::newRow("Windows-1252") << QByteArray("https://www.site.example/gr\xfcn\n")
                                  << QStringList {QStringLiteral("https://www.site.example/grün")}
                                  << 0;
    // The host matches without regard to letter case, and the address keeps the spelling it had in
    // the list.
    QTest::newRow("no last line end")
        << QByteArray("http://WWW.site.example")
        << QStringList {QStringLiteral("http://WWW.site.example")} << 0;
    // Each line holds the wanted name but must count as off-host: as the start of a longer host,
    // as the user part before @, behind ftp, and with no scheme.
    QTest::newRow("look-alike hosts") << QByteArray("https://www.site.example.other/\n"
                                                    "https://www.site.example@other/\n"
                                                    "ftp://www.site.example/\n"
                                                    "//www.site.example/\n")
                                      << QStringList() << 4;
    QTest::newRow("empty") << QByteArray() << QStringList() << 0;
}

void TestUrlListReader::lists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, urls);
    QFETCH(int, offHost);

    const UrlListFile list = readUrlList(bytes, HostFilter(kSite));
    QVERIFY(list.error.isEmpty());
    QStringList got;
    for (const PageEntry &page : list.pages)
        got << page.url;
    QCOMPARE(got, urls);
    QCOMPARE(list.offHost, offHost);
    QVERIFY(!list.cut);
}

void TestUrlListReader::listLimits()
{
    QByteArray bytes;
    // The <= makes one address more than the limit, so the reader has to stop at exactly
    // kUrlsPerFile pages and set cut.
    for (int i = 0; i <= PageLimits::kUrlsPerFile; ++i)
        bytes += "https://www.site.example/p" + QByteArray::number(i) + '\n';
    const UrlListFile list = readUrlList(bytes, HostFilter(kSite));
    QCOMPARE(list.pages.size(), PageLimits::kUrlsPerFile);
    QVERIFY(list.cut);

    // Line feeds hold no address, so only the byte count, one over the limit, can cause this
    // error.
    const UrlListFile large =
        readUrlList(QByteArray(PageLimits::kBytesPerFile + 1, '\n'), HostFilter(kSite));
    QCOMPARE(large.error, QStringLiteral("the file is larger than 50 MB"));
}

void TestUrlListReader::listFileErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    QVERIFY(readUrlListFile(missing, HostFilter(kSite)).error.startsWith(missing + u':'));
    // A folder is not a list.
    QVERIFY(readUrlListFile(dir.path(), HostFilter(kSite)).error.startsWith(dir.path() + u':'));
}

void TestUrlListReader::robots_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("sitemaps");

    QTest::newRow("fixture") << fixture(QStringLiteral("robots.txt"))
                             << QStringList {QStringLiteral("https://www.site.example/one.xml"),
                                             QStringLiteral("https://www.site.example/two.xml.gz")};
    QTest::newRow("none") << QByteArray("User-agent: *\nDisallow:\n") << QStringList();
    // The length is given because the first byte is zero; without it QByteArray would stop there
    // and the row would test empty input.
    QTest::newRow("binary") << QByteArray("\x00\xff\x1f\x8b", 4) << QStringList();
}

void TestUrlListReader::robots()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, sitemaps);
    QCOMPARE(robotsSitemaps(bytes), sitemaps);
}

QTEST_GUILESS_MAIN(TestUrlListReader)
#include "tst_UrlListReader.moc"
