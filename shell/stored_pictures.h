#pragma once

// The pictures as they are built into the program: pixels ready to be drawn, generated
// from assets/*.bmp by mj_store_pictures at build time and kept in the program's constant
// data. Nothing here is decoded or copied at run time; a picture's pages are read in only
// when a frame shows them.

#include <cstddef>

namespace mj::stored {

enum class Form {
    AsStored,  // the picture's own pixels
    Keyed,     // every pixel of exactly the bottom-left pixel's colour fully transparent,
               // every other one fully opaque
};

enum class Pixels {
    Rgb888,               // 8-bit red, green, blue, rows padded to 4 bytes (QImage::Format_RGB888)
    Argb32,               // 32-bit ARGB words of this machine's byte order (QImage::Format_ARGB32)
    Argb32Premultiplied,  // the same, premultiplied (QImage::Format_ARGB32_Premultiplied)
};

struct Picture {
    const char* file;  // the picture's name in assets/
    Form form;
    Pixels pixels;
    int width;
    int height;
    int bytesPerLine;
    const unsigned char* bits;  // top row first
};

extern const Picture kPictures[];
extern const std::size_t kPictureCount;

} // namespace mj::stored
