#pragma once

#include <QIcon>

// The six pictures of the main window's icon animation (Image1(0) to Image1(5)), drawn in code:
// a globe with a page circling it, one sixth of a turn further in each picture.
namespace IconFrames {

constexpr int kCount = 6;

// The picture at this index (0 to 5); the same object for the same index.
const QIcon &frame(int index);

} // namespace IconFrames
