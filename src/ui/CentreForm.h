#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's inner area goes: centred across the screen's width and within the top 90%
// of its height. Each difference is rounded to a whole unit (halves to even), then halved with
// the remainder dropped.
QPoint centreForm(QSize screen, QSize inner);

// Where a window's frame goes so that it stays inside the screen's available area: where it
// fits, it is moved in by no more than it sticks out; where it does not, its top-left corner
// is the area's, so the title bar and the menus stay within reach.
QPoint keepInside(QRect frame, QRect available);
