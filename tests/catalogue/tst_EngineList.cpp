/*
 * Checks a list of engine records that sits behind a source model and a sort proxy. Records go in
 * singly or in batches, with the name as a case-blind key that turns repeats away. The tests then
 * sort, remove by shown row and look names up, comparing two readings that must agree: the list's
 * own recordAt and the proxy a view would use. Each test builds its own list, so no rows or sort
 * state carry over.
 */
#include "catalogue/EngineCatalogue.h"
#include "catalogue/EngineList.h"

#include <QAbstractItemModelTester>
#include <QStandardPaths>
#include <QTest>

namespace {

// Only name, type and country vary, so two calls with the same arguments give equal records. Type
// comes before country in the parameters but after it in the record.
EngineRecord engine(const QString &name, const QString &type = QStringLiteral("engine"),
                    const QString &country = QStringLiteral("UK"))
{
    return EngineRecord {name,
                         country,
                         type,
                         QStringLiteral("N"),
                         QStringLiteral("GET"),
                         QStringLiteral("http://127.0.0.1/"),
                         QStringLiteral("q=<URL>"),
                         QString()};
}

// Reads in display order: after a sort, row 0 is the first row shown, not the first one loaded.
QStringList namesOf(const EngineList &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.recordAt(i).EngineName;
    return names;
}

// What a view would show, read through the proxy.
QStringList shownColumn(EngineList &list, int column)
{
    // Calling proxy() is itself the request for the sorted view, so a test about the state before
    // that must call namesOf first.
    QStringList texts;
    QAbstractItemModel *proxy = list.proxy();
    for (int i = 0; i < proxy->rowCount(); ++i)
        texts << proxy->index(i, column).data().toString();
    return texts;
}

} // namespace

