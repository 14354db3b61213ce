/*
 * Checks how a number of pages is cut into consecutive slices, each a start index and a count.
 * Every slice is full except perhaps the last, and each one starts where the one before it ends.
 * The table covers the edges around a full batch and limits or counts outside the normal range.
 */
#include "submit/BatchPlan.h"

#include <QStandardPaths>
#include <QTest>

using Slice = BatchPlan::Slice;
Q_DECLARE_METATYPE(QList<Slice>)

// A site's pages go out in batches of at most 10,000, in the list's order, each page once.
class tst_BatchPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void slices_data()
    {
        QTest::addColumn<qsizetype>("pages");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QList<Slice>>("expected");
        QTest::newRow("no pages") << qsizetype(0) << BatchPlan::kMaxBatch << QList<Slice> {};
        QTest::newRow("one page") << qsizetype(1) << BatchPlan::kMaxBatch << QList<Slice> {{0, 1}};
        QTest::newRow("exactly one batch")
            << qsizetype(10000) << BatchPlan::kMaxBatch << QList<Slice> {{0, 10000}};
        // Page 10,001 has index 10,000, so the second slice starts there and holds one page.
        QTest::newRow("one over") << qsizetype(10001) << BatchPlan::kMaxBatch
                                  << QList<Slice> {{0, 10000}, {10000, 1}};
        QTest::newRow("50,000 pages")
            << qsizetype(50000) << BatchPlan::kMaxBatch
            << QList<Slice> {
                   {0, 10000}, {10000, 10000}, {20000, 10000}, {30000, 10000}, {40000, 10000}};
        QTest::newRow("small limit")
            << qsizetype(5) << qsizetype(2) << QList<Slice> {{0, 2}, {2, 2}, {4, 1}};
        // A larger limit is cut down to 10,000.
        QTest::newRow("limit above the protocol's")
            << qsizetype(10001) << qsizetype(20000) << QList<Slice> {{0, 10000}, {10000, 1}};
        // A limit of 0 means the largest batch allowed, not empty slices.
        QTest::newRow("no limit") << qsizetype(3) << qsizetype(0) << QList<Slice> {{0, 3}};
        // A count below zero is treated like no pages.
        QTest::newRow("negative count") << qsizetype(-4) << BatchPlan::kMaxBatch << QList<Slice> {};
    }

    void slices()
    {
        QFETCH(qsizetype, pages);
        QFETCH(qsizetype, limit);
        QFETCH(QList<Slice>, expected);
        QCOMPARE(BatchPlan::slices(pages, limit), expected);
    }
};

QTEST_GUILESS_MAIN(tst_BatchPlan)
#include "tst_BatchPlan.moc"
