#pragma once

class QWidget;

// Places a window by the centreForm rule on the screen it is on, using its size as laid out now,
// and keeps its frame inside the screen's available area.
void centreWindow(QWidget &window);
