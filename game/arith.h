#pragma once

#include <climits>

namespace mj {

// Positions are plain ints, but a long enough run of scrolls or moves must not overflow
// into undefined behaviour: the sums saturate at the ends of the range instead.
constexpr int Saturate(long long v) {
    return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v));
}
constexpr int SatAdd(int a, int b) { return Saturate(static_cast<long long>(a) + b); }
constexpr int SatSub(int a, int b) { return Saturate(static_cast<long long>(a) - b); }

} // namespace mj
