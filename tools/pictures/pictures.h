#pragma once

// The game's four pictures and its icon, each drawn from a fixed seed so that running
// the generator again gives the same bytes.

#include "tools/pictures/canvas.h"

namespace pictures {

// Pure colours of the scene: the bitmaps use these exact values.
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kBrown{128, 64, 0};
inline constexpr Rgb kDarkGreen{0, 128, 0};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kOrange{255, 128, 64};

// Where the features of the background lie, in picture columns.
inline constexpr int kBackgroundWidth = 957;
inline constexpr int kBackgroundHeight = 612;
inline constexpr int kRoadWidth = 305;
inline constexpr int kRoadEdge = kRoadWidth; // the broken black line
inline constexpr int kEarthBandWidth = 220;
inline constexpr int kFenceLine = kRoadEdge + 1 + kEarthBandWidth; // thin grey line

Canvas drawBackground();
Canvas drawFigure();
Canvas drawFlame();
Canvas drawMonster();

} // namespace pictures
