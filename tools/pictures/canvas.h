#pragma once

// A plain true-colour pixel buffer with the few drawing shapes the pictures need.
//
// Every shape is rasterised here, pixel by pixel, instead of through QPainter: the
// committed bitmaps must come out byte for byte the same on every machine and every Qt
// release, and QPainter's aliased rasteriser is free to change between releases. The
// shapes sample at pixel centres, never blend, and use only +, -, *, / and sqrt, which
// IEEE arithmetic rounds the same everywhere.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pictures {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

struct Point {
    double x = 0;
    double y = 0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }

using Polyline = std::vector<Point>;

// Points along a quadratic or cubic Bézier curve, both ends included.
Polyline quadratic(Point p0, Point p1, Point p2, int steps);
Polyline cubic(Point p0, Point p1, Point p2, Point p3, int steps);

// Sine and cosine from a fixed polynomial, so that shapes built on angles do not depend
// on the platform's maths library.
double sine(double radians);
double cosine(double radians);
inline constexpr double kPi = 3.14159265358979323846;

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Rgb at(int x, int y) const { return pixels_[index(x, y)]; }
    // Writes outside the canvas are dropped, so shapes may overhang the edges.
    void set(int x, int y, Rgb c);

    void fillRect(int x, int y, int w, int h, Rgb c);
    // Even-odd fill of a closed polygon; a pixel is inside when its centre is.
    void fillPolygon(const Polyline& points, Rgb c);
    void fillEllipse(double cx, double cy, double rx, double ry, Rgb c);
    // A round-capped line of the given width through all points.
    void stroke(const Polyline& points, double width, Rgb c);
    // A round-capped line whose width changes linearly from the first point to the last.
    void taperedStroke(const Polyline& points, double startWidth, double endWidth, Rgb c);

    // Recolours every pixel of colour `from` inside the rectangle.
    void replace(int x, int y, int w, int h, Rgb from, Rgb to);
    // Marks the pixels of `background` colour that can be reached from the canvas border
    // through 4-neighbours of that same colour: the outside of whatever is drawn.
    std::vector<bool> outside(Rgb background) const;
    // Paints `ring` on every outside pixel that touches a drawn pixel (8-neighbourhood),
    // so a drawn shape gets a closed one-pixel contour against the background.
    void outline(Rgb background, Rgb ring);

    // The 24-bit BMP file: a 14-byte file header, a 40-byte info header, no palette,
    // rows bottom-up in blue-green-red order, each padded to a multiple of 4 bytes.
    std::vector<std::uint8_t> bmpBytes() const;
    void writeBmp(const std::filesystem::path& file) const;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    void fillSpan(int y, double x0, double x1, Rgb c);

    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

} // namespace pictures
