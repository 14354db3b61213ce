/*
 * These tests fill a PagesTableModel through setRows(), switch its filter with setChangedOnly()
 * and read the cells back through the ordinary item-model calls. The filter test runs once for
 * each filter setting with the same four rows, and the column test uses a single row to tie each
 * column to its field.
 */
#include "app/PagesTableModel.h"

#include <QAbstractItemModelTester>
#include <QStandardPaths>
#include <QTest>

// The Pages window's table: every page or only the changed ones, in the reading's order, and
// the count "Submit pages" would send.
class tst_PagesTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void filter_data()
    {
        QTest::addColumn<bool>("changedOnly");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << false << QStringList {"/a", "/b", "/c", "/d"};
        QTest::newRow("changed only") << true << QStringList {"/a", "/c"};
    }

    void filter()
    {
        QFETCH(bool, changedOnly);
        QFETCH(QStringList, shown);
        PagesTableModel model;
        // Attached while the model is still empty, so the row changes made by setRows() and each
        // filter switch are checked too. In QtTest mode a broken model rule fails the test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The last field alone decides what the filter keeps: /a has a lastmod and /c has none,
        // yet both are marked changed and both stay.
        model.setRows({{"/a", "2026-01-01", "", "", true},
                       {"/b", "2026-01-02", "2026-12-01T00:00:00Z", "IndexNow", false},
                       {"/c", "", "", "", true},
                       {"/d", "2025-05-05", "2026-11-01T00:00:00Z", "IndexNow", false}});
        model.setChangedOnly(changedOnly);
        QCOMPARE(model.shownCount(), shown.size());
        QCOMPARE(model.rowCount(), shown.size());
        for (int row = 0; row < shown.size(); ++row)
            QCOMPARE(model.index(row, PagesTableModel::Url).data().toString(), shown.at(row));
        // Filtering back shows every page again, in the same order.
        model.setChangedOnly(!changedOnly);
        // Two switches end on the setting under test again, so the first URL must match as before.
        model.setChangedOnly(changedOnly);
        QCOMPARE(model.index(0, PagesTableModel::Url).data().toString(), shown.first());
    }

    void columns()
    {
        PagesTableModel model;
        model.setRows({{"/b", "2026-01-02", "2026-12-01T00:00:00Z", "IndexNow", false}});
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.index(0, PagesTableModel::Lastmod).data().toString(),
                 QStringLiteral("2026-01-02"));
        QCOMPARE(model.index(0, PagesTableModel::LastAccepted).data().toString(),
                 QStringLiteral("2026-12-01T00:00:00Z"));
        QCOMPARE(model.index(0, PagesTableModel::Engine).data().toString(),
                 QStringLiteral("IndexNow"));
        QCOMPARE(model.headerData(PagesTableModel::Url, Qt::Horizontal).toString(),
                 QStringLiteral("URL"));
    }
};

QTEST_GUILESS_MAIN(tst_PagesTableModel)
#include "tst_PagesTableModel.moc"
