#pragma once

// The pictures as they are built into the program: pixels ready to be drawn, generated
// from the files in assets/ by mj_store_pictures at build time and kept in the program's
// constant data. Nothing here is decoded or copied at run time, and a page of pixels is
// read in only when a frame shows some of it.

#include <cstddef>

namespace mj::stored {

enum class Form {
    AsStored,  // the picture's own pixels
    Keyed,     // every pixel of exactly the bottom-left pixel's colour fully transparent,
               // every other one fully opaque
};

// 32-bit words of this machine's byte order, as Qt's raster engine blits them.
enum class Pixels {
    Rgb32,                // QImage::Format_RGB32
    Argb32,               // QImage::Format_ARGB32
    Argb32Premultiplied,  // QImage::Format_ARGB32_Premultiplied
};

// The pixels are stored in vertical strips of `stripWidth` columns (the last one may be
// narrower), one strip after the other, each row by row from the top: a window that shows
// only the left part of a wide picture then reads only the strips it shows.
struct Picture {
    const char* file;  // the picture's name in assets/
    Form form;
    Pixels pixels;
    int width;
    int height;
    int stripWidth;
    const unsigned char* bits;
};

extern const Picture kPictures[];
extern const std::size_t kPictureCount;

} // namespace mj::stored
