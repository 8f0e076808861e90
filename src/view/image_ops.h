// Picture inspection and small per-pixel operations: the opaque bounding box
// of a picture or a region of it, copying and frame flipping, per-pixel
// adjustment, and the rim and white copies of a fighter strip.
#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

namespace qv::view {

struct Rgba {
    double r, g, b, a;
};

class ImageOps {
public:
    // Bounding box of the pixels with alpha above `min_alpha` (0..255) inside
    // the region (the whole picture when the region is empty); none when no
    // pixel qualifies. The box is in picture coordinates.
    static std::optional<QRect> opaque_bounds(const QImage& image, QRect region = {},
                                              int min_alpha = 0);
    // A copy of the region (clipped to the picture).
    static QImage copy_region(const QImage& image, const QRect& region);
    // Every square frame (side = picture height) mirrored left to right in
    // place, so the frame order stays the same.
    static QImage flip_frames(const QImage& strip);
    // Each pixel, unpremultiplied, through fn; channels clamped to 0..1.
    static QImage adjusted(const QImage& image, const std::function<Rgba(Rgba)>& fn);
    // Every pixel mid grey, alpha kept.
    static QImage rim_copy(const QImage& image);
    // Opaque white wherever alpha is not 0, transparent elsewhere.
    static QImage white_copy(const QImage& image);
    // Colour multiply of every pixel (factors above 1 brighten, clamped).
    static QImage multiplied(const QImage& image, double r, double g, double b);
    // The same pixels in a picture of their own. A picture a painter has
    // drawn on keeps that painter's working memory (its stroke and span
    // buffers, about 100 KB once an outline was stroked) for as long as it
    // lives: a picture that is kept should be this copy.
    static QImage without_painter(const QImage& painted);
};

}  // namespace qv::view
