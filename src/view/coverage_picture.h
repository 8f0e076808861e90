// Antialiased shapes rasterized by the program into small pictures at their
// device size. The raster engine hands every antialiased stroke, disc and
// transformed picture draw to its thread pool and waits for it; a picture
// drawn at its own size stays in the painting thread. Each pixel's coverage
// is the area of the pixel inside the shape: exact for one straight edge
// across a pixel, the product of the two edge pairs' areas where a corner
// lies in it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include <optional>

namespace qv::view::coverage {

// Only the rows and columns that the shape may reach: the rest of its box
// would be transparent. A shape that reaches no pixel gives a null image.
struct Picture {
    QImage image;  // premultiplied
    QPoint at;     // its top-left pixel on the device
};

// Pictures larger than this (in pixels) are left to the raster engine.
inline constexpr int MOST_PIXELS = 512 * 512;

// A straight line `width` wide with flat ends, filled with the
// premultiplied colour `rgb` at `alpha`, within `bounds` (the device).
// Points are device pixels. (Chains are left to the engine: where their
// pieces meet, the largest of two coverages falls short of the union.)
std::optional<Picture> line(QPointF from, QPointF to, double width, QRgb rgb, double alpha, const QRect& bounds);

// A disc.
std::optional<Picture> disc(QPointF centre, double radius, QRgb rgb, double alpha, const QRect& bounds);

// A picture (ARGB, premultiplied or not) under an affine map from its pixels to the
// device, sampled bilinearly with its edge pixels repeated (as the raster
// engine samples it); the edge coverage is squared, as the engine's own
// draw clipped to the same outline gives it.
std::optional<Picture> mapped(const QImage& source, const QTransform& to_device, const QRect& bounds);

}  // namespace qv::view::coverage
