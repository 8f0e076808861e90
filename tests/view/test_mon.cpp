// The clan crest: parts and names of seeds, the drawing rules that tell
// crests apart, and the crest sheet rendered to renders/mon_sheet.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <filesystem>

#include "view/mon.h"
#include "view/qt_canvas.h"
#include "view/recording_canvas.h"

namespace qv::view {
namespace {

namespace fs = std::filesystem;

TEST(Mon, PartsAndTitles) {
    EXPECT_EQ(Mon::title(0), "Disc");
    const CrestParts zero = Mon::parts(0);
    EXPECT_EQ(zero, (CrestParts{CrestParts::NONE, CrestParts::DISC, CrestParts::SAT_NONE, 3, 0.0, false}));

    const CrestParts p = Mon::parts(7919);
    EXPECT_EQ(p.ring, CrestParts::HEX);
    EXPECT_EQ(p.core, CrestParts::TOMOE);
    EXPECT_EQ(p.sat, CrestParts::DOTS);
    EXPECT_EQ(p.count, 3);
    EXPECT_DOUBLE_EQ(p.spin, 4.0 / 12.0 * 2 * PI);
    EXPECT_FALSE(p.solid);
    EXPECT_EQ(Mon::title(7919), "Hexagon Tomoe");

    for (int64_t seed : {int64_t(7919), int64_t(1), int64_t(123456789), int64_t(1767225600), INT64_MAX}) {
        EXPECT_EQ(Mon::parts(-seed), Mon::parts(seed)) << seed;
        EXPECT_EQ(Mon::title(-seed), Mon::title(seed));
    }
    // The most negative seed has no signed magnitude: 2^63 taken unsigned.
    const CrestParts m = Mon::parts(INT64_MIN);
    EXPECT_EQ(m, (CrestParts{0, 1, 2, 8, 5.0 / 12.0 * 2 * PI, true}));
    EXPECT_EQ(Mon::title(INT64_MIN), "Arrowhead");
}

TEST(Mon, SilhouetteBelowRadiusSix) {
    RecordingCanvas small, full;
    Mon::draw(small, {0, 0}, 5.9, 7919, Color::white());
    Mon::draw(full, {0, 0}, 6.0, 7919, Color::white());
    // Silhouette of a tomoe: one disc of 0.86 r, no ring, no satellites.
    ASSERT_EQ(small.ops.size(), 1u);
    EXPECT_EQ(small.ops[0].kind, OpKind::Disc);
    EXPECT_DOUBLE_EQ(small.ops[0].width, 0.86 * 5.9);
    // In full: the hexagon ring, one comma (disc + tail) and three dots.
    EXPECT_EQ(full.of_kind(OpKind::Polyline).size(), 2u);
    EXPECT_EQ(full.of_kind(OpKind::Disc).size(), 4u);
}

TEST(Mon, TomoeCommaCountsAndOpenCrests) {
    // Seeds with a ring and a tomoe core whose count is 4, 5, 6, 8 and 3.
    const std::pair<int64_t, int> cases[] = {{315, 2}, {651, 3}, {945, 1}, {1245, 3}, {21, 1}};
    for (const auto& [seed, commas] : cases) {
        const CrestParts p = Mon::parts(seed);
        ASSERT_EQ(p.core, CrestParts::TOMOE) << seed;
        RecordingCanvas c;
        Mon::draw(c, {0, 0}, 20, seed, Color::white());
        // Comma tails are arcs of 10 points.
        int tails = 0;
        for (const DrawOp* op : c.of_kind(OpKind::Polyline)) tails += op->points.size() == 10;
        EXPECT_EQ(tails, commas) << seed << " count " << p.count;
    }
    // Seed 0: no ring, so no satellites and the core at 0.8 r (an outlined disc).
    RecordingCanvas open;
    Mon::draw(open, {0, 0}, 20, 0, Color::white());
    ASSERT_EQ(open.ops.size(), 1u);
    EXPECT_EQ(open.ops[0].points.size(), 18u);
    EXPECT_NEAR(open.ops[0].points[0].x, 16.0, 1e-9);
    // An open crest with satellites in its parts still draws none.
    int64_t open_with_sats = -1;
    for (int64_t s = 0; s < 400000 && open_with_sats < 0; s += 4) {
        if (Mon::parts(s).sat != CrestParts::SAT_NONE && Mon::parts(s).core == CrestParts::DISC &&
            Mon::parts(s).solid)
            open_with_sats = s;
    }
    ASSERT_GE(open_with_sats, 0);
    RecordingCanvas sats;
    Mon::draw(sats, {0, 0}, 20, open_with_sats, Color::white());
    ASSERT_EQ(sats.ops.size(), 1u);
    EXPECT_DOUBLE_EQ(sats.ops[0].width, 16.0);
}

TEST(MonSheet, DrawsFortyEightNamedCrestsWithPixelsInEveryCell) {
    QImage img(MonSheet::WIDTH, MonSheet::HEIGHT, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(img.size(), QSize(480, 400));
    img.fill(Qt::black);
    {
        QPainter painter(&img);
        QtCanvas canvas(painter);
        MonSheet().draw(canvas);
    }
    fs::create_directories(QV_RENDER_DIR);
    img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / "mon_sheet.png").string()));
    const QColor bg = img.pixelColor(2, 2);
    for (int i = 0; i < 48; ++i) {
        const int x0 = (i % 8) * 60, y0 = (i / 8) * 60;
        int drawn = 0;
        for (int y = y0; y < y0 + 60; ++y)
            for (int x = x0; x < x0 + 60; ++x) drawn += img.pixelColor(x, y) != bg;
        EXPECT_GT(drawn, 60) << "cell " << i;
    }
    // The bottom 40 px stay empty.
    for (int y = 361; y < 400; ++y)
        for (int x = 0; x < 480; x += 7) ASSERT_EQ(img.pixelColor(x, y), bg) << x << "," << y;

    RecordingCanvas rec;
    MonSheet().draw(rec);
    const auto texts = rec.of_kind(OpKind::Text);
    ASSERT_EQ(texts.size(), 48u);
    EXPECT_EQ(texts[1]->text, Mon::title(7919));
    EXPECT_EQ(texts[1]->points.empty() ? Vec2{} : texts[1]->points[0], (Vec2{90 - 27, 30 + 27.6}));
}

}  // namespace
}  // namespace qv::view
