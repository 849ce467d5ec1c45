/*
 * Turns shapes into pixels in one row-major array of colours, then encodes that array as a BMP
 * file. The curve helpers produce point lists for the strokes and polygon fills. A stroke is
 * broken down into ellipses and four-sided polygons, and a polygon into horizontal spans. Drawing
 * overwrites what was there, so the order of calls decides what ends up on top. The contour step
 * works on the finished pixels instead: it floods the background from the border and recolours its
 * rim, so it has to follow the shapes it surrounds.
 */
#include "tools/pictures/canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace pictures {

// Gives steps + 1 points, so steps must be at least 1; with 0 the division for t would be 0/0. At
// t = 0.5 the three weights are 0.25, 0.5 and 0.25.
Polyline quadratic(Point p0, Point p1, Point p2, int steps) {
    Polyline out;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double u = 1.0 - t;
        out.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
    }
    return out;
}

Polyline cubic(Point p0, Point p1, Point p2, Point p3, int steps) {
    Polyline out;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double u = 1.0 - t;
        // The weights add up to 1 for every t; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
        out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                      p3 * (t * t * t));
    }
    return out;
}

double sine(double radians) {
    const double turn = 2 * kPi;
    // Takes off the nearest whole number of turns, because the series converges quickly only near
    // zero. For 3π/2 the floor is of 1.25, so one turn goes and -π/2 remains.
    double x = radians - turn * std::floor(radians / turn + 0.5);
    // Taylor series; on [-pi, pi] twenty terms are far below a pixel's worth of error.
    double term = x;
    double sum = x;
    const double x2 = x * x;
    for (int n = 1; n < 20; ++n) {
        // Each term comes from the one before, without powers or factorials: n = 1 gives -x³/6, n
        // = 2 gives x⁵/120.
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double cosine(double radians) { return sine(radians + kPi / 2); }

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Canvas::set(int x, int y, Rgb c) {
    if (contains(x, y)) {
        pixels_[index(x, y)] = c;
    }
}

void Canvas::fillRect(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            set(i, j, c);
        }
    }
}

// Fills the pixels of row y whose centres lie in [x0, x1).
void Canvas::fillSpan(int y, double x0, double x1, Rgb c) {
    // With x0 = 2.5 and x1 = 5.5 this gives pixels 2 to 4. Pixel 5, centred exactly on x1, is left
    // to a span starting there, so shapes sharing an edge neither overlap nor leave a gap.
    const int first = static_cast<int>(std::ceil(x0 - 0.5));
    const int last = static_cast<int>(std::ceil(x1 - 0.5)) - 1;
    for (int x = std::max(first, 0); x <= std::min(last, width_ - 1); ++x) {
        set(x, y, c);
    }
}

void Canvas::fillPolygon(const Polyline& points, Rgb c) {
    if (points.size() < 3) {
        return;
    }
    double top = points[0].y;
    double bottom = points[0].y;
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    const int lastRow = std::min(height_ - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<double> crossings;
    for (int y = firstRow; y <= lastRow; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point a = points[i];
            // The modulo joins the last point back to the first, so callers need not repeat it.
            const Point b = points[(i + 1) % points.size()];
            // Half-open in y, so a corner lying exactly on the sample line counts once where the
            // outline passes through it. Horizontal edges fail both tests, which also keeps the
            // division below from having a zero divisor.
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) {
                crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        // Crossings arrive in edge order and must run left to right before pairing. Sorted as 1,
        // 4, 6, 9 they fill 1 to 4 and 6 to 9, leaving the middle open.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            fillSpan(y, crossings[i], crossings[i + 1], c);
        }
    }
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, Rgb c) {
    if (rx <= 0 || ry <= 0) {
        return;
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ry)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(cy + ry)));
    for (int y = y0; y <= y1; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        const double rest = 1.0 - dy * dy;
        // The row's centre lies above or below the ellipse; the square root would get a negative
        // number.
        if (rest < 0) {
            continue;
        }
        // Half the chord's width at this row. For centre (16.5, 20.5) and both radii 1.5, row 20
        // has dy = 0 and half = 1.5, which fills pixels 15 to 17.
        const double half = rx * std::sqrt(rest);
        // The closed ellipse: a centre exactly on the rim counts as inside.
        const int first = static_cast<int>(std::ceil(cx - half - 0.5));
        const int last = static_cast<int>(std::floor(cx + half - 0.5));
        for (int x = first; x <= last; ++x) {
            set(x, y, c);
        }
    }
}

