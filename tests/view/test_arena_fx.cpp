// The reactions to the combat signals, fed in the order the game emits them
// within a tick, and the marks they leave: flights that carry kills and
// downs, boss comets, foe powers, powers with effects off, reinforcements,
// the flight cap; floating texts, particles, loot markers, comets and effect
// records as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fake_sim_port.h"
#include "view/arena_constants.h"
#include "view/arena_fx.h"
#include "view/assets.h"
#include "view/recording_canvas.h"

namespace qv::view {

using testing::FakeSimPort;
using namespace arena;

namespace {

// Checks the battle view's effects layer by calling its reaction methods directly and reading back
// its public lists, without a window. Tests that need state build their own Rig: a fake port holds
// the world, ArenaState reads from it and ArenaFx works on that state, so the members must stay
// declared in this order. A test places heroes and foes in the port, fires signals, then moves
// time on by steps, since landings, delays and fading happen only there. The text layout tests
// instead hand records to static functions and judge the result with lane_faults.
struct Rig {
    FakeSimPort port;
    ArenaState st{port};
    ArenaFx fx{st, 7};
    Rig() {
        // The asset root is static, so it stays set after this Rig is gone.
        Assets::set_root(QV_PACKAGE_DIR);
        port.world_rec.league_id = "holz";
        port.world_rec.wave = 2;
        port.world_rec.waves_per_league = 8;
        // Comes after the world fields are set, so that the sync reads league holz, wave 2. Tests
        // that then start wave 3 are therefore starting a new wave.
        fx.sync_from_world();
    }
    void run(double seconds, double dt = 1.0 / 60) {
        // The 1e-9 absorbs the rounding of the summed steps: 0.2 s at 1/60 is 12 steps, and a sum
        // that ended just short of 0.2 would otherwise add a thirteenth.
        for (double t = 0; t < seconds - 1e-9; t += dt) fx.step(dt);
    }
    int count_cues(const std::string& key) const {
        return int(std::count_if(fx.recorder.cues.begin(), fx.recorder.cues.end(),
                                 [&](const auto& c) { return c.first == key; }));
    }
    // Compares the whole text, so "+25" does not match a damage number "25". Texts that the layout
    // has hidden count too, because only the list is searched.
    bool has_pop(const std::string& text) const {
        return std::any_of(fx.pops.begin(), fx.pops.end(), [&](const PopRecord& p) { return p.text == text; });
    }
};

}  // namespace

TEST(ArenaFxReactions, KillWithAnArrowInFlightWaitsForTheLanding) {
    Rig r;
    r.port.add_hero(0, "blossom_ghost", "bogen", 10);
    r.port.add_foe(0, 60);
    // The attack must come before the kill: on_foe_killed finds the arrow already in flight and
    // hands it the death and the reward.
    r.fx.on_hero_attacked(0, 0, 40, false);
    r.fx.on_foe_killed(0, 25, 3);
    ASSERT_EQ(r.fx.flug.size(), 1u);
    EXPECT_EQ(r.fx.flug[0].art, "pfeil");
    ASSERT_TRUE(r.fx.flug[0].hit.death);
    ASSERT_EQ(r.fx.fallen.size(), 1u);
    EXPECT_NEAR(r.fx.fallen[0].age, -0.26, 1e-9);  // stands until the arrow lands
    EXPECT_FALSE(r.has_pop("+25"));
    // From here on the landing can rely only on what the flight and the fallen record carry, as
    // the port no longer knows the foe.
    r.port.foe_list.clear();  // the game removed the foe
    // Twelve steps bring the arrow to 0.2 s of its 0.26 s flight; the six steps after them reach
    // 0.3 s, past the landing.
    r.run(0.2);
    EXPECT_FALSE(r.has_pop("+25"));
    r.run(0.1);
    EXPECT_TRUE(r.fx.flug.empty());
    EXPECT_TRUE(r.has_pop("+25"));
    EXPECT_EQ(r.count_cues("coin"), 1);
    EXPECT_EQ(r.count_cues("bow"), 0);  // the coin replaces the hit's own cue
}

TEST(ArenaFxReactions, TheOlderOfTwoProjectilesCarriesTheDeath) {
    Rig r;
    r.port.add_hero(0, "blossom_ghost", "bogen", 10);
    r.port.add_hero(1, "kaede", "bogen", 14);
    r.port.add_foe(0, 60);
    r.fx.on_hero_attacked(0, 0, 10, false);
    // Gives the first arrow a lead of 0.05 s, so the two flights differ in age when the kill
    // arrives.
    r.fx.step(0.05);
    r.fx.on_hero_attacked(1, 0, 10, false);
    r.fx.on_foe_killed(0, 5, 1);
    ASSERT_EQ(r.fx.flug.size(), 2u);
    EXPECT_TRUE(r.fx.flug[0].hit.death);
    EXPECT_FALSE(r.fx.flug[1].hit.death);
    // The fallen foe waits for the arrow that carries the death, which has 0.26 - 0.05 = 0.21 s
    // left, not for the younger one with its full 0.26 s.
    EXPECT_NEAR(r.fx.fallen.back().age, -(0.26 - 0.05), 1e-9);
}

TEST(ArenaFxReactions, EveryFourthBossStrikeDropsAShadowCometAlsoWithEffectsOff) {
    Rig r;
    r.st.settings.fx = false;
    r.port.add_hero(0, "crimson_ronin", "klinge", 10);
    // add_foe returns a reference to the stored foe, so the flag is set on the port's own record.
    r.port.add_foe(0, 60, "boss_holz", "").is_boss = true;
    std::vector<int> comets;
    // Strike i is stored at index i - 1, so index 3 holds the count after the fourth strike. No
    // step runs in between, so no comet can expire and the size counts all that were dropped.
    for (int i = 1; i <= 12; ++i) {
        r.fx.on_foe_attacked(0, 0, 5);
        comets.push_back(int(r.fx.kometen.size()));
    }
    EXPECT_EQ(comets[2], 0);
    EXPECT_EQ(comets[3], 1);
    EXPECT_EQ(comets[7], 2);
    EXPECT_EQ(comets[11], 3);
    EXPECT_EQ(r.fx.kometen.back().art, "shadow_comet");
    EXPECT_TRUE(r.fx.kometen.back().feindlich);
    // The comet starts with a positive age, already 0.22 s along, whereas a negative age would
    // make it wait first.
    EXPECT_NEAR(r.fx.kometen.back().age, 0.22, 1e-9);
}

TEST(ArenaFxReactions, FireFoeSpecialStartsTwoThirdsIntoTheLunge) {
    struct Case {
        bool boss, fx;
        size_t powers;
        double delay;
    };
    // The delays are two thirds of the lunge: 0.2 s for an ordinary foe, 0.44 * 2 / 3, about 0.293
    // s, for a boss. With effects off no power is queued, so the delay in the last row is not
    // looked at.
    for (const Case c : {Case{false, true, 1, 0.2}, Case{true, true, 1, 0.44 * 2 / 3}, Case{false, false, 0, 0}}) {
        Rig r;
        r.st.settings.fx = c.fx;
        r.port.add_hero(0, "crimson_ronin", "klinge", 10);
        auto& f = r.port.add_foe(0, 60, "foe_fox_sorceress", "feuer");
        f.is_boss = c.boss;
        f.special_kind = "feuer";
        f.special_variant = 1;
        r.fx.on_foe_attacked(0, 0, 5);
        ASSERT_EQ(r.fx.enemy_powers.size(), c.powers);
        if (c.powers) {
            EXPECT_NEAR(r.fx.enemy_powers[0].delay, c.delay, 1e-9);
            // A foe's power is stored with negated x and drawn under a transform flipped about the
            // stage origin, so a from of -400 appears at stage x 400.
            EXPECT_LT(r.fx.enemy_powers[0].from, 0);  // mirrored
            EXPECT_EQ(r.fx.enemy_powers[0].variant, 1);
        }
    }
}

TEST(ArenaFxReactions, PowerWithEffectsOffShowsLabelTotalAndJoltsOnly) {
    Rig r;
    r.port.add_hero(0, "crimson_ronin", "klinge", 10);
    r.port.add_foe(0, 60);
    r.port.add_foe(1, 70);
    r.st.settings.fx = false;
    r.fx.on_power_attack(0, "beam", 1234, 2, 2);
    EXPECT_TRUE(r.has_pop("Arcane Beam"));
    EXPECT_TRUE(r.has_pop("1234"));
    // Foes are keyed as 1000 plus their index, apart from the heroes, who use the bare index. Two
    // foes hit means keys 1000 and 1001.
    EXPECT_TRUE(r.st.shakes.count(1000) && r.st.shakes.count(1001));
    EXPECT_FALSE(r.fx.power);
    EXPECT_TRUE(r.fx.powers.empty() && r.fx.vfx.empty() && r.fx.kometen.empty() && r.fx.teilchen.empty());
    // The use counter drives the choice of variant and spell. Had the use with effects off been
    // counted, the loop below would not begin at variant 0 and beam_fire.
    EXPECT_EQ(r.fx.ability_uses.count("beam"), 0u);

    r.st.settings.fx = true;
    std::vector<std::string> spells;
    // Variants repeat after three uses and spells after five, so the two cycles run independently:
    // the sixth use has variant 5 % 3 = 2 but is back at beam_fire.
    for (int i = 0; i < 6; ++i) {
        r.fx.on_power_attack(0, "beam", 10, 1, 1);
        spells.push_back(r.fx.power->spell_fx);
        EXPECT_EQ(r.fx.power->variant, i % 3);
    }
    EXPECT_EQ(spells, (std::vector<std::string>{"beam_fire", "beam_ice", "beam_lightning", "beam_arcane", "beam_holy", "beam_fire"}));
    // Six powers were fired without a step in between; the list holds on to three.
    EXPECT_EQ(r.fx.powers.size(), 3u);
    // A kind without a label of its own falls back to the plain word "Power".
    r.fx.on_power_attack(0, "mystery", 1, 1, 1);
    EXPECT_TRUE(r.has_pop("Power"));
}

TEST(ArenaFxReactions, ReinforcementsRaiseDustAndKeepTheirEventText) {
    Rig r;
    r.port.world_rec.encounter_event = "hinterhalt";
    // Wave 3 differs from the synced wave 2, so this counts as a new wave and announces the
    // encounter event. The same league and wave again, as below, counts as reinforcements.
    r.fx.on_wave_started("holz", 3, false, 3);
    ASSERT_FALSE(r.fx.vfx.empty());
    EXPECT_EQ(r.fx.vfx.back().art, "wellenring");
    EXPECT_TRUE(r.has_pop("Ambush!"));
    // Without this the first wave's "Ambush!" would still be in the list and the later check for
    // its absence would fail.
    r.fx.pops.clear();
    r.st.foe_facing[1000] = 1;
    r.fx.on_wave_started("holz", 3, false, 2);
    EXPECT_EQ(r.fx.vfx.back().art, "staubwolke");
    EXPECT_DOUBLE_EQ(r.fx.vfx.back().pos.x, 476);
    EXPECT_DOUBLE_EQ(r.fx.vfx.back().pos.y, r.st.foot_y());
    EXPECT_FALSE(r.has_pop("Ambush!"));
    EXPECT_EQ(r.st.foe_facing.count(1000), 1u);  // facing kept
    // A new wave number brings new foes under the same keys, so the remembered facings have to go.
    r.fx.on_wave_started("holz", 4, false, 2);
    EXPECT_EQ(r.st.foe_facing.count(1000), 0u);
}

TEST(ArenaFxReactions, DownShowsOnLandingAndAnImmediateRevive) {
    Rig r;
    r.port.add_hero(0, "crimson_ronin", "klinge", 10);
    r.port.add_foe(0, 60, "foe_bandit_archer", "bogen");
    // The archer's shot is a projectile, so the down that follows is held back until it lands;
    // until then down_age stays negative.
    r.fx.on_foe_attacked(0, 0, 50);
    r.fx.on_hero_downed(0, 5);
    EXPECT_LT(r.st.down_age.at(0), 0);
    EXPECT_FALSE(r.has_pop("DOWN"));
    // The revive arrives while the arrow is still flying. "UP" shows at once, and the pending
    // "DOWN" is not cancelled but still appears on landing.
    r.fx.on_hero_revived(0);
    EXPECT_TRUE(r.has_pop("UP"));
    r.run(0.4);
    EXPECT_TRUE(r.has_pop("DOWN"));
    EXPECT_EQ(r.count_cues("down"), 1);
    // The landing sounds the down cue in place of the hit's own, as a kill does with the coin.
    EXPECT_EQ(r.count_cues("bow"), 0);
}

TEST(ArenaFxReactions, FlightListIsCappedDroppingTheOldestUntold) {
    Rig r;
    r.port.add_hero(0, "blossom_ghost", "bogen", 10);
    r.port.add_foe(0, 60);
    // Each hit carries its number as damage, 1 to 40, so the damage at the front of the list tells
    // how many were dropped: 40 - FLUG_MAX.
    for (int i = 0; i < 40; ++i) r.fx.on_hero_attacked(0, 0, 1 + i, false);
    EXPECT_EQ(int(r.fx.flug.size()), fx::FLUG_MAX);
    EXPECT_EQ(r.fx.flug.front().hit.dmg, 1 + 40 - fx::FLUG_MAX);
    r.run(0.5);
    EXPECT_TRUE(r.fx.flug.empty());
    // One cue for each flight that was kept: the dropped ones neither land nor sound later.
    EXPECT_EQ(r.count_cues("bow"), fx::FLUG_MAX);
}

TEST(ArenaFxMarks, DamageTextsMerge) {
    // Two texts with the same key merge only if they are close in time, alike in being critical or
    // not, and of the same wave. Each of the last three rows breaks one of these conditions.
    struct Case {
        const char* name;
        double gap;
        bool second_crit;
        bool new_wave;
        size_t texts;
    };
    const Case cases[] = {
        {"0.2 s apart", 0.2, false, false, 1},
        {"0.4 s apart", 0.4, false, false, 2},
        {"crit and normal", 0.1, true, false, 2},
        {"across a wave start", 0.1, false, true, 2},
    };
    for (const auto& c : cases) {
        Rig r;
        r.fx.pop({200, 80}, "10", Color::white(), 1000, 10);
        r.run(c.gap);
        // Changes the wave key directly, because on_wave_started could add texts of its own and
        // upset the count.
        if (c.new_wave) r.fx.last_wave_key = "holz:3";
        r.fx.pop({200, 80}, c.second_crit ? "\u272615" : "15", Color::white(), 1000, 15, c.second_crit);
        EXPECT_EQ(r.fx.pops.size(), c.texts) << c.name;
        if (c.texts == 1) {
            // The amounts are summed, 10 + 15, and the text is written anew from the sum.
            EXPECT_EQ(r.fx.pops[0].text, "25");
            EXPECT_DOUBLE_EQ(r.fx.pops[0].life, 0.8);
        }
    }
}

TEST(ArenaFxMarks, EightTextsAtTheEdgeLeaveFiveApart) {
    Rig r;
    // No key is given, so equal texts stay separate records and have to find separate places.
    for (int i = 0; i < 8; ++i) r.fx.pop({474, 40}, "1234567", Color::white());
    ASSERT_EQ(r.fx.pops.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        for (size_t j = i + 1; j < 5; ++j) {
            const auto& a = r.fx.pops[i];
            const auto& b = r.fx.pops[j];
            // Two texts collide only if they overlap on both axes: centres nearer than half their
            // summed widths, and baselines less than 10 apart.
            const bool close = std::abs(a.pos.x - b.pos.x) < (a.w + b.w) / 2 && std::abs(a.pos.y - b.pos.y) < 10;
            EXPECT_FALSE(close) << i << " " << j;
        }
    }
}

TEST(ArenaFxMarks, PlacementHelpers) {
    // Centred at 240, a text 600 wide would begin at -60 and is held at the left margin of 2. In
    // the next line a text 40 wide centred at 478 would end at 498; starting at 438 it ends at
    // 478.
    EXPECT_DOUBLE_EQ(ArenaFx::popup_x(240, 600), 2);
    EXPECT_DOUBLE_EQ(ArenaFx::popup_x(478, 40), 438);
    for (double w = 12; w <= 80; w += 17) EXPECT_LE(ArenaFx::pop_anker_x(1000, w) + w / 2, 402.0);
    const Rect band{12, 8, 210, 60};
    // The band ends at y 8 + 60 = 68, and a text with baseline 30 over it moves down to 79. At x
    // 300 the text is clear of the band, which ends at 12 + 210 = 222, and keeps its 30, as it
    // does with an empty band.
    EXPECT_DOUBLE_EQ(ArenaFx::pop_unter_band(20, 46, 30, band), 79);
    EXPECT_DOUBLE_EQ(ArenaFx::pop_unter_band(300, 46, 30, band), 30);
    EXPECT_DOUBLE_EQ(ArenaFx::pop_unter_band(20, 46, 30, {}), 30);
    EXPECT_TRUE(ArenaFx::band_aktuell(1000, 1000));
    // A measured band counts for 250 ms, the limit included.
    EXPECT_TRUE(ArenaFx::band_aktuell(1000, 1250));
    EXPECT_FALSE(ArenaFx::band_aktuell(1000, 1251));
    EXPECT_FALSE(ArenaFx::band_aktuell(0, 1000));
}

namespace {

// A text's box against the others, the obstacles and the stage: the free
// room of POP_GAP on every side is part of the check.
std::string lane_faults(const std::vector<PopRecord>& pops, const ArenaFx::PopSpace& space,
                        const ArenaFx::PopExtent& extent, bool pop_in) {
    // Faults are gathered as text instead of asserted one by one, so a failed comparison with ""
    // prints every clash of the layout at once.
    std::string faults;
    std::vector<std::pair<std::string, Rect>> boxes;
    for (const auto& p : pops) {
        // A hidden text takes no room and cannot clash, so it is left out.
        if (!p.verdeckt) boxes.emplace_back(p.text, ArenaFx::pop_box(p, extent, pop_in));
    }
    auto meet = [](const Rect& a, const Rect& b, double gap) {
        // The gap widens the first box on all four sides. The comparisons are strict, so boxes
        // exactly one gap apart do not meet.
        return a.x - gap < b.right() && b.x < a.right() + gap && a.y - gap < b.bottom() && b.y < a.bottom() + gap;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto& [text, box] = boxes[i];
        if (box.x < 0 || box.right() > STAGE_W) faults += text + " leaves the stage sideways; ";
        if (box.bottom() > STRIP_TOP) faults += text + " reaches into the status strip; ";
        for (const Rect& o : space.obstacles)
            if (meet(box, o, POP_GAP)) faults += text + " meets an obstacle; ";
        // Looks only at earlier boxes, so each pair is reported once.
        for (std::size_t j = 0; j < i; ++j)
            if (meet(box, boxes[j].second, POP_GAP)) faults += text + " meets " + boxes[j].first + "; ";
    }
    return faults;
}

// The width is the one at the given size. The default age of 0.5 s lies past the pop-in, so a
// record is at its settled size unless a test passes a younger age.
PopRecord lane_pop(std::string text, Vec2 at, int size, PopLane lane, double w, double age = 0.5) {
    PopRecord p;
    p.text = std::move(text);
    p.pos = at;
    p.anker_x = at.x;
    p.size = size;
    p.lane = lane;
    p.w = w;
    p.age = age;
    return p;
}

}  // namespace

// The fight at 480 x 220 as a player saw it: a champion's banner, the party
// wiped, a power's name and total, damage numbers and two loot finds at once,
// with the health readout on the right. Every text stays visible or hidden
// whole, clear of every other text, of the readout and of the strip; the
// banners always show.
TEST(ArenaFxMarks, TextLanesKeepCrowdedTextsApart) {
    // Stands in for font metrics as height above and depth below the baseline, which keeps the
    // numbers independent of the installed font: size 12 gives 11.16 and 2.88.
    const ArenaFx::PopExtent extent = [](double size) { return std::pair<double, double>{0.93 * size, 0.24 * size}; };
    ArenaFx::PopSpace space;
    space.top = 2;
    space.ceiling = 136 - 60 - 16 * GROESSENFAKTOR;
    // The lowest baseline allowed is 8 above the foot line, here 101.38.
    space.floor = 109.38 - 8;
    space.obstacles = {{296, 34, 133, 20}};  // the health readout
    // The first two ages lie inside the pop-in, where boxes are larger, and the last one after it.
    for (const double age : {0.0, 0.1, 0.5}) {
        std::vector<PopRecord> pops = {
            lane_pop("Master League Warden", {240, 76}, 19, PopLane::Banner, 219, age),
            lane_pop("PARTY WIPED", {240, 24}, 12, PopLane::Banner, 95, age),
            lane_pop("Comet Volley", {62, 29}, 12, PopLane::Power, 85, age),
            lane_pop("2681", {300, 31}, 12, PopLane::Power, 34, age),
            lane_pop("1746", {306, 79}, 12, PopLane::Unit, 34, age),
            lane_pop("2242", {300, 79}, 12, PopLane::Unit, 34, age),
            lane_pop("Ancient Charm found", {330, 91}, 12, PopLane::Loot, 127, age),
            lane_pop("Fine Charm found", {320, 91}, 12, PopLane::Loot, 106, age),
        };
        ArenaFx::lay_out_pops(pops, space, extent, true);
        EXPECT_EQ(lane_faults(pops, space, extent, true), "") << "age " << age;
        for (const auto& p : pops) {
            if (p.lane == PopLane::Banner) {
                EXPECT_FALSE(p.verdeckt) << p.text << " at age " << age;
            }
        }
        // The banners stand above every other text.
        double banner_bottom = 0, others_top = 1e9;
        for (const auto& p : pops) {
            // Hidden texts keep a position in their record, but it is not shown and must not count
            // in the stacking order.
            if (p.verdeckt) continue;
            const Rect b = ArenaFx::pop_box(p, extent, true);
            if (p.lane == PopLane::Banner) banner_bottom = std::max(banner_bottom, b.bottom());
            else others_top = std::min(others_top, b.y);
        }
        EXPECT_LE(banner_bottom, others_top) << "age " << age;
        // Laid out again (the next step), nothing moves.
        const auto before = pops;
        // Compared exactly, not within a tolerance: the layout runs again and again on its own
        // result, so even a tiny shift would add up to a visible drift.
        ArenaFx::lay_out_pops(pops, space, extent, true);
        for (std::size_t i = 0; i < pops.size(); ++i) {
            EXPECT_EQ(pops[i].pos.x, before[i].pos.x) << pops[i].text;
            EXPECT_EQ(pops[i].pos.y, before[i].pos.y) << pops[i].text;
            EXPECT_EQ(pops[i].verdeckt, before[i].verdeckt) << pops[i].text;
        }
    }
}

// A text that has just appeared grows by up to 55 % and swings 3 units about
// its baseline until it is 0.26 s old. Laid out at any age of that pop-in, the
// texts beside it keep clear of the box of its largest size, so the growth
// never runs into a neighbour between two layout passes.
TEST(ArenaFxMarks, AGrowingTextKeepsTheRoomOfItsLargestSize) {
    const ArenaFx::PopExtent extent = [](double size) { return std::pair<double, double>{0.93 * size, 0.24 * size}; };
    ArenaFx::PopSpace space;
    space.ceiling = 40;
    space.floor = 101;
    for (const double age : {0.0, 0.1, 0.2}) {
        // The three anchors lie within 16 units of each other while the texts are 26 to 34 wide,
        // so they would overlap unless the layout moved or hid some of them.
        std::vector<PopRecord> pops = {
            lane_pop("2242", {300, 79}, 12, PopLane::Unit, 34, age),
            lane_pop("1746", {306, 79}, 12, PopLane::Unit, 34, 0.5),
            lane_pop("981", {290, 83}, 12, PopLane::Unit, 26, 0.5),
        };
        ArenaFx::lay_out_pops(pops, space, extent, true);
        const PopRecord& growing = pops[0];
        // Both conditions must hold for the check below to mean anything: a hidden text has no
        // box, and one shown without its pop-in never reaches the largest size.
        ASSERT_FALSE(growing.verdeckt);
        ASSERT_FALSE(growing.ohne_aufpoppen) << "room for the growth at age " << age;
        // 12 * 1.55 = 18.6 rounds to 19, and the width grows in proportion, from 34 to about 53.8.
        const double big = std::round(12 * 1.55), w = growing.w * big / 12;
        // The swing of 3 is added above and below: the box starts 0.93 * 19 + 3 = 20.67 over the
        // baseline and is 1.17 * 19 + 6 = 28.23 tall.
        const Rect largest{ArenaFx::popup_x(growing.pos.x, w), growing.pos.y - 0.93 * big - 3, w, 1.17 * big + 6};
        for (std::size_t i = 1; i < pops.size(); ++i) {
            if (pops[i].verdeckt) continue;
            const Rect b = ArenaFx::pop_box(pops[i], extent, true);
            const bool meet = largest.x - POP_GAP < b.right() && b.x < largest.right() + POP_GAP &&
                              largest.y - POP_GAP < b.bottom() && b.y < largest.bottom() + POP_GAP;
            EXPECT_FALSE(meet) << pops[i].text << " stands in the growth of a text " << age << " s old";
        }
    }
}

// Through the reactions at 480 x 220: a champion wave, a power, hits, a wipe
// and a find while the health readout and the heal buttons show; at every
// step of their lives no two texts meet and none meets the HUD's boxes.
TEST(ArenaFxMarks, FightTextsAt480x220KeepClearOfEachOtherAndTheReadout) {
    Rig r;
    r.st.window_w = 480;
    r.st.window_h = 220;
    // The window size has to be set first, since the stage's scale and offset are worked out from
    // it.
    r.st.compute_stage({0, 0});
    for (int i = 0; i < 4; ++i) r.port.add_hero(i, "crimson_ronin", "klinge", 10 + 8 * i);
    for (int i = 0; i < 3; ++i) r.port.add_foe(i, 60 + 10 * i);
    r.port.foe_list[0].name = "Master League Warden";
    r.port.world_rec.is_midboss = true;
    r.fx.health_line_px = {296, 108, 133, 20};  // window px; the stage stands 74 px down
    // Less the 74 px of stage offset the row begins at stage y 72, and the readout above it at 108
    // - 74 = 34.
    r.fx.heal_row_px = {388, 146, 72, 32};      // the heal buttons under it
    r.fx.now_ms = 1000;
    r.fx.health_line_ms = 1000;
    const auto extent = [&](double size) { return r.fx.extent(size); };
    // Makes sure both boxes really reach the layout; without them the checks below would pass with
    // nothing to avoid.
    ASSERT_EQ(r.fx.pop_space().obstacles.size(), 2u);
    // Asks for the space anew on every call, so each check uses the obstacles as they stand at
    // that moment.
    auto check = [&](const char* when) {
        EXPECT_EQ(lane_faults(r.fx.pops, r.fx.pop_space(), extent, r.st.settings.fx), "") << when;
    };
    r.fx.on_wave_started("meister", 6, false, 3);
    r.fx.on_wave_started("meister", 6, false, 3);  // started again: one banner
    EXPECT_EQ(std::count_if(r.fx.pops.begin(), r.fx.pops.end(),
                            [](const PopRecord& p) { return p.text == "Master League Warden"; }),
              1);
    r.fx.on_power_attack(0, "ameya", 2681, 3, 2);
    check("after the power");
    r.fx.on_party_wiped();
    check("after the wipe");
    r.port.grade_names = {"Common", "Rare", "Epic", "Ancient"};
    r.fx.on_loot_found(3, "ki");
    check("after the find");
    for (int i = 0; i < 48; ++i) {
        r.fx.now_ms += 16;
        // The readout's time moves along with the clock, so it stays as fresh as at the start and
        // does not drop out of the obstacles halfway.
        r.fx.health_line_ms = r.fx.now_ms;
        // Adds eight numbers over the 48 steps, at i = 0, 6 and so on to 42, so new texts have to
        // be placed among those already rising.
        if (i % 6 == 0) r.fx.pop({120.0 + 20 * (i % 3), 79}, std::to_string(1000 + i), Color::white(), -1, 0);
        r.fx.step(1.0 / 60);
        check("while they rise");
    }
}

TEST(ArenaFxReactions, ChampionNamesAndPowerLabelsGoThroughTheCatalogue) {
    Rig r;
    const std::map<std::string, std::string> de = {{"Master League", "Meisterliga"}, {"%s Warden", "%s-Wächter"},
                                                   {"Oni Lord", "Oni-Fürst"}, {"Comet Volley", "Kometensalve"}};
    // Returns the text itself when the catalogue has no entry, which is what leaves unknown names
    // as they are.
    r.fx.hooks.tr = [&](std::string_view t) {
        const auto it = de.find(std::string(t));
        return it == de.end() ? std::string(t) : it->second;
    };
    // No entry exists for the full name. It is split into league and title, the league is
    // translated, and the result is put into the translated "%s Warden" pattern. "Oni Lord" below
    // is found whole.
    EXPECT_EQ(r.fx.foe_name("Master League Warden"), "Meisterliga-Wächter");
    EXPECT_EQ(r.fx.foe_name("Oni Lord"), "Oni-Fürst");
    // A title without a league in front does not fit the pattern and stays unchanged.
    EXPECT_EQ(r.fx.foe_name("Warden"), "Warden");
    EXPECT_EQ(r.fx.foe_name("Unknown League Vanguard"), "Unknown League Vanguard");
    r.port.add_hero(0, "crimson_ronin", "klinge", 10);
    r.port.add_foe(0, 60);
    r.port.foe_list[0].name = "Master League Warden";
    r.port.world_rec.is_midboss = true;
    r.fx.on_wave_started("meister", 6, false, 1);
    EXPECT_TRUE(r.has_pop("Meisterliga-Wächter"));
    r.fx.on_power_attack(0, "ameya", 10, 1, 1);
    EXPECT_TRUE(r.has_pop("Kometensalve"));
}

TEST(ArenaFxMarks, TextsInAViewWithoutSize) {
    Rig r;
    r.st.window_w = 0;
    r.st.window_h = 0;
    // The case in question: a scale of 0, with which a size in window pixels cannot be turned into
    // stage units.
    ASSERT_DOUBLE_EQ(r.st.stage_scale(), 0);
    r.fx.pop({240, 200}, "+5", Color::white());
    ASSERT_EQ(r.fx.pops.size(), 1u);
    EXPECT_EQ(r.fx.pops[0].size, 9);  // no 1,200-px floor
    EXPECT_LE(r.fx.pops[0].pos.y, r.st.foot_y() - 8);
    EXPECT_GE(r.fx.pops[0].pos.y, r.fx.pop_ceiling());
    // A size whose ceiling lies below the lowest baseline: the bounds cross
    // and resolve to that baseline, the foot-line limit or, lower, the one
    // that keeps the text above the status strip.
    r.fx.pop({240, 20}, "BIG", Color::white(), -1, 0, true, 100);
    EXPECT_DOUBLE_EQ(r.fx.pops.back().pos.y, std::min(r.st.foot_y() - 8, STRIP_TOP - r.fx.extent(100).second - POP_GAP));
}

TEST(ArenaFxMarks, ParticleCounts) {
    struct Case {
        bool performance, background;
        int spawn, want;
    };
    // Performance mode halves the count and rounds up, so 1 stays 1 and 5 gives 3. A view in the
    // background keeps a twentieth, 40 to 2, and the list is capped at 90.
    const Case cases[] = {{true, false, 1, 1}, {true, false, 5, 3}, {true, false, 40, 20},
                          {false, true, 40, 2}, {false, false, 40, 40}, {false, false, 200, 90}};
    for (const auto& c : cases) {
        Rig r;
        r.st.settings.performance = c.performance;
        r.fx.background_fps = c.background;
        r.fx.teilchen_spawn({100, 100}, c.spawn, Color::white(), 100, 1);
        EXPECT_EQ(int(r.fx.teilchen.size()), c.want) << c.spawn;
        for (const auto& p : r.fx.teilchen) {
            // With direction 1 every particle flies to the right and, as y grows downwards, up.
            EXPECT_GT(p.v.x, 0);
            EXPECT_LT(p.v.y, 0);
            EXPECT_TRUE(p.dauer >= 0.3 && p.dauer <= 0.48 && p.gr >= 2 && p.gr <= 4);
        }
    }
}

TEST(ArenaFxMarks, LootBoxesChestAndBossDots) {
    Rig r;
    // Nobody standing: the box lands at 24, the chest stands at 40.
    r.fx.on_loot_kept(3, -1);
    r.fx.on_loot_kept(2, -1);
    ASSERT_EQ(r.fx.kiri.size(), 2u);
    EXPECT_DOUBLE_EQ(r.fx.kiri[0].to.x, 24);
    EXPECT_TRUE(r.fx.kiri[0].ancient);
    EXPECT_FALSE(r.fx.kiri[1].ancient);
    EXPECT_DOUBLE_EQ(r.fx.blasen_anker().x, 40);
    // Makes six boxes in all, of which four remain.
    for (int i = 0; i < 4; ++i) r.fx.on_loot_kept(0, -1);
    EXPECT_EQ(r.fx.kiri.size(), 4u);
    // The seal shows after landing for grade 3 only.
    r.fx.kiri = {{{40, 100}, {24, 137}, 1.0, true}, {{40, 100}, {24, 137}, 1.0, false}};
    RecordingCanvas c;
    r.fx.draw_kiri(c);
    EXPECT_EQ(c.of_kind(OpKind::RectOutline).size(), 3u);  // two box outlines and one seal

    r.fx.grade_names = {"Common", "Fine", "Rare", "Ancient"};
    r.fx.on_loot_found(7, "guard");
    ASSERT_TRUE(r.fx.blase);
    // Grade 7 lies past the four names: the bubble uses the highest grade, 3, and its colour,
    // while the name stays empty, hence the leading space in the text.
    EXPECT_EQ(r.fx.blase->grad, 3);
    EXPECT_TRUE(r.has_pop(" Guard found"));  // grade 7 has no name
    EXPECT_EQ(r.fx.pops.back().color, Color::hex("f5b62b"));

    // No unseen item: no box from the offline report.
    r.fx.kiri.clear();
    // The last argument is the number of unseen items; with 0 the two kept items leave no box.
    r.fx.on_offline_loot(2, 1, 0);
    EXPECT_TRUE(r.fx.kiri.empty());
    r.fx.on_offline_loot(2, 1, 1);
    EXPECT_EQ(r.fx.kiri.size(), 1u);
    r.fx.kiri.clear();
    const nlohmann::json report = {{"loot_kept", 2}, {"loot_grade", 3}};
    r.fx.on_offline_loot(report);
    EXPECT_TRUE(r.fx.kiri.empty());
    // The overload that takes the report reads the unseen count from the port, so the same report
    // now leaves a box.
    r.port.unseen = 1;
    r.fx.on_offline_loot(report);
    ASSERT_EQ(r.fx.kiri.size(), 1u);
    EXPECT_TRUE(r.fx.kiri[0].ancient);
    EXPECT_DOUBLE_EQ(r.fx.kiri[0].from.x, r.fx.kiri[0].to.x + 18);

    r.port.world_rec.is_boss = true;
    EXPECT_DOUBLE_EQ(r.fx.weg_zum_boss(), 1.0);
    // Resets the whole record, because the boss flag set above would otherwise keep the way at
    // 1.0.
    r.port.world_rec = {};
    r.port.world_rec.wave = 1;
    r.port.world_rec.encounter = 1;
    r.port.world_rec.waves_per_league = 8;
    EXPECT_DOUBLE_EQ(r.fx.weg_zum_boss(), 0.0);
}

TEST(ArenaFxMarks, CometsWaitAndTheNinthDropsTheOldest) {
    Rig r;
    // An age of -0.28 means a wait of 0.28 s before the comet shows.
    r.fx.komet_start("fire_comet", {200, 137}, -0.28, 60, false);
    // Eight more make nine. The one dropped is the first in the list, even though it has not yet
    // been seen.
    for (int i = 1; i < 9; ++i) r.fx.komet_start("ice_comet", {200, 137}, 0.2, 60, false);
    EXPECT_EQ(r.fx.kometen.size(), 8u);
    EXPECT_EQ(r.fx.kometen.front().art, "ice_comet");  // the waiting one was dropped
    r.fx.kometen.clear();
    r.fx.komet_start("fire_comet", {200, 137}, -0.28, 60, false);
    RecordingCanvas c;
    // Leaves the age at -0.01, so nothing is drawn; the 0.02 s that follow bring it to 0.01 and
    // the comet appears.
    r.fx.step(0.27);
    r.fx.draw_kometen(c, -34);
    EXPECT_TRUE(c.of_kind(OpKind::Texture).empty());
    r.fx.step(0.02);
    r.fx.draw_kometen(c, -34);
    EXPECT_EQ(c.of_kind(OpKind::Texture).size(), 1u);
}

TEST(ArenaFxVfx, ListCapGroundSnapAndPixelSheets) {
    Rig r;
    for (int i = 0; i < 29; ++i) r.fx.vfx_spawn({double(i), 50}, "blitz", 0.22);
    EXPECT_EQ(r.fx.vfx.size(), 28u);
    // The effects started at x 0 to 28, so a front of 1 shows that the oldest made room.
    EXPECT_DOUBLE_EQ(r.fx.vfx.front().pos.x, 1);
    r.fx.vfx.clear();
    r.fx.vfx_spawn({100, 20}, "staubwolke", 0.4);
    r.fx.vfx_spawn({100, 20}, "einschlagblitz", 0.14);
    // Dust belongs on the ground and is moved to the foot line whatever y was asked for; the
    // impact flash keeps its 20.
    EXPECT_DOUBLE_EQ(r.fx.vfx[0].pos.y, r.st.foot_y());
    EXPECT_DOUBLE_EQ(r.fx.vfx[1].pos.y, 20);
    EXPECT_TRUE(r.fx.vfx_spawn_pixel({100, 20}, "spawn/poof"));
    EXPECT_DOUBLE_EQ(r.fx.vfx.back().pos.y, r.st.foot_y());
    EXPECT_DOUBLE_EQ(r.fx.vfx.back().scale, 0.84);
    // A sheet that cannot be found is reported by the return value.
    EXPECT_FALSE(r.fx.vfx_spawn_pixel({100, 20}, "no/sheet"));
    EXPECT_TRUE(r.fx.pixelfx_active());
}

TEST(ArenaFxVfx, KometHeadLandsAtAge065) {
    Rig r;
    r.fx.vfx_spawn({200, 0}, "komet", 0.55);
    auto rings_after = [&](double t) {
        Rig q;
        q.fx.vfx_spawn({200, 0}, "komet", 0.55);
        // t counts down the time left, so 0.55 - t sets an effect that has been running for t
        // seconds.
        q.fx.vfx[0].t = 0.55 - t;
        RecordingCanvas c;
        q.fx.draw_vfx(c, nullptr);
        return c.of_kind(OpKind::Polyline).size();
    };
    // The landing comes at 0.65 of the 0.55 s life, which is 0.3575 s: 0.35 lies just before it
    // and 0.36 just after, when the ring is drawn.
    EXPECT_EQ(rings_after(0.35), 0u);
    EXPECT_EQ(rings_after(0.36), 1u);
}

TEST(ArenaFxVfx, TenKindsWithinAFewStepsAndEmptyAfterSix) {
    Rig r;
    r.port.add_hero(0, "crimson_ronin", "klinge", 10);
    r.port.add_foe(0, 60);
    r.port.add_foe(1, 70);
    r.fx.on_hero_attacked(0, 0, 10, false);
    r.fx.on_hero_attacked(0, 0, 10, true);
    r.fx.on_foe_attacked(0, 0, 5);
    r.fx.on_foe_killed(1, 9, 1);
    for (const char* k : {"iai", "nagi", "ameya"}) r.fx.on_power_attack(0, k, 50, 1, 1);
    r.fx.on_hero_leveled(0, 3);
    r.fx.on_hero_downed(0, 5);
    r.fx.on_hero_revived(0);
    r.fx.on_party_wiped();
    r.fx.on_league_changed("eisen", 1);
    std::set<std::string> kinds;
    for (int i = 0; i < 36; ++i) {
        r.fx.step(1.0 / 60);
        // Gathered after every step, because some effects live only a fraction of a second and
        // would be missing from a single look at the end.
        for (const auto& v : r.fx.vfx) kinds.insert(v.art);
    }
    EXPECT_GE(kinds.size(), 10u);
    RecordingCanvas c;
    r.fx.draw_vfx(c, nullptr);
    r.fx.draw_pixelfx_active(c);
    EXPECT_FALSE(c.ops.empty());
    // Long enough for everything to run out, which shows that no effect, particle or text stays in
    // its list for good.
    r.run(6.0);
    EXPECT_TRUE(r.fx.vfx.empty());
    EXPECT_TRUE(r.fx.teilchen.empty());
    EXPECT_TRUE(r.fx.pops.empty());
}

}  // namespace qv::view

// Without a sound service the cues pile up in the recorder for as long as the
// view runs; it keeps the latest of them, in order, within a bound.
TEST(ArenaFxReactions, TheCueRecorderKeepsTheLatestCuesWithinABound) {
    qv::view::CueRecorder rec;
    // Well past the bound and not a multiple of it, so the recorder has to discard more than once
    // and ends between two round counts.
    const std::size_t asked = 5 * qv::view::CueRecorder::KEPT + 17;
    // The second value numbers the cues, which lets the loop below tell exactly which ones were
    // kept.
    for (std::size_t i = 0; i < asked; ++i) rec.play_combat_cue("hit", double(i));
    ASSERT_GE(rec.cues.size(), qv::view::CueRecorder::KEPT);
    EXPECT_LT(rec.cues.size(), 2 * qv::view::CueRecorder::KEPT);
    // The kept cues must be an unbroken tail: with KEPT + 17 left, the first would be number 4 *
    // KEPT and the last asked - 1.
    for (std::size_t i = 0; i < rec.cues.size(); ++i)
        ASSERT_EQ(rec.cues[i].second, double(asked - rec.cues.size() + i)) << i;
}
