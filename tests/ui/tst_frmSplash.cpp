// The splash shows its picture pixel for pixel as tools/make-splash drew it.
#include "ui/frmSplash.h"

#include <QApplication>
#include <QImage>
#include <QTest>

class tst_frmSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsThePicture();
};

void tst_frmSplash::showsThePicture()
{
    // QImage's comparison also looks at the pixel format, so both pictures are converted to the
    // same one.
    const QImage drawn =
        QImage(QStringLiteral(QUORVANE_SPLASH_PICTURE)).convertToFormat(QImage::Format_RGB32);
    // A picture that failed to load has the size 0 by 0 and stops the test here.
    QCOMPARE(drawn.size(), QSize(frmSplash::kWidth, frmSplash::kHeight));
    frmSplash splash;
    // At any other ratio grab() would return a picture of another size.
    QCOMPARE(splash.devicePixelRatio(), 1);
    const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, drawn);
}

QTEST_MAIN(tst_frmSplash)
#include "tst_frmSplash.moc"
