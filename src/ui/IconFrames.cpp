#include "ui/IconFrames.h"

#include "ui/DeferredIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <algorithm>
#include <array>

namespace {

QPixmap drawFrame(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // The globe.
    const QRectF globe(12, 12, 40, 40);
    p.setPen(QPen(QColor(0x1d, 0x4e, 0x89), 2.5));
    p.setBrush(QColor(0x4a, 0x90, 0xd9));
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xe8, 0xf1, 0xfb), 1.8));
    p.drawEllipse(QRectF(24, 12, 16, 40));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
    p.drawLine(QPointF(15, 22), QPointF(49, 22));
    p.drawLine(QPointF(15, 42), QPointF(49, 42));

    // The page on its way round.
    const double angle = qDegreesToRadians(-90.0 + 60.0 * index);
    const QPointF centre(32 + 22 * qCos(angle), 32 + 22 * qSin(angle));
    const QRectF page(centre.x() - 6, centre.y() - 7, 12, 14);
    p.setPen(QPen(QColor(0x8a, 0x4b, 0x00), 1.5));
    p.setBrush(QColor(0xff, 0xb3, 0x30));
    p.drawRect(page);
    p.setPen(QPen(QColor(0x8a, 0x4b, 0x00), 1.2));
    for (int line = 0; line < 3; ++line) {
        const double y = page.top() + 3.5 + 3.5 * line;
        p.drawLine(QPointF(page.left() + 3, y), QPointF(page.right() - 3, y));
    }
    return pixmap;
}

QIcon makeIcon(int index)
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(drawFrame(index, size));
    return icon;
}

// A frame is drawn when something first shows it; it is never empty, so asking that draws
// nothing (setting a window icon asks).
class FrameIconEngine : public DeferredIconEngine
{
public:
    explicit FrameIconEngine(int index)
        : DeferredIconEngine([index] { return makeIcon(index); })
    { }

    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new FrameIconEngine(*this); }
};

} // namespace

namespace IconFrames {

const QIcon &frame(int index)
{
    // Each picture is drawn when first shown; start-up draws none where windows show no icon.
    static std::array<QIcon, kCount> frames;
    QIcon &icon = frames[std::clamp(index, 0, kCount - 1)];
    if (icon.isNull())
        icon = QIcon(new FrameIconEngine(std::clamp(index, 0, kCount - 1)));
    return icon;
}

QPixmap picture(int index, int size)
{
    return drawFrame(std::clamp(index, 0, kCount - 1), size);
}

} // namespace IconFrames
