#pragma once

#include <vector>

#include "game/element.h"

namespace mj {

// One direction of the window's content scrolling.
struct ScrollAxis {
    int Range = 0;  // the content's far edge, counted from the unscrolled origin
    int Extent = 0; // the visible client extent, less the room the other bar takes
    bool Visible = false;
    int Maximum() const { return Range > Extent ? Range - Extent : 0; }
};

struct ScrollState {
    ScrollAxis Horizontal;
    ScrollAxis Vertical;
};

// The content's ranges: the far right and bottom edges of all elements, measured from the
// unscrolled origin, so they do not change when the content scrolls.
void ContentRanges(const std::vector<TElement*>& elements, int scrollX, int scrollY, int& rangeX,
                   int& rangeY);

// Which bars show for a client area of width x height (with no bars) and bars of the
// given thickness: a bar shows only while its range exceeds the extent left for it.
ScrollState LayOutScrollBars(int rangeX, int rangeY, int width, int height, int barWidth,
                             int barHeight);

} // namespace mj
