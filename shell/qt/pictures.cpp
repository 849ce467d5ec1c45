#include "shell/qt/pictures.h"

#include <algorithm>
#include <bit>
#include <QPixmap>

#include "shell/qt/keyed_image.h"
#include "shell/scene_window.h"

namespace mj::qt {

// The stored words are little-endian; Qt reads its 32-bit formats as this machine's words.
static_assert(std::endian::native == std::endian::little);

namespace {

QImage::Format FormatOf(stored::Pixels pixels) {
    switch (pixels) {
    case stored::Pixels::Rgb32:
        return QImage::Format_RGB32;
    case stored::Pixels::Argb32:
        return QImage::Format_ARGB32;
    case stored::Pixels::Argb32Premultiplied:
        break;
    case stored::Pixels::Png: // not words: StoredPicture takes none of them
        return QImage::Format_Invalid;
    }
    return QImage::Format_ARGB32_Premultiplied;
}

} // namespace

PictureStrips::PictureStrips(QImage whole) : size_(whole.size()) {
    if (!whole.isNull()) {
        strips_.push_back({0, std::move(whole)});
    }
}

void PictureStrips::Draw(QPainter& painter, QPoint at, const QRect& source,
                         const QRect& dirty) const {
    const QRect wanted = source.intersected(dirty.translated(-at));
    for (const Strip& s : strips_) {
        const QRect part = wanted.intersected(QRect(QPoint(s.x, 0), s.image.size()));
        if (!part.isEmpty()) {
            painter.drawImage(at + part.topLeft(), s.image, part.translated(-s.x, 0));
        }
    }
}

QImage PictureStrips::Whole() const {
    if (strips_.size() == 1) {
        return strips_.front().image;
    }
    QImage whole(size_, strips_.empty() ? QImage::Format_RGB32 : strips_.front().image.format());
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Strip& s : strips_) {
        painter.drawImage(s.x, 0, s.image);
    }
    return whole;
}

PictureStrips StoredPicture(const std::string& file, bool keyed) {
    const stored::Picture* p =
        stored::Find(file.c_str(), keyed ? stored::Form::Keyed : stored::Form::AsStored);
    if (p == nullptr) {
        // Keyed at run time when the build stored it only as it is.
        const PictureStrips plain = keyed ? StoredPicture(file, false) : PictureStrips();
        return plain.IsNull() ? PictureStrips() : PictureStrips(KeyedCopyOf(plain.Whole()));
    }
    if (p->pixels == stored::Pixels::Png) {
        // The browser's form; this build stores its pictures as words to draw from.
        return PictureStrips();
    }
    PictureStrips picture;
    picture.size_ = QSize(p->width, p->height);
    const unsigned char* bits = p->bits;
    for (int x = 0; x < p->width; x += p->stripWidth) {
        const int w = std::min(p->stripWidth, p->width - x);
        // The const data constructor: the image never writes to the pixels nor copies them.
        picture.strips_.push_back({x, QImage(bits, w, p->height, w * 4, FormatOf(p->pixels))});
        bits += static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(p->height);
    }
    return picture;
}

QIcon ProgramIcon() {
    // The pixmap is what a file-based icon would hold too, without an image reader (and the
    // image format plugins it loads) on the way to the first frame.
    return QIcon(QPixmap::fromImage(StoredPicture("icon.png", false).Whole()));
}

} // namespace mj::qt
