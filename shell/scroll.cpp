/*
 * Works out how far the content reaches and which scroll bars that calls for; the ranges from the
 * first function feed the second.
 */
#include "shell/scroll.h"

#include <algorithm>

#include "game/arith.h"

namespace mj {

void ContentRanges(const std::vector<TElement*>& elements, int scrollX, int scrollY, int& rangeX,
                   int& rangeY) {
    long long x = 0;
    long long y = 0;
    for (const TElement* e : elements) {
        x = std::max(x, static_cast<long long>(e->Left()) + e->Width() + scrollX);
        y = std::max(y, static_cast<long long>(e->Top()) + e->Height() + scrollY);
    }
    rangeX = Saturate(x);
    rangeY = Saturate(y);
}

ScrollState LayOutScrollBars(int rangeX, int rangeY, int width, int height, int barWidth,
                             int barHeight) {
    // Each bar takes room from the other direction; two rounds settle every case.
    bool h = rangeX > width;
    bool v = rangeY > height - (h ? barHeight : 0);
    // Asked again because the other bar may have taken the room: a 290 x 400 range in a 300 x 300
    // client with 17-pixel bars first needs only the vertical one, but 290 > 283 then brings the
    // horizontal.
    h = rangeX > width - (v ? barWidth : 0);
    v = rangeY > height - (h ? barHeight : 0);
    ScrollState s;
    s.Horizontal = {rangeX, std::max(0, width - (v ? barWidth : 0)), h};
    s.Vertical = {rangeY, std::max(0, height - (h ? barHeight : 0)), v};
    return s;
}

} // namespace mj
