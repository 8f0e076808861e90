// The map's pure rules: station places, links, the follow rule, the layout
// table, rounding and states.
#include <gtest/gtest.h>

#include "ui/world/map_rules.h"
#include "ui/world/map_widgets.h"

using namespace qv::ui::map;

TEST(MapRules, NineStationsStandOnTheFixedPoints) {
    const auto at = stationPositions(9, 1000, 426);
    ASSERT_EQ(at.size(), 9u);
    EXPECT_DOUBLE_EQ(at[0].x(), 20.0);
    EXPECT_DOUBLE_EQ(at[0].y(), 30 + 0.25 * 300);
    // The boss at (0.84, 1.0): bottom right.
    EXPECT_DOUBLE_EQ(at[8].x(), 20 + 0.84 * 900);
    EXPECT_DOUBLE_EQ(at[8].y(), 30 + 300.0);
    EXPECT_DOUBLE_EQ(at[5].x(), 20 + 900.0);
}

TEST(MapRules, OtherCountsRunAsAThreeColumnSerpentine) {
    const auto at = stationPositions(7, 500, 326);
    ASSERT_EQ(at.size(), 7u);
    const double col[3] = {20, 220, 420};
    // 1-1, 1-2, 1-3 left to right; 1-4..1-6 right to left; BOSS left in row three.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(at[size_t(i)].x(), col[i]);
    for (int i = 3; i < 6; ++i) EXPECT_DOUBLE_EQ(at[size_t(i)].x(), col[5 - i]);
    EXPECT_DOUBLE_EQ(at[6].x(), 20.0);
    EXPECT_DOUBLE_EQ(at[0].y(), 30.0);
    EXPECT_DOUBLE_EQ(at[3].y(), 30 + 100.0);
    EXPECT_DOUBLE_EQ(at[6].y(), 30 + 200.0);
    // One row: no division by zero.
    const auto two = stationPositions(2, 500, 326);
    EXPECT_DOUBLE_EQ(two[1].y(), 30.0);
    EXPECT_TRUE(stationPositions(0, 500, 326).empty());
}

TEST(MapRules, LinksBendToAlternateSides) {
    const QPointF a(0, 0), b(100, 0);
    const auto odd = route_points(a, b, 1), even = route_points(a, b, 2);
    ASSERT_EQ(odd.size(), 17u);
    EXPECT_EQ(odd.front(), a);
    EXPECT_EQ(odd.back(), b);
    // Bend 0.13 x 100 = 13 clamps to 18; the curve's middle lies half way to the control point.
    EXPECT_NEAR(even[8].y(), 9.0, 1e-9);
    EXPECT_NEAR(odd[8].y(), -9.0, 1e-9);
    EXPECT_NEAR(route_points(a, QPointF(1000, 0), 2)[8].y(), 14.0, 1e-9);  // clamped to 28
}

TEST(MapRules, FollowRule) {
    // A new game selects 1-1 and shows league 1.
    Selection s = follow({}, 0, 1);
    EXPECT_EQ(s.ziel, (Stage{0, 1}));
    EXPECT_EQ(s.liga_wahl, 0);
    // The selection on wave 3 follows the party to wave 4.
    s = follow({}, 0, 3);
    s = follow(s, 0, 4);
    EXPECT_EQ(s.ziel, (Stage{0, 4}));
    // A selection on wave 2 stays.
    s = follow({}, 0, 3);
    s.ziel = {0, 2};
    s = follow(s, 0, 4);
    EXPECT_EQ(s.ziel, (Stage{0, 2}));
    EXPECT_EQ(s.laufendes_ziel, (Stage{0, 4}));
    // A shown other league stays while the party moves to the next league.
    s = follow({}, 0, 8);
    s.liga_wahl = 1;
    s = follow(s, 1, 1);
    EXPECT_EQ(s.liga_wahl, 1);
    s = follow({}, 0, 8);
    s.liga_wahl = 2;
    s = follow(s, 1, 1);
    EXPECT_EQ(s.liga_wahl, 2);
    EXPECT_EQ(s.ziel, (Stage{1, 1}));
    // The shown party league follows the party into its next league.
    s = follow({}, 0, 9);
    s = follow(s, 1, 1);
    EXPECT_EQ(s.liga_wahl, 1);
}

