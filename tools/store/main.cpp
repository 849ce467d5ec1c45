// mj_store: the one way bytes get into the programs, run at build time (cmake/store.cmake).
// It needs no window system and runs on the build machine, in a cross build too.
//
//   mj_store layout IN.json OUT.cpp
//       OUT.cpp defines mj::LoadStoredLayout (shell/stored_layout.h), returning the layout
//       IN describes as its values, read and checked with the game's own ParseLayout: a
//       layout the game would refuse fails the build with its reason.
//   mj_store pictures OUT.cpp DEPFILE [LAYOUT.json [EXTRA...]]
//       OUT.cpp holds ready pixels (shell/stored_pictures.h) of every picture the layout
//       shows, read with the game's own ParseLayout, from the layout's folder: a picture the
//       layout draws transparent is stored only keyed, by the game's own colour key
//       (shell/colour_key.h), every other one as it is. EXTRA files (the icon) come along
//       as they are. Without a layout, no picture at all. DEPFILE names what was read.
//   mj_store pictures --png OUT.cpp DEPFILE [LAYOUT.json [EXTRA...]]
//       The same pictures as PNG files (Pixels::Png; the browser's build): a page decodes
//       them off its main thread, and a program of compressed pictures is an eighth of the
//       size to download and instantiate. RGB where every pixel is opaque, else RGBA with
//       straight alpha.
//   mj_store icon IN.png OUT.ico
//       The icon for Windows: the picture itself and box-filtered smaller sizes, each a 32-bit
//       bitmap with its alpha, which every version of Windows reads.
//   mj_store png-icon IN.png SIZE OUT.png [GROUND]
//       The icon as a SIZE x SIZE PNG (the browser's web app): each pixel repeated the
//       largest whole number of times that fits, so its edges stay as sharp as drawn, the
//       rest of the square transparent around it; with GROUND (#rrggbb) the icon is laid
//       on that colour, opaque, for a home screen that shows transparency as black.
//   mj_store key-codes OUT.json
//       The codes of the keys the rules look at (game/form.h), by their names, for the
//       page's on-screen keys.
//
// Pictures: BMP of 24 bits a pixel, PNG of 8 bits a channel (RGB or RGBA, not interlaced).

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/form.h"
#include "shell/colour_key.h"
#include "shell/stored_pictures.h"
#include "tools/layout/layout_loader.h"

namespace {

using Bytes = std::vector<unsigned char>;
using mj::stored::Pixels;

// What the readers, the converters and the writers throw on bad input or failed output. main
// catches this type and nothing wider, which is why StoreLayout and StorePictures turn the
// exceptions of ParseLayout into it.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Failure("cannot read " + path);
    }
    // The stream was opened in binary, so no line ending is changed; an empty file gives an empty
    // vector, which the readers then refuse by their own length checks.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered bytes may only reach the disk here. The stream
    // keeps an earlier failure, so this one test covers opening, writing and flushing.
    out.close();
    if (!out) {
        throw Failure("cannot write " + path);
    }
}

// A decoded picture: words 0xAARRGGBB row by row from the top.
struct Image {
    int width = 0;
    int height = 0;
    bool alpha = false; // whether the file has an alpha channel
    // Holds width * height words; the pixel in column x of row y is at y * width + x. The colours
    // are straight, not premultiplied, as both readers leave them.
    std::vector<std::uint32_t> pixels;
};

// Reads size bytes, one to four, lowest first, by starting at the last one and shifting up: the
// bytes 34 12 (hex) give 0x12 and then 0x1234. The range is checked here, so ReadBmp can ask for
// header fields without first testing the file's length.
std::uint32_t Le(const Bytes& b, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > b.size()) {
        throw Failure("truncated");
    }
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    }
    return v;
}

