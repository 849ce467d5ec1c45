/*
 * Copies a picture to ARGB32, zeroes the pixels matching the key, then premultiplies.
 */
#include "shell/qt/colour_key.h"

namespace mj::qt {

QImage KeyedOnBottomLeft(const QImage& picture) {
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced opaque on both sides, so 0x00102030 matches 0xFF102030: colour alone
    // decides.
    const QRgb key = keyed.pixel(0, keyed.height() - 1) | 0xFF000000U;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((row[x] | 0xFF000000U) == key) {
                row[x] = 0;
            }
        }
    }
    return std::move(keyed).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace mj::qt
