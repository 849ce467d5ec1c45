// The monster: a big shaggy green head with bull's horns, goggling eyes, a mouth full of
// fangs and a straggly beard that ends in loose tufts. It is drawn transparent over the
// scene with white as its key colour, so the eyes' and fangs' white lets the background
// through, and no other pixel may come near white.

#include <cmath>

#include "tools/pictures/pictures.h"
#include "tools/pictures/random.h"

namespace pictures {
namespace {

constexpr int kMonsterWidth = 116;
constexpr int kMonsterHeight = 184;
constexpr double kMid = kMonsterWidth / 2.0;

constexpr Rgb kFur{60, 220, 40};
constexpr Rgb kFurShade{20, 160, 20};
constexpr Rgb kFurLight{150, 250, 90};
constexpr Rgb kHornLight{90, 90, 90};
constexpr Rgb kMouth{230, 20, 20};
constexpr Rgb kThroat{110, 0, 0};
constexpr Rgb kTongue{240, 80, 100};
constexpr Rgb kBeard{0, 110, 0};
constexpr Rgb kBeardDark{0, 70, 0};
constexpr Rgb kBeardLight{40, 160, 30};

Point mirror(Point p) { return {kMonsterWidth - p.x, p.y}; }

Polyline mirror(const Polyline& line) {
    Polyline out;
    for (const Point& p : line) {
        out.push_back(mirror(p));
    }
    return out;
}

// The left horn grows out of the skull, sweeps outwards and curls up to its point.
Polyline leftHorn() { return cubic({34, 36}, {12, 34}, {2, 20}, {13, 2}, 24); }

void drawHorns(Canvas& c) {
    for (const Polyline& horn : {leftHorn(), mirror(leftHorn())}) {
        c.taperedStroke(horn, 13, 3, kBlack);
    }
}

// The outline of the head: tufts of fur all round, each tip pulled a little downwards
// so the fur seems to hang. `scale` shrinks it about the head's centre for inner layers.
Polyline shaggyHead(Random& rnd, double scale, int tufts) {
    constexpr double cx = kMid;
    constexpr double cy = 61;
    const double rx = 49 * scale;
    const double ry = 44 * scale;
    const double phase = rnd.unit();
    Polyline out;
    for (int i = 0; i < 2 * tufts; ++i) {
        const double a = 2 * kPi * (i + phase) / (2 * tufts);
        const bool tip = i % 2 == 0;
        const double r = tip ? 1.0 + 0.07 * rnd.unit() : 0.85 + 0.05 * rnd.unit();
        const double droop = tip ? 3.0 + 2.0 * rnd.unit() : 0.0;
        out.push_back({cx + rx * r * cosine(a), cy + ry * r * sine(a) + droop});
    }
    return out;
}

void drawHead(Canvas& c, Random& rnd) {
    // A rim of darker tufts under a lighter inner layer gives the fur some depth.
    c.fillPolygon(shaggyHead(rnd, 1.0, 26), kFurShade);
    c.outline(kWhite, kBlack);
    c.fillPolygon(shaggyHead(rnd, 0.90, 22), kFur);
}

void drawFurTexture(Canvas& c, Random& rnd) {
    // Short hooked strands of shade, curling away from the middle; light ones on the
    // crown, where the light falls.
    for (int i = 0; i < 170; ++i) {
        const double x = rnd.between(14, 102);
        const double y = rnd.between(22, 100);
        const double dx = (x - kMid) / 44;
        const double dy = (y - 61) / 40;
        if (dx * dx + dy * dy > 0.8) {
            continue;
        }
        const double side = x < kMid ? -1.0 : 1.0;
        const bool crown = y < 46 && rnd.chance(0.55);
        const Rgb colour = crown ? kFurLight : kFurShade;
        const Point p{x + 0.5, y + 0.5};
        c.stroke({p, p + Point{side * 0.6, 2}, p + Point{side * 2, 3.2}}, 1, colour);
    }
}

void drawEyes(Canvas& c) {
    for (const bool left : {true, false}) {
        const double cx = left ? 40.5 : kMonsterWidth - 40.5;
        c.fillEllipse(cx, 52.5, 12.0, 10.0, kBlack);
        c.fillEllipse(cx, 52.5, 10.0, 8.0, kWhite);
        // Pupils squint towards the middle: the look of something about to charge.
        const double px = left ? cx + 3 : cx - 3;
        c.fillEllipse(px, 54.0, 3.6, 4.0, kBlack);
    }
    // Heavy brows pulled down to the nose.
    const Polyline brow{{23, 37}, {38, 40}, {53, 48}};
    c.taperedStroke(brow, 5, 7, kBlack);
    c.taperedStroke(mirror(brow), 5, 7, kBlack);
    // Nostrils.
    c.fillEllipse(kMid - 5, 66.5, 2.2, 1.6, kBlack);
    c.fillEllipse(kMid + 5, 66.5, 2.2, 1.6, kBlack);
}

// The mouth column by column: the upper lip curves gently, the jaw drops deep in the
// middle, and both meet in the corners for a wide grin.
constexpr double kMouthHalfWidth = 42;
constexpr double kMouthCorner = 71;

double openness(double x) {
    const double u = (x - kMid) / kMouthHalfWidth;
    return 1 - u * u;
}
double upperLip(double x) { return kMouthCorner + 7 * openness(x); }
double lowerLip(double x) { return kMouthCorner + 29 * openness(x); }

bool insideMouth(Rgb c) { return c == kMouth || c == kThroat || c == kTongue; }

void drawFang(Canvas& c, const Polyline& shape) {
    // Only over the inside of the mouth, so every fang stays enclosed by red and lips.
    Canvas mask(c.width(), c.height(), kBlack);
    mask.fillPolygon(shape, kWhite);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (mask.at(x, y) == kWhite && insideMouth(c.at(x, y))) {
                c.set(x, y, kWhite);
            }
        }
    }
}