std::uint32_t Be32(const Bytes& b, std::size_t at) {
    if (at + 4 > b.size()) {
        throw Failure("truncated");
    }
    // Each byte is widened to unsigned 32 bits before its shift; left as an int, a byte of 0x80 or
    // more would be shifted into the sign bit.
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Reads the header fields at their fixed places, checks them together, then copies the rows into
// top-down order. The alpha flag stays false, so Prepare stores such a picture as Rgb32 unless the
// layout keys it.
Image ReadBmp(const Bytes& b) {
    const std::uint32_t offset = Le(b, 10, 4);
    const std::uint32_t header = Le(b, 14, 4);
    const auto width = static_cast<std::int32_t>(Le(b, 18, 4));
    const auto rawHeight = static_cast<std::int32_t>(Le(b, 22, 4));
    const std::uint32_t bits = Le(b, 28, 2);
    const std::uint32_t compression = Le(b, 30, 4);
    // A header below 40 bytes is the older kind with narrower size fields, for which the offsets
    // above would not hold. A negative height is allowed, since it only marks rows stored from the
    // top.
    if (header < 40 || bits != 24 || compression != 0 || width <= 0 || rawHeight == 0) {
        throw Failure("want an uncompressed BMP of 24 bits a pixel");
    }
    Image img;
    img.width = width;
    img.height = rawHeight < 0 ? -rawHeight : rawHeight;
    img.pixels.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
    // Rows are padded to a multiple of four bytes: a width of 957 takes 2871 bytes of colour and
    // 2872 in the file, while a width of 76 takes 228 and needs no padding.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < img.height; ++y) {
        // Bottom-up unless the height is negative.
        const int row = rawHeight > 0 ? img.height - 1 - y : y;
        const std::size_t at = offset + static_cast<std::size_t>(row) * stride;
        // Only the colour bytes are required, not the padding after them, so a file that ends
        // right after its last pixel is still read.
        if (at + static_cast<std::size_t>(width) * 3 > b.size()) {
            throw Failure("truncated");
        }
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &b[at + static_cast<std::size_t>(x) * 3];
            // The file holds blue, green, red; the word wants red highest. The alpha byte is set
            // to full, as 24-bit pixels have none.
            img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] =
                0xFF000000U | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
    }
    return img;
}

// The pixels' rows, each behind its filter byte, from the zlib stream the IDAT chunks hold
// together. A stream of more than the picture's rows is taken up to its rows, as a reader
// draws it.
Bytes Inflate(const Bytes& in, std::size_t size) {
    Bytes out(size);
    uLongf length = static_cast<uLongf>(size);
    const int status = uncompress(out.data(), &length, in.data(), static_cast<uLong>(in.size()));
    if (status == Z_MEM_ERROR) {
        throw Failure("out of memory inflating the pixels");
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
        throw Failure("bad or truncated deflate stream");
    }
    out.resize(length);
    return out;
}

Image ReadPng(const Bytes& b) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin())) {
        throw Failure("not a PNG");
    }
    std::size_t pos = 8;
    Bytes idat;
    int width = 0;
    int height = 0;
    int colour = -1;
    while (pos + 8 <= b.size()) {
        const std::uint32_t length = Be32(b, pos);
        const std::string kind(b.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(pos + 8));
        const std::size_t data = pos + 8;
        if (data + length > b.size()) {
            throw Failure("truncated");
        }
        if (kind == "IHDR") {
            width = static_cast<int>(Be32(b, data));
            height = static_cast<int>(Be32(b, data + 4));
            colour = b[data + 9];
            if (b[data + 8] != 8 || (colour != 2 && colour != 6) || b[data + 12] != 0) {
                throw Failure("want 8-bit RGB or RGBA without interlacing");
            }
        } else if (kind == "IDAT") {
            idat.insert(idat.end(), b.begin() + static_cast<std::ptrdiff_t>(data),
                        b.begin() + static_cast<std::ptrdiff_t>(data + length));
        } else if (kind == "tRNS" || kind == "gAMA" || kind == "iCCP" || kind == "sRGB") {
            // Colour management or a transparent colour would change what a reader draws.
            throw Failure("has a " + kind + " chunk, which this tool does not apply");
        }
        pos = data + length + 4;
    }
    if (width <= 0 || height <= 0) {
        throw Failure("no IHDR");
    }
    const int channels = colour == 6 ? 4 : 3;
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const Bytes raw = Inflate(idat, (stride + 1) * static_cast<std::size_t>(height));
    if (raw.size() < (stride + 1) * static_cast<std::size_t>(height)) {
        throw Failure("too few pixels");
    }
    Image img;
    img.width = width;
    img.height = height;
    img.alpha = colour == 6;
    img.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    Bytes prev(stride, 0);
    Bytes line(stride);
    for (int y = 0; y < height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * (stride + 1);
        const unsigned filter = raw[at];
        const auto n = static_cast<std::size_t>(channels);
        for (std::size_t x = 0; x < stride; ++x) {
            const int a = x >= n ? line[x - n] : 0;
            const int up = prev[x];
            const int c = x >= n ? prev[x - n] : 0;
            int predictor = 0;
            if (filter == 1) {
                predictor = a;
            } else if (filter == 2) {
                predictor = up;
            } else if (filter == 3) {
                predictor = (a + up) / 2;
            } else if (filter == 4) {
                const int p = a + up - c;
                const int pa = std::abs(p - a);
                const int pb = std::abs(p - up);
                const int pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
            } else if (filter != 0) {
                throw Failure("bad PNG filter");
            }
            line[x] = static_cast<unsigned char>(raw[at + 1 + x] + predictor);
        }
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &line[static_cast<std::size_t>(x) * n];
            const std::uint32_t alpha = channels == 4 ? p[3] : 0xFFU;
            img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] =
                (alpha << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
        prev = line;
    }
    return img;
}

