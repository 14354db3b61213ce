#pragma once

// The program-wide busy (hourglass) pointer of the long steps. Showing it twice and restoring it
// once gives the normal pointer back: the steps that restore it do not pair with those that set
// it (the splash timer, the next window's load step).
namespace BusyPointer {

void show();
void restore();
bool isShown();

} // namespace BusyPointer
