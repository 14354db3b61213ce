#pragma once

class QWidget;

namespace ScreenFit {

// How many pixels the window as laid out is wider than its screen's available width, its frame
// counted; 0 when it fits. Its layouts'
// remembered hints are dropped first.
int excessWidth(const QWidget &window);

} // namespace ScreenFit
