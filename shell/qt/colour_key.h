#pragma once

#include <QImage>

namespace mj::qt {

// The colour key (shell/colour_key.h) on a Qt image: every pixel of exactly the bottom-left
// pixel's colour left undrawn, every other pixel drawn as it is. Premultiplied ARGB, the
// form Qt blends fastest. For any picture the build did not store keyed.
QImage KeyedOnBottomLeft(const QImage& picture);

} // namespace mj::qt
