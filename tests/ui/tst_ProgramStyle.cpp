// The program's style: the menu bar's extension button gets the platform style's own icon,
// only later.
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

class tst_ProgramStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedOnce();
    void extensionIcon_data();
    void extensionIcon();
};

void tst_ProgramStyle::initTestCase()
{
    ProgramStyle::install();
}

void tst_ProgramStyle::installedOnce()
{
    QStyle *style = QApplication::style();
    QVERIFY(qobject_cast<ProgramStyle *>(style));
    ProgramStyle::install();
    QCOMPARE(QApplication::style(), style);
}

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
    auto *button = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(button);
    const QIcon shown = button->icon();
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
    QCOMPARE(shown.pixmap(size, scale, QIcon::Disabled).toImage(),
             own.pixmap(size, scale, QIcon::Disabled).toImage());
}

QTEST_MAIN(tst_ProgramStyle)
#include "tst_ProgramStyle.moc"
