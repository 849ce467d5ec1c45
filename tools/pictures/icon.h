#pragma once

#include <QImage>

namespace pictures {

// The application icon: the monster's head on a transparent ground.
QImage drawIcon();

} // namespace pictures