// Chooses the reader by the first two bytes and not by the file's extension; what is not BMP goes
// to ReadPng, which tests the signature itself. The decoders do not know the path, so it is put in
// front of their message here.
Image ReadPicture(const std::string& path) {
    try {
        const Bytes b = ReadFile(path);
        if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
            return ReadBmp(b);
        }
        return ReadPng(b);
    } catch (const Failure& e) {
        throw Failure(path + ": " + e.what());
    }
}

// --- text -----------------------------------------------------------------------------

// A C++ string literal of the bytes: every byte that is not plain printable ASCII as an
// octal escape, so the source is the same whatever the build machine's locale.
std::string Literal(const std::string& text) {
    std::string s = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u >= 0x20 && u < 0x7F && c != '?') { // '?' could begin a trigraph
            s += c;
        } else {
            // Always three octal digits, the most an escape can take, so a digit that follows in
            // the text is not drawn into it. Byte 0xC3 becomes \303, and a question mark becomes
            // \077.
            const char digits[] = {'\\', static_cast<char>('0' + (u >> 6)),
                                   static_cast<char>('0' + ((u >> 3) & 7)),
                                   static_cast<char>('0' + (u & 7)), '\0'};
            s += digits;
        }
    }
    return s + "\"";
}

std::string Rect(const mj::TRect& r) {
    std::ostringstream s;
    s << '{' << r.Left << ", " << r.Top << ", " << r.Width << ", " << r.Height << '}';
    return s.str();
}

const char* Bool(bool b) { return b ? "true" : "false"; }

