#include "ui/CentreWindow.h"

#include "ui/CentreForm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

// Watches a window placed before the window manager's frame around it was known: when the
// manager reports the frame sticking out of the screen's available area, the window is moved in
// once. It stops at that move, or once the user works in the window or it is hidden.
class FrameKeeper : public QObject
{
public:
    static constexpr char kName[] = "frameKeeper";

    explicit FrameKeeper(QWidget &window)
        : QObject(&window)
        , m_window(window)
    {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Move:
            keepInside();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Hide:
            stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void keepInside()
    {
        QWindow *handle = m_window.windowHandle();
        const QScreen *screen = m_window.screen();
        if (!handle || !screen || handle->frameMargins().isNull())
            return;
        const QRect frame = handle->frameGeometry();
        const QPoint inside = ::keepInside(frame, screen->availableGeometry());
        if (inside == frame.topLeft())
            return;
        stop();
        // Moved once the window has taken in the manager's report that led here.
        QMetaObject::invokeMethod(
            &m_window, [window = &m_window, inside] { window->move(inside); },
            Qt::QueuedConnection);
    }

    void stop()
    {
        m_window.removeEventFilter(this);
        deleteLater();
    }

    QWidget &m_window;
};

} // namespace

void centreWindow(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QPoint place = area.topLeft() + centreForm(area.size(), window.size());
    const QMargins margins = frameMargins(window);
    const bool framed = !(window.windowFlags() & Qt::FramelessWindowHint);
    // Until the window manager has framed a window, a title bar about a line of text high is
    // reckoned with above it; some managers put the window itself, not its frame, at the place
    // asked for.
    const QMargins reckoned =
        margins.isNull() && framed ? QMargins(0, window.fontMetrics().height() + 8, 0, 0) : margins;
    // The position of a window is that of its frame.
    const QRect frame(place, window.size().grownBy(reckoned));
    QPoint inside = keepInside(frame, screen->availableGeometry());
    if (reckoned != margins)
        inside.ry() = std::max(inside.y(), screen->availableGeometry().top() + reckoned.top());
    window.move(inside);
    if (margins.isNull() && framed
        && !window.findChild<QObject *>(QLatin1String(FrameKeeper::kName),
                                        Qt::FindDirectChildrenOnly))
        new FrameKeeper(window);
}