void drawMouth(Canvas& c) {
    for (int x = 0; x < kMonsterWidth; ++x) {
        const double xc = x + 0.5;
        if (openness(xc) <= 0) {
            continue;
        }
        const int top = static_cast<int>(std::floor(upperLip(xc)));
        const int bottom = static_cast<int>(std::ceil(lowerLip(xc)));
        for (int y = top; y <= bottom; ++y) {
            const bool lip = y <= top + 1 || y >= bottom - 1;
            c.set(x, y, lip ? kBlack : kMouth);
        }
    }
    auto paintInside = [&](double cx, double cy, double rx, double ry, Rgb colour) {
        Canvas mask(c.width(), c.height(), kBlack);
        mask.fillEllipse(cx, cy, rx, ry, kWhite);
        for (int y = 0; y < c.height(); ++y) {
            for (int x = 0; x < c.width(); ++x) {
                if (mask.at(x, y) == kWhite && insideMouth(c.at(x, y))) {
                    c.set(x, y, colour);
                }
            }
        }
    };
    paintInside(kMid, 88, 27, 7.5, kThroat);
    paintInside(kMid + 6, 96, 14, 4.5, kTongue);
    // Fangs: long canines at the sides, smaller teeth between; and tusks from the jaw.
    struct Tooth {
        double x;
        double width;
        double length;
    };
    const Tooth upper[] = {{29, 8, 11}, {41, 6, 8}, {51, 5, 6},
                           {65, 5, 6},  {75, 6, 8}, {87, 8, 11}};
    for (const Tooth& t : upper) {
        const double y = upperLip(t.x) + 1;
        drawFang(c, {{t.x - t.width / 2, y}, {t.x + t.width / 2, y}, {t.x, y + t.length}});
    }
    const Tooth lower[] = {{36, 8, 12}, {80, 8, 12}, {50, 5, 6}, {66, 5, 6}};
    for (const Tooth& t : lower) {
        const double y = lowerLip(t.x) - 1;
        drawFang(c, {{t.x - t.width / 2, y}, {t.x + t.width / 2, y}, {t.x, y - t.length}});
    }
}

void drawBeard(Canvas& c, Random& rnd) {
    // Strands hang from the jaw, longest in the middle, swinging a little as they go and
    // drawing together towards a point; each frays into loose specks past its end.
    constexpr int kStrands = 24;
    for (int i = 0; i < kStrands; ++i) {
        const double x = 24 + i * (kMonsterWidth - 48.0) / (kStrands - 1) + rnd.unit() * 2 - 1;
        const double offset = (x - kMid) / 36;
        const Point start{x, lowerLip(x) - 2};
        const double length = 62 - 30 * offset * offset + rnd.between(-12, 10);
        const double gather = -offset * (6 + 12 * rnd.unit());
        const double swing = offset * 6 + rnd.unit() * 8 - 4;
        const Point end{x + gather, start.y + length};
        c.taperedStroke(cubic(start, {x + swing, start.y + length * 0.35},
                              {x + gather - swing * 0.5, start.y + length * 0.7}, end, 14),
                        5 + 3 * rnd.unit(), 1.0, kBeard);
        // The loose ends carry on the strand's line, more scattered the further they go.
        const Point dir{gather / length, 1.0};
        for (int k = 0; k < 9; ++k) {
            const double along = 3 + rnd.unit() * (18 + 10 * (1 - offset * offset));
            const double spread = 1 + along * 0.35;
            const int px =
                static_cast<int>(std::floor(end.x + dir.x * along + (rnd.unit() * 2 - 1) * spread));
            const int py = static_cast<int>(std::floor(end.y + along));
            if (px > 0 && c.contains(px, py) && c.at(px, py) == kWhite) {
                c.set(px, py, rnd.chance(0.6) ? kBeard : kBeardDark);
                if (rnd.chance(0.35)) {
                    c.set(px, py - 1, kBeard);
                }
            }
        }
    }
    // Speckles all through the beard: darker hollows and lighter hairs.
    for (int y = 0; y < kMonsterHeight; ++y) {
        for (int x = 0; x < kMonsterWidth; ++x) {
            if (c.at(x, y) == kBeard) {
                const double u = rnd.unit();
                if (u < 0.22) {
                    c.set(x, y, kBeardDark);
                } else if (u < 0.30) {
                    c.set(x, y, kBeardLight);
                }
            }
        }
    }
}

void drawHornRidges(Canvas& c) {
    // Growth rings across each horn and a glint along its outer curve.
    const Polyline horn = leftHorn();
    for (const bool left : {true, false}) {
        for (std::size_t i = 5; i + 4 < horn.size(); i += 4) {
            const Point p = left ? horn[i] : mirror(horn[i]);
            const Point q = left ? horn[i + 1] : mirror(horn[i + 1]);
            const Point d = q - p;
            const double len = std::sqrt(d.x * d.x + d.y * d.y);
            const Point n{-d.y / len, d.x / len};
            const double half = 5.0 * (1.0 - static_cast<double>(i) / horn.size()) + 0.8;
            c.stroke({p + n * half, p - n * half}, 1, kHornLight);
        }
    }
}

} // namespace

Canvas drawMonster() {
    Canvas c(kMonsterWidth, kMonsterHeight, kWhite);
    Random rnd(0xA4093822299F31D0ull);
    drawHorns(c);
    drawHead(c, rnd);
    drawHornRidges(c);
    drawFurTexture(c, rnd);
    drawBeard(c, rnd);
    drawEyes(c);
    drawMouth(c);
    return c;
}

} // namespace pictures
