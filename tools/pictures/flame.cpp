// The flame texture: a hot, flickering mix of yellow and red with sparks of orange and
// white. Only its top nine rows are ever on screen, as the beam; the rows below cool
// down to orange, which keeps the texture a usable flame if the beam ever grows taller.

#include "tools/pictures/pictures.h"
#include "tools/pictures/random.h"

namespace pictures {
namespace {

constexpr int kFlameWidth = 76;
constexpr int kFlameHeight = 37;
constexpr int kShownRows = 9;

Rgb pick(Random& rnd, double orange, double white) {
    const double u = rnd.unit();
    if (u < orange) {
        return kOrange;
    }
    if (u < orange + white) {
        return kWhite;
    }
    // The rest is shared evenly between yellow and red.
    return u < orange + white + (1.0 - orange - white) / 2 ? kYellow : kRed;
}

} // namespace

Canvas drawFlame() {
    Canvas c(kFlameWidth, kFlameHeight, kYellow);
    Random rnd(0x13198A2E03707344ull);
    for (int y = 0; y < kFlameHeight; ++y) {
        double orange = 0.125;
        double white = 0.125;
        if (y >= kShownRows) {
            const double t = static_cast<double>(y - kShownRows + 1) / (kFlameHeight - kShownRows);
            orange = 0.125 + 0.40 * t;
            white = 0.125 - 0.11 * t;
        }
        for (int x = 0; x < kFlameWidth; ++x) {
            // Now and then a pixel repeats its left neighbour: short horizontal streaks
            // make the noise read as a jet moving sideways rather than as snow. The
            // streak takes the neighbour's colour, so the mix of colours stays the same.
            if (x > 0 && rnd.chance(0.25)) {
                c.set(x, y, c.at(x - 1, y));
            } else {
                c.set(x, y, pick(rnd, orange, white));
            }
        }
    }
    return c;
}

} // namespace pictures
