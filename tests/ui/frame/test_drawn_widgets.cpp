// Icons, HexStyle, IconScript, LockMark, the hexagon ring and the text
// routine on the recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/frame/hex_style.h"
#include "ui/frame/icon_script.h"
#include "ui/frame/icons.h"
#include "ui/frame/lock_mark.h"
#include "view/click_feel.h"
#include "view/drawn_text.h"
#include "view/recording_canvas.h"

using namespace qv::view;
using qv::ui::HexStyle;
using qv::ui::Icons;

namespace {
// Looks at strokes only, lines and polylines; filled shapes do not count, and a canvas without
// strokes gives 0.
double max_width(const RecordingCanvas& c) {
    double w = 0;
    for (const auto& op : c.ops) {
        if (op.kind == OpKind::Line || op.kind == OpKind::Polyline) w = std::max(w, op.width);
    }
    return w;
}
// The fallback ring is exactly one polyline of 16 points, each 0.6 r from the centre, so 6 for r =
// 10. One extra operation already makes it something else.
bool is_default_ring(const RecordingCanvas& c, Vec2 centre, double r) {
    if (c.ops.size() != 1 || c.ops[0].kind != OpKind::Polyline || c.ops[0].points.size() != 16) return false;
    for (const Vec2& p : c.ops[0].points) {
        if (std::abs((p - centre).length() - 0.6 * r) > 1e-9) return false;
    }
    return true;
}
}  // namespace

TEST(Icons, LineWidthFollowsTheRadius) {
    // Plain scaling from 2.0 at radius 12.5 would give 0.48 at radius 3, so the expected 1.0 pins
    // a lower bound on the line width.
    for (auto [r, base] : {std::pair{3.0, 1.0}, std::pair{12.5, 2.0}}) {
        RecordingCanvas c;
        Icons::draw(c, "guard", {10, 10}, r, Color::white());  // drawn at 1 w
        EXPECT_DOUBLE_EQ(max_width(c), base) << r;
        c.clear();
        Icons::draw(c, "heal", {10, 10}, r, Color::white());  // drawn at 2 w
        EXPECT_DOUBLE_EQ(max_width(c), 2 * base) << r;
    }
}

TEST(Icons, EveryGlyphDrawsAndUnknownIdsDrawTheRing) {
    const Vec2 c0{20, 20};
    for (std::string_view id : Icons::IDS) {
        RecordingCanvas c;
        Icons::draw(c, id, c0, 10, Color::white());
        EXPECT_FALSE(c.ops.empty()) << id;
        // A listed id without a glyph of its own would fall back to the ring, which the check for
        // empty output alone would miss.
        EXPECT_FALSE(is_default_ring(c, c0, 10)) << id;
    }
    EXPECT_EQ(std::size(Icons::IDS), 27u);
    for (std::string_view id : {"", "heroes", "power", "Blade"}) {
        RecordingCanvas c;
        Icons::draw(c, id, c0, 10, Color::white());
        EXPECT_TRUE(is_default_ring(c, c0, 10)) << id;
    }
}

TEST(Icons, ArcsHaveTheirPointCounts) {
    RecordingCanvas c;
    Icons::draw(c, "teestube", {0, 0}, 10, Color::white());
    // Counts are kept in drawing order, so swapping the two arcs fails as well.
    std::vector<size_t> counts;
    for (const auto* op : c.of_kind(OpKind::Polyline)) counts.push_back(op->points.size());
    EXPECT_EQ(counts, (std::vector<size_t>{14, 8}));
    c.clear();
    Icons::draw(c, "goal", {0, 0}, 10, Color::white());
    ASSERT_EQ(c.ops.size(), 1u);
    // The points alternate between an outer radius of 0.8 r and an inner one 0.42 times that: 8,
    // then 3.36 for r = 10. y grows downwards, so -8 is up.
    EXPECT_EQ(c.ops[0].points.size(), 10u);
    EXPECT_NEAR(c.ops[0].points[0].y, -8.0, 1e-9);                 // first point straight up
    EXPECT_NEAR(c.ops[0].points[1].length(), 8.0 * 0.42, 1e-9);
}