class tst_EngineList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Test mode points QStandardPaths at separate test folders, away from the user's own files, so
    // it has to be set before a test looks up a path.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void modelIsConsistent()
    {
        EngineList list(EngineCatalogue::headers());
        // Both testers attach while the list is still empty, so they follow the signals of each
        // change below and fail the test if one breaks the model contract.
        QAbstractItemModelTester sourceTester(
            list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester proxyTester(
            list.proxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(list.append(engine("b")));
        QVector<EngineRecord> batch;
        for (int i = 0; i < 50; ++i)
            batch << engine(QStringLiteral("e%1").arg(i, 2, 10, QChar(u'0')));
        QCOMPARE(list.appendRecords(batch), 50);
        list.sortByColumn(0);
        QVERIFY(list.append(engine("a")));
        // By now 52 rows are shown: a, b, then e00 to e49. These positions take out a, e00, e01,
        // e08 and e47: the first row, two neighbours and scattered ones.
        list.removeDisplayRows({0, 2, 3, 10, 49});
        list.sortByColumn(2);
        list.clear();
        QCOMPARE(list.count(), 0);
    }

    void headersAndColumns()
    {
        EngineList list(EngineCatalogue::headers());
        QAbstractItemModel *proxy = list.proxy();
        QCOMPARE(proxy->columnCount(), 8);
        QStringList headers;
        for (int c = 0; c < 8; ++c)
            headers << proxy->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 (QStringList {"All Engines", "Country", "Type", "CatType", "Method", "Action",
                               "Engine Data", "Category"}));
        // Each field gets its own letter, so two swapped columns would show up in the row read
        // back.
        EngineRecord r {"n", "c", "t", "y", "m", "a", "d", "g"};
        list.append(r);
        QStringList row;
        for (int c = 0; c < 8; ++c)
            row << proxy->index(0, c).data().toString();
        QCOMPARE(row, (QStringList {"n", "c", "t", "y", "m", "a", "d", "g"}));
    }

    void displayRowsBeforeAView()
    {
        // Until a view asks for the sorted view, display rows are the model's own; asking moves
        // none of them.
        EngineList list(EngineCatalogue::headers());
        QCOMPARE(list.appendRecords({engine("c"), engine("a"), engine("b")}), 3);
        // Row 1 is "a"; 7 and -1 name no row and must be skipped without disturbing the valid
        // removal.
        list.removeDisplayRows({1, 7, -1});
        QCOMPARE(namesOf(list), (QStringList {"c", "b"}));
        // The first request for the proxy happens here, which is why namesOf is compared both
        // before and after it.
        QCOMPARE(shownColumn(list, 0), (QStringList {"c", "b"}));
        QCOMPARE(namesOf(list), (QStringList {"c", "b"}));
    }

    void namesAreKeysWithoutCase()
    {
        EngineList list(EngineCatalogue::headers());
        QVERIFY(list.append(engine("Alpha")));
        QVERIFY(!list.append(engine("ALPHA", "news")));
        QVERIFY(list.contains("alpha"));
        QVERIFY(!list.contains("alph"));
        // Two go in: "alpha" meets the stored "Alpha", and "Beta" meets "beta" from its own batch,
        // so repeats inside a batch count too.
        QCOMPARE(list.appendRecords({engine("beta"), engine("alpha"), engine("Beta"), engine("c")}),
                 2);
        QCOMPARE(namesOf(list), (QStringList {"Alpha", "beta", "c"}));
        // The refused "ALPHA" had type "news"; the first record must stay as it was rather than be
        // overwritten.
        QCOMPARE(list.recordAt(0).Type, QStringLiteral("engine"));
        list.removeDisplayRows({0});
        QVERIFY(!list.contains("ALPHA"));
        QVERIFY(list.append(engine("ALPHA")));
        // The key must ignore case beyond ASCII as well: an accented capital and its small form
        // are one name.
        QVERIFY(list.append(engine(u"\u00C9cole"_qs)));
        QVERIFY(!list.append(engine(u"\u00E9COLE"_qs)));
        QVERIFY(list.contains(u"\u00E9cole"_qs));
        QCOMPARE(list.recordNamed(u"\u00C9cole"_qs)->EngineName, u"\u00C9cole"_qs);
        list.clear();
        QVERIFY(!list.contains("beta"));
    }

    // Enough names that the name table grows many times over, each added in two cases.
    void manyNamesStayKeys()
    {
        EngineList list(EngineCatalogue::headers());
        QVector<EngineRecord> records;
        for (int i = 0; i < 5000; ++i)
            records << engine(QStringLiteral("Engine %1").arg(i))
                    << engine(QStringLiteral("ENGINE %1").arg(i));
        // Of 10000 records, the second spelling of each pair is dropped and takes up no row, so
        // "Engine i" sits at row i.
        QCOMPARE(list.appendRecords(records), 5000);
        for (int i = 0; i < 5000; i += 499)
            QCOMPARE(list.model()->rowOf(QStringLiteral("engine %1").arg(i)), i);
        QVERIFY(!list.contains(QStringLiteral("Engine 5000")));
        // With no sort, shown rows equal model rows, so this drops "Engine 0" and "Engine 4999".
        // The others move up one, and the lookup by name has to follow.
        list.removeDisplayRows({0, 4999});
        QCOMPARE(list.model()->rowOf(QStringLiteral("Engine 1")), 0);
        QVERIFY(!list.contains(QStringLiteral("Engine 4999")));
        // A second batch meets names of the first load and of rows added one by one; the
        // rows after a dropped one keep their own fields.
        QVERIFY(list.append(engine("Extra")));
        QVector<EngineRecord> more {engine("EXTRA", "news"), engine("engine 2", "news")};
        for (int i = 0; i < 100; ++i)
            more << engine(QStringLiteral("New %1").arg(i), QStringLiteral("t%1").arg(i))
                 << engine(QStringLiteral("new %1").arg(i), "news");
        QCOMPARE(list.appendRecords(more), 100);
        QCOMPARE(list.count(), 4999 + 100);
        // rowOf gives a model row while recordAt takes a display row; passing one to the other
        // works here only because the list is unsorted.
        QCOMPARE(list.recordAt(list.model()->rowOf("extra")).Type, QStringLiteral("engine"));
        QCOMPARE(list.recordAt(list.model()->rowOf("new 57")).Type, QStringLiteral("t57"));
        // 4998 loaded rows remain, "Extra" is row 4998 and "New 0" is row 4999, so "New 57" is row
        // 5056.
        QCOMPARE(list.recordAt(4998 + 58).EngineName, QStringLiteral("New 57"));
    }

    void sortByColumn_data()
    {
        // Each click flips the order whichever column it hits. An untouched list reports
        // descending, so that the first click ascends.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("order");
        // Rows: Bravo(directory, FR), alpha(engine, uk), Charlie(engine, DE), delta(news, UK).
        QTest::newRow("unsorted") << QList<int> {}
                                  << QStringList {"Bravo", "alpha", "Charlie", "delta"}
                                  << int(Qt::DescendingOrder);
        QTest::newRow("first click ascends, no case")
            << QList<int> {0} << QStringList {"alpha", "Bravo", "Charlie", "delta"}
            << int(Qt::AscendingOrder);
        QTest::newRow("second click descends")
            << QList<int> {0, 0} << QStringList {"delta", "Charlie", "Bravo", "alpha"}
            << int(Qt::DescendingOrder);
        // Descending by country gives uk, UK, FR, DE. The first two are equal without case, so
        // alpha stays ahead of delta.
        QTest::newRow("another column also reverses")
            << QList<int> {0, 1} << QStringList {"alpha", "delta", "Bravo", "Charlie"}
            << int(Qt::DescendingOrder);
        QTest::newRow("equal texts keep their order")
            << QList<int> {2} << QStringList {"Bravo", "alpha", "Charlie", "delta"}
            << int(Qt::AscendingOrder);
        // Descending is not the ascending list read backwards: alpha and Charlie share "engine"
        // and keep their loaded order between the reversed groups.
        QTest::newRow("equal texts keep their order descending")
            << QList<int> {2, 2} << QStringList {"delta", "alpha", "Charlie", "Bravo"}
            << int(Qt::DescendingOrder);
    }

    void sortByColumn()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, names);
        QFETCH(int, order);
        EngineList list(EngineCatalogue::headers());
        list.appendRecords({engine("Bravo", "directory", "FR"), engine("alpha", "engine", "uk"),
                            engine("Charlie", "engine", "DE"), engine("delta", "news", "UK")});
        for (int column : clicks)
            list.sortByColumn(column);
        QCOMPARE(namesOf(list), names);
        QCOMPARE(shownColumn(list, 0), names);
        // Until the first click there is no sort column, reported as -1.
        QCOMPARE(list.sortColumn(), clicks.isEmpty() ? -1 : clicks.last());
        QCOMPARE(int(list.sortOrder()), order);
    }

    void rowsAddedLaterTakeTheirSortedPlace()
    {
        EngineList list(EngineCatalogue::headers());
        list.appendRecords({engine("b", "x"), engine("d", "y")});
        list.sortByColumn(0);
        list.append(engine("C"));
        list.appendRecords({engine("a"), engine("E")});
        QCOMPARE(namesOf(list), (QStringList {"a", "b", "C", "d", "E"}));
        list.sortByColumn(0);
        list.append(engine("cc"));
        QCOMPARE(namesOf(list), (QStringList {"E", "d", "cc", "C", "b", "a"}));
        // Among equal texts a newcomer goes after those already there.
        list.sortByColumn(2);
        // The third click sorts ascending by type: four "engine" rows, then "x", then "y". The new
        // f shares "x" with b and so lands between b and d.
        list.append(engine("f", "x"));
        QCOMPARE(shownColumn(list, 2).first(), QStringLiteral("engine"));
        const QStringList names = namesOf(list);
        QCOMPARE(names.mid(names.size() - 3), (QStringList {"b", "f", "d"}));
    }

    void removeDisplayRows()
    {
        EngineList list(EngineCatalogue::headers());
        list.appendRecords({engine("e"), engine("a"), engine("d"), engine("b"), engine("c")});
        // Shown rows 1, 2 and 4 are model rows 3, 4 and 0, so the positions must be mapped before
        // anything is removed. The repeated 2 may not take a second row.
        list.sortByColumn(0);
        // Shown: a b c d e; remove neighbours b, c and the last, e, plus junk positions.
        list.removeDisplayRows({1, 2, 4, 2, -1, 99});
        QCOMPARE(namesOf(list), (QStringList {"a", "d"}));
        // Every field of the rows left is whole, and the names taken away are free again.
        QCOMPARE(list.model()->records(), (QVector<EngineRecord> {engine("a"), engine("d")}));
        list.removeDisplayRows({});
        QCOMPARE(list.count(), 2);
        QVERIFY(!list.contains(QStringLiteral("B")));
        QVERIFY(list.append(engine("b", "news")));
        // The model keeps load order, so the new record is last there even though the sorted view
        // shows it between a and d.
        QCOMPARE(list.model()->records().last(), engine("b", "news"));
    }
};

// Runs without a GUI application, which models do not need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_EngineList)
#include "tst_EngineList.moc"
