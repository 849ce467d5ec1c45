#pragma once

#include <algorithm>
#include <climits>

#include "game/element.h"

// Rectangle arithmetic for every window system. Nothing bounds an element: its far edges
// may lie beyond what an int holds, so they are worked out in 64 bits, and brought back
// into an int only where a system's call needs one.
namespace mj {

constexpr long long RightOf(const TRect& r) { return static_cast<long long>(r.Left) + r.Width; }
constexpr long long BottomOf(const TRect& r) { return static_cast<long long>(r.Top) + r.Height; }
constexpr bool IsEmpty(const TRect& r) { return r.Width <= 0 || r.Height <= 0; }

// An edge as far as an int reaches.
constexpr int ClampedEdge(long long edge) {
    return static_cast<int>(std::clamp<long long>(edge, INT_MIN, INT_MAX));
}

constexpr bool Meet(const TRect& a, const TRect& b) {
    return !IsEmpty(a) && !IsEmpty(b) && a.Left < RightOf(b) && b.Left < RightOf(a) &&
           a.Top < BottomOf(b) && b.Top < BottomOf(a);
}

// The smallest rectangle holding both; an empty one adds nothing. Its extent as far as an
// int reaches.
constexpr TRect Union(const TRect& a, const TRect& b) {
    if (IsEmpty(a)) {
        return IsEmpty(b) ? TRect{} : b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    const int left = std::min(a.Left, b.Left);
    const int top = std::min(a.Top, b.Top);
    return {left, top, ClampedEdge(std::max(RightOf(a), RightOf(b)) - left),
            ClampedEdge(std::max(BottomOf(a), BottomOf(b)) - top)};
}

// Where a width x height rectangle goes to stand centred in `within`.
constexpr TRect CentredIn(const TRect& within, int width, int height) {
    return {ClampedEdge(within.Left + (static_cast<long long>(within.Width) - width) / 2),
            ClampedEdge(within.Top + (static_cast<long long>(within.Height) - height) / 2), width,
            height};
}

} // namespace mj
