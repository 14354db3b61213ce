/*
 * Works out window positions from plain sizes and rectangles, without touching a window.
 */
#include "ui/CentreForm.h"

#include <algorithm>
#include <cmath>

QPoint centreForm(QSize screen, QSize inner)
{
    const long left = std::lrint(static_cast<double>(screen.width() - inner.width()));
    // Screen height 1080 and inner height 600 give 972 - 600 = 372, so the top is 186.
    const long top = std::lrint(0.9 * screen.height() - inner.height());
    // Integer division truncates towards zero: the remainder is dropped, also below zero.
    return QPoint(static_cast<int>(left / 2), static_cast<int>(top / 2));
}

QPoint keepInside(QRect frame, QRect available)
{
    const auto place = [](int start, int length, int areaStart, int areaLength) {
        // Tested before the clamp: for a longer frame the upper bound would fall below the lower
        // one, which std::clamp does not allow.
        if (length >= areaLength)
            return areaStart;
        return std::clamp(start, areaStart, areaStart + areaLength - length);
    };
    return QPoint(place(frame.left(), frame.width(), available.left(), available.width()),
                  place(frame.top(), frame.height(), available.top(), available.height()));
}
