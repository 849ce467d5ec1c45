#pragma once

#include <QImage>
#include <string>

namespace mj {

// The picture built into the program under the BMP's file name, ready to draw: opaque, or
// `keyed` with every pixel of exactly its bottom-left pixel's colour left undrawn. The
// image reads the program's constant data in place; nothing is decoded or copied. A null
// image when the program has no such picture.
QImage StoredPicture(const std::string& file, bool keyed);

} // namespace mj
