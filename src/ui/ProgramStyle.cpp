#include "ui/ProgramStyle.h"

#include "ui/DeferredIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace {

// Where a picture drawn apart lands on the same pixels as drawing in place: the painter only
// moves by whole pixels, paints over what is there at full strength and fills nothing of its
// own, as a fresh painter does.
bool copiesExactly(const QPainter &painter)
{
    const QTransform &transform = painter.transform();
    return transform.type() <= QTransform::TxTranslate
        && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy())
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && painter.opacity() == 1.0 && painter.brush().style() == Qt::NoBrush;
}

} // namespace

ProgramStyle::ProgramStyle()
{
    const QString base = baseStyle()->name();
    m_knownBase = base.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
        || base.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

void ProgramStyle::install()
{
    static bool installed = false;
    if (installed)
        return;
    QApplication::setStyle(new ProgramStyle);
    installed = true;
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton && !option) {
        // Watched only, so that a style or widget gone since is not asked or handed on.
        const QPointer<QStyle> style = baseStyle();
        const QPointer<QWidget> watched = const_cast<QWidget *>(widget);
        return QIcon(new DeferredIconEngine([style, watched, standardIcon] {
            return style ? style->standardIcon(standardIcon, nullptr, watched) : QIcon();
        }));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameTabWidget && m_knownBase && option && painter) {
        drawInBands(element, *option, *painter, widget);
        return;
    }
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (!m_knownBase || element != PE_FrameLineEdit || !frame || !painter || !painter->device()
        || frame->rect.isEmpty() || !copiesExactly(*painter)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal scale = painter->device()->devicePixelRatio();
    const QString key = QStringLiteral("qv-frame-%1x%2-%3-%4-%5-%6-%7-%8")
                            .arg(frame->rect.width())
                            .arg(frame->rect.height())
                            .arg(uint(frame->state))
                            .arg(frame->palette.cacheKey())
                            .arg(int(frame->palette.currentColorGroup()))
                            .arg(frame->lineWidth)
                            .arg(int(frame->direction))
                            .arg(scale);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap((QSizeF(frame->rect.size()) * scale).toSize());
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QStyleOptionFrame atOrigin(*frame);
        atOrigin.rect.moveTo(0, 0);
        QPainter p(&picture);
        QProxyStyle::drawPrimitive(element, &atOrigin, &p, widget);
        p.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(frame->rect.topLeft(), picture);
}

void ProgramStyle::drawInBands(PrimitiveElement element, const QStyleOption &option,
                               QPainter &painter, const QWidget *widget) const
{
    // Qt's painter hands the rows of a stroke over 96 rows long to worker threads, a few at a
    // time: the tab widget's frame, outlined twice, cost the first showing of the main window
    // some forty hand-offs to other threads and back. Drawn in bands of rows, each stroke stays
    // on this thread. The frame is drawn without antialiasing, so where every band lands on
    // whole pixels the pixels are those of one drawing.
    constexpr int kBand = 40;
    const QRect area = option.rect.adjusted(-2, -2, 2, 2);
    if (area.height() <= kBand || !painter.device() || painter.device()->devicePixelRatio() != 1
        || !copiesExactly(painter) || painter.testRenderHint(QPainter::Antialiasing)) {
        QProxyStyle::drawPrimitive(element, &option, &painter, widget);
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += kBand) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), kBand), Qt::IntersectClip);
        QProxyStyle::drawPrimitive(element, &option, &painter, widget);
        painter.restore();
    }
}
