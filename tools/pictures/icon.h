#pragma once

#include <QImage>

namespace pictures {

// The application icon: the monster's head on a transparent ground, size pixels square.
// The window's own icon is 64; the desktop's icon theme wants the others.
constexpr int kIconSize = 64;
QImage drawIcon(int size = kIconSize);

} // namespace pictures
