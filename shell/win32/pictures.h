#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace mj::win32 {

// A picture built into the program as a bitmap resource, named after its file in assets/,
// held in a memory device context ready to be copied from.
class Picture {
public:
    // Throws when the program has no such picture: a broken build, not a player's problem.
    Picture(HINSTANCE instance, const std::string& file);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Draws the top-left `width` x `height` pixels of the picture (no more than it has) at
    // (x, y): unstretched, clipped to that size. `keyed` leaves out every pixel of exactly
    // the bottom-left pixel's colour, wherever it lies.
    void Draw(HDC target, int x, int y, int width, int height, bool keyed) const;

private:
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    COLORREF key_ = 0;
};

} // namespace mj::win32
