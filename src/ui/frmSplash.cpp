#include "ui/frmSplash.h"

#include "ui/BusyPointer.h"
#include "ui/CentreWindow.h"

#include <QImage>
#include <QPainter>
#include <QResource>

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The picture covers every pixel: nothing is filled under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);

    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(kTimeoutMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    m_timer.start();
}

void frmSplash::load()
{
    centreWindow(*this);
    show();
}

void frmSplash::Timer1_Timer()
{
    BusyPointer::restore();
    close();
}

void frmSplash::paintEvent(QPaintEvent *)
{
    // The picture is drawn ahead (tools/make-splash) and built in as raw pixels: text this large
    // and a PNG to decode would each cost start-up more than the rest of the splash.
    const int scale = devicePixelRatio() > 1 ? 2 : 1;
    const QResource resource(scale == 2 ? QStringLiteral(":/ui/pictures/splash@2x.rgb")
                                        : QStringLiteral(":/ui/pictures/splash.rgb"));
    const QByteArray pixels = resource.uncompressedData();
    const int width = kWidth * scale;
    const int height = kHeight * scale;
    QPainter p(this);
    if (pixels.size() != qsizetype(width) * height * 4) {
        p.fillRect(rect(), palette().window());
        return;
    }
    QImage picture(reinterpret_cast<const uchar *>(pixels.constData()), width, height, width * 4,
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    // Only a screen between the two densities scales it.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF(0, 0), picture);
}
