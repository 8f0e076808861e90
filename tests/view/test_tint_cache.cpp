// Tinted copies: only the drawn part of a picture is copied, a pulsing tint
// reuses a few copies, and the cache stays inside its byte bound however
// many tints a long run asks for.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "view/image_ops.h"
#include "view/tint_cache.h"

using qv::view::ImageOps;
using qv::view::Texture;
using qv::view::TintCache;

namespace {

Texture strip(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, 90, 255));
    return std::make_shared<const QImage>(img);
}

}  // namespace

TEST(TintCache, ARegionIsTheSamePixelsAsThatPartOfTheWholeTint) {
    TintCache cache;
    const Texture tex = strip(400, 60);
    const QRect cell(120, 0, 60, 60);
    const Texture part = cache.tinted(tex, 1.25, 0.5, 0.75, cell);
    ASSERT_EQ(part->size(), cell.size());
    const QImage whole = ImageOps::multiplied(*tex, 1.25, 0.5, 0.75);
    EXPECT_EQ(*part, whole.copy(cell));
    // White is the picture itself; a region outside the picture tints all of it.
    EXPECT_EQ(cache.tinted(tex, 1.0, 1.0, 1.0, cell), tex);
    EXPECT_EQ(cache.tinted(tex, 0.5, 0.5, 0.5, QRect(380, 0, 60, 60))->size(), tex->size());
}

TEST(TintCache, APulseReusesItsCopiesAndTheBytesStayBounded) {
    TintCache cache(256, 1u << 20);
    const Texture tex = strip(400, 60);  // 96,000 bytes a whole copy
    // A glow between 0.9 and 1.2 over many frames: a few dozen copies at most.
    for (int f = 0; f < 600; ++f) {
        const double glow = 0.9 + (std::sin(f * 0.13) + 1.0) * 0.15;
        cache.tinted(tex, glow, glow, 0.82 + 0.18 * glow, QRect(0, 0, 60, 60));
    }
    EXPECT_LE(cache.size(), 24u);
    // Whole copies in every colour: never more than the bound (and one entry).
    for (int i = 0; i < 200; ++i) cache.tinted(tex, 0.01 * i, 0.5, 0.5);
    EXPECT_LE(cache.bytes(), std::size_t(1u << 20));
    EXPECT_LE(cache.size(), std::size_t((1u << 20) / 96000) + 1);
    // A copy larger than the whole bound is still handed out.
    const Texture big = strip(1200, 400);
    EXPECT_EQ(cache.tinted(big, 0.5, 0.5, 0.5)->size(), big->size());
    EXPECT_EQ(cache.size(), 1u);
}
