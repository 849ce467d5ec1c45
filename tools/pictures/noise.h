#pragma once

// Smooth value noise on a square lattice, for patches of denser and sparser specks.
// Built from integer hashing and a polynomial fade only, so it is the same everywhere.

#include <cmath>
#include <cstdint>

namespace pictures {

class ValueNoise {
public:
    ValueNoise(std::uint64_t seed, double cell) : seed_(seed), cell_(cell) {}

    // In [0, 1].
    double at(double x, double y) const {
        const double gx = x / cell_;
        const double gy = y / cell_;
        const double fx = std::floor(gx);
        const double fy = std::floor(gy);
        const auto ix = static_cast<std::int64_t>(fx);
        const auto iy = static_cast<std::int64_t>(fy);
        const double tx = fade(gx - fx);
        const double ty = fade(gy - fy);
        const double top = lerp(corner(ix, iy), corner(ix + 1, iy), tx);
        const double bottom = lerp(corner(ix, iy + 1), corner(ix + 1, iy + 1), tx);
        return lerp(top, bottom, ty);
    }

private:
    static double fade(double t) { return t * t * (3 - 2 * t); }
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }
    double corner(std::int64_t x, std::int64_t y) const {
        std::uint64_t z = seed_ ^ (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
                          (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }

    std::uint64_t seed_;
    double cell_;
};

} // namespace pictures
