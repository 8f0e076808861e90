#include <gtest/gtest.h>

#include <cmath>

#include "fake_sim_port.h"
#include "strip_fixture.h"
#include "view/arena_constants.h"
#include "view/arena_state.h"

namespace qv::view {

using testing::FakeSimPort;
using testing::StripFixture;

TEST(UnitMotion, MeleeLungeTraceHoldsAndReturns) {
    FakeSimPort port;
    port.add_hero(0, "a", "klinge", 20);
    ArenaState a(port);
    a.melee_lunge[0] = 30;
    a.lunge_len[0] = 0.3;
    struct Point { double left; double want; };
    // p = 1 - left / 0.3
    const Point trace[] = {{0.3, 0.0},
                           {0.3 * (1 - 0.1), -1.2 * std::sin(0.5 * 3.14159265358979 / 2)},
                           {0.3 * (1 - 0.2), -1.2},
                           {0.3 * (1 - 5.0 / 6.0) + 1e-12, 30.0},
                           {0.01, 30.0}};
    double peak_back = 0;
    for (const auto& t : trace) {
        a.lunge[0] = t.left;
        EXPECT_NEAR(a.lunge_offset(0), t.want, 1e-6) << t.left;
    }
    for (int i = 1; i < 30; ++i) {
        a.lunge[0] = 0.3 * (1 - i / 30.0 * 0.2);
        peak_back = std::min(peak_back, a.lunge_offset(0));
    }
    EXPECT_GE(peak_back, -1.2 - 1e-9);
    // Return: from the reach to 0 over 0.28 s, eased.
    a.lunge.erase(0);
    a.ruecklauf[0] = 0.28;
    EXPECT_NEAR(a.lunge_offset(0), 30, 1e-9);
    a.ruecklauf[0] = 0.14;
    EXPECT_NEAR(a.lunge_offset(0), 15, 1e-9);
    a.ruecklauf.erase(0);
    EXPECT_EQ(a.lunge_offset(0), 0.0);
}

TEST(UnitMotion, PowerLungeWithoutReachAndRangedNeverLunge) {
    FakeSimPort port;
    port.add_hero(0, "a", "klinge", 30);
    port.add_hero(1, "b", "bogen", 10);
    ArenaState a(port);
    a.lunge[0] = a.lunge[1] = 0.3 * (1 - 5.0 / 6.0);
    EXPECT_NEAR(a.lunge_offset(0), 5.0, 1e-6);
    a.lunge[0] = 1e-9;
    EXPECT_NEAR(a.lunge_offset(0), 0.0, 1e-3);
    for (double left : {0.29, 0.2, 0.05}) {
        a.lunge[1] = left;
        EXPECT_EQ(a.lunge_offset(1), 0.0);
    }
}

TEST(UnitMotion, ShakeRecoilAndFacing) {
    FakeSimPort port;
    port.add_hero(0, "a", "klinge", 30);
    port.add_foe(0, 70);
    ArenaState a(port);
    a.shakes[0] = a.shakes[1000] = 0.22;
    EXPECT_NEAR(a.shake(0), std::sin(34.0) * 3.4 - 5, 1e-9);
    EXPECT_NEAR(a.shake(1000), std::sin(34.0) * 3.4 + 5, 1e-9);
    a.recoil[0] = 0.16;
    EXPECT_NEAR(a.recoil_offset(0), -2.5, 1e-9);
    a.settings.fx = false;
    EXPECT_EQ(a.recoil_offset(0), 0.0);
    EXPECT_NE(a.shake(0), 0.0);  // the shake stays with effects off
    EXPECT_EQ(ArenaState::movement_facing(0.0, 0.02, -1), -1);  // exactly 0.02: the fallback
    EXPECT_EQ(ArenaState::movement_facing(1.0, 1.03, -1), 1);
    EXPECT_EQ(ArenaState::movement_facing(1.0, 0.5, 1), -1);
    // A foe walking right turns right; standing keeps its facing.
    EXPECT_FALSE(a.foe_moving(0, 70));
    a.motion_time = 0.05;
    EXPECT_TRUE(a.foe_moving(0, 71));
    EXPECT_EQ(a.foe_direction(0), 1);
    EXPECT_TRUE(a.foe_moving(0, 71));  // the same pass asks again
    a.motion_time = 0.1;
    EXPECT_FALSE(a.foe_moving(0, 71));
    EXPECT_EQ(a.foe_direction(0), 1);
}

TEST(MeleeContact, MissingSheetsUseFallbacksAndCrowdingLifts) {
    StripFixture fx;  // no pictures at all
    FakeSimPort port;
    port.add_hero(0, "a", "klinge", 40);
    port.add_foe(0, 60);
    ArenaState a(port);
    const double foot = a.hero_pos(0).x;
    const double tip = foot + 60 * 0.39;
    const double foe_x = a.foe_pos(0).x;
    const double left = foe_x - arena::BODY_W * 0.5;
    const double shift = std::sin(34.0) * 3.4 + 5;
    // No allies: every candidate is equally clear; the first wins.
    EXPECT_NEAR(a.melee_contact_offset(0, 1000), left + shift + 0.72 - tip + 2.5, 1e-9);
    EXPECT_EQ(a.melee_lunge_y[0], 0.0);
    // A target that is not there.
    EXPECT_EQ(a.melee_contact_offset(0, 1007), 5.0);
    EXPECT_EQ(a.melee_contact_offset(1000, 3), -5.0);
}

TEST(MeleeContact, CrowdedSpotMakesTheAttackerRise) {
    StripFixture fx;
    FakeSimPort port;
    // Two front-rank heroes; the rear one strikes a foe just ahead of the
    // front one, so every contact spot lies close to its ally.
    port.add_hero(0, "a", "klinge", 20);
    port.add_hero(1, "b", "klinge", 21);
    port.add_foe(0, (150 - 16) / 4.36);
    ArenaState a(port);
    ASSERT_NEAR(a.hero_pos(1).x, 129.536, 1e-2);
    const double reach = a.melee_contact_offset(0, 1000);
    const double at_contact = a.hero_pos(0).x + reach - 2.5;  // recoil shift of a hero attacker
    const double clearance = std::abs(at_contact - a.hero_pos(1).x);
    EXPECT_LT(clearance, arena::BODY_W * 0.75);
    EXPECT_EQ(a.melee_lunge_y[0], -14.0);
    a.lunge[0] = 0.3 * (1 - 5.0 / 6.0);
    a.lunge_len[0] = 0.3;
    EXPECT_NEAR(a.lunge_y_offset(0), -14.0, 1e-9);
}

}  // namespace qv::view
