#include "shell/win32/pictures.h"

#include <algorithm>

#include "game/layout.h"
#include "shell/win32/text.h"

namespace mj::win32 {

Picture::Picture(HINSTANCE instance, const std::string& file) {
    // A DIB section keeps the resource's exact 24-bit pixels, whatever the screen's depth.
    bitmap_ = static_cast<HBITMAP>(
        LoadImageW(instance, Widen(file).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap_ == nullptr) {
        throw ELayoutError("cannot load the picture " + file);
    }
    BITMAP info{};
    GetObjectW(bitmap_, sizeof info, &info);
    width_ = info.bmWidth;
    height_ = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_);
    key_ = GetPixel(dc_, 0, height_ - 1);
}

Picture::~Picture() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

void Picture::Draw(HDC target, int x, int y, int width, int height, bool keyed) const {
    const int w = std::min(width, width_);
    const int h = std::min(height, height_);
    if (w <= 0 || h <= 0) {
        return;
    }
    if (keyed) {
        TransparentBlt(target, x, y, w, h, dc_, 0, 0, w, h, key_);
    } else {
        BitBlt(target, x, y, w, h, dc_, 0, 0, SRCCOPY);
    }
}

} // namespace mj::win32
