#pragma once

#include "game/element.h"

namespace mj {

// Rescales bounds by num/den edge by edge, each to the nearest whole pixel, so neighbours
// that touched still touch: width and height are the differences of the scaled edges.
TRect ScaleBounds(const TRect& r, int num, int den);

} // namespace mj
