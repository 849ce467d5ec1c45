#pragma once

// The pictures as they are built into the program: pixels ready to be drawn, made from the
// files in assets/ by mj_store at build time (cmake/store.cmake) and kept in the program's
// constant data. Nothing here is decoded or copied at run time, and a page of pixels is
// read in only when a frame shows some of it. Every window system draws from these same
// words.

#include <cstddef>

namespace mj::stored {

enum class Form {
    AsStored, // the picture's own pixels
    Keyed,    // every pixel of exactly the bottom-left pixel's colour fully transparent,
              // every other one fully opaque
};

// 32-bit words 0xAARRGGBB, stored little-endian (bytes B, G, R, A), the byte order of every
// machine the game is built for: the words Qt's raster engine blits, and, premultiplied,
// exactly a 32-bit BGRA DIB as AlphaBlend takes it.
enum class Pixels {
    Rgb32,               // opaque, alpha 0xFF (Qt: QImage::Format_RGB32)
    Argb32,              // straight alpha (QImage::Format_ARGB32)
    Argb32Premultiplied, // colour multiplied by alpha (QImage::Format_ARGB32_Premultiplied)
    Png,                 // not words: a PNG file's bytes, straight alpha, for a window system
                         // that decodes pictures itself (a browser, off its main thread)
};

// The pixels are stored in vertical strips of `stripWidth` columns (the last one may be
// narrower), one strip after the other, each row by row from the top: a window that shows
// only the left part of a wide picture then reads only the strips it shows.
struct Picture {
    const char* file; // the picture's name in assets/
    Form form;
    Pixels pixels;
    int width;
    int height;
    int stripWidth;
    const unsigned char* bits;
};

// Every picture built in. A program built without its pictures has none (kPictureCount 0).
extern const Picture kPictures[];
extern const std::size_t kPictureCount;

// The built-in picture of that file name in that form, or null.
const Picture* Find(const char* file, Form form);

} // namespace mj::stored
