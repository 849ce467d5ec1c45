#pragma once

#include <QImage>

namespace mj::qt {

// A keyed copy of a Qt image: the colour key (shell/colour_key.h, which keys raw words in
// place) with every pixel of exactly the bottom-left pixel's colour left undrawn, every
// other pixel drawn as it is. Premultiplied ARGB, the form Qt blends fastest. For any
// picture the build did not store keyed.
QImage KeyedCopyOf(const QImage& picture);

} // namespace mj::qt