// The layout as the values it stands for, read and checked here with the game's own
// ParseLayout: a layout the game would refuse stops the build with its reason, and the
// program starts without reading any text.
void StoreLayout(const std::string& in, const std::string& out) {
    const Bytes json = ReadFile(in);
    mj::Layout l;
    try {
        l = mj::ParseLayout(
            std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
    } catch (const std::exception& e) {
        throw Failure(in + ": " + e.what());
    }
    std::ostringstream s;
    const mj::FormSpec& f = l.Form;
    // The form's fields are written by name, while images, labels, bars and timers go by position.
    // A change to the order of fields in any of these structs has to be followed here, since even
    // named initialisers must keep the order of declaration.
    s << "// Made at build time from " << std::filesystem::path(in).filename().string()
      << "; edit that file instead.\n#include \"shell/stored_layout.h\"\n\nnamespace mj {\n\n"
      << "Layout LoadStoredLayout() {\n    Layout l;\n"
      << "    l.Form = {.Name = " << Literal(f.Name) << ", .ClassName = " << Literal(f.ClassName)
      << ", .Caption = " << Literal(f.Caption) << ",\n              .Bounds = " << Rect(f.Bounds)
      << ", .FontName = " << Literal(f.FontName) << ", .FontHeight = " << f.FontHeight
      << ",\n              .PixelsPerInch = " << f.PixelsPerInch
      << ", .TextHeight = " << f.TextHeight << ", .AutoScroll = " << Bool(f.AutoScroll)
      << ",\n              .Events = {";
    for (const auto& [event, handler] : f.Events) {
        // Every entry ends in a comma, the last one too: C++ allows that in a braced list, and an
        // empty list needs no special case.
        s << "{" << Literal(event) << ", " << Literal(handler) << "}, ";
    }
    s << "}};\n    l.Images = {\n";
    for (const mj::ImageSpec& i : l.Images) {
        s << "        {" << Literal(i.Name) << ", " << Rect(i.Bounds) << ", {"
          << Literal(i.Looks.Picture) << ", " << Bool(i.Looks.AutoSize) << ", "
          << Bool(i.Looks.Transparent) << "}},\n";
    }
    s << "    };\n    l.Labels = {\n";
    for (const mj::LabelSpec& i : l.Labels) {
        s << "        {" << Literal(i.Name) << ", " << Rect(i.Bounds) << ", " << Literal(i.Caption)
          << ", " << Bool(i.AutoSize) << "},\n";
    }
    s << "    };\n    l.ProgressBars = {\n";
    for (const mj::ProgressBarSpec& i : l.ProgressBars) {
        s << "        {" << Literal(i.Name) << ", " << Rect(i.Bounds) << ", " << i.Min << ", "
          << i.Max << ", " << i.Position << "},\n";
    }
    s << "    };\n    l.Timers = {\n";
    for (const mj::TimerSpec& i : l.Timers) {
        s << "        {" << Literal(i.Name) << ", " << i.Interval << ", " << Bool(i.Enabled) << ", "
          << Literal(i.OnTimer) << "},\n";
    }
    s << "    };\n    l.ControlOrder = {";
    for (const std::string& name : l.ControlOrder) {
        s << Literal(name) << ", ";
    }
    s << "};\n    return l;\n}\n\n} // namespace mj\n";
    // Written only when the whole text is ready, so a refused layout leaves an earlier output file
    // as it was.
    WriteFile(out, s.str());
}

// --- pictures -------------------------------------------------------------------------

// Opaque pictures are cut into strips of this many columns; the window shows about 700 of
// the background's 957.
constexpr int kStripWidth = 64;

// One picture ready to be written out, in the form the layout asked for. A file shown both
// transparent and plain makes two of these, told apart by keyed and by the suffix of the symbol.
struct Stored {
    std::string file;
    bool keyed;
    mj::stored::Pixels pixels;
    Image image;
    // Columns in each strip of the raw form. Keyed pictures and those with an alpha channel have
    // their full width here, which makes them a single strip.
    int stripWidth;
    std::string symbol;
};

std::string SymbolFor(const std::string& file, bool keyed) {
    std::string s = "kPixels_";
    for (char c : file) {
        // Whatever is not an ASCII letter or digit becomes an underscore, as the result has to be
        // a C++ identifier: monster.bmp stored keyed becomes kPixels_monster_bmp_keyed.
        s.push_back(
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_');
    }
    return s + (keyed ? "_keyed" : "_as_stored");
}

Stored Prepare(const std::string& dir, const std::string& file, bool keyed) {
    Image img = ReadPicture(dir + "/" + file);
    if (keyed) {
        // Keying comes first because it settles which pixels are transparent, and premultiplying
        // needs the final alpha.
        mj::KeyOnBottomLeft(img.pixels.data(), img.width, img.height);
        mj::Premultiply(img.pixels.data(), img.pixels.size());
        // The width is copied out first: the braces below are evaluated from left to right, so img
        // has already been moved from when the strip width is reached.
        const int w = img.width;
        return {file, true, Pixels::Argb32Premultiplied, std::move(img), w, SymbolFor(file, true)};
    }
    // Goes by the alpha channel of the file, not by the pixel values: an RGBA picture that happens
    // to be opaque everywhere is still stored as Argb32.
    if (img.alpha) {
        const int w = img.width;
        return {file, false, Pixels::Argb32, std::move(img), w, SymbolFor(file, false)};
    }
    return {file, false, Pixels::Rgb32, std::move(img), kStripWidth, SymbolFor(file, false)};
}

// The bytes as one string literal in octal escapes, which never run into the next byte.
void WriteBytes(std::ostringstream& out, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A new quoted piece starts after every 64 bytes to keep the source lines short; the
        // compiler joins neighbouring literals into one.
        if (i % 64 == 0) {
            out << (i == 0 ? "    \"" : "\"\n    \"");
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\%03o",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
        out << escape;
    }
    out << "\"";
}

// Straight alpha from a premultiplied word, each colour c * 255 / a rounded half up (PNG has
// no premultiplied form); opaque and fully transparent words as they are.
std::array<unsigned, 4> StraightBytes(std::uint32_t p, bool premultiplied) {
    const unsigned a = p >> 24;
    std::array<unsigned, 4> rgba{(p >> 16) & 0xFFU, (p >> 8) & 0xFFU, p & 0xFFU, a};
    // Alpha 0 would divide by zero, and 255 changes nothing. Otherwise colour 64 at alpha 128
    // stands for 127.5 and comes out as (2 * 255 * 64 + 128) / 256 = 128. The cap holds for a word
    // whose colour is larger than its alpha.
    if (premultiplied && a != 0 && a != 255) {
        for (int k = 0; k < 3; ++k) {
            rgba[k] = std::min(255U, (2 * 255 * rgba[k] + a) / (2 * a));
        }
    }
    return rgba;
}

void PutBig32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFFU));
    }
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so those two are joined first.
    // IEND has no data and still gets a length of 0 and a checksum.
    const std::string body = type + data;
    png += body;
    PutBig32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                   static_cast<uInt>(body.size()))));
}

