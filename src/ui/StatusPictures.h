#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The status window's pictures, drawn rather than shipped: the small pictures of the status
// list keyed by status word, and the six frames of the run animation.
namespace StatusPictures {

constexpr int kFrameCount = 6;

// "Success", "Unsuccess" or "Submitting"; a null icon for any other key.
QIcon statusIcon(const QString &key);

// Frame 0 to 5 of the animation, size pixels square.
QPixmap animationFrame(int frame, int size);

} // namespace StatusPictures
