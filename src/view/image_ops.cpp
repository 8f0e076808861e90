/*
 * Scans and rewrites pictures pixel by pixel through raw 32-bit scan lines. The colour operations
 * share one path: convert to plain ARGB32 so that colour is independent of alpha, change a copy of
 * their own, then convert to the premultiplied format for drawing. The input picture is never
 * written to. Flipping only moves whole pixels, so it can work on premultiplied data directly.
 */
#include "view/image_ops.h"

#include <algorithm>
#include <cmath>

namespace qv::view {

namespace {
QImage as_argb(const QImage& image) {
    if (image.format() == QImage::Format_ARGB32) return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}
// Pictures are kept premultiplied: that is the painter's own format, so
// drawing them needs no conversion.
QImage drawable(QImage img) { return img.convertToFormat(QImage::Format_ARGB32_Premultiplied); }
// Clamping comes before rounding, so 1.2 gives 255 instead of overflowing the byte; 0.5 gives 128.
int to_byte(double v) {
    const double c = std::clamp(v, 0.0, 1.0);
    return int(std::lround(c * 255.0));
}
}  // namespace

std::optional<QRect> ImageOps::opaque_bounds(const QImage& image, QRect region, int min_alpha) {
    if (image.isNull()) return std::nullopt;
    const QRect whole = image.rect();
    // A region that was given but lies wholly outside the picture ends as empty here and yields
    // none; it does not fall back to the whole picture.
    region = region.isEmpty() ? whole : region.intersected(whole);
    if (region.isEmpty()) return std::nullopt;
    // Alpha reads the same in both 32-bit layouts.
    const bool direct = image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage img = direct ? image : as_argb(image);
    // The box starts inside out, and x1 stays -1 until a pixel qualifies. Columns are never
    // negative after the clipping, so x1 < 0 later means that nothing was found.
    int x0 = region.right() + 1, y0 = region.bottom() + 1, x1 = -1, y1 = -1;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = region.left(); x <= region.right(); ++x) {
            if (qAlpha(row[x]) > min_alpha) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return std::nullopt;
    // Both corners are inclusive: a single opaque pixel at (3, 5) gives a 1 x 1 box.
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QImage ImageOps::copy_region(const QImage& image, const QRect& region) {
    return image.copy(region.intersected(image.rect()));
}

QImage ImageOps::flip_frames(const QImage& strip) {
    QImage out = drawable(strip).copy();
    const int side = out.height();
    if (side <= 0) return out;
    // A strip 100 wide and 32 high has 3 frames, and its last 4 columns stay unmirrored. A picture
    // narrower than its height counts as one frame; the limit on the end of the reversal then
    // keeps it inside the row.
    const int frames = std::max(1, out.width() / side);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int f = 0; f < frames; ++f) {
            std::reverse(row + f * side, row + std::min(out.width(), (f + 1) * side));
        }
    }
    return out;
}

QImage ImageOps::without_painter(const QImage& painted) { return painted.copy(); }

QImage ImageOps::adjusted(const QImage& image, const std::function<Rgba(Rgba)>& fn) {
    QImage out = as_argb(image).copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            const Rgba in{qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0, qAlpha(p) / 255.0};
            const Rgba o = fn(in);
            row[x] = qRgba(to_byte(o.r), to_byte(o.g), to_byte(o.b), to_byte(o.a));
        }
    }
    return drawable(out);
}

QImage ImageOps::rim_copy(const QImage& image) {
    QImage out = as_argb(image).copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] = qRgba(128, 128, 128, qAlpha(row[x]));
    }
    return drawable(out);
}

QImage ImageOps::white_copy(const QImage& image) {
    QImage out = as_argb(image).copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Even alpha 1 becomes fully opaque, so soft edges turn hard.
            row[x] = qAlpha(row[x]) != 0 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0);
        }
    }
    return drawable(out);
}

QImage ImageOps::multiplied(const QImage& image, double r, double g, double b) {
    QImage out = as_argb(image).copy();
    // Factors are fixed point with 256 standing for 1.0, which leaves a channel unchanged. With
    // 1.5 the factor is 384, and a channel of 200 gives 300, cut to 255. Negative factors count as
    // 0.
    const int fr = int(std::lround(std::max(0.0, r) * 256));
    const int fg = int(std::lround(std::max(0.0, g) * 256));
    const int fb = int(std::lround(std::max(0.0, b) * 256));
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(std::min(255, (qRed(p) * fr) >> 8), std::min(255, (qGreen(p) * fg) >> 8),
                           std::min(255, (qBlue(p) * fb) >> 8), qAlpha(p));
        }
    }
    return drawable(out);
}

}  // namespace qv::view
