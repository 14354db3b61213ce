/*
 * Forwards icon queries to a QIcon that the stored function makes on the first call to icon();
 * later calls reuse it.
 */
#include "ui/DeferredIcon.h"

#include <QPainter>

#include <utility>

DeferredIconEngine::DeferredIconEngine(std::function<QIcon()> make)
    : m_make(std::move(make))
{ }

void DeferredIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                               QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, 1.0, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                         qreal scale)
{
    // Divided because this QIcon::pixmap overload multiplies the size by the ratio: 64 x 64 at
    // scale 2 asks for 32 x 32 at ratio 2.
    return icon().pixmap(size / scale, scale, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName()
{
    return icon().name();
}

bool DeferredIconEngine::isNull()
{
    return icon().isNull();
}

QIconEngine *DeferredIconEngine::clone() const
{
    // The copy takes m_icon and m_made along, so an icon already made is not made again for the
    // clone.
    return new DeferredIconEngine(*this);
}

const QIcon &DeferredIconEngine::icon()
{
    // A flag rather than a test for a null icon, so a function that returns a null icon still runs
    // only once.
    if (!m_made) {
        m_icon = m_make();
        m_made = true;
    }
    return m_icon;
}
