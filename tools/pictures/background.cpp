// The background: a road on the left, a strip of bare, stony earth beside it, a thin
// grey fence line, and a grassy field up to the right edge. Five colours only, so it
// looks like the flat, hard-edged scenery of an old arcade game.

#include "tools/pictures/noise.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/random.h"

namespace pictures {
namespace {

constexpr int kDashLeft = 25;
constexpr int kDashWidth = 10;
constexpr int kFirstDashTop = 54;
constexpr int kFenceWidth = 2;
constexpr int kFieldLeft = kFenceLine + kFenceWidth;

void drawRoad(Canvas& c, Random& rnd) {
    c.fillRect(0, 0, kRoadWidth, c.height(), kGrey);
    for (int y = kFirstDashTop; y < c.height();) {
        const int length = rnd.between(140, 150);
        c.fillRect(kDashLeft, y, kDashWidth, length, kWhite);
        y += length + rnd.between(95, 135);
    }
    // Weeds pushing through the asphalt near the verge: a few small tufts.
    for (int i = 0; i < 16; ++i) {
        const int x = rnd.between(215, kRoadWidth - 6);
        const int y = rnd.between(4, c.height() - 6);
        const int size = rnd.between(1, 4);
        for (int k = 0; k < size; ++k) {
            // One draw per statement: the order of evaluating arguments is unspecified.
            const int dx = rnd.between(-1, 1);
            const int dy = rnd.between(-1, 1);
            c.set(x + dx, y + dy, kDarkGreen);
        }
        if (size >= 3) {
            c.set(x, y - 1, kDarkGreen);
            c.set(x, y, kDarkGreen);
        }
    }
}

// The kerb: a black line with short breaks where the road's grey shows through.
void drawRoadEdge(Canvas& c, Random& rnd) {
    for (int y = 0; y < c.height();) {
        const int run = rnd.between(25, 110);
        c.fillRect(kRoadEdge, y, 1, run, kBlack);
        y += run;
        const int gap = rnd.between(2, 7);
        c.fillRect(kRoadEdge, y, 1, gap, kGrey);
        y += gap;
    }
}

// Bare earth with gravel: grey grains, thicker in patches, with the odd pebble.
void drawEarthBand(Canvas& c, Random& rnd) {
    const int left = kRoadEdge + 1;
    c.fillRect(left, 0, kEarthBandWidth, c.height(), kBrown);
    const ValueNoise patches(0x6A09E667F3BCC908ull, 23.0);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = left; x < kFenceLine; ++x) {
            const double density = 0.03 + 0.16 * patches.at(x, y);
            if (rnd.chance(density)) {
                c.set(x, y, kGrey);
                if (rnd.chance(0.25)) {
                    c.set(x + 1, y, kGrey);
                }
            }
        }
    }
    for (int i = 0; i < 60; ++i) {
        const int x = rnd.between(left + 2, kFenceLine - 5);
        const int y = rnd.between(1, c.height() - 4);
        const int w = rnd.between(2, 3);
        c.fillRect(x, y, w, 2, kGrey);
        c.set(x + 1, y - 1, kGrey);
    }
}

// The field: grass blades a few pixels tall standing on brown earth, dense enough to
// read as green, in patches so that it does not look like flat static.
void drawField(Canvas& c, Random& rnd) {
    c.fillRect(kFenceLine, 0, kFenceWidth, c.height(), kGrey);
    c.fillRect(kFieldLeft, 0, c.width() - kFieldLeft, c.height(), kBrown);
    const ValueNoise patches(0xBB67AE8584CAA73Bull, 31.0);
    const ValueNoise fine(0x3C6EF372FE94F82Bull, 7.0);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = kFieldLeft; x < c.width(); ++x) {
            const double density = 0.10 + 0.22 * patches.at(x, y) + 0.10 * fine.at(x, y);
            if (rnd.chance(density)) {
                const int blade = rnd.between(1, 4);
                const int lean = rnd.chance(0.3) ? rnd.between(-1, 1) : 0;
                for (int k = 0; k < blade; ++k) {
                    c.set(x + (k == blade - 1 ? lean : 0), y - k, kDarkGreen);
                }
            }
        }
    }
}

} // namespace

Canvas drawBackground() {
    Canvas c(kBackgroundWidth, kBackgroundHeight, kBrown);
    Random rnd(0x243F6A8885A308D3ull);
    drawRoad(c, rnd);
    drawEarthBand(c, rnd);
    drawField(c, rnd);
    drawRoadEdge(c, rnd);
    return c;
}

} // namespace pictures
