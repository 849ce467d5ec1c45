// Checks the committed pictures in assets/ as files: the exact bitmap format the game
// loads, the key colour the transparent pictures rely on, and the few places where the
// game's rules depend on where things are drawn (the muzzle the beam is pinned to, the
// monster's see-through eyes and fangs).

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <QImage>
#include <QString>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kAssets = MJ_ASSETS_DIR;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    auto operator<=>(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kBrown{128, 64, 0};
constexpr Rgb kDarkGreen{0, 128, 0};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kOrange{255, 128, 64};

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    }
    return v;
}

// A picture read straight from the BMP bytes, with the header fields that matter to
// the game's loader.
struct Bmp {
    std::vector<std::uint8_t> bytes;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::uint32_t field(std::size_t at, int size) const { return le(bytes, at, size); }
    std::size_t rowBytes() const { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

    // y counts from the top, as on screen; the file stores rows bottom-up.
    Rgb at(int x, int y) const {
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        const std::size_t i = field(10, 4) + row * rowBytes() + static_cast<std::size_t>(x) * 3;
        return {bytes.at(i + 2), bytes.at(i + 1), bytes.at(i)};
    }
};

Bmp load(const std::string& name) {
    std::ifstream in(kAssets + "/" + name, std::ios::binary);
    Bmp bmp;
    bmp.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bmp.bytes.size() >= 54) {
        bmp.width = static_cast<std::int32_t>(bmp.field(18, 4));
        bmp.height = static_cast<std::int32_t>(bmp.field(22, 4));
    }
    return bmp;
}

std::map<Rgb, int> histogram(const Bmp& bmp, int top, int bottom) {
    std::map<Rgb, int> counts;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            ++counts[bmp.at(x, y)];
        }
    }
    return counts;
}

// ---------------------------------------------------------------------------------------
// File format: every picture must be a plain 24-bit bottom-up BMP of its exact size, as
// the game takes the element sizes from the pictures.

struct PictureCase {
    const char* file;
    int width;
    int height;
};

void PrintTo(const PictureCase& p, std::ostream* os) {
    *os << p.file << ' ' << p.width << 'x' << p.height;
}

