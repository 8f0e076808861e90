// Hero and party stats against hand-computed values, and the mastery, element
// and journal rules that feed or accompany them.
#include <gtest/gtest.h>

#include "fight_support.h"

namespace qv::sim {
namespace {

using fighttest::hero;
using fighttest::World;

class Stats : public ::testing::Test {
protected:
    // Must stay above c: members are initialised in the order of declaration, and c refers to the
    // core inside w. The test framework builds a new fixture object for each test, so patches and
    // party changes do not carry over.
    World w{fighttest::fixture("basic")};
    SimCore& c = *w.core;
};

TEST_F(Stats, DataOfTheFixtureIsValid) {
    ASSERT_TRUE(c.d.is_valid()) << (w.log.errors.empty() ? "" : w.log.errors.front());
}

// One row per formula: the value the stat code gives, and the value worked
// out by hand from the defaults.
TEST_F(Stats, FormulasWithDefaultsMatchHandComputedValues) {
    const HeroRecord l1 = hero("dai", "klinge", 1);
    const HeroRecord l10 = hero("dai", "klinge", 10);
    const HeroRecord bow = hero("bo", "yumi", 1);
    const HeroRecord shield = hero("chiyo", "tate", 1);
    c.party = {l1};
    struct Row {
        const char* what;
        double got;
        double want;
    };
    // The calls run while the table is built, so the party has to be set before it. Damage is (4 +
    // 2 * level) * (1 + 0.055 * level): level 10 gives 24 * 1.55 = 37.2. Class factors come on
    // top, such as 1.5 for the shield's health.
    const Row rows[] = {
        {"hp level 1: 55 + 11", c.hero_hp_max(l1), 66.0},
        {"damage level 1: (4 + 2) * 1.055", c.hero_damage(l1), 6.33},
        {"ki rate level 1: 0.085 + 0.0009", c.hero_ki_rate(l1), 0.0859},
        {"cooldown: class 0.8", c.hero_cooldown(l1), 0.8},
        {"crit: base 0.14", c.crit_chance(&l1), 0.14},
        {"crit of the empty record", c.crit_chance(nullptr), 0.14},
        {"hp level 10: 55 + 110", c.hero_hp_max(l10), 165.0},
        {"damage level 10: (4 + 20) * 1.55", c.hero_damage(l10), 37.2},
        {"ki rate level 10: 0.085 + 0.009", c.hero_ki_rate(l10), 0.094},
        {"cooldown of the bow class", c.hero_cooldown(bow), 1.0},
        {"shield hp: 66 * 1.5", c.hero_hp_max(shield), 99.0},
        {"shield damage: 6.33 * 0.8", c.hero_damage(shield), 5.064},
        {"party heal: 6 * 10", static_cast<double>(c.heal_wave_cost()), 60.0},
        {"single heal: 60 * 0.45 rounded", static_cast<double>(c.heal_focus_cost()), 27.0},
        {"anchor slot 0", c._anchor_x(0, l1), 60.0},
        {"anchor slot 2 ranged: 60 - 14 - 16", c._anchor_x(2, bow), 30.0},
        {"foe cooldown", c.foe_cooldown(false), 1.2},
        {"boss cooldown", c.foe_cooldown(true), 0.65},
    };
    for (const Row& r : rows) EXPECT_NEAR(r.got, r.want, 1e-9) << r.what;
}

TEST_F(Stats, HonourMultiplierAndTitle) {
    struct Row {
        int64_t honour;
        double mult;
        const char* title;
    };
    // The multipliers are rounded to four decimals, hence the tolerance of half the last digit.
    // Honour 7 has no title of its own and keeps the one of 6.
    const Row rows[] = {{0, 1.0, "Ronin"}, {1, 1.2927, "Samurai"}, {6, 4.5269, "Hatamoto"}, {7, 4.7010, "Hatamoto"}};
    for (const Row& r : rows) {
        c.honor = r.honour;
        EXPECT_NEAR(c.honor_mult(), r.mult, 5e-5) << "honour " << r.honour;
        EXPECT_EQ(c.honor_title(), r.title);
    }
    c.honor = 0;
    EXPECT_EQ(c.honor_mult(), 1.0);  // exactly, so honour 0 changes no bit
}

TEST_F(Stats, ExperienceNeededByLevel) {
    // The table follows 18 times 1.32 to the power of level - 1, rounded only at the end: level 5
    // is 54.65 and gives 55, while going on from the rounded 41 would give 54.
    const int64_t want[] = {18, 24, 31, 41, 55, 72, 95, 126, 166, 219};
    for (int64_t level = 1; level <= 10; ++level) {
        EXPECT_EQ(c.xp_needed(hero("dai", "klinge", level)), want[level - 1]) << "level " << level;
    }
}

TEST_F(Stats, FavouredDojoBuildingCountsOneAndAHalfTimes) {
    w.patch_balance({{"dojo", {{"buildings", {{"tor", {{"per_level", 0.1}, {"max", 10}}}}}}}});
    c.dojo_levels["tor"] = 2;
    // Two levels of 0.1 make 0.2, which counts as 0.2 * 1.5 = 0.3 for aki, so 66 becomes 85.8; for
    // dai it stays at 79.2.
    EXPECT_NEAR(c.hero_hp_max(hero("aki", "klinge")), 66.0 * 1.3, 1e-9);  // aki favours the tor
    EXPECT_NEAR(c.hero_hp_max(hero("dai", "klinge")), 66.0 * 1.2, 1e-9);
    EXPECT_EQ(c.dojo_cap("tor"), 10);
    c.honor = 2;
    EXPECT_EQ(c.dojo_cap("tor"), 14);
}

TEST_F(Stats, ClassSynergyIsIndexedByDistinctClasses) {
    // The number of different classes is the index into this table. Two heroes of one class count
    // once, so the first party reads entry 2, 5%. Four classes would read past the end and get the
    // last entry, 10%.
    w.patch_balance({{"party", {{"synergy_damage", {0.0, 0.0, 0.05, 0.1}}}}});
    c.party = {hero("aki", "klinge"), hero("dai", "klinge"), hero("bo", "yumi")};
    EXPECT_EQ(c.synergy_classes(), 2);
    EXPECT_NEAR(c.hero_damage(c.party[1]), 6.33 * 1.05, 1e-9);
    c.party = {hero("aki", "klinge"), hero("bo", "yumi"), hero("chiyo", "tate"), hero("x", "feuer")};
    EXPECT_NEAR(c.synergy_mult(), 1.1, 1e-12);
}

TEST_F(Stats, MasteryDojoAndElementBonuses) {
    w.patch_balance({{"mastery", {{"nodes", {{"vigor", {{"effect", "hp_mult"}, {"per_rank", 0.05}, {"max", 3}}},
                                             {"edge", {{"effect", "crit_add"}, {"per_rank", 0.02}, {"max", 3}}}}}}},
                     {"dojo", {{"buildings", {{"schrein", {{"per_level", 0.01}}}, {"halle", {{"per_level", 0.1}}}}}}},
                     {"elements", {{"branches", {{"wind", {{"effect", "interval_mult"}, {"per_rank", -0.35}, {"max", 2}}}}}}}});
    c.mastery_ranks["vigor"] = 2;
    c.mastery_ranks["edge"] = 1;
    c.dojo_levels["schrein"] = 3;
    c.dojo_levels["halle"] = 2;
    HeroRecord h = hero("dai", "klinge");
    EXPECT_NEAR(c.hero_hp_max(h), 66.0 * 1.1, 1e-9);
    EXPECT_NEAR(c.crit_chance(&h), 0.14 + 0.03 + 0.02, 1e-12);
    // The hall's bonus of 2 * 0.1 reaches the ki rate at 35% only, which adds 0.07 to the factor.
    // The experience needed below is divided by the full 1.2.
    EXPECT_NEAR(c.hero_ki_rate(h), 0.0859 * (1.0 + 0.2 * 0.35), 1e-12);
    EXPECT_EQ(c.xp_needed(hero("dai", "klinge", 2)), 20);  // 23.76 / 1.2 = 19.8
    // Two ranks of -0.35 would cut 70 %; the factor stops at one half.
    h.elements["wind"] = 2;
    EXPECT_NEAR(c.hero_cooldown(h), 0.4, 1e-12);
}

TEST_F(Stats, ElementSynergyNeedsEnoughHeroesAndReachesTheBench) {
    w.patch_balance({{"elements",
                      {{"branches", {{"fire", {{"effect", "damage_mult"}, {"per_rank", 0.01}, {"max", 5}}}}},
                       {"synergy", {{"bonus", {{"fire", 0.1}}}, {"min_heroes", 2}, {"min_rank", 3}}}}}});
    HeroRecord a = hero("aki", "klinge");
    HeroRecord b = hero("dai", "klinge");
    a.elements["fire"] = 3;
    c.party = {a, b};
    c.unlocked = {"aki", "dai", "bo"};
    c.bench["bo"] = hero("bo", "klinge");
    EXPECT_FALSE(c.element_synergies()["fire"]["active"].get<bool>());
    EXPECT_NEAR(c.hero_damage(c.party[0]), 6.33 * 1.03, 1e-9);
    // The party holds copies of a and b, so this change has to go through the party; changing b
    // here would have no effect.
    c.party[1].elements["fire"] = 3;
    const StateJson view = c.element_synergies();
    EXPECT_TRUE(view["fire"]["active"].get<bool>());
    EXPECT_EQ(view["fire"]["heroes"].get<int64_t>(), 2);
    // Own ranks and synergy are added before they multiply the damage: 1 + 0.03 + 0.1 = 1.13, not
    // 1.03 * 1.1.
    EXPECT_NEAR(c.hero_damage(c.party[0]), 6.33 * 1.13, 1e-9);
    EXPECT_NEAR(c.hero_damage(c.bench["bo"]), 6.33 * 1.1, 1e-9);
}

TEST_F(Stats, WaveFloorCountsStandingHeroesBossFloorsCountAll) {
    c.party = {hero("a", "klinge"), hero("b", "klinge"), hero("c", "klinge"), hero("d", "klinge")};
    c.party[2].out = true;
    c.party[3].down = 3.0;
    const double dps = 6.33 / 0.8;
    // One hero is out and one is down, so two are standing: 2 * 7.9125 * 1.6 = 25.32, and dividing
    // by the argument 2 gives 12.66.
    EXPECT_NEAR(c._wave_hp_floor(2), 2 * dps * 1.6 / 2, 1e-9);
    const SimCore::BossFloors f = c._boss_threat(0.65);
    // All four heroes count here: 4 * 7.9125 * 18 = 569.7. The damage spreads 72% of the party's
    // 264 health over 18 / 0.65, about 27.7 blows, which makes roughly 6.86 for each.
    EXPECT_NEAR(f.hp, 4 * dps * 18.0, 1e-9);
    EXPECT_NEAR(f.damage, 4 * 66.0 * 0.72 / (18.0 / 0.65), 1e-9);
    for (HeroRecord& h : c.party) h.out = true;
    EXPECT_EQ(c._wave_hp_floor(3), 0.0);
}

TEST_F(Stats, RefreshClampsHealthButNeverRaisesIt) {
    c.party = {hero("a", "klinge"), hero("b", "klinge")};
    c.party[0].hp = 500.0;
    c.party[1].hp = 10.0;
    c._refresh_hp();
    EXPECT_EQ(c.party[0].hp, 66.0);
    EXPECT_EQ(c.party[1].hp, 10.0);
}

// ---- Mastery and elements ---------------------------------------------------------

class Mastery : public Stats {
protected:
    // Runs before each test body. The current health of 10 lies far below the maximum, so a test
    // can see that a higher maximum does not heal.
    void SetUp() override {
        w.patch_balance({{"mastery", {{"nodes", {{"vigor", {{"effect", "hp_mult"}, {"per_rank", 0.05}, {"max", 2}}}}}}},
                         {"elements", {{"branches", {{"fire", {{"effect", "damage_mult"}, {"per_rank", 0.01}, {"max", 5}}},
                                                     {"wind", {{"effect", "interval_mult"}, {"per_rank", -0.1}, {"max", 5}}}}}}}});
        c.party = {hero("aki", "klinge", 7)};
        c.party[0].hp = 10.0;
    }
};

TEST_F(Mastery, PointsComeWithEveryTenthLevelUp) {
    // 25 level-ups give two whole points; the remaining five give nothing yet.
    c.mastery_level_ups = 25;
    EXPECT_EQ(c.mastery()["points_free"].get<int64_t>(), 2);
    EXPECT_TRUE(c.raise_mastery("vigor"));
    EXPECT_TRUE(c.raise_mastery("vigor"));
    EXPECT_FALSE(c.raise_mastery("vigor"));  // at its max
    EXPECT_FALSE(c.raise_mastery("nothing"));
    EXPECT_EQ(c.mastery()["points_free"].get<int64_t>(), 0);
    EXPECT_EQ(c.mastery()["nodes"]["vigor"]["rank"].get<int64_t>(), 2);
    EXPECT_EQ(c.party[0].hp, 10.0);  // raising a maximum raises no current health
}

TEST_F(Mastery, ElementPointsByLevelAndTheReset) {
    EXPECT_EQ(c.elements("aki")["points_earned"].get<int64_t>(), 3);
    EXPECT_TRUE(c.raise_element("aki", "fire"));
    EXPECT_TRUE(c.raise_element("aki", "fire"));
    EXPECT_TRUE(c.raise_element("aki", "wind"));
    EXPECT_FALSE(c.raise_element("aki", "wind"));  // a fourth rank with three points
    EXPECT_FALSE(c.raise_element("nobody", "fire"));
    EXPECT_FALSE(c.elements("nobody")["known"].get<bool>());
    EXPECT_EQ(c.element_reset_cost("aki"), 200 + 100 * 3);
    c.gold = 499;
    EXPECT_FALSE(c.reset_elements("aki"));
    c.gold = 1000;
    // Only 200 of the gold belongs to this attempt, less than the price of 500. The attempt's
    // share stops at 0 instead of falling to -300, while gold pays the full price.
    c.attempt_gold = 200;
    EXPECT_TRUE(c.reset_elements("aki"));
    EXPECT_EQ(c.gold, 500);
    EXPECT_EQ(c.attempt_gold, 0);
    EXPECT_TRUE(c.party[0].elements.empty());
    EXPECT_EQ(c.element_reset_cost("aki"), 0);
    EXPECT_FALSE(c.reset_elements("aki"));  // nothing to reset
    ASSERT_FALSE(c.chronicle.empty());
    EXPECT_EQ(c.chronicle.back().text, "Element points reset for %s gold");
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"500"}));
}

