// Cutting fighter strips: frame counts and the shared crop, the margin and
// the empty-frame rule, the portrait square, a failed load that is not
// kept, and the per-pixel looks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "ui/items/sprite_strip.h"
#include "view/assets.h"

namespace {

using qv::ui::SpriteStrip;

// `frames` squares of `side` px; frame i has an opaque box at x 10 + 2i, y 20..39 (none when listed in `empty`).
QImage strip(int frames, int side, std::initializer_list<int> empty = {}) {
    QImage img(frames * side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    for (int i = 0; i < frames; ++i) {
        if (std::find(empty.begin(), empty.end(), i) != empty.end()) continue;
        g.fillRect(QRect(i * side + 10 + 2 * i, 20, 12, 20), QColor(200, 100, 50));
    }
    return img;
}

TEST(SpriteStrip, CutTable) {
    struct Case {
        QImage image;
        SpriteStrip::Options options;
        int frames;
        QSize size;
    };
    const Case cases[] = {
        {strip(4, 64), SpriteStrip::PLAIN, 4, {12 + 6, 20}},       // union of the shifted boxes
        {strip(4, 64), SpriteStrip::DETAILS, 4, {40, 44}},  // 12 px around, cut at the left edge
        {strip(3, 64, {1}), SpriteStrip::PLAIN, 3, {12 + 4, 20}},  // an empty frame adds nothing
        {strip(3, 64, {1}), SpriteStrip::DETAILS, 0, {}},          // ... or spoils the strip
        {strip(3, 64, {0, 1, 2}), SpriteStrip::PLAIN, 0, {}},      // all transparent
        {QImage(450, 100, QImage::Format_ARGB32_Premultiplied), SpriteStrip::PLAIN, 0, {}},  // no multiple
        {QImage(), SpriteStrip::PLAIN, 0, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto frames = SpriteStrip::cut(cases[i].image, cases[i].options);
        ASSERT_EQ(int(frames.size()), cases[i].frames) << i;
        for (const QImage& f : frames) EXPECT_EQ(f.size(), cases[i].size) << i;
    }
    // The margin stops at the frame square.
    QImage edge(64, 64, QImage::Format_ARGB32_Premultiplied);
    edge.fill(Qt::transparent);
    edge.setPixelColor(2, 2, Qt::red);
    const auto f = SpriteStrip::cut(edge, SpriteStrip::DETAILS);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].size(), QSize(15, 15));
}

TEST(SpriteStrip, PortraitOfTheFirstSquare) {
    // 450 x 100 gives no frames but a portrait cut from the first 100 x 100 square.
    QImage wide(450, 100, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::transparent);
    QPainter(&wide).fillRect(QRect(30, 40, 20, 10), Qt::white);
    QPainter(&wide).fillRect(QRect(200, 0, 40, 100), Qt::white);  // outside the first square
    EXPECT_TRUE(SpriteStrip::cut(wide).empty());
    EXPECT_EQ(SpriteStrip::portrait(wide).size(), QSize(20, 10));
    // Transparent: the whole square.
    QImage clear(128, 64, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_EQ(SpriteStrip::portrait(clear).size(), QSize(64, 64));
    EXPECT_TRUE(SpriteStrip::portrait(QImage()).isNull());
}

TEST(SpriteStrip, FailedLoadIsRetried) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("qv_sprite_" + std::to_string(::getpid()));
    fs::create_directories(root / "assets/fighters");
    qv::view::Assets::set_root(root);
    SpriteStrip::forget();
    EXPECT_TRUE(SpriteStrip::frames("late_hero", "idle").empty());
    EXPECT_EQ(SpriteStrip::cached_strips(), 0);
    ASSERT_TRUE(strip(2, 64).save(QString::fromStdString((root / "assets/fighters/late_hero_idle.png").string())));
    qv::view::Assets::forget();
    EXPECT_EQ(SpriteStrip::frames("late_hero", "idle").size(), 2u);
    EXPECT_EQ(SpriteStrip::cached_strips(), 1);
    SpriteStrip::forget();
    qv::view::Assets::set_root({});
    fs::remove_all(root);
}

TEST(SpriteStrip, BrightAndGrey) {
    QImage px(2, 1, QImage::Format_ARGB32_Premultiplied);
    px.setPixel(0, 0, qRgba(100, 100, 100, 255));
    px.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage b = SpriteStrip::bright(px);
    // The shared colour multiply: factors in 1/256 steps, the product cut
    // (100 x 1.45 -> 144, x 1.42 -> 142, x 1.38 -> 137).
    EXPECT_EQ(qRed(b.pixel(0, 0)), 144);
    EXPECT_EQ(qGreen(b.pixel(0, 0)), 142);
    EXPECT_EQ(qBlue(b.pixel(0, 0)), 137);
    EXPECT_EQ(qAlpha(b.pixel(1, 0)), 0);
    QImage red(1, 1, QImage::Format_ARGB32_Premultiplied);
    red.setPixel(0, 0, qRgba(255, 0, 0, 255));
    const QImage g = SpriteStrip::grey(red, 1.0);
    EXPECT_EQ(qRed(g.pixel(0, 0)), 54);  // 0.2126 x 255
    EXPECT_EQ(qGreen(g.pixel(0, 0)), 54);
    EXPECT_EQ(SpriteStrip::grey(red, 0.0).pixel(0, 0), red.pixel(0, 0));
    // Saturation clamps at the pixel's alpha (premultiplied).
    QImage half(1, 1, QImage::Format_ARGB32_Premultiplied);
    half.setPixel(0, 0, qRgba(120, 10, 10, 128));
    EXPECT_LE(qRed(SpriteStrip::bright(half).pixel(0, 0)), 128);
}

}  // namespace
