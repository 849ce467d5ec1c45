#include "shell/qt/keyed_image.h"

#include "shell/scene_window.h"

namespace mj::qt {

QImage KeyedCopyOf(const QImage& picture) {
    // ARGB32's words are the rule's 0xAARRGGBB, each row exactly width words long.
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    KeyOnBottomLeft(reinterpret_cast<std::uint32_t*>(keyed.bits()), keyed.width(), keyed.height());
    return std::move(keyed).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace mj::qt
