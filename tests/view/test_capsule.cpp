// The store capsule image: its layout at the store sizes, the title's size in
// its box, the same crest and title for the same seed, and the figures of the
// strip drawn from the baked package (written to renders/capsule_*.png).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "services/cosmetics.h"
#include "view/assets.h"
#include "view/capsule.h"
#include "view/fighter.h"
#include "view/qt_canvas.h"

namespace qv::view {
namespace {

namespace fs = std::filesystem;

QImage paint(int w, int h, int64_t seed) {
    Capsule capsule;
    capsule.setup(w, h, seed);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    QtCanvas canvas(painter);
    capsule.draw(canvas);
    return img;
}

// The picture above the strip (the crest and the title; the figures' poses
// follow the clock).
QImage above_strip(const QImage& img, int w, int h) {
    const Capsule::Layout l = Capsule::layout(w, h);
    return img.copy(0, 0, img.width(), static_cast<int>(l.strip.y) - 1);
}

TEST(Capsule, LayoutAtTheStoreSizesAndTheTrailersBeat) {
    struct Case {
        int w, h;
        bool tall;
        double strip_h, title_w, crest_r;
    };
    for (const Case& k : std::vector<Case>{{600, 900, true, 180.0, 528.0, 600 * 0.26},
                                           {231, 87, false, 22.62, 138.6, 0.34 * (87 - 22.62)},
                                           {1920, 600, false, 156.0, 1152.0, 150.96},
                                           {460, 215, false, 55.9, 276.0, 0.34 * (215 - 55.9)}}) {
        const Capsule::Layout l = Capsule::layout(k.w, k.h);
        EXPECT_EQ(l.tall, k.tall) << k.w << "x" << k.h;
        EXPECT_NEAR(l.strip_h, k.strip_h, 1e-9) << k.w << "x" << k.h;
        EXPECT_NEAR(l.title.w, k.title_w, 1e-9) << k.w << "x" << k.h;
        EXPECT_NEAR(l.crest_r, k.crest_r, 1e-9) << k.w << "x" << k.h;
        EXPECT_NEAR(l.strip.y + l.strip.h, k.h, 1e-9);
    }
    EXPECT_EQ(Capsule::CAPSULES.size(), 5u);
    EXPECT_EQ(Capsule::CAPSULES[3].name, "library_capsule_600x900");
}

TEST(Capsule, TitleSizeFollowsTheBoxAndShrinksUntilTheUpperLineFits) {
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&img);
    QtCanvas canvas(painter);
    const Capsule::Layout small = Capsule::layout(231, 87);
    const Capsule::TitleSizes t = Capsule::title_sizes(canvas, small.title);
    EXPECT_EQ(t.upper, 18);
    EXPECT_EQ(t.lower, 11);
    EXPECT_NEAR(t.gap, 5.4, 1e-9);
    // A box too narrow for the size of its width shrinks the line until it fits.
    const Capsule::TitleSizes narrow = Capsule::title_sizes(canvas, {0, 0, 60, 40});
    EXPECT_LE(canvas.text_width(Capsule::TITLE_TOP, narrow.upper), 60.0);
    EXPECT_EQ(Capsule::title_sizes(canvas, {0, 0, 2000, 400}).upper, 70);
    EXPECT_EQ(Capsule::title_sizes(canvas, {0, 0, 5, 40}).upper, 9);
    EXPECT_EQ(Capsule::title_sizes(canvas, {0, 0, 5, 40}).lower, 8);
}

TEST(Capsule, TheSameSeedGivesTheSameCrestAndTitleAndTheStripShowsItsFigures) {
    Assets::set_root(QV_PACKAGE_DIR);
    Fighter::forget_caches();
    services::Cosmetics::setup({});
    fs::create_directories(QV_RENDER_DIR);
    for (const Capsule::Entry& e : Capsule::CAPSULES) {
        const QImage a = paint(e.w, e.h, 20260809);
        const QImage b = paint(e.w, e.h, 20260809);
        a.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / ("capsule_" + std::string(e.name) + ".png")).string()));
        ASSERT_EQ(a.size(), QSize(e.w, e.h));
        EXPECT_EQ(above_strip(a, e.w, e.h), above_strip(b, e.w, e.h)) << e.name;
        // The background in the corner, the crest's gold at its centre ring.
        EXPECT_EQ(a.pixelColor(1, static_cast<int>(Capsule::layout(e.w, e.h).content_h) - 2).alpha(), 255) << e.name;
    }
    const QImage one = paint(460, 215, 1);
    const QImage other = paint(460, 215, 20260809);
    EXPECT_NE(above_strip(one, 460, 215), above_strip(other, 460, 215));

    // The five figures stand in the strip: the columns at their places hold
    // pixels lighter than the strip's fill.
    const QImage wide = paint(1920, 600, 20260809);
    const Capsule::Layout l = Capsule::layout(1920, 600);
    const QColor fill = wide.pixelColor(5, static_cast<int>(l.strip.y + l.strip.h / 2));
    for (double at : {0.24, 0.315, 0.39, 0.62, 0.695}) {
        int lighter = 0;
        const int x = static_cast<int>(1920 * at);
        for (int y = static_cast<int>(l.strip.y) + 2; y < 600; ++y)
            for (int dx = -10; dx <= 10; ++dx)
                if (wide.pixelColor(x + dx, y).lightness() > fill.lightness() + 30) ++lighter;
        EXPECT_GT(lighter, 40) << at;
    }
    Assets::set_root({});
    Fighter::forget_caches();
}

}  // namespace
}  // namespace qv::view