// A PNG of 8 bits a channel, its rows unfiltered and compressed at zlib's best: the tiled
// earth and the flat colours of these pictures compress best so (each of PNG's filters, and
// the usual rule of thumb choosing one a row, came out larger for every one of them).
std::string EncodePng(const Image& img, bool premultiplied) {
    // Decided by the pixels themselves and not by the alpha flag of the image, so a keyed picture
    // in which nothing is transparent is written as RGB.
    const bool opaque = std::all_of(img.pixels.begin(), img.pixels.end(),
                                    [](std::uint32_t p) { return (p >> 24) == 0xFFU; });
    const int channels = opaque ? 3 : 4;
    std::vector<unsigned char> rows;
    rows.reserve((static_cast<std::size_t>(img.width) * channels + 1) *
                 static_cast<std::size_t>(img.height));
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        if (i % static_cast<std::size_t>(img.width) == 0) {
            rows.push_back(0); // the row's filter: none
        }
        const auto rgba = StraightBytes(img.pixels[i], premultiplied);
        rows.insert(rows.end(), rgba.begin(), rgba.begin() + channels);
    }
    // Goes in as the room available, the worst case for this input, and comes back from compress2
    // as the length really used; hence the resize afterwards.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string idat(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(idat.data()), &size, rows.data(),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw Failure("cannot compress a picture");
    }
    idat.resize(size);
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(img.width));
    PutBig32(header, static_cast<std::uint32_t>(img.height));
    // Bit depth 8, colour type 2 or 6, then zeros for the compression method, the filter method
    // and no interlacing. Built from a list of characters, because a string literal would end at
    // the first null.
    header += std::string{'\x08', static_cast<char>(opaque ? 2 : 6), '\0', '\0', '\0'};
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", "");
    return png;
}

std::string PicturesSource(const std::vector<Stored>& stored, bool png) {
    std::ostringstream out;
    out << "// Made at build time by mj_store from the pictures in assets/; edit those instead.\n"
           "#include <cstring>\n\n#include \"shell/stored_pictures.h\"\n\nnamespace {\n\n";
    for (const Stored& s : stored) {
        const Image& img = s.image;
        std::string bytes;
        if (png) {
            bytes = EncodePng(img, s.pixels == Pixels::Argb32Premultiplied);
        }
        // Raw pixels go strip by strip from the left, each strip with all its rows before the next
        // begins. A picture 957 wide makes 14 strips of 64 columns and a last one of 61. As PNG
        // the picture stays in one piece and this loop is skipped.
        for (int x = 0; !png && x < img.width; x += s.stripWidth) {
            const int w = std::min(s.stripWidth, img.width - x);
            for (int y = 0; y < img.height; ++y) {
                for (int i = 0; i < w; ++i) {
                    const std::uint32_t p = img.pixels[static_cast<std::size_t>(y) *
                                                           static_cast<std::size_t>(img.width) +
                                                       static_cast<std::size_t>(x + i)];
                    // Little-endian words, whatever the build machine's order.
                    for (int k = 0; k < 4; ++k) {
                        bytes.push_back(static_cast<char>((p >> (8 * k)) & 0xFFU));
                    }
                }
            }
        }
        // One byte more for the literal's closing null.
        out << "alignas(64) const unsigned char " << s.symbol << "[" << bytes.size() + 1 << "] =\n";
        WriteBytes(out, bytes);
        out << ";\n\n";
    }
    out << "} // namespace\n\nnamespace mj::stored {\n\n";
    // An array cannot be empty: a build without pictures holds one unused entry.
    out << "const Picture kPictures[] = {\n";
    for (const Stored& s : stored) {
        // In PNG form the bytes are straight alpha whatever they were before, so the kind kept in
        // the entry is replaced by Png, and below the strip width by the full width.
        const char* pixels = png                          ? "Png"
                             : s.pixels == Pixels::Rgb32  ? "Rgb32"
                             : s.pixels == Pixels::Argb32 ? "Argb32"
                                                          : "Argb32Premultiplied";
        out << "    {\"" << s.file << "\", Form::" << (s.keyed ? "Keyed" : "AsStored")
            << ", Pixels::" << pixels << ", " << s.image.width << ", " << s.image.height << ", "
            << (png ? s.image.width : s.stripWidth) << ", " << s.symbol << "},\n";
    }
    if (stored.empty()) {
        out << "    {\"\", Form::AsStored, Pixels::Rgb32, 0, 0, 1, nullptr},\n";
    }
    // The count comes from the list and not from the array, so it is 0 when only the placeholder
    // is there and Find does not look at it.
    out << "};\nconst std::size_t kPictureCount = " << stored.size()
        << ";\n\nconst Picture* Find(const char* file, Form form) {\n"
           "    for (std::size_t i = 0; i < kPictureCount; ++i) {\n"
           "        if (kPictures[i].form == form && std::strcmp(kPictures[i].file, file) == 0) {\n"
           "            return &kPictures[i];\n        }\n    }\n    return nullptr;\n}\n\n"
           "} // namespace mj::stored\n";
    return out.str();
}

