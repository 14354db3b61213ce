#include "ui/ScreenFit.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

// A window manager's frame on both sides, before the window has one to measure.
constexpr int kFrameAllowance = 16;

} // namespace

int ScreenFit::excessWidth(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return 0;
    // Sizes may have just been changed: every layout's remembered hint is dropped first.
    for (QLayout *layout : window.findChildren<QLayout *>())
        layout->invalidate();
    if (window.layout())
        window.layout()->invalidate();
    const int frame =
        window.isVisible() ? window.frameGeometry().width() - window.width() : kFrameAllowance;
    const int wanted = window.sizeHint().width() + frame;
    return qMax(0, wanted - screen->availableGeometry().width());
}
