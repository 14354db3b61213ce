#include "ui/frmSplash.h"

#include "ui/BusyPointer.h"
#include "ui/CentreWindow.h"
#include "ui/IconFrames.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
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
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1, QColor(0x0b, 0x23, 0x45));
    p.fillRect(area, sky);
    p.setPen(QPen(QColor(0xff, 0xb3, 0x30), 3));
    p.drawRect(area.adjusted(1.5, 1.5, -1.5, -1.5));

    const QRect picture(24, (kHeight - 96) / 2, 96, 96);
    p.drawPixmap(picture, IconFrames::picture(0, picture.width()));

    // The name fills what is left of the width, whatever the font.
    const QRectF textArea(136, 40, kWidth - 136 - 20, kHeight - 80);
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(44);
    while (title.pixelSize() > 10
           && QFontMetrics(title).horizontalAdvance(QStringLiteral("Quorvane")) > textArea.width())
        title.setPixelSize(title.pixelSize() - 2);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF titleBox(textArea.left(), textArea.top(), textArea.width(),
                          textArea.height() * 0.6);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Quorvane"));

    QFont line = font();
    line.setPixelSize(std::max(10, title.pixelSize() / 3));
    p.setFont(line);
    p.setPen(QColor(0xe8, 0xf1, 0xfb));
    const QRectF lineBox(textArea.left(), titleBox.bottom() + 6, textArea.width(),
                         textArea.bottom() - titleBox.bottom() - 6);
    p.drawText(lineBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("One site, many search engines"));
}
