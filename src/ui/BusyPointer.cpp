/*
 * Keeps at most one override cursor of its own on Qt's stack, guarded by a flag, since each
 * setOverrideCursor needs its own restoreOverrideCursor.
 */
#include "ui/BusyPointer.h"

#include <QApplication>
#include <QCursor>

namespace {

bool &shown()
{
    static bool value = false;
    return value;
}

} // namespace

namespace BusyPointer {

void show()
{
    if (shown())
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown() = true;
}

void restore()
{
    if (!shown())
        return;
    QApplication::restoreOverrideCursor();
    shown() = false;
}

bool isShown()
{
    return shown();
}

} // namespace BusyPointer
