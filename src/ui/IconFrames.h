#pragma once

#include <QIcon>
#include <QPixmap>

// The six pictures of the main window's icon animation (Image1(0) to Image1(5)), drawn in code:
// a globe with a page circling it, one sixth of a turn further in each picture.
namespace IconFrames {

constexpr int kCount = 6;

// The picture at this index (0 to 5); the same object for the same index.
const QIcon &frame(int index);
// The picture at this index drawn at a size of its own, for a larger place than an icon's.
QPixmap picture(int index, int size);

} // namespace IconFrames