TEST(HexStyle, InsetsAndHalo) {
    const Rect rect{0, 0, 40, 30};
    // The radius is half the shorter side less the inset: 30 / 2 - 1 = 14. Around the centre (20,
    // 15) the top corner then stands at y = 1.
    const auto h = HexStyle::_hex(rect, 1);
    EXPECT_NEAR(h[0].x, 20, 1e-9);
    EXPECT_NEAR(h[0].y, 15 - 14, 1e-9);
    {
        RecordingCanvas c;
        HexStyle{}.draw(c, rect);
        // fill, edge, inner ring: no halo
        ASSERT_EQ(c.ops.size(), 3u);
        EXPECT_EQ(c.ops[0].kind, OpKind::Polygon);
        EXPECT_NEAR(c.ops[0].points[0].y, 1.0, 1e-9);
        EXPECT_NEAR(c.ops[2].points[0].y, 5.0, 1e-9);
        EXPECT_NEAR(c.ops[2].color.a, 0.35, 1e-9);
    }
    {
        HexStyle s;
        // A glow puts the halo first, beneath the rest, which moves every later operation up by
        // one index. Its alpha scales with the glow: 0.35 x 0.8 = 0.28.
        s.glow = 0.8;
        RecordingCanvas c;
        s.draw(c, rect);
        ASSERT_EQ(c.ops.size(), 4u);
        EXPECT_EQ(c.ops[0].kind, OpKind::Polyline);
        EXPECT_NEAR(c.ops[0].color.a, 0.28, 1e-9);
        EXPECT_DOUBLE_EQ(c.ops[0].width, 4.0);
        EXPECT_NEAR(c.ops[0].points[0].y, 0.5, 1e-9);
        EXPECT_NEAR(c.ops[1].points[0].y, 3.0, 1e-9);  // the hexagon shrinks to inset 3
    }
}

