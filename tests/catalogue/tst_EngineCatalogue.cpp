/*
 * The tests write an engine file and a request-data file, load both through EngineCatalogue and
 * compare the resulting rows as "name=category" text. An engine record is seven fields, and its
 * fourth field decides whether the category comes from the engine's own section, from the shared
 * one or from nowhere. Most of the load cases sit in one data table, which also fixes what a
 * failed load leaves behind. Other tests cover decoding, reloading, sorting, the category lookup
 * by itself and random input. The two file paths are shared and rewritten, so the profile cache is
 * cleared before each test.
 */
#include "catalogue/EngineCatalogue.h"
#include "catalogue/EngineSelection.h"

#include "Fixtures.h"
#include "core/ProfileFile.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The load compares the web type with this exact text, and a match leaves out type Y engines that
// lack the chosen category. The business type stands for a site without that rule.
const QString kAdult = QStringLiteral("Adult Only Site");
const QString kBusiness = QStringLiteral("Business Site");

// The rows in display order as "name=category".
QStringList rowsOf(const EngineCatalogue &catalogue)
{
    // List order matters to the comparisons: it is file order unless a sort has been set.
    QStringList rows;
    for (int i = 0; i < catalogue.list().count(); ++i) {
        const EngineRecord &r = catalogue.list().recordAt(i);
        rows << r.EngineName + u'=' + r.Category;
    }
    return rows;
}

// A record line with the fields Country "UK", Method "GET", an address and a template.
QByteArray rec(const QByteArray &name, const QByteArray &catType, const QByteArray &type = "engine")
{
    return '"' + name + "\",\"UK\",\"" + type + "\",\"" + catType
        + "\",\"GET\",\"http://127.0.0.1/\",\"q=<URL>\"\r\n";
}

// Each section stands for one lookup case: both keys present, only the fallback, a key with an
// empty value, the shared section, and an engine section without a fallback. Changing a value here
// changes the expected rows of many tests.
const QByteArray kRequestData = "[Own]\r\nArts=own-arts\r\nOther=own-other\r\n"
                                "[OtherOnly]\r\nOther=only-other\r\n"
                                "[EmptyKey]\r\nArts=\r\nOther=empty-other\r\n"
                                "[Free For All Links]\r\nArts=ffa-arts\r\nOther=ffa-other\r\n"
                                "[FreeOwn]\r\nArts=free-own\r\n";

} // namespace

