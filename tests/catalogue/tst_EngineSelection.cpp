/*
 * Checks how a selection of engines is filled from a catalogue list and emptied again. Rows come
 * over by shown position, by type, all at once or by random draw, and the selection keeps its own
 * copies, sort state and count. Each test declares the catalogue before the selection, which goes
 * on reading it, so the catalogue is destroyed last. Signal spies and a played-back random source
 * make the notifications and the draws exact enough to compare.
 */
#include "catalogue/EngineCatalogue.h"
#include "catalogue/EngineSelection.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// The third parameter is the category here, because some tests must tell an old copy of a record
// from a new one with the same name; the country is fixed.
EngineRecord engine(const QString &name, const QString &type = QStringLiteral("engine"),
                    const QString &category = QString())
{
    return EngineRecord {name,
                         QStringLiteral("UK"),
                         type,
                         QStringLiteral("N"),
                         QStringLiteral("GET"),
                         QStringLiteral("http://127.0.0.1/"),
                         QStringLiteral("q=<URL>"),
                         category};
}

QStringList namesOf(const EngineList &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.recordAt(i).EngineName;
    return names;
}

// Plays back the given draws, over and over.
EngineSelection::RandomSource playback(QList<double> draws, int *calls = nullptr)
{
    // The position lives inside the closure and wraps, so after the last draw the first comes
    // again. The list must not be empty, or the modulo would divide by zero. The counter is only
    // pointed to, so it must outlive the source.
    return [draws, calls, i = qsizetype(0)]() mutable {
        if (calls)
            ++*calls;
        return draws[i++ % draws.size()];
    };
}

// Catalogue: A engine, B directory, C news, D freelinks, E engine, F Engine.
void fill(EngineList &catalogue)
{
    // F differs from A and E only in the capital of its type, which lets the type tests tell an
    // exact compare from a case-blind one.
    catalogue.appendRecords({engine("A"), engine("B", "directory"), engine("C", "news"),
                             engine("D", "freelinks"), engine("E"), engine("F", "Engine")});
}

} // namespace

