#include "tools/pictures/icon.h"

#include "tools/pictures/pictures.h"

namespace pictures {
namespace {

// The head with its horns and a little room round them; the beard is left out.
constexpr int kCropLeft = -4;
constexpr int kCropTop = -5;
constexpr int kCropSize = 124;

} // namespace

QImage drawIcon(int size) {
    const Canvas monster = drawMonster();
    const std::vector<bool> outside = monster.outside(kWhite);
    QImage head(kCropSize, kCropSize, QImage::Format_ARGB32);
    head.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < kCropSize; ++y) {
        for (int x = 0; x < kCropSize; ++x) {
            const int sx = kCropLeft + x;
            const int sy = kCropTop + y;
            if (!monster.contains(sx, sy)) {
                continue;
            }
            // Only the white around the monster becomes transparent; the eyes and fangs
            // stay white, as an icon has no scene to show through them.
            const std::size_t i =
                static_cast<std::size_t>(sy) * static_cast<std::size_t>(monster.width()) +
                static_cast<std::size_t>(sx);
            if (!outside[i]) {
                const Rgb c = monster.at(sx, sy);
                head.setPixel(x, y, qRgba(c.r, c.g, c.b, 255));
            }
        }
    }
    return head.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace pictures
