#include "icon.h"

#include "pictures.h"

namespace pictures {
namespace {

constexpr int kIconSize = 64;
// The head with its horns, without the beard below the mouth.
constexpr int kHeadTop = 0;
constexpr int kHeadSize = 116;

} // namespace

QImage drawIcon() {
    const Canvas monster = drawMonster();
    const std::vector<bool> outside = monster.outside(kWhite);
    QImage head(kHeadSize, kHeadSize, QImage::Format_ARGB32);
    for (int y = 0; y < kHeadSize; ++y) {
        for (int x = 0; x < kHeadSize; ++x) {
            const int sy = kHeadTop + y;
            const Rgb c = monster.at(x, sy);
            // Only the white around the monster becomes transparent; the eyes and fangs
            // stay white, as an icon has no scene to show through them.
            const bool clear =
                outside[static_cast<std::size_t>(sy) * kHeadSize + static_cast<std::size_t>(x)];
            head.setPixel(x, y, clear ? qRgba(0, 0, 0, 0) : qRgba(c.r, c.g, c.b, 255));
        }
    }
    return head.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace pictures
