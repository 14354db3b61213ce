#pragma once

#include <QPoint>
#include <QSize>

// Where a window's inner area goes: centred across the screen's width and within the top 90%
// of its height. Each difference is rounded to a whole unit (halves to even), then halved with
// the remainder dropped.
QPoint centreForm(QSize screen, QSize inner);