std::string DepPath(const std::string& path) {
    std::string s;
    for (char c : std::filesystem::absolute(path).lexically_normal().string()) {
        if (c == ' ' || c == '#' || c == '$') {
            s.push_back(c == '$' ? '$' : '\\');
        }
        s.push_back(c);
    }
    return s;
}

// The first input is the layout and the rest are extra files. Everything is read and decoded
// before the first write, so a bad picture leaves both output files untouched. With no inputs the
// source has no pictures and the dependency rule has nothing after its colon.
void StorePictures(const std::string& out, const std::string& depfile,
                   const std::vector<std::string>& inputs, bool png) {
    std::vector<Stored> stored;
    std::vector<std::string> read;
    if (!inputs.empty()) {
        const std::string& layoutFile = inputs.front();
        const std::string dir = std::filesystem::path(layoutFile).parent_path().string();
        const Bytes json = ReadFile(layoutFile);
        read.push_back(layoutFile);
        mj::Layout layout;
        try {
            layout = mj::ParseLayout(
                std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
        } catch (const std::exception& e) {
            throw Failure(layoutFile + ": " + e.what());
        }
        const auto have = [&stored](const std::string& file, bool keyed) {
            return std::any_of(stored.begin(), stored.end(),
                               [&](const Stored& s) { return s.file == file && s.keyed == keyed; });
        };
        // In the layout's order; two pictures showing one file the same way store it once.
        for (const mj::ImageSpec& image : layout.Images) {
            const std::string& file = image.Looks.Picture;
            if (!have(file, image.Looks.Transparent)) {
                stored.push_back(Prepare(dir, file, image.Looks.Transparent));
                read.push_back(dir + "/" + file);
            }
        }
        // Tested before the extra files are added, as they would hide a layout that shows nothing.
        if (stored.empty()) {
            throw Failure(layoutFile + " names no picture");
        }
        for (std::size_t i = 1; i < inputs.size(); ++i) {
            const std::filesystem::path extra(inputs[i]);
            stored.push_back(
                Prepare(extra.parent_path().string(), extra.filename().string(), false));
            read.push_back(inputs[i]);
        }
    }
    WriteFile(out, PicturesSource(stored, png));
    std::string deps = DepPath(out) + ":";
    for (const std::string& r : read) {
        // Each name goes on a line of its own, the backslash before the line break carrying the
        // rule on.
        deps += " \\\n  " + DepPath(r);
    }
    WriteFile(depfile, deps + "\n");
}

// --- icon -----------------------------------------------------------------------------

// Box filter to size x size, weighting colour by alpha so transparent pixels do not darken
// the edges. Words 0xAARRGGBB in, the same out.
std::vector<std::uint32_t> Shrink(const Image& img, int size) {
    // The size must not exceed the picture's width or height, or some box would be empty and n
    // zero in the division below; StoreIcon sees to that.
    std::vector<std::uint32_t> out;
    for (int ty = 0; ty < size; ++ty) {
        // The end of one box is the start of the next, so each pixel counts exactly once even when
        // the sizes do not divide. From 64 rows to 48 the boxes take 1, 1 and 2 rows in turn.
        const int y0 = ty * img.height / size;
        const int y1 = (ty + 1) * img.height / size;
        for (int tx = 0; tx < size; ++tx) {
            const int x0 = tx * img.width / size;
            const int x1 = (tx + 1) * img.width / size;
            std::uint64_t r = 0;
            std::uint64_t g = 0;
            std::uint64_t b = 0;
            std::uint64_t alpha = 0;
            std::uint64_t n = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t p = img.pixels[static_cast<std::size_t>(y) *
                                                           static_cast<std::size_t>(img.width) +
                                                       static_cast<std::size_t>(x)];
                    const std::uint32_t a = p >> 24;
                    // An opaque red pixel beside a fully transparent one gives a red of 255 * 255
                    // / 255 = 255 at alpha 255 / 2 = 127: the edge turns fainter but keeps its
                    // colour.
                    r += ((p >> 16) & 0xFFU) * a;
                    g += ((p >> 8) & 0xFFU) * a;
                    b += (p & 0xFFU) * a;
                    alpha += a;
                    ++n;
                }
            }
            const auto avg = [alpha](std::uint64_t c) { return alpha != 0 ? c / alpha : 0; };
            out.push_back(static_cast<std::uint32_t>(((alpha / n) << 24) | (avg(r) << 16) |
                                                     (avg(g) << 8) | avg(b)));
        }
    }
    return out;
}

