#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "shell/scene_window.h"

namespace mj::win32 {

// A picture built into the program (shell/stored_pictures.h), named after its file in
// assets/: the very pixels the Qt shell draws. An opaque picture is drawn straight from the
// program's constant data; a keyed one is blended from a copy of its words in a DIB section,
// the form AlphaBlend needs its source in.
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
    void MakeKeyed(const stored::Picture& from, bool keyNow) const;

    const stored::Picture* plain_ = nullptr;
    const stored::Picture* keyed_ = nullptr;
    // The keyed picture's words, selected into a memory device context; made on first use
    // when the build stored the picture only as it is.
    mutable HBITMAP bitmap_ = nullptr;
    mutable HDC dc_ = nullptr;
    mutable HGDIOBJ previous_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace mj::win32