TEST(LockMark, StretchedControlKeepsThePadlockInTheMiddle) {
    RecordingCanvas c;
    qv::ui::LockMark::draw(c, 30, 30, Color::hex("c9884a"));
    const auto* body = c.of_kind(OpKind::Rect).at(0);
    // The 14 x 16 mark is centred in 30 x 30, which puts its left edge at (30 - 14) / 2 = 8 and
    // its top at (30 - 16) / 2 = 7. The body starts 1 px further in.
    EXPECT_DOUBLE_EQ(body->dst.x, 8 + 1);
    EXPECT_DOUBLE_EQ(body->dst.w, 12);
    EXPECT_DOUBLE_EQ(body->dst.y, 7 + 0.45 * 16);
    EXPECT_DOUBLE_EQ(body->dst.bottom(), 7 + 16);
    const auto* arc = c.of_kind(OpKind::Polyline).at(0);
    EXPECT_EQ(arc->points.size(), 12u);
    EXPECT_NEAR(arc->points.front().x, 15 - 4.5, 1e-9);
    qv::ui::LockMark mark;
    EXPECT_EQ(mark.minimumSize(), QSize(14, 16));
    // Clicks must pass through the mark to the control it lies on.
    EXPECT_TRUE(mark.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(IconScript, IngotIgnoresTheColour) {
    RecordingCanvas a, b;
    qv::ui::IconScript::draw(a, 28, 28, "ingot", Color::hex("e0584c"));
    qv::ui::IconScript::draw(b, 28, 28, "ingot", Color::hex("00ff00"));
    // The loop indexes both recordings by the length of the first, so unequal lengths have to stop
    // the test here.
    ASSERT_EQ(a.ops.size(), b.ops.size());
    for (size_t i = 0; i < a.ops.size(); ++i) EXPECT_EQ(a.ops[i].color, b.ops[i].color);
    RecordingCanvas gem;
    qv::ui::IconScript::draw(gem, 28, 28, "ruby", Color::hex("e0584c"));
    EXPECT_EQ(gem.ops[0].color, Color::hex("e0584c"));
}

TEST(ClickFeelRing, GrowsAndFades) {
    RecordingCanvas c;
    ClickFeel::ring_hex(c, {0, 0}, 10, 0.0, ClickFeel::GOLD);
    ClickFeel::ring_hex(c, {0, 0}, 10, 1.0, ClickFeel::GOLD);
    // At progress 0 and at 1 nothing is drawn, so a ring that has not begun or has ended leaves no
    // trace.
    EXPECT_TRUE(c.ops.empty());
    ClickFeel::ring_hex(c, {0, 0}, 10, 0.5, ClickFeel::GOLD);
    ASSERT_EQ(c.ops.size(), 1u);
    // Six corners, with the first repeated to close the outline.
    EXPECT_EQ(c.ops[0].points.size(), 7u);
    EXPECT_EQ(c.ops[0].points.front(), c.ops[0].points.back());
    EXPECT_NEAR(c.ops[0].points[0].y, -12.4, 1e-9);
    EXPECT_NEAR(c.ops[0].color.a, 0.225, 1e-12);
    EXPECT_DOUBLE_EQ(c.ops[0].width, 1.5);
}

TEST(ClickFeelSwitch, AusSilencesEverything) {
    ClickFeel::aus = true;
    int clicks = 0;
    ClickFeel::set_click_sound([&] { ++clicks; });
    Animator anim;
    RecordingCanvas c;
    // While the switch is on, no animation is made and the caller gets null, which it has to
    // expect.
    EXPECT_EQ(ClickFeel::pop_wert(anim, [](double) {}), nullptr);
    EXPECT_EQ(ClickFeel::ring_wert(anim, [](double) {}), nullptr);
    EXPECT_FALSE(ClickFeel::hover_fuss(c, {0, 0}, 10, ClickFeel::GOLD));
    ClickFeel::ring_fuss(c, {0, 0}, 10, 0.5, ClickFeel::GOLD);
    ClickFeel::ring_hex(c, {0, 0}, 10, 0.5, ClickFeel::GOLD);
    ClickFeel::ton();
    EXPECT_TRUE(c.ops.empty());
    EXPECT_EQ(clicks, 0);
    ClickFeel::aus = false;
    // The handler set while the switch was on has been kept: this one call reaches it without
    // setting it again.
    ClickFeel::ton();
    EXPECT_EQ(clicks, 1);
    // The handler refers to the local counter, so it has to go before the test returns.
    ClickFeel::set_click_sound({});
}

TEST(TextRecorder, RecordsTextsWithAWidthAndOutlinesUnlessInPerformanceMode) {
    RecordingCanvas c;
    TextRecorder rec;
    // A width of -1 stands for no width: the text is drawn but not recorded, which is why the
    // canvas later holds two texts and the list one line.
    rec._txt(c, {10, 20}, "free", TextAlign::Left, -1, 14);
    EXPECT_TRUE(rec.letzte_zeilen.empty());
    rec._mitwachsend = true;
    rec._txt(c, {10, 40}, "abcd", TextAlign::Right, 100, 10, Color::hex("f2eee4"));
    ASSERT_EQ(rec.letzte_zeilen.size(), 1u);
    // This refers into the recorder's own list, so it must not be read after the next _txt or
    // begin_pass, which may move or drop the line.
    const DrawnTextLine& l = rec.letzte_zeilen[0];
    EXPECT_EQ(l.text, "abcd");
    EXPECT_DOUBLE_EQ(l.breite, 100);
    EXPECT_DOUBLE_EQ(l.groesse, 10);
    EXPECT_TRUE(l.mitwachsend);
    EXPECT_DOUBLE_EQ(l.gemessen, 22);                 // 4 x 0.55 x 10 on this canvas
    // Right alignment moves the start by the unused width: 10 + 100 - 22 = 88. The line's top and
    // bottom lie 0.76 and 0.24 of the font size from the baseline at 40.
    EXPECT_DOUBLE_EQ(l.position.x, 10 + 100 - 22);
    EXPECT_DOUBLE_EQ(l.oben, 40 - 7.6);
    EXPECT_DOUBLE_EQ(l.unten, 40 + 2.4);
    ASSERT_EQ(c.of_kind(OpKind::Text).size(), 2u);
    EXPECT_DOUBLE_EQ(c.ops[1].style.outline, 3.0);
    EXPECT_EQ(c.ops[1].style.outline_color, (Color{0.06, 0.05, 0.05, 0.85}));
    // Performance mode drops only the outline; the text itself still reaches the canvas.
    rec.performance_mode = true;
    rec._txt(c, {0, 0}, "x", TextAlign::Left, 5);
    EXPECT_DOUBLE_EQ(c.ops.back().style.outline, 0.0);
    rec.begin_pass();
    EXPECT_TRUE(rec.letzte_zeilen.empty());
}
