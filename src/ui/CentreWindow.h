#pragma once

class QWidget;

// Places a window by the centreForm rule on the screen it is on, using its size as laid out now.
void centreWindow(QWidget &window);
