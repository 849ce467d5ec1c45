#include "pictures.h"

#include "keying.h"
#include "stored_pictures.h"

namespace mj {

namespace {

const stored::Picture* Find(const std::string& file, stored::Form form) {
    for (std::size_t i = 0; i < stored::kPictureCount; ++i) {
        if (stored::kPictures[i].form == form && file == stored::kPictures[i].file) {
            return &stored::kPictures[i];
        }
    }
    return nullptr;
}

QImage InPlace(const stored::Picture& p) {
    const QImage::Format format = p.form == stored::Form::Keyed
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_RGB888;
    // The const data constructor: the image never writes to the pixels nor copies them.
    return QImage(p.bits, p.width, p.height, p.bytesPerLine, format);
}

} // namespace

QImage StoredPicture(const std::string& file, bool keyed) {
    if (const stored::Picture* p = Find(file, keyed ? stored::Form::Keyed : stored::Form::Opaque)) {
        return InPlace(*p);
    }
    if (keyed) {
        if (const stored::Picture* p = Find(file, stored::Form::Opaque)) {
            return KeyedOnBottomLeft(InPlace(*p));
        }
    }
    return {};
}

} // namespace mj
