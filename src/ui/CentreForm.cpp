#include "ui/CentreForm.h"

#include <cmath>

QPoint centreForm(QSize screen, QSize inner)
{
    const long left = std::lrint(static_cast<double>(screen.width() - inner.width()));
    const long top = std::lrint(0.9 * screen.height() - inner.height());
    // Integer division truncates towards zero: the remainder is dropped, also below zero.
    return QPoint(static_cast<int>(left / 2), static_cast<int>(top / 2));
}
