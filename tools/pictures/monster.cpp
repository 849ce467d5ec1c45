// The monster: a big shaggy green head with bull's horns, goggling eyes, a mouth full of
// fangs and a straggly beard that ends in loose tufts. It is drawn transparent over the
// scene with white as its key colour, so the eyes' and fangs' white lets the background
// through, and no other pixel may come near white.

#include "pictures.h"
#include "random.h"

#include <cmath>

namespace pictures {
namespace {

constexpr int kMonsterWidth = 116;
constexpr int kMonsterHeight = 184;
constexpr double kMid = kMonsterWidth / 2.0;

constexpr Rgb kFur{60, 220, 40};
constexpr Rgb kFurShade{20, 160, 20};
constexpr Rgb kFurLight{150, 250, 90};
constexpr Rgb kHornLight{90, 90, 90};
constexpr Rgb kLip{170, 0, 0};
constexpr Rgb kMouth{230, 20, 20};
constexpr Rgb kThroat{110, 0, 0};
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

// The outline of the head: tufts of fur all round, each tip a little lower than its root
// so the fur seems to hang.
Polyline shaggyHead(Random& rnd) {
    constexpr int kTufts = 30;
    constexpr double cx = kMid;
    constexpr double cy = 62;
    constexpr double rx = 49;
    constexpr double ry = 43;
    Polyline out;
    for (int i = 0; i < 2 * kTufts; ++i) {
        const double a = 2 * kPi * i / (2 * kTufts);
        const bool tip = i % 2 == 0;
        const double r = tip ? 1.0 + 0.05 * rnd.unit() : 0.86 + 0.04 * rnd.unit();
        const double droop = tip ? 3.0 : 0.0;
        out.push_back({cx + rx * r * cosine(a), cy + ry * r * sine(a) + droop});
    }
    return out;
}

void drawFurTexture(Canvas& c, Random& rnd) {
    // Short hanging strands of shade, with light strands on the top, where light falls.
    for (int i = 0; i < 150; ++i) {
        const double x = rnd.between(14, 102);
        const double y = rnd.between(24, 100);
        const double dx = (x - kMid) / 48;
        const double dy = (y - 62) / 42;
        if (dx * dx + dy * dy > 0.72) {
            continue;
        }
        const double sway = (x - kMid) / 20;
        const Rgb colour = y < 50 && rnd.chance(0.5) ? kFurLight : kFurShade;
        c.stroke(quadratic({x + 0.5, y + 0.5}, {x + 0.5 + sway, y + 3.5}, {x + 0.5 + sway * 0.5, y + 6.5}, 4),
                 1, colour);
    }
}

void drawEyes(Canvas& c) {
    for (const bool left : {true, false}) {
        const double cx = left ? 40.5 : kMonsterWidth - 40.5;
        c.fillEllipse(cx, 56.5, 12.0, 10.0, kBlack);
        c.fillEllipse(cx, 56.5, 10.0, 8.0, kWhite);
        // Pupils squint towards the middle: the look of something about to charge.
        const double px = left ? cx + 3 : cx - 3;
        c.fillEllipse(px, 58.0, 3.6, 4.0, kBlack);
    }
    // Heavy brows pulled down to the nose.
    c.taperedStroke({{24, 41}, {38, 44}, {53, 52}}, 5, 7, kBlack);
    c.taperedStroke(mirror(Polyline{{24, 41}, {38, 44}, {53, 52}}), 5, 7, kBlack);
    // Nostrils.
    c.fillEllipse(kMid - 5, 70.5, 2.0, 1.5, kBlack);
    c.fillEllipse(kMid + 5, 70.5, 2.0, 1.5, kBlack);
}

Polyline mouthShape() {
    // A wide grin: a gently curved upper lip and a deep round jaw.
    Polyline upper = quadratic({18, 76}, {kMid, 84}, {kMonsterWidth - 18, 76}, 16);
    Polyline lower = quadratic({kMonsterWidth - 18, 76}, {kMid, 118}, {18, 76}, 16);
    upper.insert(upper.end(), lower.begin() + 1, lower.end() - 1);
    return upper;
}

void drawMouth(Canvas& c) {
    const Polyline shape = mouthShape();
    // Black lips first, then the inside a pixel smaller all round.
    c.fillPolygon(shape, kBlack);
    Polyline inner;
    for (const Point& p : shape) {
        inner.push_back({kMid + (p.x - kMid) * 0.94, 82 + (p.y - 82) * 0.86});
    }
    c.fillPolygon(inner, kMouth);
    c.fillEllipse(kMid, 92, 22, 5.5, kThroat);
    // Fangs hang from the upper lip and stand up from the jaw; all inside the lips, so
    // the mouth's red surrounds every one of them.
    struct Fang {
        double x;
        double width;
        double length;
        bool upper;
    };
    const Fang fangs[] = {{27, 7, 14, true},  {38, 5, 7, true},  {48, 5, 6, true},
                          {68, 5, 6, true},   {78, 5, 7, true},  {89, 7, 14, true},
                          {40, 5, 7, false},  {52, 5, 6, false}, {64, 5, 6, false},
                          {76, 5, 7, false}};
    for (const Fang& f : fangs) {
        const double t = (f.x - 18) / (kMonsterWidth - 36);
        if (f.upper) {
            const double lip = 76 + 8 * 4 * t * (1 - t) * 0.5 + 2.6;
            c.fillPolygon({{f.x - f.width / 2, lip}, {f.x + f.width / 2, lip}, {f.x, lip + f.length}},
                          kWhite);
        } else {
            const double jaw = 76 + 42 * 4 * t * (1 - t) * 0.5 * 0.86 + 3.5;
            c.fillPolygon({{f.x - f.width / 2, jaw}, {f.x + f.width / 2, jaw}, {f.x, jaw - f.length}},
                          kWhite);
        }
    }
}

void drawBeard(Canvas& c, Random& rnd) {
    // The mass under the chin, then strands that hang from it and taper off.
    c.fillPolygon({{22, 98}, {kMid, 104}, {kMonsterWidth - 22, 98}, {kMonsterWidth - 28, 122},
                   {kMid, 138}, {28, 122}},
                  kBeard);
    for (int i = 0; i < 17; ++i) {
        const double x = 26 + i * 4.0 + rnd.unit() * 2;
        const double offset = (x - kMid) / 58;
        const double length = 62 - 40 * offset * offset + rnd.between(-6, 6);
        const double drift = offset * 10 + rnd.between(-3, 3);
        const Point start{x, 104 + 10 * offset * offset};
        c.taperedStroke(quadratic(start, {x + drift * 0.2, start.y + length * 0.5},
                                  {x + drift, start.y + length}, 12),
                        6, 1, kBeard);
    }
    // Speckles in the beard: darker hollows and lighter hairs.
    for (int y = 98; y < kMonsterHeight; ++y) {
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
    // Frayed ends: loose specks below the strands, thinning out downwards.
    for (int i = 0; i < 220; ++i) {
        const int y = 130 + static_cast<int>(52 * std::sqrt(rnd.unit()));
        const double spread = 30 - (y - 130) * 0.18;
        const int x = static_cast<int>(kMid + (rnd.unit() * 2 - 1) * spread);
        const Rgb colour = rnd.chance(0.5) ? kBeard : (rnd.chance(0.5) ? kBeardDark : kBeardLight);
        if (c.at(x, y) == kWhite) {
            c.set(x, y, colour);
            if (rnd.chance(0.3)) {
                c.set(x, y - 1, colour);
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
    c.fillPolygon(shaggyHead(rnd), kFur);
    c.outline(kWhite, kBlack);
    drawHornRidges(c);
    drawFurTexture(c, rnd);
    drawBeard(c, rnd);
    drawEyes(c);
    drawMouth(c);
    return c;
}

} // namespace pictures
