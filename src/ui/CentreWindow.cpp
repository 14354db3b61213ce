#include "ui/CentreWindow.h"

#include "ui/CentreForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The frame the window manager puts around a window: the window's own once it has been shown,
// else that of another shown window, which has the same decorations.
QMargins frameMargins(const QWidget &window)
{
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return QMargins();
    if (const QWindow *own = window.windowHandle(); own && own->isVisible())
        return own->frameMargins();
    for (const QWindow *other : QGuiApplication::topLevelWindows()) {
        if (other->isVisible() && !(other->flags() & Qt::FramelessWindowHint)
            && !other->frameMargins().isNull())
            return other->frameMargins();
    }
    return QMargins();
}

} // namespace

void centreWindow(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QPoint place = area.topLeft() + centreForm(area.size(), window.size());
    const QMargins margins = frameMargins(window);
    // The position of a window is that of its frame.
    const QRect frame(place, window.size().grownBy(margins));
    window.move(keepInside(frame, screen->availableGeometry()));
}
