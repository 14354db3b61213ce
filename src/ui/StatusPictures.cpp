/*
 * Pictures are painted in code onto transparent pixmaps. The three status pictures share one
 * recipe, a coloured disc with a white mark on top, and are painted once, at the first request for
 * an icon. Animation frames are painted anew at each call, with measures that are fractions of the
 * requested size.
 */
#include "ui/StatusPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The disc and the marks use fixed coordinates for a square of 16, so changing this number alone
// would not scale them.
constexpr int kIconSize = 16;

QPixmap canvas(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The coloured disc every status picture stands on; the mark goes on top in white.
void drawDisc(QPainter &p, const QColor &colour)
{
    // These settings stay on the painter after the return, and the marks drawn next build on them.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 14, 14));
}

QPixmap successPicture()
{
    QPixmap pixmap = canvas(kIconSize);
    QPainter p(&pixmap);
    drawDisc(p, QColor(0x2e, 0x9e, 0x44));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(4.5, 8.3);
    tick.lineTo(7, 10.8);
    tick.lineTo(11.5, 5.3);
    // The disc's brush is still set, so the open path is filled as well, but in the colour of the
    // disc beneath it, where it does not show.
    p.drawPath(tick);
    return pixmap;
}

QPixmap unsuccessPicture()
{
    QPixmap pixmap = canvas(kIconSize);
    QPainter p(&pixmap);
    drawDisc(p, QColor(0xc6, 0x28, 0x28));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    return pixmap;
}

QPixmap submittingPicture()
{
    QPixmap pixmap = canvas(kIconSize);
    QPainter p(&pixmap);
    drawDisc(p, QColor(0xe0, 0x9b, 0x12));
    // No pen is set here: drawDisc left it off, so the arrow is a plain white fill without an
    // outline.
    p.setBrush(Qt::white);
    QPainterPath arrow;
    arrow.moveTo(4, 6.5);
    arrow.lineTo(8.5, 6.5);
    arrow.lineTo(8.5, 4);
    arrow.lineTo(12.5, 8);
    arrow.lineTo(8.5, 12);
    arrow.lineTo(8.5, 9.5);
    arrow.lineTo(4, 9.5);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pixmap;
}

} // namespace

namespace StatusPictures {

QIcon statusIcon(const QString &key)
{
    // Built on the first call, which must come after the application object exists, because
    // QPixmap needs it. Keys match exactly, including case.
    static const QHash<QString, QIcon> icons = {
        {QStringLiteral("Success"), QIcon(successPicture())},
        {QStringLiteral("Unsuccess"), QIcon(unsuccessPicture())},
        {QStringLiteral("Submitting"), QIcon(submittingPicture())},
    };
    return icons.value(key);
}

QPixmap animationFrame(int frame, int size)
{
    // A globe with a letter circling it: the letter moves on by a sixth of a turn each frame.
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF globe(s * 0.18, s * 0.18, s * 0.64, s * 0.64);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x9c), s / 24.0));
    p.setBrush(QColor(0x8e, 0xc5, 0xf0));
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    // Narrowed by 0.18 of the size on both sides, the ellipse is 0.28 wide inside a globe of 0.64
    // and reads as a meridian.
    p.drawEllipse(globe.adjusted(s * 0.18, 0, -s * 0.18, 0));
    p.drawLine(QPointF(globe.left(), globe.center().y()),
               QPointF(globe.right(), globe.center().y()));

    // The quarter turn back puts frame 0 at the top, and as y grows downwards the letter moves
    // clockwise. At size 100, frame 0 is centred on (50, 12) and frame 3 on (50, 88). The
    // remainder lets a running counter be passed: frame 7 looks like frame 1.
    const double angle =
        -std::numbers::pi / 2 + (frame % kFrameCount) * 2 * std::numbers::pi / kFrameCount;
    const QPointF centre(s / 2 + std::cos(angle) * s * 0.38, s / 2 + std::sin(angle) * s * 0.38);
    const QRectF letter(centre.x() - s * 0.13, centre.y() - s * 0.09, s * 0.26, s * 0.18);
    p.setPen(QPen(QColor(0x80, 0x50, 0x10), s / 32.0));
    p.setBrush(QColor(0xff, 0xe0, 0x8a));
    p.drawRect(letter);
    p.drawLine(letter.topLeft(), letter.center());
    p.drawLine(letter.topRight(), letter.center());
    return pixmap;
}

} // namespace StatusPictures