class tst_EngineSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void headersAndMenuTypes()
    {
        EngineList catalogue(EngineCatalogue::headers());
        EngineSelection selection(catalogue);
        // Only the first heading is checked against a name of its own; the last one matches the
        // catalogue's, since the columns are the same.
        QCOMPARE(selection.list().proxy()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Selected Engines"));
        QCOMPARE(selection.list().proxy()->headerData(7, Qt::Horizontal).toString(),
                 QStringLiteral("Category"));
        QStringList types;
        // Runs one step past each end: -1 and 4 match no menu entry and must give an empty type.
        for (int i = -1; i <= 4; ++i)
            types << EngineSelection::typeForMenuIndex(i);
        QCOMPARE(types, (QStringList {"", "engine", "directory", "news", "freelinks", ""}));
    }

    void addSelectedEngineKeepsNamesOnce()
    {
        EngineList catalogue(EngineCatalogue::headers());
        EngineSelection selection(catalogue);
        QVERIFY(selection.addSelectedEngine(engine("Alpha", "engine", "one")));
        QVERIFY(!selection.addSelectedEngine(engine("alpha", "news", "two")));
        QCOMPARE(selection.selectedCount(), 1);
        // Compares the whole record, so a refused repeat may not change the type or category of
        // the one already there.
        QCOMPARE(selection.list().recordAt(0), engine("Alpha", "engine", "one"));
    }

    void operations_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("names");
        // Steps: ">0,2" adds catalogue rows, ">>" all, "<1" removes selection rows,
        // "<<" empties, "t:engine" adds a type.
        QTest::newRow("> nothing highlighted") << ">" << QStringList();
        // Highlighted rows may arrive in any order; 4, 0, 2 must still come out as A, C, E.
        QTest::newRow("> in catalogue order") << ">4,0,2" << QStringList {"A", "C", "E"};
        // D keeps its first place, and only A and E are added behind it, again in catalogue order.
        QTest::newRow("> skips rows already selected")
            << ">3;>4,3,0" << QStringList {"D", "A", "E"};
        // E is selected beforehand; were the rows merely added, E would stay in front of A.
        QTest::newRow(">> replaces the selection")
            << ">4;>>" << QStringList {"A", "B", "C", "D", "E", "F"};
        QTest::newRow("< removes neighbours") << ">>;<1,2,3" << QStringList {"A", "E", "F"};
        QTest::newRow("< with nothing highlighted")
            << ">>;<" << QStringList {"A", "B", "C", "D", "E", "F"};
        QTest::newRow("<< empties") << ">>;<<" << QStringList();
        // B stays, A and E follow, and F is left out because its type is spelt "Engine".
        QTest::newRow("type adds to what is there") << ">1;t:engine" << QStringList {"B", "A", "E"};
        QTest::newRow("freelinks only") << "t:freelinks" << QStringList {"D"};
        QTest::newRow("type compare is case-sensitive") << "t:Engine" << QStringList {"F"};
        QTest::newRow("unknown type") << "t:ENGINE" << QStringList();
    }

    void operations()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, names);
        EngineList catalogue(EngineCatalogue::headers());
        fill(catalogue);
        EngineSelection selection(catalogue);
        // Both lists stay sound models, and their sort proxies too, through every step.
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        QAbstractItemModelTester catalogueTester(catalogue.model(), mode);
        QAbstractItemModelTester selectionTester(selection.list().model(), mode);
        QAbstractItemModelTester shownTester(selection.list().proxy(), mode);
        // The spy has to exist before the first step, as it records only signals sent after it is
        // made.
        QSignalSpy updated(&selection, &EngineSelection::updated);
        const QStringList list = steps.split(u';');
        for (const QString &step : list) {
            QList<int> rows;
            // Cuts the operator off, two characters for "<<" and ">>" and one otherwise, so
            // ">4,0,2" leaves "4,0,2".
            const QString args = step.mid(step.startsWith(u"<<") || step.startsWith(u">>") ? 2 : 1);
            // Skipping empty parts matters for a bare ">": an empty part would convert to 0 and
            // wrongly highlight the first row.
            if (!step.startsWith(u't'))
                for (const QString &n : args.split(u',', Qt::SkipEmptyParts))
                    rows << n.toInt();
            // The doubled signs are compared first; otherwise ">>" would fall into the ">" branch
            // with no rows.
            if (step == u">>")
                selection.selectAllEngines();
            else if (step == u"<<")
                selection.clearSelection();
            else if (step.startsWith(u'>'))
                selection.addHighlighted(rows);
            else if (step.startsWith(u'<'))
                selection.removeHighlighted(rows);
            else
                selection.selectEngines(step.mid(2));
        }
        QCOMPARE(namesOf(selection.list()), names);
        // One signal per step, even for steps that change nothing, such as ">" with no rows or an
        // unknown type.
        QCOMPARE(updated.size(), list.size());
        QCOMPARE(selection.selectedCount(), int(names.size()));
        QCOMPARE(selection.selectedEnginesText(), QString::number(names.size()));
        QCOMPARE(selection.startEnabled(), !names.isEmpty());
    }

    void highlightedRowsFollowTheShownOrder()
    {
        EngineList catalogue(EngineCatalogue::headers());
        fill(catalogue);
        catalogue.sortByColumn(0);
        catalogue.sortByColumn(0); // F E D C B A
        EngineSelection selection(catalogue);
        // Positions count in the sorted view, where 0 is F, 1 is E and 5 is A. Read as load order
        // they would give A, B and F.
        selection.addHighlighted({5, 0, 1});
        QCOMPARE(namesOf(selection.list()), (QStringList {"F", "E", "A"}));
        // Matches E and A, both already selected, so neither the count nor the order may change.
        selection.selectEngines(QStringLiteral("engine"));
        QCOMPARE(namesOf(selection.list()), (QStringList {"F", "E", "A"}));
    }

    void selectAllTakesTheNewCategories()
    {
        EngineList catalogue(EngineCatalogue::headers());
        catalogue.appendRecords({engine("A", "engine", "old"), engine("B", "engine", "old")});
        EngineSelection selection(catalogue);
        selection.selectAllEngines();
        catalogue.clear();
        catalogue.appendRecords({engine("B", "engine", "new")});
        // The catalogue no longer holds this record, so the old category shows that the selection
        // owns a copy.
        QCOMPARE(selection.list().recordAt(0).Category, QStringLiteral("old"));
        // B is in both lists under the same name. Keeping existing names would leave the old
        // category, so selecting all must empty the selection first.
        selection.selectAllEngines();
        QCOMPARE(selection.selectedCount(), 1);
        QCOMPARE(selection.list().recordAt(0).Category, QStringLiteral("new"));
    }

    void sortingChangesTheRunOrder()
    {
        EngineList catalogue(EngineCatalogue::headers());
        fill(catalogue);
        EngineSelection selection(catalogue);
        selection.addHighlighted({1, 0, 4});
        QCOMPARE(namesOf(selection.list()), (QStringList {"A", "B", "E"}));
        selection.list().sortByColumn(0);
        selection.list().sortByColumn(0);
        QCOMPARE(namesOf(selection.list()), (QStringList {"E", "B", "A"}));
        // C arrives after the sort and takes its descending place between E and B instead of going
        // to the end.
        selection.addHighlighted({2});
        QCOMPARE(namesOf(selection.list()), (QStringList {"E", "C", "B", "A"}));
        // The catalogue keeps its own sort state.
        QCOMPARE(catalogue.sortColumn(), -1);
        QCOMPARE(catalogue.recordAt(0).EngineName, QStringLiteral("A"));
    }

    void randomDraws_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("calls");
        // The rows expected follow from draw times size, rounded down: 0.9 gives 3, the second 0.9
        // repeats it, then 0.0, 0.26 and 0.5 give 0, 1 and 2. All four are found after five draws,
        // so 0.74 is never asked for.
        QTest::newRow("4 engines: all, with repeats skipped")
            << 4 << QList<double> {0.9, 0.9, 0.0, 0.26, 0.5, 0.74}
            << QStringList {"e3", "e0", "e1", "e2"} << 5;
        // Three of the 13 draws repeat a row: the second 0.0, then 0.501 and the second 0.5, which
        // both give row 50. That leaves exactly ten distinct engines.
        QTest::newRow("100 engines: 10 distinct in the order drawn")
            << 100 << QList<double> {0.995, 0.0, 0.0,  0.5,  0.501, 0.11, 0.12,
                                     0.13,  0.5, 0.14, 0.15, 0.16,  0.17}
            << QStringList {"e99", "e0", "e50", "e11", "e12", "e13", "e14", "e15", "e16", "e17"}
            << 13;
        // The source still needs one draw in its list, but the expected zero calls show it is not
        // asked.
        QTest::newRow("no engines: nothing drawn")
            << 0 << QList<double> {0.5} << QStringList() << 0;
        // 1.0 is held to the last row and -3.0 to the first. Both rows are then taken, so the NaN
        // is not reached.
        QTest::newRow("out of range draws still name a row")
            << 2 << QList<double> {1.0, -3.0, qQNaN()} << QStringList {"e1", "e0"} << 2;
    }

    void randomDraws()
    {
        QFETCH(int, size);
        QFETCH(QList<double>, draws);
        QFETCH(QStringList, names);
        QFETCH(int, calls);
        EngineList catalogue(EngineCatalogue::headers());
        QVector<EngineRecord> records;
        for (int i = 0; i < size; ++i)
            records << engine(QStringLiteral("e%1").arg(i));
        catalogue.appendRecords(records);
        int made = 0;
        EngineSelection selection(catalogue, playback(draws, &made));
        // This engine is not in the catalogue and is missing from the expected names, so the draw
        // has to replace the old selection, even when there is nothing to draw from.
        selection.addSelectedEngine(engine("stale"));
        // Made after the engine above is added, so that its signals are not counted.
        QSignalSpy counted(&selection, &EngineSelection::counted);
        QSignalSpy updated(&selection, &EngineSelection::updated);
        selection.randomSelectEngines();
        QCOMPARE(namesOf(selection.list()), names);
        QCOMPARE(made, calls);
        QCOMPARE(counted.size(), 1);
        // Unlike the steps in operations, a random draw reports through counted, once for the
        // whole draw, and must not send updated.
        QCOMPARE(updated.size(), 0);
    }

    void randomDrawUsesTheShownOrder()
    {
        EngineList catalogue(EngineCatalogue::headers());
        fill(catalogue);
        catalogue.sortByColumn(0);
        catalogue.sortByColumn(0); // F E D C B A
        // Times six and rounded down, the draws give rows 0 to 5 in turn, so the result repeats
        // the shown order F to A rather than the load order.
        EngineSelection selection(catalogue, playback({0.0, 0.2, 0.4, 0.6, 0.8, 0.99}));
        selection.randomSelectEngines();
        QCOMPARE(namesOf(selection.list()), (QStringList {"F", "E", "D", "C", "B", "A"}));
    }

    void clockSeededDrawGivesTenDistinct()
    {
        EngineList catalogue(EngineCatalogue::headers());
        QVector<EngineRecord> records;
        for (int i = 0; i < 100; ++i)
            records << engine(QStringLiteral("e%1").arg(i));
        catalogue.appendRecords(records);
        // No source is passed, so the selection uses its own. The names cannot be foretold; only
        // their number, their origin and their being distinct are checked.
        EngineSelection selection(catalogue);
        selection.randomSelectEngines();
        QCOMPARE(selection.selectedCount(), 10);
        QSet<QString> names;
        for (const QString &name : namesOf(selection.list())) {
            QVERIFY(catalogue.contains(name));
            names.insert(name);
        }
        // The set drops repeats, so ten entries here mean that no engine was selected twice.
        QCOMPARE(names.size(), 10);
    }
};

QTEST_GUILESS_MAIN(tst_EngineSelection)
#include "tst_EngineSelection.moc"
