#pragma once

#include <QString>

namespace mj {

// The program's name towards the desktop: the file name without its folder, cut at the
// first dot, every character after the first in lower case.
QString ApplicationTitle(const QString& programPath);

// True when Qt can open a window here: a display, or a platform chosen explicitly.
bool HaveDisplay();

} // namespace mj