class PictureFormat : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureFormat, IsTrueColourBmpWithoutPaletteOfTheRightSize) {
    const PictureCase& p = GetParam();
    const Bmp bmp = load(p.file);
    ASSERT_GE(bmp.bytes.size(), 54u) << p.file << " missing or truncated";
    EXPECT_EQ(bmp.bytes[0], 'B');
    EXPECT_EQ(bmp.bytes[1], 'M');
    EXPECT_EQ(bmp.field(2, 4), bmp.bytes.size()) << "file size field";
    EXPECT_EQ(bmp.field(10, 4), 54u) << "pixel data must follow the headers: no palette";
    EXPECT_EQ(bmp.field(14, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(bmp.width, p.width);
    EXPECT_EQ(bmp.height, p.height) << "positive height: bottom-up rows";
    EXPECT_EQ(bmp.field(26, 2), 1u) << "planes";
    EXPECT_EQ(bmp.field(28, 2), 24u) << "bits per pixel";
    EXPECT_EQ(bmp.field(30, 4), 0u) << "BI_RGB";
    EXPECT_EQ(bmp.field(46, 4), 0u) << "colours used: no palette";
    EXPECT_EQ(bmp.bytes.size(), 54 + bmp.rowBytes() * static_cast<std::size_t>(p.height));
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureFormat,
                         testing::Values(PictureCase{"background.bmp", 957, 612},
                                         PictureCase{"figure.bmp", 76, 121},
                                         PictureCase{"flame.bmp", 76, 37},
                                         PictureCase{"monster.bmp", 116, 184}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// ---------------------------------------------------------------------------------------
// Transparent pictures: the key colour is the bottom-left pixel, and it must be white;
// any colour close to white would look like a stray light speck over the scene.

class KeyedPicture : public testing::TestWithParam<const char*> {};

TEST_P(KeyedPicture, BottomLeftPixelIsWhite) {
    const Bmp bmp = load(GetParam());
    ASSERT_GT(bmp.width, 0);
    EXPECT_EQ(bmp.at(0, bmp.height - 1), kWhite);
}

TEST_P(KeyedPicture, HasNoNearWhiteColours) {
    const Bmp bmp = load(GetParam());
    ASSERT_GT(bmp.width, 0);
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            const Rgb c = bmp.at(x, y);
            if (c != kWhite) {
                ASSERT_LT(std::min({c.r, c.g, c.b}), 200) << c << " at " << x << ',' << y;
            }
        }
    }
}

TEST_P(KeyedPicture, IsMostlyKeyColourAlongItsEdges) {
    // Plain white ground: the whole top row and both side columns are mostly white, so
    // the picture is a shape standing on the scene and not a box.
    const Bmp bmp = load(GetParam());
    ASSERT_GT(bmp.width, 0);
    int white = 0;
    int total = 0;
    for (int x = 0; x < bmp.width; ++x) {
        white += bmp.at(x, bmp.height - 1) == kWhite;
        ++total;
    }
    for (int y = 0; y < bmp.height; ++y) {
        white += bmp.at(0, y) == kWhite;
        ++total;
    }
    EXPECT_GT(white * 10, total * 9);
}

INSTANTIATE_TEST_SUITE_P(Assets, KeyedPicture, testing::Values("figure.bmp", "monster.bmp"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// ---------------------------------------------------------------------------------------
// Background.

constexpr int kRoadWidth = 305;

TEST(Background, UsesOnlyTheFiveSceneColours) {
    const Bmp bmp = load("background.bmp");
    ASSERT_EQ(bmp.width, 957);
    const std::set<Rgb> allowed{kGrey, kBrown, kDarkGreen, kWhite, kBlack};
    for (const auto& [colour, count] : histogram(bmp, 0, bmp.height)) {
        EXPECT_TRUE(allowed.count(colour)) << colour << " appears " << count << " times";
    }
    EXPECT_EQ(histogram(bmp, 0, bmp.height).size(), allowed.size()) << "every colour is used";
}

TEST(Background, BlackOnlyInTheLineAlongTheRoadEdge) {
    const Bmp bmp = load("background.bmp");
    ASSERT_EQ(bmp.width, 957);
    int onEdge = 0;
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            if (bmp.at(x, y) == kBlack) {
                ASSERT_GE(x, kRoadWidth - 2) << "black at " << x << ',' << y;
                ASSERT_LE(x, kRoadWidth + 2) << "black at " << x << ',' << y;
                ++onEdge;
            }
        }
    }
    // A line down the whole height, broken in places: mostly black, not all.
    EXPECT_GT(onEdge, bmp.height * 3 / 4);
    EXPECT_LT(onEdge, bmp.height);
}

TEST(Background, RoadIsGreyWithWhiteDashesNearItsLeftEdge) {
    const Bmp bmp = load("background.bmp");
    ASSERT_EQ(bmp.width, 957);
    int first = -1;
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < kRoadWidth; ++x) {
            const Rgb c = bmp.at(x, y);
            if (c == kWhite) {
                ASSERT_GE(x, 20) << "dash pixel at " << x << ',' << y;
                ASSERT_LT(x, 40) << "dash pixel at " << x << ',' << y;
                if (first < 0) {
                    first = y;
                }
            } else {
                ASSERT_TRUE(c == kGrey || c == kDarkGreen)
                    << c << " on the road at " << x << ',' << y;
            }
        }
    }
    EXPECT_EQ(first, 54) << "the first dash starts 54 pixels below the top";
    // Dash lengths and gaps, measured down the middle of the dashes.
    std::vector<std::pair<bool, int>> runs; // (is dash, length)
    for (int y = first; y < bmp.height; ++y) {
        const bool dash = bmp.at(29, y) == kWhite;
        if (runs.empty() || runs.back().first != dash) {
            runs.emplace_back(dash, 0);
        }
        ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 3u);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) { // the last run is cut by the edge
        const auto [dash, length] = runs[i];
        if (dash) {
            EXPECT_GE(length, 140) << "dash " << i;
            EXPECT_LE(length, 150) << "dash " << i;
        } else {
            EXPECT_GE(length, 95) << "gap " << i;
            EXPECT_LE(length, 135) << "gap " << i;
        }
    }
}

TEST(Background, StonyBandThenFenceThenGrass) {
    const Bmp bmp = load("background.bmp");
    ASSERT_EQ(bmp.width, 957);
    // Share of each colour in a block of columns.
    auto share = [&](int x0, int x1, Rgb colour) {
        int n = 0;
        for (int y = 0; y < bmp.height; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += bmp.at(x, y) == colour;
            }
        }
        return static_cast<double>(n) / ((x1 - x0) * bmp.height);
    };
    // Find the fence: the first all-grey column right of the road.
    int fence = -1;
    for (int x = kRoadWidth + 1; x < bmp.width && fence < 0; ++x) {
        if (share(x, x + 1, kGrey) == 1.0) {
            fence = x;
        }
    }
    ASSERT_GE(fence, kRoadWidth + 200);
    ASSERT_LE(fence, kRoadWidth + 240);
    const double bandBrown = share(kRoadWidth + 1, fence, kBrown);
    EXPECT_GT(bandBrown, 0.7) << "earth band is brown";
    EXPECT_GT(share(kRoadWidth + 1, fence, kGrey), 0.03) << "sprinkled with grey";
    EXPECT_EQ(share(kRoadWidth + 1, fence, kDarkGreen), 0.0);
    EXPECT_GT(share(fence + 4, bmp.width, kDarkGreen), 0.3) << "densely sprinkled with green";
    EXPECT_GT(share(fence + 4, bmp.width, kBrown), 0.2) << "on brown earth";
    EXPECT_GT(share(200, kRoadWidth, kDarkGreen), 0.0) << "a few specks on the road's right";
    EXPECT_LT(share(200, kRoadWidth, kDarkGreen), 0.01);
}