void Canvas::taperedStroke(const Polyline& points, double startWidth, double endWidth, Rgb c) {
    if (points.empty()) {
        return;
    }
    // Width at each point, by the fraction of the path's length travelled so far.
    std::vector<double> along(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point d = points[i] - points[i - 1];
        along[i] = along[i - 1] + std::sqrt(d.x * d.x + d.y * d.y);
    }
    const double total = along.back();
    auto widthAt = [&](std::size_t i) {
        // A single point, or points that all coincide, have no length; the start width is used
        // then and the stroke becomes a dot. With widths 9 to 5, a point 30 along a path of 40
        // gets 6.
        const double t = total > 0 ? along[i] / total : 0.0;
        return startWidth + (endWidth - startWidth) * t;
    };
    // The discs round off both ends and fill the wedges that open between neighbouring segments at
    // a bend.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double r = widthAt(i) / 2;
        fillEllipse(points[i].x, points[i].y, r, r, c);
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1];
        const Point b = points[i];
        const Point d = b - a;
        const double len = std::sqrt(d.x * d.x + d.y * d.y);
        // A repeated point gives no direction to divide by, and its disc is already drawn.
        if (len == 0) {
            continue;
        }
        // Unit normal to the segment. The corners below go along one side and back along the
        // other, so the quadrilateral does not cross itself.
        const Point n{-d.y / len, d.x / len};
        const double ra = widthAt(i - 1) / 2;
        const double rb = widthAt(i) / 2;
        fillPolygon({a + n * ra, b + n * rb, b - n * rb, a - n * ra}, c);
    }
}

void Canvas::stroke(const Polyline& points, double width, Rgb c) {
    taperedStroke(points, width, width, c);
}

void Canvas::replace(int x, int y, int w, int h, Rgb from, Rgb to) {
    // The rectangle is clipped here because at() does not check its coordinates.
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j) {
        for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) {
            if (at(i, j) == from) {
                set(i, j, to);
            }
        }
    }
}

// The flags are laid out like pixels_, so index() addresses both. Background enclosed by a shape
// is not reached and stays false.
std::vector<bool> Canvas::outside(Rgb background) const {
    std::vector<bool> seen(pixels_.size(), false);
    std::vector<std::pair<int, int>> todo;
    // The bounds test must come first, as the lookups after it are unchecked. Marking a pixel when
    // it is pushed, not when it is popped, keeps it from entering the list twice.
    auto visit = [&](int x, int y) {
        if (contains(x, y) && !seen[index(x, y)] && at(x, y) == background) {
            seen[index(x, y)] = true;
            todo.emplace_back(x, y);
        }
    };
    for (int x = 0; x < width_; ++x) {
        visit(x, 0);
        visit(x, height_ - 1);
    }
    for (int y = 0; y < height_; ++y) {
        visit(0, y);
        visit(width_ - 1, y);
    }
    while (!todo.empty()) {
        // A copy, not a reference: the entry is popped next, and visit may reallocate the vector.
        const auto [x, y] = todo.back();
        todo.pop_back();
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
    return seen;
}

void Canvas::outline(Rgb background, Rgb ring) {
    const std::vector<bool> out = outside(background);
    // Contour pixels are collected first and painted afterwards. Painted during the scan, they
    // would differ from the background and count as drawn for their neighbours, and the ring would
    // spread.
    std::vector<std::size_t> contour;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (!out[index(x, y)]) {
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    touches = contains(x + dx, y + dy) && at(x + dx, y + dy) != background;
                }
            }
            if (touches) {
                contour.push_back(index(x, y));
            }
        }
    }
    for (std::size_t i : contour) {
        pixels_[i] = ring;
    }
}

namespace {

// Writes the lowest byte first whatever the host's byte order: 54 in four bytes becomes 54, 0, 0,
// 0.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace

std::vector<std::uint8_t> Canvas::bmpBytes() const {
    // Rounds the row up to a multiple of 4: a width of 75 needs 225 bytes and takes 228, while 76
    // needs exactly 228.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width_) * 3 + 3) / 4 * 4;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height_);
    const std::uint32_t headerBytes = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(headerBytes + imageBytes);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    putLe(out, headerBytes + imageBytes, 4);
    putLe(out, 0, 4); // two reserved words
    putLe(out, headerBytes, 4);
    // BITMAPINFOHEADER
    putLe(out, 40, 4);
    putLe(out, static_cast<std::uint32_t>(width_), 4);
    putLe(out, static_cast<std::uint32_t>(height_), 4); // positive: rows run bottom-up
    putLe(out, 1, 2);                                   // planes
    putLe(out, 24, 2);                                  // bits per pixel
    putLe(out, 0, 4);                                   // BI_RGB, no compression
    putLe(out, imageBytes, 4);
    putLe(out, 3780, 4); // 96 dots per inch, in pixels per metre
    putLe(out, 3780, 4);
    putLe(out, 0, 4); // no palette
    putLe(out, 0, 4);
    // Starts with the bottom row, as the positive height in the header promises.
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb c = at(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width_) * 3; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

void Canvas::writeBmp(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> bytes = bmpBytes();
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // A failed open ends here too, since the stream stays in its failed state through the write.
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace pictures
