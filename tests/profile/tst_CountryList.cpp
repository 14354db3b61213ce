/*
 * Runs loadCountry and getCountryCode on small hand-written country files, then on the country
 * file kept with the sources. The _data slots supply rows, and the slot of the same name without
 * that ending runs once for each row in a fresh temporary folder. The rows pin how names are cut
 * from the text and what a failed read or lookup gives. The last test ties both functions
 * together: a listed name must give a code, and that code must lead back to the name.
 */
#include "Fixtures.h"

#include "core/ProfileFile.h"
#include "profile/CountryList.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestCountryList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void loadCountry_data();
    void loadCountry();
    void unreadableFile_data();
    void unreadableFile();
    void getCountryCode_data();
    void getCountryCode();
    void bundledFile();
};

void TestCountryList::initTestCase()
{
    // Points QStandardPaths at test locations, so code that asks it for a folder does not land in
    // the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
}

void TestCountryList::loadCountry_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    // Chile comes before Canada in the file and in the result, so a sorted list would fail here.
    QTest::newRow("both sections, file order")
        << QByteArray("[Country Name]\r\nChile=CL\r\nCanada=CA\r\n\r\n[Country "
                      "Code]\r\nCA=Canada\r\nCL=Chile\r\n")
        << QStringList {"Chile", "Canada"};
    // With two commas the cut is at the last one, and the blank after it goes too: "Saint Helena,
    // Ascension, Tristan" gives "Tristan".
    QTest::newRow("name with a comma gives the part after the last comma")
        << QByteArray(
               "[Country Name]\r\nKorea, Republic of=KR\r\nSaint Helena, Ascension, Tristan=SH\r\n")
        << QStringList {"Republic of", "Tristan"};
    QTest::newRow("Country Code lines never listed")
        << QByteArray("[Country Name]\r\nPeru=PE\r\n[Country Code]\r\nPE=Peru\r\nXX=Nowhere\r\n")
        << QStringList {"Peru"};
    QTest::newRow("Country Code with blanks around still ends")
        << QByteArray("[Country Name]\r\nPeru=PE\r\n  [Country Code]  \r\nPE=Peru\r\n")
        << QStringList {"Peru"};
    // The lower-case section line holds no equals sign, so it is skipped like other such lines.
    // Reading then goes on, and PE=Peru adds "PE" as if it were a country.
    QTest::newRow("other letter case does not end")
        << QByteArray("[Country Name]\r\nPeru=PE\r\n[country code]\r\nPE=Peru\r\n")
        << QStringList {"Peru", "PE"};
    // The last line has no line end and must still be listed.
    QTest::newRow("no Country Code section: read to the end")
        << QByteArray("[Country Name]\r\nPeru=PE\r\nChile=CL") << QStringList {"Peru", "Chile"};
    QTest::newRow("name=code=more")
        << QByteArray("[Country Name]\r\nPeru=PE=more\r\n") << QStringList {"Peru"};
    QTest::newRow("fields without equals sign skipped")
        << QByteArray("; countries\r\n[Country Name]\r\nNowhere\r\nPeru=PE\r\n")
        << QStringList {"Peru"};
    // The byte F4 followed by "t" is not valid UTF-8, so the expected ô can come only from reading
    // the text as Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("[Country Name]\r\nC\xf4te d'Ivoire=CI\r\n")
                                  << QStringList {"Côte d'Ivoire"};
    QTest::newRow("UTF-8, LF line ends")
        << QByteArray("[Country Name]\n\xc3\x85land Islands=AX\nPeru=PE\n")
        << QStringList {"Åland Islands", "Peru"};
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestCountryList::loadCountry()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("coundata.qvr"));
    QVERIFY(Fixtures::writeBytes(path, content));

    QStringList list;
    // The leading :: is needed, because inside the class the plain name means the test slot.
    QVERIFY(::loadCountry(path, list));
    QCOMPARE(list, expected);
}

void TestCountryList::unreadableFile_data()
{
    QTest::addColumn<bool>("makeDirectory");
    QTest::newRow("missing file") << false;
    QTest::newRow("directory") << true;
}

void TestCountryList::unreadableFile()
{
    QFETCH(bool, makeDirectory);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("coundata.qvr"));
    if (makeDirectory)
        QVERIFY(QDir().mkdir(path));

    // The list starts filled, so the test can tell a failed read that leaves it alone from one
    // that clears it.
    QStringList list {QStringLiteral("Peru")};
    QVERIFY(!::loadCountry(path, list));
    QCOMPARE(list, QStringList {"Peru"});
}

void TestCountryList::getCountryCode_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("expected");

    QTest::newRow("known") << QStringLiteral("Peru") << QStringLiteral("PE");
    QTest::newRow("other letter case") << QStringLiteral("PERU") << QStringLiteral("PE");
    QTest::newRow("unknown") << QStringLiteral("Atlantis") << QString();
    // CL is a key of the second section here, so an answer of "Chile" would mean the lookup had
    // strayed out of Country Name.
    QTest::newRow("only in Country Code") << QStringLiteral("CL") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestCountryList::getCountryCode()
{
    QFETCH(QString, country);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("coundata.qvr"));
    QVERIFY(Fixtures::writeBytes(
        path, "[Country Name]\r\nPeru=PE\r\n\r\n[Country Code]\r\nPE=Peru\r\nCL=Chile\r\n"));

    QCOMPARE(::getCountryCode(path, country), expected);
    // A missing file gives the same empty answer as an unknown country, whatever the row asks for.
    QCOMPARE(::getCountryCode(dir.filePath(QStringLiteral("missing.qvr")), country), QString());
}

void TestCountryList::bundledFile()
{
    const QString path = QStringLiteral(QUORVANE_SOURCE_DATA "/coundata.qvr");
    QStringList list;
    QVERIFY(::loadCountry(path, list));
    QVERIFY2(list.size() > 240, qPrintable(QString::number(list.size())));

    // Codes are looked up by name, so a name listed twice would make one of the two entries
    // unreachable.
    QSet<QString> seen;
    for (const QString &name : list) {
        QVERIFY2(!name.isEmpty() && !name.contains(u',') && !name.contains(u'=')
                     && !name.contains(u'"'),
                 qPrintable(name));
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
        // Every listed name has a code, and the code leads back to the name.
        const QString code = ::getCountryCode(path, name);
        QVERIFY2(code.size() == 2, qPrintable(name));
        // Reads the other section directly, so the two halves of the file must agree for each
        // listed name.
        QCOMPARE(readProfileString(path, QStringLiteral("Country Code"), code), name);
    }

    QCOMPARE(::getCountryCode(path, QStringLiteral("South Korea")), QStringLiteral("KR"));
    QCOMPARE(::getCountryCode(path, QStringLiteral("Germany")), QStringLiteral("DE"));
    QCOMPARE(::getCountryCode(path, QStringLiteral("United States")), QStringLiteral("US"));
    QCOMPARE(::getCountryCode(path, QStringLiteral("Democratic Republic of the Congo")),
             QStringLiteral("CD"));
    QVERIFY(list.contains(QStringLiteral("Åland Islands")));

    const QByteArray bytes = Fixtures::readBytes(path);
    // Together these two counts prove that the file has no lone LF and no lone CR.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
}

QTEST_GUILESS_MAIN(TestCountryList)
#include "tst_CountryList.moc"