// Writes the lowest bytes of v, low one first, and drops the rest. A pixel word 0xAARRGGBB thus
// comes out as blue, green, red, alpha, the order a 32-bit bitmap wants.
void PutLe(std::string& s, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFFU));
    }
}

// A 32-bit BGRA bitmap, bottom-up, with its AND mask, as an icon entry holds it.
std::string IconEntry(int size, const std::vector<std::uint32_t>& pixels) {
    std::string d;
    PutLe(d, 40, 4);
    PutLe(d, static_cast<std::uint32_t>(size), 4);
    // In an icon the header's height counts the colour rows and the mask rows together, hence
    // twice the size.
    PutLe(d, static_cast<std::uint32_t>(size * 2), 4);
    PutLe(d, 1, 2);
    PutLe(d, 32, 2);
    // The six header fields left over, all zero; they bring the header to the 40 bytes stated in
    // its first field.
    for (int i = 0; i < 6; ++i) {
        PutLe(d, 0, 4);
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            PutLe(d, pixels[static_cast<std::size_t>(y * size + x)], 4);
        }
    }
    // One bit a pixel, each row padded to four bytes: 48 pixels need 6 bytes and take 8.
    const int maskStride = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::string bits(static_cast<std::size_t>(maskStride), '\0');
        for (int x = 0; x < size; ++x) {
            // A set mask bit means that the pixel is not drawn. Only fully transparent pixels get
            // one; partly transparent ones are left to the alpha channel. The leftmost pixel is
            // the highest bit: column 10 is bit 0x20 of byte 1.
            if ((pixels[static_cast<std::size_t>(y * size + x)] >> 24) == 0) {
                bits[static_cast<std::size_t>(x / 8)] =
                    static_cast<char>(bits[static_cast<std::size_t>(x / 8)] | (0x80 >> (x % 8)));
            }
        }
        d += bits;
    }
    return d;
}

void StoreIcon(const std::string& in, const std::string& out) {
    const Image img = ReadPicture(in);
    std::vector<std::pair<int, std::string>> entries;
    for (int size : {64, 48, 32, 24, 16}) {
        // Sizes larger than the picture are left out, which also keeps to the condition Shrink
        // sets. At the picture's own size the pixels are taken over as they are.
        if (size <= std::min(img.width, img.height)) {
            const bool whole = size == img.width && size == img.height;
            entries.emplace_back(size, IconEntry(size, whole ? img.pixels : Shrink(img, size)));
        }
    }
    std::string ico;
    // The file's header: a reserved zero, type 1 for an icon, and the number of entries.
    PutLe(ico, 0, 2);
    PutLe(ico, 1, 2);
    PutLe(ico, static_cast<std::uint32_t>(entries.size()), 2);
    // The pictures start behind the 6-byte header and 16 bytes for each entry: with all five sizes
    // the first is at 86. It is 40 + 16384 + 512 = 16936 bytes long, so the second is at 17022.
    // The loop that appends the data must keep the order of the entries.
    auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const auto& [size, data] : entries) {
        // The field is a single byte in which 0 stands for 256, and the remainder gives just that.
        PutLe(ico, static_cast<std::uint32_t>(size % 256), 1);
        PutLe(ico, static_cast<std::uint32_t>(size % 256), 1);
        PutLe(ico, 0, 2);
        PutLe(ico, 1, 2);
        PutLe(ico, 32, 2);
        PutLe(ico, static_cast<std::uint32_t>(data.size()), 4);
        PutLe(ico, offset, 4);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& entry : entries) {
        ico += entry.second;
    }
    WriteFile(out, ico);
}

