#pragma once

#include <QImage>

namespace mj::qt {

// How a picture drawn transparent looks: every pixel of exactly the bottom-left pixel's
// colour left undrawn, wherever it lies, every other pixel drawn as it is. Premultiplied
// ARGB, the form Qt blends fastest. Used at build time to store the keyed pictures, and at
// run time for any picture the build did not store keyed.
QImage KeyedOnBottomLeft(const QImage& picture);

} // namespace mj::qt
