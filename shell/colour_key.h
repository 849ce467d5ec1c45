#pragma once

#include <cstddef>
#include <cstdint>

namespace mj {

// How a picture drawn transparent looks, in every window system: every pixel of exactly the
// bottom-left pixel's colour left undrawn, wherever it lies, every other pixel drawn as it is.
// `pixels` are `width` x `height` words 0xAARRGGBB, row by row from the top; a keyed pixel
// becomes 0 (fully transparent), every other one keeps its word. The colour alone decides:
// alpha takes no part in the comparison.
void KeyOnBottomLeft(std::uint32_t* pixels, int width, int height);

// Multiplies each word's colour by its alpha, rounded to the nearest (the form both window
// systems blend from: Qt's premultiplied ARGB, and AlphaBlend's source). Opaque and fully
// transparent words stay exactly as they are.
void Premultiply(std::uint32_t* pixels, std::size_t count);

} // namespace mj