// A #rrggbb colour as an opaque pixel.
std::uint32_t Colour(const std::string& text) {
    std::size_t used = 0;
    unsigned long rgb = 0;
    if (text.size() == 7 && text[0] == '#') {
        try {
            rgb = std::stoul(text.substr(1), &used, 16);
        } catch (const std::exception&) {
            used = 0;
        }
    }
    if (used != 6) {
        throw Failure("png-icon: bad colour " + text + " (#rrggbb)");
    }
    return 0xFF000000U | static_cast<std::uint32_t>(rgb);
}

// Straight-alpha pixel p laid on the opaque ground.
std::uint32_t Over(std::uint32_t p, std::uint32_t ground) {
    const std::uint32_t a = p >> 24;
    std::uint32_t out = 0xFF000000U;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (p >> shift) & 0xFFU;
        const std::uint32_t g = (ground >> shift) & 0xFFU;
        out |= ((c * a + g * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

void StorePngIcon(const std::string& in, const std::string& sizeText, const std::string& out,
                  const std::string& groundText) {
    const Image img = ReadPicture(in);
    std::size_t used = 0;
    int size = 0;
    try {
        size = std::stoi(sizeText, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != sizeText.size() || size < 1 || size > 4096) {
        throw Failure("png-icon: bad size " + sizeText);
    }
    const int times = size / std::max(img.width, img.height);
    if (times < 1) {
        throw Failure("png-icon: " + in + " is larger than " + sizeText);
    }
    const int left = (size - img.width * times) / 2;
    const int top = (size - img.height * times) / 2;
    Image icon;
    icon.width = size;
    icon.height = size;
    icon.alpha = true;
    icon.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    for (int y = 0; y < img.height * times; ++y) {
        for (int x = 0; x < img.width * times; ++x) {
            icon.pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(size) +
                        static_cast<std::size_t>(left + x)] =
                img.pixels[static_cast<std::size_t>(y / times) *
                               static_cast<std::size_t>(img.width) +
                           static_cast<std::size_t>(x / times)];
        }
    }
    if (!groundText.empty()) {
        const std::uint32_t ground = Colour(groundText);
        for (std::uint32_t& p : icon.pixels) {
            p = Over(p, ground);
        }
        icon.alpha = false;
    }
    WriteFile(out, EncodePng(icon, false));
}

void StoreKeyCodes(const std::string& out) {
    const std::pair<const char*, mj::Word> keys[] = {
        {"Space", mj::vk::Space}, {"Left", mj::vk::Left}, {"Up", mj::vk::Up},
        {"Right", mj::vk::Right}, {"Down", mj::vk::Down},
    };
    std::string json = "{";
    for (const auto& [name, code] : keys) {
        json +=
            (json.size() > 1 ? ", \"" : "\"") + std::string(name) + "\": " + std::to_string(code);
    }
    WriteFile(out, json + "}\n");
}

int Usage() {
    std::fputs("usage: mj_store layout IN.json OUT.cpp\n"
               "       mj_store pictures [--png] OUT.cpp DEPFILE [LAYOUT.json [EXTRA...]]\n"
               "       mj_store icon IN.png OUT.ico\n"
               "       mj_store png-icon IN.png SIZE OUT.png [GROUND]\n"
               "       mj_store key-codes OUT.json\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "layout") {
            StoreLayout(args[1], args[2]);
        } else if (args.size() >= 4 && args[0] == "pictures" && args[1] == "--png") {
            StorePictures(args[2], args[3], {args.begin() + 4, args.end()}, true);
        } else if (args.size() >= 3 && args[0] == "pictures") {
            StorePictures(args[1], args[2], {args.begin() + 3, args.end()}, false);
        } else if (args.size() == 3 && args[0] == "icon") {
            StoreIcon(args[1], args[2]);
        } else if ((args.size() == 4 || args.size() == 5) && args[0] == "png-icon") {
            StorePngIcon(args[1], args[2], args[3], args.size() == 5 ? args[4] : "");
        } else if (args.size() == 2 && args[0] == "key-codes") {
            StoreKeyCodes(args[1]);
        } else {
            return Usage();
        }
    } catch (const Failure& e) {
        std::fprintf(stderr, "mj_store: %s\n", e.what());
        return 1;
    }
    return 0;
}
