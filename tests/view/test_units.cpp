/*
 * Checks how ArenaState draws fighters and the marks around them, and how it decides on auras and
 * walking. A FakeSimPort supplies party and world, the tests set ArenaState's clocks and timers
 * directly instead of running frames, and a RecordingCanvas keeps the draw calls for counting and
 * measuring. ArenaState remembers downed heroes' marks and each figure's walk between calls, so
 * the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "fake_sim_port.h"
#include "strip_fixture.h"
#include "view/arena_constants.h"
#include "view/arena_state.h"
#include "view/recording_canvas.h"

namespace qv::view {

using testing::FakeSimPort;
using testing::StripFixture;

namespace {
// Tells bar parts from other rectangles by height alone and keeps them in drawing order, so the
// last one is the health fill.
std::vector<Rect> bar_rects(const RecordingCanvas& c) {
    std::vector<Rect> out;
    for (const auto* op : c.of_kind(OpKind::Rect)) {
        if (std::abs(op->dst.h - arena::HP_H) < 1e-9) out.push_back(op->dst);
    }
    return out;
}
}  // namespace

TEST(UnitDrawing, HealthBarAndGhost) {
    StripFixture fx;
    FakeSimPort port;
    ArenaState a(port);
    struct Case { double frac, ghost; bool down; int rects; };
    // No bar at full health or when down. The ghost adds a third rectangle only when it leads by
    // enough: 0.003 is too little, 0.006 will do, and a ghost below the health adds none.
    const Case cases[] = {{1.0, 1.0, false, 0}, {0.5, 1.0, true, 0}, {0.4, 0.403, false, 2},
                          {0.4, 0.406, false, 3}, {0.8, 0.5, false, 2}};
    for (const auto& c : cases) {
        RecordingCanvas canvas;
        UnitDraw u;
        u.pos = {100, 120};
        u.hp_frac = c.frac;
        u.hp_ghost = c.ghost;
        u.down = c.down;
        u.hp_col = Color::hex("3fbf6f");
        a.draw_unit(canvas, u);
        const auto bars = bar_rects(canvas);
        ASSERT_EQ(int(bars.size()), c.rects) << c.frac << " " << c.ghost;
        if (c.rects == 0) continue;
        EXPECT_NEAR(bars[0].y, 120 - 60 - 7, 1e-9);
        EXPECT_NEAR(bars[0].x, 100 - arena::HP_W / 2, 1e-9);
        EXPECT_NEAR(bars.back().w, arena::HP_W * c.frac, 1e-9);
    }
}

TEST(UnitDrawing, BerserkerAuraConditions) {
    FakeSimPort port;
    auto& h = port.add_hero(0, "a", "klinge", 30);
    h.hp = 30;
    port.world_rec.is_boss = true;
    ArenaState a(port);
    a.motion_time = 10;
    a.berserker_until[0] = 12;
    auto hero = [&] { return port.party_list[0]; };
    // Every condition holds here; the checks below break one at a time and restore it, so a
    // failure points at that condition. 30 hp passes and 35 does not, and the aura is over with
    // the clock at 12.5, past its end at 12.
    EXPECT_TRUE(a.berserker_active(hero()));
    port.world_rec.is_boss = false;
    EXPECT_FALSE(a.berserker_active(hero()));
    port.world_rec.is_boss = true;
    port.party_list[0].hp = 35;
    EXPECT_FALSE(a.berserker_active(hero()));
    port.party_list[0].hp = 30;
    port.party_list[0].is_down = true;
    EXPECT_FALSE(a.berserker_active(hero()));
    port.party_list[0].is_down = false;
    a.settings.berserker_aura = false;
    EXPECT_FALSE(a.berserker_active(hero()));
    a.settings.berserker_aura = true;
    a.motion_time = 12.5;
    EXPECT_FALSE(a.berserker_active(hero()));
    // Performance mode keeps only the two arcs.
    a.motion_time = 10;
    RecordingCanvas full, light;
    a.draw_berserker_aura(full, {100, 120}, 60, 0);
    a.settings.performance = true;
    a.draw_berserker_aura(light, {100, 120}, 60, 0);
    EXPECT_EQ(light.ops.size(), 2u);
    EXPECT_EQ(full.ops.size(), 2u + 5 + 7);
}

TEST(UnitDrawing, OnlyTwoAurasPerPass) {
    StripFixture fx;
    FakeSimPort port;
    port.world_rec.is_boss = true;
    ArenaState a(port);
    a.motion_time = 10;
    for (int i = 0; i < 3; ++i) {
        port.add_hero(i, "h" + std::to_string(i), "klinge", 30 - i).hp = 10;
        a.berserker_until[i] = 11;
    }
    RecordingCanvas c;
    a.draw_units(c);
    int halo_arcs = 0;
    // A polyline of 28 points stands for one aura. All three heroes qualify (timers at 11, clock
    // at 10), so a count of 2 shows the limit.
    for (const auto* op : c.of_kind(OpKind::Polyline)) halo_arcs += op->points.size() == 28;
    EXPECT_EQ(halo_arcs, 2);
}

TEST(UnitDrawing, HourglassDigits) {
    FakeSimPort port;
    ArenaState a(port);
    struct Case { double revive_in; const char* want; };
    // Seconds are rounded up and held at 0 from below: 2.2 shows 3, 7.0 stays 7, -4 shows 0.
    for (const Case& c : {Case{2.2, "3"}, Case{0.0, "0"}, Case{-4.0, "0"}, Case{7.0, "7"}}) {
        sim::PartySnapshot h;
        h.is_down = true;
        h.revive_in = c.revive_in;
        RecordingCanvas canvas;
        // Without this the previous case's mark would still be listed at the same foot point, and
        // this one would be lifted away from the expected y of 41.
        a.down_marks.clear();
        a.draw_down_state(canvas, h, {100, 120}, 60);
        const auto texts = canvas.of_kind(OpKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, c.want);
        EXPECT_EQ(texts[0]->points[0], (Vec2{107, 120 - 60 - 24 + 5}));
        EXPECT_EQ(texts[0]->style.size, 12);
        EXPECT_EQ(texts[0]->style.width, 26);
        EXPECT_EQ(texts[0]->style.outline, 3);
        EXPECT_EQ(canvas.of_kind(OpKind::Line).size(), 4u);
    }
}

TEST(UnitDrawing, MarksOfDownedNeighboursStackAndAFarOneKeepsItsPlace) {
    StripFixture fx;
    FakeSimPort port;
    ArenaState a(port);
    sim::PartySnapshot h;
    h.is_down = true;
    h.revive_in = 4.5;
    const double mark_y = 120 - 60 - 24 + 5;
    // Leaves down_marks alone, so the cases build on each other in order: y is 41, then 26, then
    // 11 because both lower places are taken, then 41 again for the foot 108 px from its nearest
    // neighbour.
    const auto text_at = [&](Vec2 foot) {
        RecordingCanvas canvas;
        a.draw_down_state(canvas, h, foot, 60);
        return canvas.of_kind(OpKind::Text).at(0)->points[0];
    };
    struct Case { Vec2 foot; double want_y; };
    // Two close neighbours (the second lifted), one close to both (lifted
    // twice), then one far off in the Part's own place.
    const Case cases[] = {{{100, 120}, mark_y}, {{112, 120}, mark_y - 15},
                          {{95, 120}, mark_y - 30}, {{220, 120}, mark_y}};
    for (const Case& c : cases) EXPECT_EQ(text_at(c.foot).y, c.want_y) << c.foot.x;
    // A new pass starts with no marks: the same party draws the same way twice.
    for (int i = 0; i < 2; ++i) port.add_hero(i, "h" + std::to_string(i), "klinge", 30).is_down = true;
    for (auto& p : port.party_list) p.revive_in = 3;
    std::vector<Vec2> first;
    for (int pass = 0; pass < 2; ++pass) {
        RecordingCanvas canvas;
        a.draw_units(canvas);
        std::vector<Vec2> at;
        for (const auto* op : canvas.of_kind(OpKind::Text)) at.push_back(op->points[0]);
        ASSERT_EQ(at.size(), 2u);
        if (pass == 0) first = at;
        else EXPECT_EQ(at, first);
    }
}

TEST(UnitDrawing, GraveReplacesTheHeroAfterTwoSeconds) {
    StripFixture fx;
    FakeSimPort port;
    auto& h = port.add_hero(0, "a", "klinge", 30);
    h.is_down = true;
    h.is_out = true;
    ArenaState a(port);
    a.out_age[0] = 1.9;
    RecordingCanvas before;
    a.draw_hero(before, 0);
    EXPECT_TRUE(before.of_kind(OpKind::Text).empty()) << "no hourglass for a hero that is out";
    EXPECT_FALSE(before.ops.empty()) << "drawn as a downed figure";
    // The change comes at exactly 2.0 s. The grave is drawn from then on, at first with alpha 0,
    // so the number of operations already matches the later pass.
    a.out_age[0] = 2.0;
    RecordingCanvas at;
    a.draw_hero(at, 0);
    ASSERT_FALSE(at.ops.empty());
    for (const auto& op : at.ops) EXPECT_EQ(op.color.a, 0.0) << "the grave starts invisible";
    a.out_age[0] = 3.0;
    RecordingCanvas later;
    a.draw_hero(later, 0);
    EXPECT_EQ(later.ops.size(), at.ops.size());
    EXPECT_GT(later.ops[0].color.a, 0.0);
}

TEST(UnitDrawing, WalkPhaseFollowsGroundAndMotionClock) {
    StripFixture fx;
    FakeSimPort port;
    ArenaState a(port);
    EXPECT_EQ(a.gang_phase(1000, 200, 54, "foe"), 0.0);
    a.motion_time = 0.05;
    const double still = a.gang_phase(1000, 200, 54, "foe");
    EXPECT_NEAR(still, 0.0, 1e-12);  // no scroll, no movement
    EXPECT_EQ(a.gang_phase(1000, 200, 54, "foe"), still);  // same step
    a.scroll_v = 9;
    a.motion_time = 1.0;  // seen again after more than 0.25 s: ground speed only
    // The gap is 0.95 s, so the jump from 200 to 999 is not taken as walking. Speed climbs from 0
    // towards 9 x 0.75 = 6.75 with a time constant of 0.15 s and reaches about 6.74.
    a.gang_phase(1000, 999, 54, "foe");
    const double ground = 9 * 0.75;
    EXPECT_NEAR(a.gang.at(1000).speed, ground * (1 - std::exp(-0.95 / 0.15)), 1e-9);
    EXPECT_TRUE(a.gang_laeuft(1000));
    // 0.4 x 54 = 21.6 lies below the lower limit 47.25 / 1.45 = 32.6, so the limit is what comes
    // out.
    EXPECT_NEAR(ArenaState::schritt("foe", 54), std::clamp(0.4 * 54, 47.25 / 1.45, 47.25 / 0.8), 1e-9);
}

}  // namespace qv::view
