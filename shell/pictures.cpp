#include "pictures.h"

#include <QPixmap>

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
    const QImage::Format format = p.pixels == stored::Pixels::Rgb888   ? QImage::Format_RGB888
                                  : p.pixels == stored::Pixels::Argb32 ? QImage::Format_ARGB32
                                                                       : QImage::Format_ARGB32_Premultiplied;
    // The const data constructor: the image never writes to the pixels nor copies them.
    return QImage(p.bits, p.width, p.height, p.bytesPerLine, format);
}

} // namespace

QImage StoredPicture(const std::string& file, bool keyed) {
    if (const stored::Picture* p = Find(file, keyed ? stored::Form::Keyed : stored::Form::AsStored)) {
        return InPlace(*p);
    }
    if (keyed) {
        if (const stored::Picture* p = Find(file, stored::Form::AsStored)) {
            return KeyedOnBottomLeft(InPlace(*p));
        }
    }
    return {};
}

QIcon ProgramIcon() {
    // The pixmap is what a file-based icon would hold too, without an image reader (and the
    // image format plugins it loads) on the way to the first frame.
    return QIcon(QPixmap::fromImage(StoredPicture("icon.png", false)));
}

} // namespace mj
