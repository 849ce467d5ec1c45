#pragma once

// The pictures as they are built into the program: pixels ready to be drawn, generated
// from assets/*.bmp by mj_store_pictures at build time and kept in the program's constant
// data. Nothing here is decoded or copied at run time; a picture's pages are read in only
// when a frame shows them.

#include <cstddef>

namespace mj::stored {

enum class Form {
    Opaque,  // 8-bit red, green, blue per pixel, rows padded to 4 bytes (QImage::Format_RGB888)
    Keyed,   // premultiplied 32-bit ARGB words of this machine's byte order
             // (QImage::Format_ARGB32_Premultiplied); every pixel of exactly the bottom-left
             // pixel's colour is fully transparent, every other one fully opaque
};

struct Picture {
    const char* file;  // the BMP's name in assets/
    Form form;
    int width;
    int height;
    int bytesPerLine;
    const unsigned char* bits;  // top row first
};

extern const Picture kPictures[];
extern const std::size_t kPictureCount;

} // namespace mj::stored