class tst_EngineCatalogue : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_engines;
    QString m_requests;

    // Replaces both files completely, so nothing of the previous case remains.
    void writeFiles(const QByteArray &engines, const QByteArray &requests)
    {
        QVERIFY(Fixtures::writeBytes(m_engines, engines));
        QVERIFY(Fixtures::writeBytes(m_requests, requests));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_engines = m_dir.filePath(QStringLiteral("engqvr.dat"));
        m_requests = m_dir.filePath(QStringLiteral("catqvr.dat"));
    }

    // Runs before each data row as well. The same two paths get new contents again and again, and
    // a remembered copy from the row before would give the wrong categories.
    void init() { clearProfileCache(); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("engines");
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<QString>("webType");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("rows");

        // The closing record, which needs its name in capitals and has its other six fields empty.
        const QByteArray end = "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        // An end record makes the file valid even without engines, so this load succeeds with no
        // rows, while the empty and blank files below fail.
        QTest::newRow("only the end record")
            << end << kRequestData << kBusiness << true << QStringList();
        QTest::newRow("empty file")
            << QByteArray() << kRequestData << kBusiness << false << QStringList();
        QTest::newRow("blank lines only")
            << QByteArray("\r\n  \r\n\n") << kRequestData << kBusiness << false << QStringList();
        QTest::newRow("records after the end are not read")
            << rec("Own", "N") + end + rec("Later", "N") << kRequestData << kBusiness << true
            << QStringList {"Own="};
        // Neither spelling closes the list. Both are engine names, and since they differ only in
        // case the second is dropped as a duplicate, which leaves "end" and "Own".
        QTest::newRow("end in other case is an engine")
            << rec("end", "N") + rec("End", "N") + rec("Own", "N") << kRequestData << kBusiness
            << true << QStringList {"end=", "Own="};
        QTest::newRow("no end record, last record complete")
            << rec("Own", "N") + rec("OtherOnly", "N") << kRequestData << kBusiness << true
            << QStringList {"Own=", "OtherOnly="};
        // Three of seven fields are there when the file stops, so the load fails, but the complete
        // record before them stays in the list.
        QTest::newRow("file ends inside a record")
            << rec("Own", "N") + "\"Cut\",\"UK\",\"engine\"\r\n"
            << kRequestData << kBusiness << false << QStringList {"Own="};
        // The end of the file closes the open quote. That was the seventh field, so the record is
        // complete and counts.
        QTest::newRow("file ends inside a quoted field")
            << rec("Own", "N") + "\"Cut\",\"UK\",\"engine\",\"N\",\"GET\",\"http://x/\",\"q=1"
            << kRequestData << kBusiness << true << QStringList {"Own=", "Cut="};
        QTest::newRow("Y and y take the own section")
            << rec("Own", "Y") + rec("OtherOnly", "y") << kRequestData << kBusiness << true
            << QStringList {"Own=own-arts", "OtherOnly=only-other"};
        // FreeOwn has a section with Arts=free-own, but type F does not look there and takes
        // ffa-arts. Nowhere has no section at all and gets the same value.
        QTest::newRow("F and f take the shared section")
            << rec("FreeOwn", "F") + rec("Nowhere", "f") << kRequestData << kBusiness << true
            << QStringList {"FreeOwn=ffa-arts", "Nowhere=ffa-arts"};
        // Own stays without a category although its section has a value for Arts, because only the
        // types Y and F lead to a lookup.
        QTest::newRow("N and anything else give no value")
            << rec("Own", "N") + rec("OtherOnly", "X") + rec("EmptyKey", "") << kRequestData
            << kBusiness << true << QStringList {"Own=", "OtherOnly=", "EmptyKey="};
        // Three engines drop out: OtherOnly has just the fallback, EmptyKey has an empty value and
        // Missing has no section. On such a site the Other key does not help a Y engine, and the F
        // and N engines are not tested for the category.
        QTest::newRow("adult site skips a Y engine without the category")
            << rec("Own", "Y") + rec("OtherOnly", "Y") + rec("EmptyKey", "Y") + rec("Missing", "Y")
                + rec("FreeOwn", "F") + rec("Plain", "N")
            << kRequestData << kAdult << true
            << QStringList {"Own=own-arts", "FreeOwn=ffa-arts", "Plain="};
        QTest::newRow("adult test is case-sensitive")
            << rec("OtherOnly", "Y") << kRequestData << QStringLiteral("adult only site") << true
            << QStringList {"OtherOnly=only-other"};
        QTest::newRow("empty key counts as missing")
            << rec("EmptyKey", "Y") << kRequestData << kBusiness << true
            << QStringList {"EmptyKey=empty-other"};
        // An empty request column makes load() delete the file, so this is a missing file and not
        // an empty one. Engines still load, just without categories.
        QTest::newRow("missing request data")
            << rec("Own", "Y") + rec("FreeOwn", "F") << QByteArray() << kBusiness << true
            << QStringList {"Own=", "FreeOwn="};
        // The Y engine has no category to find and is left out. The F engine stays even with an
        // empty one.
        QTest::newRow("missing request data on an adult site")
            << rec("Own", "Y") + rec("FreeOwn", "F") << QByteArray() << kAdult << true
            << QStringList {"FreeOwn="};
        QTest::newRow("first record of a name wins, whatever its case")
            << rec("Own", "Y") + rec("own", "N") + rec("OWN", "N") << kRequestData << kBusiness
            << true << QStringList {"Own=own-arts"};
        // The names are É and é in UTF-8, so case is ignored beyond ASCII. The literals are split
        // after the escapes because the next letter, c or C, is a hexadecimal digit and would be
        // taken into the escape.
        QTest::newRow("a name in other letters of another case is the same name")
            << rec("\xC3\x89"
                   "cole",
                   "N")
                + rec("\xC3\xA9"
                      "COLE",
                      "N")
            << kRequestData << kBusiness << true << QStringList {QStringLiteral("\u00c9cole=")};
        // The first record has no method and is skipped before its name is noted, which leaves the
        // name free for the second.
        QTest::newRow("a skipped record does not claim its name")
            << QByteArray("\"Own\",\"UK\",\"engine\",\"N\",\"\",\"http://x/\",\"q\"\r\n")
                + rec("Own", "Y")
            << kRequestData << kBusiness << true << QStringList {"Own=own-arts"};
        // C shows what may be empty: country, type, category type and address. Name, method and
        // template are required.
        QTest::newRow("empty name, method or template skips")
            << QByteArray("\"\",\"UK\",\"engine\",\"N\",\"GET\",\"http://x/\",\"q\"\r\n"
                          "\"A\",\"UK\",\"engine\",\"N\",\"\",\"http://x/\",\"q\"\r\n"
                          "\"B\",\"UK\",\"engine\",\"N\",\"GET\",\"http://x/\",\"\"\r\n"
                          "\"C\",\"\",\"\",\"\",\"GET\",\"\",\"q\"\r\n")
            << kRequestData << kBusiness << true << QStringList {"C="};
        // Records are counted out in fields, not lines: a comma, CR or LF ends a field and blank
        // lines are passed over. The fourteen fields here make two records, the second starting at
        // "Two" in the middle of a line, and the comma inside the quoted address does not split
        // it.
        QTest::newRow("seven fields whatever the lines")
            << QByteArray("Own,UK\nengine\rY,GET,\"http://x/,y\"\r\n\r\nq=1,Two,UK,engine\nN,"
                          "GET,http://x/,q=2")
            << kRequestData << kBusiness << true << QStringList {"Own=own-arts", "Two="};
        // The length 48 is given because the text contains nul bytes, and a length found by
        // scanning would stop at the first one. It must be counted again if the record changes.
        QTest::newRow("nul bytes are text")
            << QByteArray("\"A\0B\",\"UK\",\"engine\",\"N\",\"GET\",\"http://x/\",\"q\0\"\r\n", 48)
            << kRequestData << kBusiness << true << QStringList {QString::fromUtf16(u"A\0B=", 4)};
        // The quote before Open is never closed, so the remaining lines become one field. That is
        // one of seven, and the load fails with Own kept.
        QTest::newRow("unclosed quote swallows the rest")
            << rec("Own", "N")
                + "\"Open,UK,engine,N,GET,http://x/,q\r\nTwo,UK,engine,N,GET,http://x/,q\r\n"
            << kRequestData << kBusiness << false << QStringList {"Own="};
    }

    void load()
    {
        QFETCH(QByteArray, engines);
        QFETCH(QByteArray, requests);
        QFETCH(QString, webType);
        QFETCH(bool, ok);
        QFETCH(QStringList, rows);
        writeFiles(engines, requests);
        // writeFiles() has just created an empty file, so it is removed again to make the request
        // data truly missing.
        if (requests.isEmpty())
            QVERIFY(QFile::remove(m_requests));

        EngineCatalogue catalogue;
        QSignalSpy counted(&catalogue, &EngineCatalogue::catalogueCountChanged);
        QCOMPARE(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), webType), ok);
        QCOMPARE(rowsOf(catalogue), rows);
        // The web type is taken over even when the load fails on a damaged file.
        QCOMPARE(catalogue.catalogueWebType(), webType);
        // Rows and count can differ after a failure: a file cut inside its second record leaves
        // one row but a count of 0 in a new catalogue.
        QCOMPARE(catalogue.catalogueCount(), ok ? int(rows.size()) : 0);
        QCOMPARE(catalogue.totalEnginesText(), QString::number(ok ? rows.size() : 0));
        // A successful load announces the count once, even when it stays at 0. A failed one is
        // silent.
        QCOMPARE(counted.size(), ok ? 1 : 0);
    }

    void rowKeepsEveryField_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<EngineRecord>("expected");

        // Blanks inside quotes belong to the field, so " Name " keeps them, while the bare FR
        // loses its own. The letter case of y and Post is stored as written.
        QTest::newRow("quoted and bare fields")
            << QByteArray(
                   "\" Name \", FR ,\"directory\",y,Post,\"http://127.0.0.1/a,b\",\"x=<URL>\"\r\n")
            << EngineRecord {" Name ",  "FR", "directory", "y", "Post", "http://127.0.0.1/a,b",
                             "x=<URL>", ""};
        // Each field is decoded by what the whole file is.
        QTest::newRow("UTF-8 file with a byte-order mark")
            << QByteArray("\xEF\xBB\xBF\"Caf\xC3\xA9\",D\xC3\xA4nemark,engine,N,GET,http://"
                          "127.0.0.1/,q=\xE2\x82\xAC\r\n")
            << EngineRecord {u"Caf\u00e9"_qs, u"D\u00e4nemark"_qs, "engine",       "N",
                             "GET",           "http://127.0.0.1/", u"q=\u20ac"_qs, ""};
        // A lone E9 byte followed by a quote is not valid UTF-8, so the file is read as
        // Windows-1252, where E9 is é, E4 is ä and 80 is the euro sign.
        QTest::newRow("Windows-1252 file")
            << QByteArray("\"Caf\xE9\",D\xE4nemark,engine,N,GET,http://127.0.0.1/,q=\x80\r\n")
            << EngineRecord {u"Caf\u00e9"_qs, u"D\u00e4nemark"_qs, "engine",       "N",
                             "GET",           "http://127.0.0.1/", u"q=\u20ac"_qs, ""};
        // Rows whose field lengths do not all fit a byte are kept another way.
        const QByteArray country(200, 'c');
        QTest::newRow("second field of 200 characters")
            << "Wide," + country + ",engine,N,GET,http://127.0.0.1/,q\r\n"
            << EngineRecord {"Wide", QString::fromLatin1(country), "engine", "N",
                             "GET",  "http://127.0.0.1/",          "q",      ""};
        const QByteArray longTemplate(70000, 't');
        // 70,000 is above 65,535, so a 16-bit length would not hold it either. Type F adds the
        // shared category, which must survive beside the long field.
        QTest::newRow("field of 70,000 characters") << "Long,UK,engine,F,POST,http://127.0.0.1/,"
                + longTemplate + "\r\n" << EngineRecord {"Long",
                                                         "UK",
                                                         "engine",
                                                         "F",
                                                         "POST",
                                                         "http://127.0.0.1/",
                                                         QString::fromLatin1(longTemplate),
                                                         "ffa-arts"};
    }

    void rowKeepsEveryField()
    {
        QFETCH(QByteArray, line);
        QFETCH(EngineRecord, expected);
        // A second record follows the one under test, so a wrong length for the first shows up as
        // a damaged neighbour.
        writeFiles(line + rec("After", "Y"), kRequestData);
        EngineCatalogue catalogue;
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        QCOMPARE(catalogue.list().count(), 2);
        QCOMPARE(catalogue.list().recordAt(0), expected);
        // The row after it starts where it ends.
        QCOMPARE(catalogue.list().recordAt(1).EngineName, QStringLiteral("After"));
        QCOMPARE(catalogue.list().recordAt(1).EngineData, QStringLiteral("q=<URL>"));
        // Looking up the upper-case form checks that names are found whatever their case,
        // including the accented ones.
        QVERIFY(catalogue.list().contains(expected.EngineName.toUpper()));
    }

    // An engine file that cannot be opened leaves everything as it was: rows, web type and count,
    // with no signal. The second call uses another category and web type so that any change would
    // show.
    void missingFileChangesNothing()
    {
        writeFiles(rec("Own", "Y"), kRequestData);
        EngineCatalogue catalogue;
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        QSignalSpy counted(&catalogue, &EngineCatalogue::catalogueCountChanged);
        QVERIFY(!catalogue.loadEngines(m_dir.filePath(QStringLiteral("none.dat")), m_requests,
                                       QStringLiteral("Other"), kAdult));
        QCOMPARE(rowsOf(catalogue), QStringList {"Own=own-arts"});
        QCOMPARE(catalogue.catalogueWebType(), kBusiness);
        QCOMPARE(catalogue.catalogueCount(), 1);
        QCOMPARE(counted.size(), 0);
    }

    void failedLoadKeepsTheCount_data()
    {
        QTest::addColumn<QByteArray>("engines");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("cut record") << rec("Own", "N") + "\"A\",\"B\"" << QStringList {"Own="};
    }

    // Unlike a missing file, a damaged one replaces the rows and the web type before the load
    // fails. Only the count stays at its last good value, so the text still says 3 when the list
    // holds one row or none.
    void failedLoadKeepsTheCount()
    {
        QFETCH(QByteArray, engines);
        QFETCH(QStringList, rows);
        writeFiles(rec("One", "N") + rec("Two", "N") + rec("Three", "N"), kRequestData);
        EngineCatalogue catalogue;
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        QCOMPARE(catalogue.catalogueCount(), 3);

        writeFiles(engines, kRequestData);
        QVERIFY(!catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kAdult));
        QCOMPARE(rowsOf(catalogue), rows);
        QCOMPARE(catalogue.catalogueWebType(), kAdult);
        QCOMPARE(catalogue.totalEnginesText(), QStringLiteral("3"));
    }

    void reloadReplacesRows()
    {
        writeFiles(rec("Own", "Y") + rec("OtherOnly", "Y"), kRequestData);
        EngineCatalogue catalogue;
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        // No section here has a Music key, so both engines fall back to Other.
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Music"), kBusiness));
        QCOMPARE(rowsOf(catalogue), (QStringList {"Own=own-other", "OtherOnly=only-other"}));
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kAdult));
        // The adult site drops OtherOnly, and the count follows from 2 to 1. Rows are replaced on
        // each load, not added to.
        QCOMPARE(rowsOf(catalogue), QStringList {"Own=own-arts"});
        QCOMPARE(catalogue.catalogueCount(), 1);
    }

    void newRowsTakeTheirSortedPlace()
    {
        writeFiles(rec("Bravo", "N") + rec("alpha", "N") + rec("Charlie", "N"), kRequestData);
        EngineCatalogue catalogue;
        // Sorting is set on the empty list, and rows loaded later must follow it. Case is ignored:
        // in plain byte order Bravo would come before alpha.
        catalogue.list().sortByColumn(0);
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        QCOMPARE(rowsOf(catalogue), (QStringList {"alpha=", "Bravo=", "Charlie="}));
    }

    // Reads stored files instead of generated ones. The accented name must come out right, and the
    // template in the second row must keep its comma.
    void windows1252Fixture()
    {
        EngineCatalogue catalogue;
        QVERIFY(catalogue.loadEngines(Fixtures::path(QStringLiteral("catalogue/engqvr.dat")),
                                      Fixtures::path(QStringLiteral("catalogue/catqvr.dat")),
                                      QStringLiteral("Arts"), kBusiness));
        QCOMPARE(rowsOf(catalogue),
                 (QStringList {"Alpha Search=alpha-arts",
                               QStringLiteral("Caf\u00e9 Links=ffa-arts"), "Beta Dir="}));
        const EngineRecord &beta = catalogue.list().recordAt(2);
        QCOMPARE(beta.Country, QStringLiteral("US"));
        QCOMPARE(beta.Action, QStringLiteral("http://127.0.0.1/beta"));
        QCOMPARE(catalogue.list().recordAt(1).EngineData, QStringLiteral("u=<URL>,t=<TITLE>"));
    }

    // The lookup order is the key in the section, then Other in the same section, then an empty
    // string. An empty value counts as a missing key, and no other section is tried.
    void getCategory_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("own key") << "Own"
                                 << "Arts"
                                 << "own-arts";
        QTest::newRow("falls back to Other") << "Own"
                                             << "Music"
                                             << "own-other";
        QTest::newRow("empty key falls back") << "EmptyKey"
                                              << "Arts"
                                              << "empty-other";
        QTest::newRow("no Other") << "FreeOwn"
                                  << "Music"
                                  << "";
        QTest::newRow("no section") << "Nowhere"
                                    << "Arts"
                                    << "";
    }

    void getCategory()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The lookup is static and is given only the request-data path, so the engine file can
        // stay empty.
        writeFiles(QByteArray(), kRequestData);
        QCOMPARE(EngineCatalogue::getCategory(m_requests, section, key), value);
    }

    // The category a load gives each engine is the value the profile functions read, in every
    // form a value can take in the request-data file.
    void categoryAsTheProfileReads_data()
    {
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<QString>("category");
        const QByteArray v300(300, 'v');
        QTest::newRow("plain") << QByteArray("[Own]\r\nArts=plain\r\n") << "plain";
        // Blanks around section and key names are dropped and case is ignored. The quotes go too:
        // the blank after the opening one is kept, the one before the closing one is not.
        QTest::newRow("quotes and blanks")
            << QByteArray("[ own ]\r\n ARTS = \" in quotes \"  \r\n") << " in quotes";
        QTest::newRow("single quotes") << QByteArray("[Own]\nArts='x'\n") << "x";
        // A value keeps at most 254 characters, so 300 of them lose the last 46.
        QTest::newRow("cut to the limit") << "[Own]\r\nArts=" + v300 + "\r\n" << QString(254, u'v');
        // The value ends at the nul byte, leaving ab. The explicit length 19 gets the bytes after
        // the nul into the file.
        QTest::newRow("cut at a nul") << QByteArray("[Own]\r\nArts=ab\0cd\r\n", 19) << "ab";
        QTest::newRow("UTF-8") << QByteArray("[Own]\r\nArts=Caf\xC3\xA9\r\n") << "Caf\u00E9";
        QTest::newRow("Windows-1252") << QByteArray("[Own]\r\nArts=Caf\xE9\r\n") << "Caf\u00E9";
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[Own]\r\nArts=m\r\n") << "m";
        // Both sections are called Own apart from case, and only the first is searched. It has no
        // Arts, so its Other value is used and the second section's Arts is not seen.
        QTest::newRow("first section wins")
            << QByteArray("[Own]\r\nOther=first\r\n[OWN]\r\nArts=second\r\n") << "first";
        // A value of blanks alone is empty once trimmed and falls back like a missing one.
        QTest::newRow("Other after an empty value")
            << QByteArray("[Own]\r\nArts=  \r\nOther=other\r\n") << "other";
        QTest::newRow("sections out of order")
            << QByteArray("[Zed]\r\nArts=z\r\n[Own]\r\nArts=own\r\n") << "own";
        // The key comes after 1000 lines of 5 bytes, so the search must go through 5000 bytes of
        // the section to find it.
        QTest::newRow("long section")
            << "[Own]\r\n" + QByteArray("k=v\r\n").repeated(1000) + "arts=long\r\n"
            << "long";
    }

    void categoryAsTheProfileReads()
    {
        QFETCH(QByteArray, requests);
        QFETCH(QString, category);
        writeFiles(rec("Zed", "N") + rec("Own", "Y") + rec("Other", "Y"), requests);
        EngineCatalogue catalogue;
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        const QStringList rows = rowsOf(catalogue);
        QVERIFY(rows.contains(QStringLiteral("Own=") + category));
        // The load and the direct lookup are checked against the same expected value, so the two
        // ways of reading cannot drift apart unnoticed.
        QCOMPARE(
            EngineCatalogue::getCategory(m_requests, QStringLiteral("Own"), QStringLiteral("Arts")),
            category);
        // Zed is of type N and must stay without a category, even in the case where a [Zed]
        // section has a value for Arts.
        QVERIFY(rows.contains(QStringLiteral("Zed=")));
    }

    // A name outside ASCII in a Windows-1252 engine file finds its section in a UTF-8
    // request-data file, letter case aside.
    void nonAsciiNameFindsItsSection()
    {
        writeFiles(rec("Caf\xE9", "Y"), "[CAF\xC3\x89]\r\nArts=caf\xC3\xA9-arts\r\n");
        EngineCatalogue catalogue;
        // With the adult web type a Y engine without its category is dropped, so the row being
        // there at all already shows that the section was found.
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kAdult));
        QCOMPARE(rowsOf(catalogue), QStringList {u"Caf\u00E9=caf\u00E9-arts"_qs});
    }

    // Selected rows share the loaded file's bytes: they stay whole when the catalogue is
    // loaded again from other files.
    void selectionOutlivesAReload()
    {
        writeFiles(rec("Caf\xE9", "Y") + rec("Beta", "N"), "[caf\xE9]\r\nArts=arts-\xE9\r\n");
        EngineCatalogue catalogue;
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        EngineSelection selection(catalogue.list());
        // The selection is filled from the first load, and its rows are read only after the second
        // load below.
        selection.selectAllEngines();
        writeFiles(rec("Gamma", "N"), "[Gamma]\r\n");
        QVERIFY(catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness));
        QCOMPARE(rowsOf(catalogue), QStringList {"Gamma="});
        // Read after both files were replaced by plain ASCII ones. The byte E9 from the first
        // files must still come out as é in both name and category.
        const EngineRecord cafe = selection.list().recordAt(0);
        QCOMPARE(cafe.EngineName + u'=' + cafe.Category, u"Caf\u00E9=arts-\u00E9"_qs);
        QCOMPARE(selection.list().recordAt(1).Action, QStringLiteral("http://127.0.0.1/"));
    }

    void junkGivesADefinedResult_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray junk(1 << 20, Qt::Uninitialized);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (char &c : junk)
            c = char(random.bounded(256));
        QTest::newRow("random bytes") << junk;
        QTest::newRow("nul bytes") << QByteArray(4096, '\0');
        // An opening quote followed by 52,428,800 characters with no closing one: a single huge
        // field that ends with the file.
        QTest::newRow("one 50 MB field") << "\"" + QByteArray(50 << 20, 'x');
        // Over a million empty fields. Records made of them have no name and are skipped.
        QTest::newRow("commas only") << QByteArray(1 << 20, ',');
    }

    // Whether junk loads is left open. What must hold is that the count equals the number of rows
    // on success and stays 0 on failure.
    void junkGivesADefinedResult()
    {
        QFETCH(QByteArray, bytes);
        writeFiles(bytes, kRequestData);
        EngineCatalogue catalogue;
        const bool ok =
            catalogue.loadEngines(m_engines, m_requests, QStringLiteral("Arts"), kBusiness);
        QCOMPARE(catalogue.catalogueCount(), ok ? catalogue.list().count() : 0);
        // Loading must only read the engine file, so its bytes are compared with what was written.
        QCOMPARE(Fixtures::readBytes(m_engines), bytes);
    }
};

QTEST_GUILESS_MAIN(tst_EngineCatalogue)
#include "tst_EngineCatalogue.moc"
