/*
 * Scales rectangles through their edges, computing in long long and saturating at the end.
 */
#include "shell/density.h"

#include <cmath>

#include "game/arith.h"

namespace mj {
namespace {

long long Scale(long long v, int num, int den) {
    return std::llround(static_cast<double>(v) * num / den);
}

} // namespace

TRect ScaleBounds(const TRect& r, int num, int den) {
    const long long left = Scale(r.Left, num, den);
    const long long top = Scale(r.Top, num, den);
    const long long right = Scale(static_cast<long long>(r.Left) + r.Width, num, den);
    const long long bottom = Scale(static_cast<long long>(r.Top) + r.Height, num, den);
    // At 3/2, Left 1 and Width 1 give edges 2 and 3, hence Width 1; scaled alone, it would be 2.
    return {Saturate(left), Saturate(top), Saturate(right - left), Saturate(bottom - top)};
}

} // namespace mj
