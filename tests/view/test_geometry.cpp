/*
 * Checks how ArenaState places the stage, heroes and foes, and how it turns keys, clicks and
 * pointer moves into game commands, with a fake port instead of the real game. The placement tests
 * set a window size or fill the port and compare coordinates. The input tests send events and read
 * back the focus and release calls that the port recorded. Pointer events are built from the
 * stored stage transform, so compute_stage has to run before them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fake_sim_port.h"
#include "view/arena_constants.h"
#include "view/arena_state.h"
#include "view/click_feel.h"
#include "view/recording_canvas.h"

namespace qv::view {

using testing::FakeSimPort;

// On the desktop rows the scale is width / 480 and the stage sits at the bottom: 820 / 480 =
// 1.70833, and 380 - 146 * 1.70833 = 130.583. The mobile row has a negative ox, so the stage
// starts 286.4 px left of the window and its left part is cut off.
TEST(StageGeometry, ScaleAndOriginPerWindow) {
    struct Case { double w, h; bool mobile; double s, ox, oy; };
    const Case cases[] = {{480, 220, false, 1.0, 0.0, 74.0},
                          {820, 380, false, 1.70833, 0.0, 130.583},
                          {800, 400, true, 2.75, -286.4, 0.0},
                          {1200, 700, false, 2.5, 0.0, 335.0}};
    FakeSimPort port;
    for (const auto& c : cases) {
        ArenaState a(port);
        a.window_w = c.w;
        a.window_h = c.h;
        a.mobile = c.mobile;
        const auto t = a.compute_stage();
        EXPECT_NEAR(t.s, c.s, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(t.ox, c.ox, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(t.oy, c.oy, 1e-3) << c.w << "x" << c.h;
    }
}

TEST(StageGeometry, FootLineFieldXAndShownRange) {
    FakeSimPort port;
    ArenaState a(port);
    EXPECT_EQ(a.foot_y(), 136.0);
    a.painted_backdrop = true;
    EXPECT_NEAR(a.foot_y(), 109.384, 1e-3);
    // Field x runs from 0 to 100 and maps to 16 + 4.36 * x in stage units, so 100 gives 452.
    EXPECT_EQ(ArenaState::to_px(0), 16.0);
    EXPECT_EQ(ArenaState::to_px(100), 452.0);
    a.window_w = 1000;
    a.window_h = 220;  // s = 1.222, stage centred: scenery beside it
    // The stage is 480 * 1.222 = 586.7 px wide, which leaves 206.7 px on either side, or about 169
    // stage units. The shown range therefore runs from about -169 to 649, and screen x 2 lies
    // outside the stage.
    const auto [left, right] = a.sicht_x();
    EXPECT_LT(left, 0);
    EXPECT_GT(right, 480);
    EXPECT_FALSE(a.bildschirm_zu_buehne({2, 100}).finite());  // left of the stage
}

TEST(StageGeometry, FourFrontHeroesFormTheMeleeFile) {
    FakeSimPort port;
    // The field x values differ by 0.1, less than half a stage unit, yet the expected places are
    // 84.08 apart: the file sets the spacing, and field x only decides the order. Hero 3 has the
    // largest x and stands at 297.7.
    for (int i = 0; i < 4; ++i) port.add_hero(i, "h" + std::to_string(i), "klinge", 0.5 + i * 0.1);
    ArenaState a(port);
    // Sorted front first: the largest field x leads the file.
    const double want[] = {45.455, 129.536, 213.618, 297.700};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a.hero_pos(i).x, want[i], 1e-2) << i;
}

TEST(StageGeometry, FoesWithOneFieldXStandApartBySlot) {
    FakeSimPort port;
    for (int i = 0; i < 3; ++i) port.add_foe(i, 70);
    ArenaState a(port);
    const double x0 = a.foe_pos(0).x;
    EXPECT_NEAR(x0, ArenaState::to_px(70), 1e-9);
    EXPECT_NEAR(a.foe_pos(1).x - x0, arena::BODY_W + 14, 1e-9);
    EXPECT_NEAR(a.foe_pos(2).x - x0, 2 * (arena::BODY_W + 14), 1e-9);
}

TEST(StageGeometry, FrontRankLiftsFollowPartyOrder) {
    FakeSimPort port;
    port.add_hero(0, "a", "klinge", 30);
    port.add_hero(1, "b", "speer", 20);
    port.add_hero(2, "c", "bogen", 10);
    ArenaState a(port);
    a.painted_backdrop = true;
    // Stage y grows downwards, so subtracting lifts a hero above the painted foot line of 109.384.
    // The first front hero is raised by 4, the second stands on the line, and the bow hero takes
    // the back rank's lift.
    EXPECT_NEAR(a.hero_pos(0).y, 109.384 - 4, 1e-3);
    EXPECT_NEAR(a.hero_pos(1).y, 109.384, 1e-3);
    EXPECT_NEAR(a.hero_pos(2).y, 109.384 - arena::RUECKREIHE_Y, 1e-3);
}

struct FocusCase {
    std::vector<int> living;
    int focus;
    bool shift;
    int want;
};

// No focus (-1) is one station of the cycle. With foes 0, 1 and 3, T goes -1, 0, 1, 3 and back to
// -1; with shift it goes -1, 3, 1, 0 and back to -1.
TEST(ArenaInput, TStepsThroughLivingFoes) {
    const FocusCase cases[] = {
        {{}, -1, false, -1},      {{2}, 2, false, -1},     {{2}, -1, false, 2},
        {{0, 1, 3}, 1, false, 3}, {{0, 1, 3}, 3, false, -1}, {{0, 1, 3}, -1, true, 3},
        {{0, 1, 3}, 0, true, -1}, {{0, 1, 3}, 3, true, 1},
    };
    for (const auto& c : cases) {
        FakeSimPort port;
        for (int s : c.living) port.add_foe(s, 60 + s);
        // Slot 9 is higher than the living slots, so counting it would change the result for T
        // after 3 and for shift from no focus.
        port.add_foe(9, 90).hp = 0;  // a dead foe is skipped
        port.focus = c.focus;
        ArenaState a(port);
        InputEvent ev;
        ev.type = InputEvent::Type::KeyPress;
        ev.key = InputEvent::KEY_T;
        ev.shift = c.shift;
        EXPECT_TRUE(a.handle_input(ev));
        // One call is expected even with no living foe, where it carries -1.
        ASSERT_EQ(port.focus_calls.size(), 1u);
        EXPECT_EQ(port.focus_calls[0], c.want) << "focus " << c.focus << " shift " << c.shift;
    }
    FakeSimPort port;
    ArenaState a(port);
    InputEvent repeat;
    repeat.type = InputEvent::Type::KeyPress;
    repeat.key = InputEvent::KEY_T;
    repeat.auto_repeat = true;
    EXPECT_FALSE(a.handle_input(repeat));
    // Differs from a valid T press only in its key, so the refusal can have no other cause.
    InputEvent other = repeat;
    other.auto_repeat = false;
    other.key = 0x41;
    EXPECT_FALSE(a.handle_input(other));
    EXPECT_TRUE(port.focus_calls.empty());
}

namespace {
// Turns a stage point into window pixels, since events carry pixels. With scale 1 and origin (0,
// 74), stage point (200, 10) becomes pixel (200, 84).
InputEvent click_at(const ArenaState& a, Vec2 stage_point) {
    InputEvent ev;
    ev.type = InputEvent::Type::ButtonPress;
    ev.button = InputEvent::BUTTON_LEFT;
    ev.pos = {a.buehne.ox + stage_point.x * a.buehne.s, a.buehne.oy + stage_point.y * a.buehne.s};
    return ev;
}
}  // namespace

TEST(ArenaInput, ClickOnChargedHeroReleasesElseFocusesFoeBehind) {
    for (bool paused : {false, true}) {
        FakeSimPort port;
        auto& h = port.add_hero(0, "a", "klinge", 60);
        h.power_ready = true;
        port.add_foe(0, 40);
        port.paused = paused;
        ArenaState a(port);
        a.compute_stage();
        const Vec2 hero = a.hero_pos(0);
        // A foe standing right at the hero: move it there.
        port.foe_list[0].x = (hero.x - 16) / 4.36;
        // Makes sure the foe really is under the clicked point; otherwise the empty focus list in
        // the running game would prove nothing about the hero going first.
        ASSERT_GE(a.feind_unter(hero + Vec2{0, -20}), 0);
        EXPECT_TRUE(a.handle_input(click_at(a, hero + Vec2{0, -20})));
        // The release is tried once in both rounds. Paused, the same click goes on to the foe
        // behind, whose marker key is 1000 plus its slot.
        EXPECT_EQ(port.release_calls.size(), 1u);
        if (!paused) {
            EXPECT_TRUE(port.focus_calls.empty());
            EXPECT_EQ(a.klick_pop.key, 0);
            EXPECT_EQ(a.klick_ring.color, ClickFeel::GOLD);
        } else {
            ASSERT_EQ(port.focus_calls.size(), 1u);
            EXPECT_EQ(port.focus, 0);
            EXPECT_EQ(a.klick_pop.key, 1000);
            EXPECT_EQ(a.klick_ring.color, ClickFeel::ROT);
        }
    }
}

// A downed hero is never under the pointer, even with a charged power; a
// living charged one is, and an uncharged one is not.
TEST(ArenaInput, OnlyALivingChargedHeroIsUnderThePointer) {
    struct Case {
        bool ready, down;
        int want;
    };
    for (const Case c : {Case{true, false, 0}, Case{true, true, -1}, Case{false, false, -1}}) {
        FakeSimPort port;
        auto& h = port.add_hero(0, "a", "klinge", 60);
        h.power_ready = c.ready;
        h.is_down = c.down;
        ArenaState a(port);
        a.compute_stage();
        // held_unter takes stage coordinates, so the point is passed without click_at. It lies 20
        // above the foot, on the body.
        EXPECT_EQ(a.held_unter(a.hero_pos(0) + Vec2{0, -20}), c.want) << c.ready << c.down;
    }
}

TEST(ArenaInput, FoeClicksToggleFocusAndEmptyStageDoesNothing) {
    FakeSimPort port;
    port.add_foe(0, 70);
    ArenaState a(port);
    a.compute_stage();
    const Vec2 foot = a.foe_pos(0);
    EXPECT_TRUE(a.handle_input(click_at(a, foot + Vec2{0, -20})));
    EXPECT_EQ(port.focus, 0);
    EXPECT_TRUE(a.handle_input(click_at(a, foot + Vec2{0, -20})));
    EXPECT_EQ(port.focus, -1);
    // Both points miss the foe, so the clicks are not consumed and send no command.
    EXPECT_FALSE(a.handle_input(click_at(a, foot + Vec2{0, -400})));
    EXPECT_FALSE(a.handle_input(click_at(a, {200, 10})));
    // The swell and ring run their courses and settle.
    a.advance_animations(0.03);
    EXPECT_GT(a.klick_pop.f, 1.0);
    a.advance_animations(0.5);
    // The comparison is exact, so the swell has to end on 1.0 itself and not just near it.
    EXPECT_EQ(a.klick_pop.f, 1.0);
    EXPECT_EQ(a.klick_ring.progress, 1.0);
    // Scale 0: every click is ignored and not consumed.
    a.window_w = 0;
    a.window_h = 0;
    // This pixel hit the foe before. compute_stage is not called again here, so handle_input
    // itself has to notice the new window size.
    EXPECT_FALSE(a.handle_input(click_at(a, foot + Vec2{0, -20})));
    EXPECT_EQ(port.focus_calls.size(), 2u);
}

TEST(ArenaInput, HoverRingOnlyOutsideMobile) {
    for (bool mobile : {false, true}) {
        FakeSimPort port;
        port.add_foe(0, 70);
        ArenaState a(port);
        a.mobile = mobile;
        a.compute_stage();
        // Reuses the click's pixel position and changes only the type. Moves return false even
        // when they set the hover.
        InputEvent move = click_at(a, a.foe_pos(0) + Vec2{0, -20});
        move.type = InputEvent::Type::MouseMove;
        EXPECT_FALSE(a.handle_input(move));
        RecordingCanvas c;
        a.draw_hover(c, 1000, a.foe_pos(0), 54);
        EXPECT_EQ(a.hover, mobile ? -1 : 1000);
        EXPECT_EQ(c.ops.empty(), mobile);
    }
}

}  // namespace qv::view