// ---------------------------------------------------------------------------------------
// Flame: only the top nine rows are shown, and they must look like the described mix.

TEST(Flame, UsesOnlyFlameColours) {
    const Bmp bmp = load("flame.bmp");
    ASSERT_EQ(bmp.width, 76);
    const std::set<Rgb> allowed{kYellow, kRed, kOrange, kWhite};
    for (const auto& [colour, count] : histogram(bmp, 0, bmp.height)) {
        EXPECT_TRUE(allowed.count(colour)) << colour << " appears " << count << " times";
    }
}

TEST(Flame, ShownRowsAreHalfYellowHalfRedWithOrangeAndWhiteSparks) {
    const Bmp bmp = load("flame.bmp");
    ASSERT_EQ(bmp.width, 76);
    auto counts = histogram(bmp, 0, 9);
    const double total = 76.0 * 9;
    const double yellow = counts[kYellow] / total;
    const double red = counts[kRed] / total;
    const double orange = counts[kOrange] / total;
    const double white = counts[kWhite] / total;
    EXPECT_NEAR(orange, 0.125, 0.045);
    EXPECT_NEAR(white, 0.125, 0.045);
    EXPECT_NEAR(yellow, 0.375, 0.07);
    EXPECT_NEAR(red, 0.375, 0.07);
    EXPECT_NEAR(yellow, red, 0.08);
}

TEST(Flame, LowerRowsGrowMoreOrangeAndLessWhite) {
    const Bmp bmp = load("flame.bmp");
    ASSERT_EQ(bmp.width, 76);
    auto top = histogram(bmp, 0, 9);
    auto bottom = histogram(bmp, bmp.height - 9, bmp.height);
    EXPECT_GT(bottom[kOrange], top[kOrange] * 2);
    EXPECT_LT(bottom[kWhite] * 2, top[kWhite]);
}

TEST(Flame, IsNoiseNotBands) {
    // Dense pixel noise: no row or column is a single colour, and neighbours often differ.
    const Bmp bmp = load("flame.bmp");
    ASSERT_EQ(bmp.width, 76);
    int changes = 0;
    for (int y = 0; y < 9; ++y) {
        std::set<Rgb> row;
        for (int x = 0; x < bmp.width; ++x) {
            row.insert(bmp.at(x, y));
            changes += x > 0 && bmp.at(x, y) != bmp.at(x - 1, y);
        }
        EXPECT_GE(row.size(), 3u) << "row " << y;
    }
    EXPECT_GT(changes, 9 * 75 / 3);
}

// ---------------------------------------------------------------------------------------
// Figure.

TEST(Figure, GunMuzzleTouchesTheRightEdgeWhereTheBeamIsPinned) {
    // The beam is pinned 20 pixels below the figure's top and is 9 rows tall; the muzzle
    // must lie in its middle rows and nowhere else on the right edge.
    const Bmp bmp = load("figure.bmp");
    ASSERT_EQ(bmp.width, 76);
    bool muzzle = false;
    for (int y = 24; y <= 26; ++y) {
        muzzle = muzzle || bmp.at(75, y) != kWhite;
    }
    EXPECT_TRUE(muzzle);
    for (int y = 0; y < bmp.height; ++y) {
        if (bmp.at(75, y) != kWhite) {
            EXPECT_GE(y, 20) << "right edge drawn outside the beam's rows at " << y;
            EXPECT_LE(y, 28) << "right edge drawn outside the beam's rows at " << y;
        }
    }
}

TEST(Figure, LegsStandApartWithGroundShowingBetweenThem) {
    const Bmp bmp = load("figure.bmp");
    ASSERT_EQ(bmp.width, 76);
    // In some row of the lower legs there are two separate drawn runs.
    bool apart = false;
    for (int y = 85; y < 110 && !apart; ++y) {
        int runs = 0;
        for (int x = 0; x < bmp.width; ++x) {
            runs += bmp.at(x, y) != kWhite && (x == 0 || bmp.at(x - 1, y) == kWhite);
        }
        apart = runs >= 2;
    }
    EXPECT_TRUE(apart);
}