TEST_F(Mastery, RepairKeepsTheBranchFirstInTextOrder) {
    HeroRecord h = hero("aki", "klinge", 4);  // 2 points
    // Points are handed out in the order of the map's keys. Fire takes both, gone is no branch and
    // is dropped, and wind comes after fire and finds none left.
    h.elements = {{"fire", 2}, {"wind", 2}, {"gone", 1}};
    c._sanitize_elements(h);
    EXPECT_EQ(h.elements, (std::map<std::string, int64_t>{{"fire", 2}}));
    h.elements = {{"fire", 9}};
    h.level = 20;
    c._sanitize_elements(h);
    EXPECT_EQ(h.elements, (std::map<std::string, int64_t>{{"fire", 5}}));
}

// ---- Journal -------------------------------------------------------------------------

TEST_F(Stats, JournalMergesRepeatsAndKeepsForty) {
    c.playtime = 1.0;
    c.note("Reinforcements!");
    c.playtime = 2.0;
    c.note("Reinforcements!");
    c.playtime = 3.0;
    c.note("Reinforcements!");
    ASSERT_EQ(c.chronicle.size(), 1u);
    EXPECT_EQ(c.chronicle[0].n, 3);
    EXPECT_EQ(c.chronicle[0].t, 3.0);
    // The same text with different arguments is a different entry, so these two do not merge: 1 +
    // 2 = 3.
    c.note("%s joined the clan", StateJson::array({"Aki"}));
    c.note("%s joined the clan", StateJson::array({"Bo"}));
    EXPECT_EQ(c.chronicle.size(), 3u);
    // 41 different entries on top of 3 make 44. The oldest four go, the three earlier ones and the
    // one with "0", so the list starts at "1".
    for (int i = 0; i < 41; ++i) c.note("First clear: +%s gold", StateJson::array({std::to_string(i)}));
    ASSERT_EQ(c.chronicle.size(), SimCore::CHRONICLE_MAX);
    EXPECT_EQ(c.chronicle.front().args, StateJson::array({"1"}));
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"40"}));
}

}  // namespace
}  // namespace qv::sim
