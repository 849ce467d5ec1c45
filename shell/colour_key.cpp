/*
 * Edits 32-bit pixels in place, clearing those of the key colour or scaling colour by alpha.
 */
#include "shell/colour_key.h"

namespace mj {

void KeyOnBottomLeft(std::uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The first pixel of the last row, copied beforehand because the loop clears that pixel too.
    const std::uint32_t key = pixels[count - static_cast<std::size_t>(width)] | 0xFF000000U;
    for (std::size_t i = 0; i < count; ++i) {
        if ((pixels[i] | 0xFF000000U) == key) {
            pixels[i] = 0;
        }
    }
}

void Premultiply(std::uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t a = p >> 24;
        // c * a / 255 rounded, exactly, for every 8-bit c and a: two channels at a time.
        std::uint32_t rb = (p & 0xFF00FFU) * a;
        // For c = 200, a = 128: 25600 + 100 + 128 = 25828, and >> 8 gives 100. A lane peaks at
        // 65407, so blue never carries into red.
        rb = ((rb + ((rb >> 8) & 0xFF00FFU) + 0x800080U) >> 8) & 0xFF00FFU;
        std::uint32_t g = ((p >> 8) & 0xFFU) * a;
        g = (g + ((g >> 8) & 0xFFU) + 0x80U) & 0xFF00U;
        pixels[i] = (a << 24) | rb | g;
    }
}

} // namespace mj