// ---------------------------------------------------------------------------------------
// Monster: the eyes and fangs are white and drawn transparent, so they must be white
// pixels enclosed by the head, not part of the white ground around it.

struct Region {
    std::vector<std::pair<int, int>> pixels;
    double cx = 0;
    double cy = 0;
    int size() const { return static_cast<int>(pixels.size()); }
};

// The 4-connected white regions that do not touch the picture's border.
std::vector<Region> enclosedWhite(const Bmp& bmp) {
    const int w = bmp.width;
    const int h = bmp.height;
    std::vector<bool> seen(static_cast<std::size_t>(w * h), false);
    auto mark = [&](int x, int y) {
        const auto i = static_cast<std::size_t>(y * w + x);
        const bool fresh = !seen[i];
        seen[i] = true;
        return fresh;
    };
    std::vector<Region> regions;
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            if (bmp.at(sx, sy) != kWhite || !mark(sx, sy)) {
                continue;
            }
            bool border = false;
            Region r;
            std::vector<std::pair<int, int>> todo{{sx, sy}};
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                r.pixels.emplace_back(x, y);
                r.cx += x;
                r.cy += y;
                border = border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && bmp.at(nx, ny) == kWhite &&
                        mark(nx, ny)) {
                        todo.emplace_back(nx, ny);
                    }
                }
            }
            if (!border) {
                r.cx /= r.size();
                r.cy /= r.size();
                regions.push_back(std::move(r));
            }
        }
    }
    return regions;
}

// The colours of the pixels just outside a region, 4-neighbours only.
std::vector<Rgb> rim(const Bmp& bmp, const Region& r) {
    std::set<std::pair<int, int>> inside(r.pixels.begin(), r.pixels.end());
    std::set<std::pair<int, int>> around;
    for (const auto& [x, y] : r.pixels) {
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            if (!inside.count({x + dx, y + dy})) {
                around.insert({x + dx, y + dy});
            }
        }
    }
    std::vector<Rgb> colours;
    for (const auto& [x, y] : around) {
        colours.push_back(bmp.at(x, y));
    }
    return colours;
}

// An eye is a large white region in the upper part of the head; fangs are far smaller.
bool isEye(const Region& r) { return r.size() >= 100 && r.cy > 20 && r.cy < 80; }

TEST(Monster, HasTwoWhiteEyesOutlinedInBlackSideBySide) {
    const Bmp bmp = load("monster.bmp");
    ASSERT_EQ(bmp.width, 116);
    bool left = false;
    bool right = false;
    for (const Region& r : enclosedWhite(bmp)) {
        if (!isEye(r)) {
            continue;
        }
        left = left || r.cx < 58;
        right = right || r.cx >= 58;
        const std::vector<Rgb> around = rim(bmp, r);
        const auto black = std::count(around.begin(), around.end(), kBlack);
        EXPECT_GT(black * 10, static_cast<long>(around.size()) * 9)
            << "eye at " << r.cx << ',' << r.cy << " is not outlined in black";
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST(Monster, HasWhiteFangsInARedMouthBelowTheEyes) {
    const Bmp bmp = load("monster.bmp");
    ASSERT_EQ(bmp.width, 116);
    const std::vector<Region> regions = enclosedWhite(bmp);
    double eyesBottom = 0;
    for (const Region& r : regions) {
        if (isEye(r)) {
            eyesBottom = std::max(eyesBottom, r.cy);
        }
    }
    ASSERT_GT(eyesBottom, 0) << "no eyes found";
    int fangs = 0;
    for (const Region& r : regions) {
        // Fangs sit in the mouth, under the eyes; gaps in the beard lie lower still.
        if (r.size() < 6 || r.cy < eyesBottom + 10 || r.cy > 115) {
            continue;
        }
        ++fangs;
        const std::vector<Rgb> around = rim(bmp, r);
        const auto reddish = std::count_if(around.begin(), around.end(), [](const Rgb& c) {
            return c.r >= 100 && c.g <= 110 && c.b <= 120;
        });
        EXPECT_GT(reddish * 2, static_cast<long>(around.size()))
            << "fang at " << r.cx << ',' << r.cy << " is not set in the red mouth";
    }
    EXPECT_GE(fangs, 4);
}

// ---------------------------------------------------------------------------------------
// The application icon.

TEST(Icon, IsA64PixelSquareOnTransparentGround) {
    QImage icon;
    ASSERT_TRUE(icon.load(QString::fromStdString(kAssets + "/icon.png")));
    EXPECT_EQ(icon.width(), 64);
    EXPECT_EQ(icon.height(), 64);
    ASSERT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(qAlpha(icon.pixel(0, 63)), 0) << "corner is transparent";
    EXPECT_EQ(qAlpha(icon.pixel(32, 32)), 255) << "middle is drawn";
}

} // namespace
