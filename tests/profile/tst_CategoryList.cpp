/*
 * Checks loadCategory, which adds the category names in a file to the caller's list and returns
 * whether the file could be read. The data rows write bytes to a temporary file and compare the
 * resulting list, which fixes the rules for separators, quotes, blanks, encodings and sorting. Two
 * further tests start with a filled list: success sorts old and new names together, failure
 * changes nothing. The last test holds the bundled category file to a stricter form than the
 * reader demands.
 */
#include "Fixtures.h"

#include "profile/CategoryList.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestCategoryList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void loadCategory_data();
    void loadCategory();
    void keepsWholeListSorted();
    void unreadableFileLeavesListUntouched_data();
    void unreadableFileLeavesListUntouched();
    void bundledFile();
};

void TestCategoryList::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestCategoryList::loadCategory_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one per line, sorted") << QByteArray("Travel\r\nArts\r\nBusiness\r\n")
                                          << QStringList {"Arts", "Business", "Travel"};
    QTest::newRow("two names on a line")
        << QByteArray("News,Arts\r\n") << QStringList {"Arts", "News"};
    // Quotes keep the comma inside the name, where the row above splits at it.
    QTest::newRow("quoted name with a comma")
        << QByteArray("\"Food, Drink\"\r\nArts\r\n") << QStringList {"Arts", "Food, Drink"};
    QTest::newRow("duplicates kept")
        << QByteArray("Arts\r\nNews\r\nArts\r\n") << QStringList {"Arts", "Arts", "News"};
    // Ordering by character code would put Cherry before banana, since capitals come first;
    // ignoring case puts banana in the middle.
    QTest::newRow("sorted without letter case")
        << QByteArray("banana\r\nCherry\r\nApple\r\n") << QStringList {"Apple", "banana", "Cherry"};
    // Empty lines, bare commas, blanks alone and an empty pair of quotes give no entry, and the
    // comma after News does not start a second name.
    QTest::newRow("blank lines and empty fields skipped")
        << QByteArray("\r\n\r\nArts\r\n,,\r\n   \r\nNews,\r\n\"\"\r\n")
        << QStringList {"Arts", "News"};
    QTest::newRow("leading blanks dropped")
        << QByteArray("   Arts\r\n\tNews\r\n") << QStringList {"Arts", "News"};
    QTest::newRow("LF and CR line ends, no final break")
        << QByteArray("Travel\nArts\rNews") << QStringList {"Arts", "News", "Travel"};
    // 0xE9 followed by s is not valid UTF-8, so the byte must be read as the é of Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xe9s\r\n") << QStringList {"Cafés"};
    // The literal is split after the mark because C and a are hex digits: written together, the
    // compiler would take them into the \xbf escape. The mark itself must not become part of the
    // first name.
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                              "Caf\xc3\xa9s\r\nArts\r\n")
                                                << QStringList {"Arts", "Cafés"};
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestCategoryList::loadCategory()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("category.qvr"));
    QVERIFY(Fixtures::writeBytes(path, content));

    QStringList list;
    // The :: is needed because the test method has the same name and would hide the free function.
    QVERIFY(::loadCategory(path, list));
    QCOMPARE(list, expected);
}

void TestCategoryList::keepsWholeListSorted()
{
    // Like the sorted combo box: entries already there take their place among the new ones.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("category.qvr"));
    QVERIFY(Fixtures::writeBytes(path, "Music\r\nArts\r\n"));

    QStringList list {QStringLiteral("Zoos"), QStringLiteral("Banks")};
    QVERIFY(::loadCategory(path, list));
    // The extra parentheses keep the commas in the braces from being taken as separators of the
    // macro's arguments.
    QCOMPARE(list, (QStringList {"Arts", "Banks", "Music", "Zoos"}));
}

void TestCategoryList::unreadableFileLeavesListUntouched_data()
{
    QTest::addColumn<bool>("makeDirectory");
    QTest::newRow("missing file") << false;
    QTest::newRow("directory") << true;
}

void TestCategoryList::unreadableFileLeavesListUntouched()
{
    QFETCH(bool, makeDirectory);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("category.qvr"));
    // The directory exists under the expected name but cannot be read as a file, so a check for
    // existence alone would not be enough.
    if (makeDirectory)
        QVERIFY(QDir().mkdir(path));

    // The names are out of order on purpose: a load that sorted the list before it failed would be
    // noticed.
    QStringList list {QStringLiteral("Zoos"), QStringLiteral("Arts")};
    QVERIFY(!::loadCategory(path, list));
    QCOMPARE(list, (QStringList {"Zoos", "Arts"}));
}

void TestCategoryList::bundledFile()
{
    // QUORVANE_SOURCE_DATA has to be defined as a string literal, since it is joined to the text
    // that follows it.
    const QString path = QStringLiteral(QUORVANE_SOURCE_DATA "/enginedata/category.qvr");
    QStringList list;
    QVERIFY(::loadCategory(path, list));
    QVERIFY(list.contains(QStringLiteral("Business")));
    QVERIFY(list.contains(QStringLiteral("Other")));
    // removeDuplicates returns how many entries it took out, so 0 means that no name occurs twice.
    // loadCategory keeps duplicates and would not hide one.
    QCOMPARE(list.removeDuplicates(), 0);
    for (const QString &name : list) {
        QVERIFY2(!name.contains(u'=') && !name.contains(u'"') && name.trimmed() == name,
                 qPrintable(name));
    }

    // One name a line, every line ended by CR LF.
    const QByteArray bytes = Fixtures::readBytes(path);
    // A lone LF or a lone CR would push its count above that of the CR LF pairs. Comparing the
    // pairs with the list size then catches a blank line or a line with two names.
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    QCOMPARE(bytes.count("\r\n"), list.size());
}

QTEST_GUILESS_MAIN(TestCategoryList)
#include "tst_CategoryList.moc"
