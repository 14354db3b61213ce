/*
 * Checks the arithmetic of centreForm and keepInside against tables of sizes and rectangles,
 * without opening a window. Each _data slot fills the rows that Qt Test hands, one at a time, to
 * the slot named without the suffix, which fetches the columns by name and compares the returned
 * top-left corner. The expected points are exact pixels, so a change in rounding or halving can
 * show up as a failing row.
 */
#include "ui/CentreForm.h"

#include <QStandardPaths>
#include <QTest>

// Window placement: centred across the width, within the top 90% of the height, and kept
// inside the screen's available area.
class TestCentreForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void place_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("inner");
        QTest::addColumn<QPoint>("expected");
        // top: 0.9 * 768 = 691.2 -> 691 - 220 = 471 -> 235
        QTest::newRow("splash on 1024x768")
            << QSize(1024, 768) << QSize(382, 220) << QPoint(321, 235);
        // 0.9 * 1080 = 972, less 400 leaves 572, half of it 286; across, (1920 - 600) / 2 = 660.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(600, 400) << QPoint(660, 286);
        // Across, 925 / 2 = 462.5 drops its half.
        QTest::newRow("odd width difference")
            << QSize(1025, 1000) << QSize(100, 100) << QPoint(462, 400);
        // 0.9 * 5 = 4.5 rounds to 4, 0.9 * 15 = 13.5 rounds to 14 (halves to even)
        QTest::newRow("half rounds down to even") << QSize(10, 5) << QSize(0, 0) << QPoint(5, 2);
        QTest::newRow("half rounds up to even") << QSize(10, 15) << QSize(0, 0) << QPoint(5, 7);
        QTest::newRow("half then inner height") << QSize(10, 25) << QSize(0, 1) << QPoint(5, 11);
        // 0.9 * 777 = 699.3 -> 699
        QTest::newRow("fraction below a half")
            << QSize(800, 777) << QSize(800, 0) << QPoint(0, 349);
        // 0.9 * 779 = 701.1; 0.9 * 781 = 702.9 -> 703
        QTest::newRow("fraction above a half")
            << QSize(800, 781) << QSize(800, 0) << QPoint(0, 351);
        QTest::newRow("window fills the screen")
            << QSize(800, 600) << QSize(800, 540) << QPoint(0, 0);
        // Larger than the screen: differences below zero halve towards zero.
        QTest::newRow("wider than the screen, odd")
            << QSize(800, 600) << QSize(1001, 300) << QPoint(-100, 120);
        // 0.9 * 600 = 540, and 540 - 1001 = -461 halves to -230.
        QTest::newRow("taller than the screen, odd")
            << QSize(800, 600) << QSize(800, 1001) << QPoint(0, -230);
        // Across, 10 - 11 = -1 halves to 0; down, 4 - 9 = -5 halves to -2, where rounding down
        // would give -3.
        QTest::newRow("negative half") << QSize(10, 5) << QSize(11, 9) << QPoint(0, -2);
        QTest::newRow("empty screen") << QSize(0, 0) << QSize(3, 3) << QPoint(-1, -1);
    }

    void place()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, inner);
        QFETCH(QPoint, expected);
        QCOMPARE(centreForm(screen, inner), expected);
    }

    void keepInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        // The area ends at x 1280 and y 720, one more than QRect's right() and bottom() return.
        const QRect area(0, 30, 1280, 690); // a panel takes the top 30 rows
        QTest::newRow("inside stays") << QRect(100, 100, 600, 400) << area << QPoint(100, 100);
        QTest::newRow("above the area moves down")
            << QRect(100, -28, 600, 400) << area << QPoint(100, 30);
        // 900 + 600 = 1500 passes 1280, so the left becomes 1280 - 600 = 680.
        QTest::newRow("past the right edge moves left")
            << QRect(900, 100, 600, 400) << area << QPoint(680, 100);
        QTest::newRow("below the bottom moves up")
            << QRect(100, 500, 600, 400) << area << QPoint(100, 320);
        // Fitting the bottom would put the top at 720 - 800 = -80; the area's top takes
        // precedence.
        QTest::newRow("taller than the area: top on the area's top")
            << QRect(100, -60, 600, 800) << area << QPoint(100, 30);
        QTest::newRow("wider than the area: left on the area's left")
            << QRect(-20, 100, 1400, 400) << area << QPoint(0, 100);
        QTest::newRow("an area off the origin")
            << QRect(0, 0, 200, 100) << QRect(1920, 0, 1280, 1024) << QPoint(1920, 0);
    }

    void keepInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        // The :: is needed: inside the class the plain name means this slot.
        QCOMPARE(::keepInside(frame, available), expected);
    }
};

QTEST_GUILESS_MAIN(TestCentreForm)
#include "tst_CentreForm.moc"