TEST(MapRules, LayoutTable) {
    struct Case {
        int w, h;
        bool plaque, hero, wide, long_text;
        int button_w, button_h, track;
        bool scenery;
        int margin;
    } cases[] = {
        {1100, 820, true, false, true, true, 160, 48, 360, false, 16},
        {1500, 900, false, true, true, true, 160, 48, 470, true, 16},
        {1500, 699, false, true, true, true, 160, 48, 360, false, 16},
        {720, 420, false, false, false, false, 44, 28, 360, false, 4},
        {1099, 600, true, false, false, true, 160, 48, 360, false, 16},
        {1400, 700, true, false, true, true, 160, 48, 360, true, 16},
        {1600, 1000, false, true, true, true, 160, 48, 570, true, 16},
    };
    for (const Case& c : cases) {
        const MapLayout l = decide(c.w, c.h);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(l.title_plaque, c.plaque) << at;
        EXPECT_EQ(l.hero_panel, c.hero) << at;
        EXPECT_EQ(l.wide_destination, c.wide) << at;
        EXPECT_EQ(l.long_league_text, c.long_text) << at;
        EXPECT_EQ(l.league_button_w, c.button_w) << at;
        EXPECT_EQ(l.league_button_h, c.button_h) << at;
        EXPECT_EQ(l.track_height, c.track) << at;
        EXPECT_EQ(l.scenery, c.scenery) << at;
        EXPECT_EQ(l.margin, c.margin) << at;
    }
    EXPECT_TRUE(compact_band(true, 599));
    EXPECT_FALSE(compact_band(true, 600));
    EXPECT_FALSE(compact_band(false, 420));
}

TEST(MapRules, RoundingStatesAndHeaderParts) {
    EXPECT_EQ(whole_seconds(12.6), 13);
    EXPECT_EQ(whole_seconds(12.5), 13);
    EXPECT_EQ(whole_seconds(11.5), 12);
    EXPECT_EQ(whole_seconds(12.4), 12);
    // The party's stage is "here" although its number is below the best stage.
    EXPECT_EQ(station_state({0, 3}, {0, 3}, 5, 8), StationState::HERE);
    EXPECT_EQ(station_state({0, 5}, {0, 3}, 5, 8), StationState::DONE);
    EXPECT_EQ(station_state({0, 6}, {0, 3}, 5, 8), StationState::LOCKED);
    EXPECT_EQ(reached_in_league(1, 12, 8), 3);
    EXPECT_EQ(reached_in_league(2, 12, 8), 0);
    EXPECT_EQ(reached_in_league(0, 40, 8), 9);
    EXPECT_EQ(honour_step(2, 2), StepState::CURRENT);
    EXPECT_EQ(honour_step(1, 2), StepState::REACHED);
    EXPECT_EQ(honour_step(3, 2), StepState::UNREACHED);
    EXPECT_EQ(kind_name("ki", true), "Charm");
    EXPECT_EQ(kind_name("ki", false), "Ki");
    EXPECT_EQ(kind_name("blade", true), "Blade");

    qv::sim::WorldSnapshot w;
    w.wave = 2;
    w.encounter = 2;
    w.encounters_per_wave = 3;
    HeaderParts p = header_parts(w, 12, 6, 5, 8);
    EXPECT_EQ(p.wave, "2/8");
    ASSERT_TRUE(p.battle);
    EXPECT_EQ(*p.battle, std::make_pair(int64_t{2}, int64_t{3}));
    EXPECT_EQ(p.honour, 6);  // above the cap shows as the cap
    EXPECT_EQ(p.total, 5 * 9 * 7);
    w.is_boss = true;
    p = header_parts(w, 0, 9, 5, 8);
    EXPECT_TRUE(p.boss);
    EXPECT_FALSE(p.battle);
    EXPECT_EQ(p.total, 5 * 9 * 10);
}

TEST(MapRules, BackdropBandAndSceneryCover) {
    using qv::ui::band_region;
    using qv::ui::cover_region;
    // The full width and a centred band of the row's aspect.
    EXPECT_EQ(band_region({1600, 700}, {800, 100}), QRectF(0, 250, 1600, 200));
    // A row taller than the picture's aspect keeps the whole height.
    EXPECT_EQ(band_region({1600, 700}, {400, 400}), QRectF(0, 0, 1600, 700));
    EXPECT_TRUE(band_region({1600, 700}, {0, 100}).isNull());
    // Cover: a centred crop with the box's aspect.
    EXPECT_EQ(cover_region({900, 1100}, {450, 275}), QRectF(0, 275, 900, 550));
    EXPECT_EQ(cover_region({900, 1100}, {350, 1100}), QRectF(275, 0, 350, 1100));
}
