// The program's style: the menu bar's extension button gets the platform style's own icon, only
// later, and a line edit's frame, copied from the first drawing of its size and state, looks as
// the platform style draws it.
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace {

// The frame drawn by the style on a window-coloured picture, as the painter is set.
QImage drawFrame(const QStyle &style, const QStyleOption &option, qreal scale,
                 const QTransform &transform, const QBrush &brush,
                 QStyle::PrimitiveElement element = QStyle::PE_FrameLineEdit)
{
    // Room for the frame however the painter is set.
    const QSize size(2 * option.rect.right() + 20, 2 * option.rect.bottom() + 20);
    // The size is in logical units and grows with the scale, while the ratio set next lets the
    // drawing keep its coordinates. A 60 x 22 frame at (3, 2) ends at 62 and 23, which gives 144 x
    // 66, or 288 x 132 pixels at scale 2.
    QImage picture(size * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels; filled, the parts outside the frame compare equal as
    // well.
    picture.fill(option.palette.window().color());
    QPainter painter(&picture);
    painter.setTransform(transform);
    painter.setBrush(brush);
    // No widget is passed, so the style has only the option and the painter to go by.
    style.drawPrimitive(element, &option, &painter);
    return picture;
}

// Alike to within one step of each colour: a frame copied over its background rounds its edges
// once more than one drawn in place.
bool alike(const QImage &a, const QImage &b)
{
    // Checked first, because the loops read both pictures at the positions of the first.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A channel of 120 matches 121 but not 122. Alpha is not compared.
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                || std::abs(qBlue(p) - qBlue(q)) > 1)
                return false;
        }
    }
    return true;
}

} // namespace

// The platform style inside the program's proxy style is the measure throughout: the same icon or
// frame is asked of both and the results are compared. All tests use the one style installed by
// initTestCase(), so what it keeps from one data row is still there in the next.
class tst_ProgramStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedOnce();
    void extensionIcon_data();
    void extensionIcon();
    void lineEditFrame_data();
    void lineEditFrame();
    void tabWidgetFrame_data();
    void tabWidgetFrame();
};

// Runs before the other tests, with the application object already made by QTEST_MAIN, so the
// widgets created later get this style.
void tst_ProgramStyle::initTestCase()
{
    ProgramStyle::install();
}

// A second install must leave the very same object in place. Wrapped once more, baseStyle() would
// no longer be the platform style the other tests compare with.
void tst_ProgramStyle::installedOnce()
{
    QStyle *style = QApplication::style();
    QVERIFY(qobject_cast<ProgramStyle *>(style));
    ProgramStyle::install();
    QCOMPARE(QApplication::style(), style);
}

// Square sizes, one dense screen, and a size that is not square, where the icon's actual size can
// differ from the one asked for.
void tst_ProgramStyle::extensionIcon_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("16") << QSize(16, 16) << 1.0;
    QTest::newRow("32") << QSize(32, 32) << 1.0;
    QTest::newRow("16 on a dense screen") << QSize(16, 16) << 2.0;
    QTest::newRow("odd size") << QSize(20, 12) << 1.0;
}

void tst_ProgramStyle::extensionIcon()
{
    QFETCH(QSize, size);
    QFETCH(qreal, scale);
    QMenuBar bar;
    // Qt's own object name for the button a menu bar shows when its entries do not fit. The bar is
    // never shown here; the button is there from the start.
    auto *button = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(button);
    const QIcon shown = button->icon();
    // Asked of the base style directly, past the program's style, with the same menu bar as its
    // widget.
    const QIcon own =
        static_cast<QProxyStyle *>(QApplication::style())
            ->baseStyle()
            ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar);
    QVERIFY(!own.isNull());
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.availableSizes(), own.availableSizes());
    QCOMPARE(shown.actualSize(size), own.actualSize(size));
    const QPixmap pixmap = shown.pixmap(size, scale);
    QCOMPARE(pixmap.devicePixelRatio(), own.pixmap(size, scale).devicePixelRatio());
    QCOMPARE(pixmap.toImage(), own.pixmap(size, scale).toImage());
    // The disabled look is a mode of its own in QIcon, so a right normal picture does not prove
    // it.
    QCOMPARE(shown.pixmap(size, scale, QIcon::Disabled).toImage(),
             own.pixmap(size, scale, QIcon::Disabled).toImage());
}

