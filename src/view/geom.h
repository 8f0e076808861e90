// Points, rectangles and colours of the battle view's drawing, in canvas
// units with y growing downward.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace qv::view {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(double k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(double k) const { return {x / k, y / k}; }
    constexpr bool operator==(const Vec2&) const = default;
    double length() const { return std::sqrt(x * x + y * y); }
    bool finite() const { return std::isfinite(x) && std::isfinite(y); }
};

struct Rect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;

    constexpr bool operator==(const Rect&) const = default;
    constexpr double right() const { return x + w; }
    constexpr double bottom() const { return y + h; }
    constexpr bool empty() const { return w <= 0.0 || h <= 0.0; }
    constexpr Rect grown(double d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
};

// RGBA with channels from 0 to 1. A colour that multiplies a texture may
// have channels above 1: those brighten.
struct Color {
    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
    double a = 1.0;

    constexpr bool operator==(const Color&) const = default;
    constexpr Color alpha(double new_a) const { return {r, g, b, new_a}; }
    constexpr Color times_alpha(double k) const { return {r, g, b, a * k}; }
    constexpr Color scaled(double k) const { return {r * k, g * k, b * k, a}; }
    // Each channel moved towards 1 by the fraction k.
    constexpr Color lightened(double k) const {
        return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a};
    }
    // "rrggbb" or "#rrggbb"; white for anything else.
    static Color hex(std::string_view text, double a = 1.0);
    static constexpr Color white(double a = 1.0) { return {1, 1, 1, a}; }
};

constexpr double PI = 3.14159265358979323846;

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
// Cubic Hermite step of the clamped position between the two edges.
inline double smoothstep(double e0, double e1, double x) {
    const double span = e1 - e0;
    const double t = span == 0.0 ? (x < e0 ? 0.0 : 1.0) : clamp01((x - e0) / span);
    return t * t * (3 - 2 * t);
}
inline double fract(double v) { return v - std::floor(v); }

}  // namespace qv::view
