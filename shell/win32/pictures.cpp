#include "shell/win32/pictures.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "game/layout.h"
#include "shell/scene_window.h"

namespace mj::win32 {

// The stored words are little-endian 0xAARRGGBB: a 32-bit BGRA DIB as it is.
static_assert(std::endian::native == std::endian::little);

namespace {

// A 32-bit top-down DIB of `width` x `height`.
BITMAPINFO TopDown(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace

Picture::Picture(HINSTANCE /*instance*/, const std::string& file) {
    plain_ = stored::Find(file.c_str(), stored::Form::AsStored);
    keyed_ = stored::Find(file.c_str(), stored::Form::Keyed);
    const stored::Picture* p = keyed_ != nullptr ? keyed_ : plain_;
    if (p == nullptr) {
        throw ELayoutError("cannot load the picture " + file);
    }
    width_ = p->width;
    height_ = p->height;
    if (keyed_ != nullptr) {
        MakeKeyed(*keyed_, false);
    }
}

Picture::~Picture() {
    if (dc_ != nullptr) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
}

// The words of `from`, strip by strip, into one DIB section; `keyNow` keys them first.
void Picture::MakeKeyed(const stored::Picture& from, bool keyNow) const {
    const BITMAPINFO info = TopDown(from.width, from.height);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) {
        throw ELayoutError(std::string("cannot hold the picture ") + from.file);
    }
    auto* words = static_cast<std::uint32_t*>(bits);
    const unsigned char* strip = from.bits;
    for (int x = 0; x < from.width; x += from.stripWidth) {
        const int w = std::min(from.stripWidth, from.width - x);
        for (int y = 0; y < from.height; ++y) {
            std::memcpy(words + static_cast<std::size_t>(y) * static_cast<std::size_t>(from.width) +
                            static_cast<std::size_t>(x),
                        strip, static_cast<std::size_t>(w) * 4);
            strip += static_cast<std::size_t>(w) * 4;
        }
    }
    if (keyNow) {
        const std::size_t count =
            static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.height);
        KeyOnBottomLeft(words, from.width, from.height);
        Premultiply(words, count);
    }
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_);
}

void Picture::Draw(HDC target, int x, int y, int width, int height, bool keyed) const {
    const int w = std::min(width, width_);
    const int h = std::min(height, height_);
    if (w <= 0 || h <= 0) {
        return;
    }
    if (keyed || plain_ == nullptr) {
        if (dc_ == nullptr) {
            MakeKeyed(*plain_, true);
        }
        // Every stored pixel is fully opaque or fully transparent: each drawn pixel is the
        // picture's own or the one beneath, exactly.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(target, x, y, w, h, dc_, 0, 0, w, h, blend);
        return;
    }
    // Strip by strip from the constant data, each as a DIB of only the rows drawn: the top
    // rows come first, so no source row offset is needed (nor its top-down reading).
    const stored::Picture& p = *plain_;
    const unsigned char* strip = p.bits;
    for (int sx = 0; sx < w; sx += p.stripWidth) {
        const int stripWidth = std::min(p.stripWidth, p.width - sx);
        const int part = std::min(stripWidth, w - sx);
        const BITMAPINFO info = TopDown(stripWidth, h);
        StretchDIBits(target, x + sx, y, part, h, 0, 0, part, h, strip, &info, DIB_RGB_COLORS,
                      SRCCOPY);
        strip += static_cast<std::size_t>(stripWidth) * 4 * static_cast<std::size_t>(p.height);
    }
}

} // namespace mj::win32