// Each row changes something a kept copy depends on: state, size, screen scale, or how the painter
// is set. A copy from an earlier row used for the wrong one would show as a difference.
void tst_ProgramStyle::lineEditFrame_data()
{
    QTest::addColumn<QStyle::State>("state");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QBrush>("brush");
    const QStyle::State enabled = QStyle::State_Enabled;
    // Together with the rectangle's own corner at (3, 2) the frame starts at (10, 7), so a copy
    // that ignores either offset lands in the wrong place.
    const QTransform moved = QTransform::fromTranslate(7, 5);
    const QBrush none;
    QTest::newRow("plain") << enabled << QSize(60, 22) << 1.0 << moved << none;
    QTest::newRow("focus") << (enabled | QStyle::State_HasFocus) << QSize(60, 22) << 1.0 << moved
                           << none;
    QTest::newRow("disabled") << QStyle::State(QStyle::State_None) << QSize(60, 22) << 1.0 << moved
                              << none;
    QTest::newRow("other size") << enabled << QSize(33, 17) << 1.0 << moved << none;
    QTest::newRow("dense screen") << enabled << QSize(60, 22) << 2.0 << moved << none;
    QTest::newRow("scaled painter")
        << enabled << QSize(40, 20) << 1.0 << QTransform::fromScale(1.5, 1.5) << none;
    QTest::newRow("painter with a brush")
        << enabled << QSize(60, 22) << 1.0 << moved << QBrush(Qt::red);
}

// Draws three times: by the platform style for reference, then twice by the program's style. The
// first is allowed one step of colour from the reference; the second must equal the first exactly.
void tst_ProgramStyle::lineEditFrame()
{
    QFETCH(QStyle::State, state);
    QFETCH(QSize, size);
    QFETCH(qreal, scale);
    QFETCH(QTransform, transform);
    QFETCH(QBrush, brush);
    QStyleOptionFrame option;
    option.rect = QRect(QPoint(3, 2), size);
    option.state = state;
    option.palette = QApplication::palette();
    // The colour group has to fit the state, since colours asked of the palette without naming a
    // group, such as the background in drawFrame(), come from the current one.
    option.palette.setCurrentColorGroup(state & QStyle::State_Enabled ? QPalette::Active
                                                                      : QPalette::Disabled);
    option.lineWidth = 1;
    const QStyle *program = QApplication::style();
    const QStyle *own = static_cast<const QProxyStyle *>(program)->baseStyle();
    const QImage expected = drawFrame(*own, option, scale, transform, brush);
    const QImage first = drawFrame(*program, option, scale, transform, brush);
    QVERIFY(alike(first, expected));
    // The second comes from the copy kept.
    QCOMPARE(drawFrame(*program, option, scale, transform, brush), first);
}

// Heights from 30 to 450, so that both low and high frames are covered, with a dense screen and a
// scaled painter besides.
void tst_ProgramStyle::tabWidgetFrame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QTransform>("transform");
    const QTransform moved = QTransform::fromTranslate(7, 5);
    QTest::newRow("main window's size") << QSize(630, 450) << 1.0 << moved;
    QTest::newRow("a band and a row") << QSize(200, 37) << 1.0 << moved;
    QTest::newRow("low") << QSize(200, 30) << 1.0 << moved;
    QTest::newRow("dense screen") << QSize(300, 200) << 2.0 << moved;
    // At 1.5 an odd row falls between pixels, 3 * 1.5 = 4.5, which is where a seam between two
    // bands would show.
    QTest::newRow("scaled painter") << QSize(300, 200) << 1.0 << QTransform::fromScale(1.5, 1.5);
}

// Drawn in bands of rows, the tab widget's frame has the pixels of one drawing by the style.
void tst_ProgramStyle::tabWidgetFrame()
{
    QFETCH(QSize, size);
    QFETCH(qreal, scale);
    QFETCH(QTransform, transform);
    QStyleOptionTabWidgetFrame option;
    option.rect = QRect(QPoint(3, 2), size);
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.shape = QTabBar::RoundedNorth;
    option.lineWidth = 1;
    const QStyle *program = QApplication::style();
    const QStyle *own = static_cast<const QProxyStyle *>(program)->baseStyle();
    // Compared exactly, without the step of tolerance that alike() gives the line edit's frame.
    QCOMPARE(drawFrame(*program, option, scale, transform, QBrush(), QStyle::PE_FrameTabWidget),
             drawFrame(*own, option, scale, transform, QBrush(), QStyle::PE_FrameTabWidget));
}

QTEST_MAIN(tst_ProgramStyle)
#include "tst_ProgramStyle.moc"
