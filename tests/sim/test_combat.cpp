// Combat: strikes and rewards, foe targets, going down, lives, revives, the
// wipe, focus, danger, and the bound on every counter.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "fight_support.h"
#include "sim/balance_paths.h"

namespace qv::sim {
namespace {

using fighttest::hero;
using fighttest::World;

class Combat : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(c.d.is_valid());
        c.seed_value = 5;
        c.rng.seed(5);
        c.party = {hero("aki", "klinge", 3), hero("dai", "klinge", 3), hero("chiyo", "klinge", 3)};
        for (HeroRecord& h : c.party) {
            h.hp = c.hero_hp_max(h);
            h.x = 60.0;
        }
        c.sig().foe_attacked.connect([this](int64_t foe, int64_t hero_slot, int64_t) { struck.emplace_back(foe, hero_slot); });
        c.sig().hero_downed.connect([this](int64_t slot, double secs) { downed.emplace_back(slot, secs); });
        c.sig().hero_revived.connect([this](int64_t slot) { revived.push_back(slot); });
        c.sig().party_defeated.connect([this](const WipeReport& r) { reports.push_back(r); });
    }
    // A foe standing in melee reach of the party, ready to strike.
    FoeRecord foe_in_reach(int64_t slot, double damage) {
        FoeRecord f;
        f.slot = slot;
        f.name = "Ashigaru";
        f.hp = f.hp_max = 1000.0;
        f.damage = damage;
        f.cooldown = 0.0;
        f.x = 60.0 + 9.0 - 1.2;
        return f;
    }
    World w{fighttest::fixture("basic")};
    SimCore& c = *w.core;
    std::vector<std::pair<int64_t, int64_t>> struck;
    std::vector<std::pair<int64_t, double>> downed;
    std::vector<int64_t> revived;
    std::vector<WipeReport> reports;
};

TEST_F(Combat, ALifeIsLostOnlyOncePerCooldownAndTheTimerRevives) {
    c.playtime = 100.0;
    c._down_hero(1);
    EXPECT_EQ(c.party[1].lives, 4);  // the first fall always costs a life
    EXPECT_EQ(c.party[1].down, 8.0);
    EXPECT_EQ(c.party[1].hp, 0.0);
    ASSERT_EQ(downed.size(), 1u);
    EXPECT_EQ(downed[0], (std::pair<int64_t, double>{1, 8.0}));

    // Stands up after 8 s with full health; costs nothing.
    c.foes = {foe_in_reach(0, 0.0)};
    int ticks = 0;
    while (revived.empty() && ticks < 200) {
        c._tick_heroes(0.05);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 160, 1);  // 8 s of 0.05 s steps
    EXPECT_EQ(c.party[1].down, 0.0);
    EXPECT_EQ(c.party[1].hp, c.hero_hp_max(c.party[1]));
    EXPECT_EQ(revived, std::vector<int64_t>{1});

    c.playtime = 100.0 + 2699.0;
    c._down_hero(1);
    EXPECT_EQ(c.party[1].lives, 4);  // within the cooldown
    c.playtime = 100.0 + 2700.0;
    c.party[1].down = 0.0;
    c._down_hero(1);
    EXPECT_EQ(c.party[1].lives, 3);
}

TEST_F(Combat, LastLifeWithPrepaidRevivesStandsUpAtOnce) {
    c.party[0].lives = 1;
    c.auto_revives = 2;
    c.revive_uses = 3;
    c.playtime = 50.0;
    c._down_hero(0);
    EXPECT_FALSE(c.party[0].out);
    EXPECT_EQ(c.party[0].lives, 5);
    EXPECT_EQ(c.party[0].hp, c.hero_hp_max(c.party[0]));
    EXPECT_EQ(c.party[0].last_life_loss, 50.0);
    EXPECT_EQ(c.auto_revives, 1);
    EXPECT_EQ(c.revive_uses, 3);
    ASSERT_EQ(downed.size(), 1u);
    EXPECT_EQ(downed[0].second, 0.0);  // out of lives
    EXPECT_EQ(revived, std::vector<int64_t>{0});

    c.party[1].lives = 1;
    c.auto_revives = 0;
    c._down_hero(1);
    EXPECT_TRUE(c.party[1].out);
    EXPECT_EQ(c.party[1].down, 0.0);
}

TEST_F(Combat, CatchingUpCostsNoLife) {
    c._holt_nach = true;
    for (int i = 0; i < 5; ++i) {
        c.party[0].down = 0.0;
        c._down_hero(0);
    }
    EXPECT_EQ(c.party[0].lives, 5);
    EXPECT_FALSE(c.party[0].out);
    EXPECT_EQ(c.party[0].down, 8.0);
    EXPECT_TRUE(downed.empty());
}

TEST_F(Combat, WipeTakesBackTheAttemptAndSetsThePartyBack) {
    c.wave = 9;  // the boss wave
    c._spawn_wave();
    c.gold = 80;
    c.attempt_gold = 50;
    c.tamahagane = 3;
    c.attempt_tamahagane = 5;
    c.gems = {{"ruby", 2}};
    c.attempt_gems = {{"ruby", 1}};
    LootItem kept;
    kept.uid = "1";
    kept.held = "aki";
    LootItem lost = kept;
    lost.uid = "2";
    lost.held = "";
    LootItem old = lost;
    old.uid = "3";
    c.loot = {kept, lost, old};
    c.stash = {lost};
    c.attempt_loot = {"1", "2"};
    c.party[0].out = true;
    c.party[1].down = 4.0;
    c.party[2].hp = 1.0;

    c._wipe();
    EXPECT_EQ(c.gold, 30);
    EXPECT_EQ(c.tamahagane, 0);
    EXPECT_EQ(c.gems["ruby"], 1);
    ASSERT_EQ(c.loot.size(), 2u);  // the worn piece and the piece of an earlier attempt stay
    EXPECT_EQ(c.loot[0].uid, "1");
    EXPECT_EQ(c.loot[1].uid, "3");
    EXPECT_TRUE(c.stash.empty());
    EXPECT_EQ(c.wave, 7);  // first wipe at this stage: two waves back
    EXPECT_EQ(c.encounter_in_wave, 1);
    EXPECT_TRUE(c.party[0].out);  // not every hero was out: out heroes stay out
    EXPECT_EQ(c.party[1].down, 0.0);
    EXPECT_EQ(c.party[2].hp, c.hero_hp_max(c.party[2]));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].from_wave, 9);
    EXPECT_EQ(reports[0].wave, 7);
    EXPECT_EQ(reports[0].deaths, 1);
    EXPECT_EQ(reports[0].wave_deaths, 1);
    EXPECT_EQ(reports[0].lost_gold, 50);
    EXPECT_EQ(reports[0].lost_loot, 2);
    EXPECT_EQ(c.chronicle.back().text, "Defeated — back to Wave %s · Deaths: %s");
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"7", "1"}));
    EXPECT_EQ(c.attempt_gold, 0);
    EXPECT_TRUE(c.attempt_loot.empty());

    c.wave = 9;
    c._wipe();
    EXPECT_EQ(c.wave, 8);  // second wipe at the boss stage: one wave back
    EXPECT_EQ(reports.back().wave_deaths, 2);
}

TEST_F(Combat, WipeWithEveryHeroOutRestoresSlotZeroForFree) {
    for (HeroRecord& h : c.party) {
        h.out = true;
        h.lives = 0;
    }
    c.revive_uses = 2;
    c._wipe();
    EXPECT_FALSE(c.party[0].out);
    EXPECT_EQ(c.party[0].lives, 5);
    EXPECT_TRUE(c.party[1].out);
    EXPECT_TRUE(c.party[2].out);
    EXPECT_EQ(c.revive_uses, 2);
}

TEST_F(Combat, FoesWaitWhileHeroesAreDownAndWipeWhenTheLastFalls) {
    c.foes = {foe_in_reach(0, 1.0)};
    c.party[0].down = 5.0;
    c.party[1].out = true;
    c.party[2].out = true;
    c._tick_foes(0.05);
    EXPECT_TRUE(reports.empty());  // one hero is only down
    EXPECT_TRUE(struck.empty());

    c.party[0].down = 0.0;
    c.party[0].hp = 0.5;
    c._tick_foes(0.05);
    ASSERT_EQ(struck.size(), 1u);
    EXPECT_EQ(reports.size(), 1u);  // the last standing hero fell
}

// Every foe takes the standing heroes anew before it picks, so a hero that
// went down earlier in the same turn is never struck again.
TEST_F(Combat, ADownedHeroIsNeverStruckAgainInTheSameTurn) {
    for (int64_t seed = 1; seed <= 40; ++seed) {
        c.rng.seed(static_cast<uint64_t>(seed));
        for (HeroRecord& h : c.party) {
            h.hp = 0.5;
            h.down = 0.0;
            h.out = false;
            h.lives = 5;
        }
        c.foes = {foe_in_reach(0, 5.0), foe_in_reach(1, 5.0), foe_in_reach(2, 5.0)};
        struck.clear();
        c._tick_foes(0.05);
        ASSERT_EQ(struck.size(), 3u) << "seed " << seed;
        std::set<int64_t> heroes;
        for (const auto& s : struck) heroes.insert(s.second);
        EXPECT_EQ(heroes.size(), 3u) << "seed " << seed;
    }
}

TEST_F(Combat, TauntDrawsEveryStrikeWithoutADraw) {
    c.party[1].class_id = "tate";
    c.foes = {foe_in_reach(0, 1.0), foe_in_reach(1, 1.0), foe_in_reach(2, 1.0)};
    Rng expect = c.rng;
    for (int i = 0; i < 3; ++i) expect.next_u32();  // the three variance draws only
    c._tick_foes(0.05);
    ASSERT_EQ(struck.size(), 3u);
    for (const auto& s : struck) EXPECT_EQ(s.second, 1);
    EXPECT_EQ(c.rng.state(), expect.state());
}

// A taunting hero that loses its last life and stands up at once on a prepaid
// revive no longer draws the strikes of this turn: the others pick at random.
TEST_F(Combat, TauntEndsForTheTurnWhenItsHeroWentDownEvenIfRevivedAtOnce) {
    c.party[1].class_id = "tate";
    c.party[1].hp = 0.5;
    c.party[1].lives = 1;
    c.auto_revives = 2;
    c.foes = {foe_in_reach(0, 5.0), foe_in_reach(1, 1.0), foe_in_reach(2, 1.0)};
    Rng expect = c.rng;
    expect.next_u32();  // the first foe: variance only, it strikes the taunter
    for (int i = 0; i < 2; ++i) {
        expect.next_u32();  // target pick
        expect.next_u32();  // variance
    }
    c._tick_foes(0.05);
    ASSERT_EQ(struck.size(), 3u);
    EXPECT_EQ(struck[0].second, 1);
    EXPECT_EQ(c.auto_revives, 1);
    EXPECT_FALSE(c.party[1].out);
    EXPECT_EQ(c.rng.state(), expect.state());
}

TEST_F(Combat, AmbusherFallsBackToARandomHeroWhenTheRearHeroIsDown) {
    c.party[0].x = 60.0;
    c.party[1].x = 53.0;
    c.party[2].x = 46.0;  // the rear hero
    c.party[2].hp = 0.5;
    FoeRecord a = foe_in_reach(5, 5.0);
    a.ereignis = "hinterhalt";
    a.x = 46.0 - 9.0 + 1.0;
    FoeRecord b = a;
    b.slot = 6;
    c.foes = {a, b};
    c._tick_foes(0.05);
    ASSERT_EQ(struck.size(), 2u);
    EXPECT_EQ(struck[0].second, 2);  // the rear hero first
    EXPECT_NE(struck[1].second, 2);  // it is down: the random pick stands
}

// A bowman whose drawn hero stands out of its reach turns to the hero at the
// front; once that hero went down in this turn, the drawn hero stands.
TEST_F(Combat, RangedFoeTurnsToTheFrontHeroOnlyWhileItStands) {
    c.party[0].x = 60.0;  // the front
    c.party[1].x = 20.0;
    c.party[2].x = 10.0;
    FoeRecord bow = foe_in_reach(4, 1.0);
    bow.kampfart = "bogen";
    bow.x = 90.0;  // within 34 of the front, far from the two others
    for (int64_t seed = 1; seed <= 12; ++seed) {
        c.rng.seed(static_cast<uint64_t>(seed));
        c.foes = {bow};
        struck.clear();
        c._tick_foes(0.05);
        ASSERT_EQ(struck.size(), 1u);
        EXPECT_EQ(struck[0].second, 0) << "seed " << seed;
    }

    // The front hero taunts and falls to the first foe; the bowman's fallback
    // no longer stands, so it strikes whom it drew.
    c.party[0].class_id = "tate";
    for (int64_t seed = 1; seed <= 12; ++seed) {
        c.rng.seed(static_cast<uint64_t>(seed));
        c.party[0].hp = 0.5;
        c.party[0].down = 0.0;
        c.foes = {foe_in_reach(0, 5.0), bow};
        struck.clear();
        c._tick_foes(0.05);
        ASSERT_EQ(struck.size(), 2u);
        EXPECT_EQ(struck[0].second, 0);
        EXPECT_GT(c.party[0].down, 0.0);
        EXPECT_NE(struck[1].second, 0) << "seed " << seed;
    }
}

TEST_F(Combat, StrikesDrawCritThenVarianceAndKillsPayRewards) {
    c.party = {hero("aki", "klinge", 4), hero("dai", "klinge", 4)};
    c.party[1].down = 3.0;
    for (HeroRecord& h : c.party) h.hp = 1.0;
    c.party[0].xp = c.xp_needed(c.party[0]) - 1;
    c.gold = 10;
    FoeRecord f = foe_in_reach(0, 0.0);
    f.hp = 0.5;
    f.gold = 7;
    f.xp = 3;
    c.foes = {f, foe_in_reach(1, 0.0)};
    std::vector<int64_t> levels;
    c.sig().hero_leveled.connect([&](int64_t, int64_t level) { levels.push_back(level); });
    int64_t cards = 0;
    c.sig().hero_card_ready.connect([&](int64_t, int64_t n) { cards = n; });

    // The crit roll is the first draw and the variance the second.
    Rng expect = c.rng;
    const bool crit = expect.randf() < c.crit_chance(&c.party[0]);
    const double r = expect.randf();
    const double v = c.d.b(bal::COMBAT_DAMAGE_VARIANCE);
    const double damage = c.hero_damage(c.party[0]) * (crit ? c.d.b(bal::COMBAT_CRIT_MULTIPLIER) : 1.0) *
                          (1.0 - v + r * 2.0 * v);
    std::vector<std::pair<int64_t, bool>> hits;
    c.sig().hero_attacked.connect([&](int64_t, int64_t, int64_t dmg, bool was_crit) { hits.emplace_back(dmg, was_crit); });
    c._hero_strike(0);
    EXPECT_EQ(c.rng.state(), expect.state());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].second, crit);
    EXPECT_EQ(hits[0].first, std::llround(damage));
    ASSERT_EQ(c.foes.size(), 1u);
    EXPECT_EQ(c.gold, 17);
    EXPECT_EQ(c.kills, 1);
    EXPECT_EQ(c.gold_earned, 7);
    EXPECT_EQ(c.attempt_gold, 7);
    EXPECT_EQ(c._wave_gold, 7);
    EXPECT_EQ(c.party[0].level, 5);
    EXPECT_EQ(c.party[0].xp, 2);
    EXPECT_EQ(c.party[0].hp, c.hero_hp_max(c.party[0]));
    EXPECT_EQ(c.party[0].cards, 1);
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(levels, std::vector<int64_t>{5});
    EXPECT_EQ(c.mastery_level_ups, 1);
    EXPECT_EQ(c.party[1].xp, 0);  // a downed hero gains nothing
    EXPECT_EQ(c.chronicle.back().text, "%s reached level %d");
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"aki", 5}));
    EXPECT_GT(c.party[0].ki, 0.0);
}

TEST_F(Combat, ACritStrikesForTheCritMultiplierAndIsReportedAsOne) {
    w.patch_balance({{"combat", {{"damage_variance", 0.0}, {"base_crit_chance", 0.5}}}});
    const double plain = c.hero_damage(c.party[0]);
    const double multiplier = c.d.b(bal::COMBAT_CRIT_MULTIPLIER);
    ASSERT_GT(multiplier, 1.0);
    std::vector<std::pair<int64_t, bool>> hits;
    c.sig().hero_attacked.connect([&](int64_t, int64_t, int64_t dmg, bool was_crit) { hits.emplace_back(dmg, was_crit); });
    int crits = 0;
    for (int64_t seed = 1; seed <= 40; ++seed) {
        c.rng.seed(static_cast<uint64_t>(seed));
        Rng expect = c.rng;
        const bool crit = expect.randf() < c.crit_chance(&c.party[0]);
        c.foes = {foe_in_reach(0, 0.0)};
        hits.clear();
        c._hero_strike(0);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].second, crit) << "seed " << seed;
        EXPECT_EQ(hits[0].first, std::llround(crit ? plain * multiplier : plain)) << "seed " << seed;
        EXPECT_DOUBLE_EQ(c.foes[0].hp, 1000.0 - (crit ? plain * multiplier : plain)) << "seed " << seed;
        crits += crit ? 1 : 0;
    }
    EXPECT_GT(crits, 0);
    EXPECT_LT(crits, 40);
}

TEST_F(Combat, KillingTheLastFoeSpawnsTheNextEncounterAtOnce) {
    c.wave = 1;
    FoeRecord f = foe_in_reach(0, 0.0);
    f.hp = 0.1;
    c.foes = {f};
    c._hero_strike(0);
    EXPECT_EQ(c.wave, 2);
    EXPECT_FALSE(c.foes.empty());
    EXPECT_EQ(c.waves, 1);
}

TEST_F(Combat, TreasureSpiritEscapesAndTheEncounterCounts) {
    FoeRecord t = foe_in_reach(0, 0.0);
    t.ereignis = "beute";
    t.flieht = 0.08;
    c.foes = {t};
    c._tick_foes(0.05);
    ASSERT_EQ(c.foes.size(), 1u);
    EXPECT_FALSE(struck.size());  // it never attacks
    c._tick_foes(0.05);
    EXPECT_EQ(c.waves, 1);
    EXPECT_EQ(c.kills, 0);
    EXPECT_EQ(c.gold, 0);
}

TEST_F(Combat, FocusTogglesAndClearsWhenItsFoeIsGone) {
    std::vector<int64_t> focus;
    c.sig().focus_changed.connect([&](int64_t s) { focus.push_back(s); });
    c.foes = {foe_in_reach(0, 0.0), foe_in_reach(3, 0.0)};
    EXPECT_EQ(c.set_focus(3), 3);
    EXPECT_EQ(c._focus_or_first(), 1);
    EXPECT_EQ(c.set_focus(3), -1);  // again: cleared
    EXPECT_EQ(c.set_focus(7), -1);  // no such foe
    c.set_focus(3);
    c.foes.pop_back();
    EXPECT_EQ(c._focus_or_first(), 0);
    EXPECT_EQ(c.focus_slot, -1);
    EXPECT_EQ(focus, (std::vector<int64_t>{3, -1, -1, 3, -1}));
}

TEST_F(Combat, DangerFlipsBelowTheThreshold) {
    std::vector<std::pair<bool, double>> flips;
    c.sig().danger_changed.connect([&](bool on, double t) { flips.emplace_back(on, t); });
    c._tick_danger(0.05);
    EXPECT_TRUE(flips.empty());
    for (HeroRecord& h : c.party) h.hp = 1.0;
    c._tick_danger(0.05);
    c._tick_danger(0.05);
    EXPECT_NEAR(c._danger_timer, 9.95, 1e-12);
    for (HeroRecord& h : c.party) h.hp = c.hero_hp_max(h);
    c._tick_danger(0.05);
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(flips[0], (std::pair<bool, double>{true, 10.0}));
    EXPECT_FALSE(flips[1].first);
}

// Regeneration stops at the hero's maximum, which the fight remembers from
// tick to tick: a command between ticks, and a direct write followed by
// stat_inputs_changed(), must both move that cap.
TEST_F(Combat, RegenerationFollowsAMaximumRaisedBetweenTicks) {
    w.patch_balance({{"dojo",
                      {{"buildings",
                        {{"teestube", {{"per_level", 50.0}, {"max", 10}, {"cost0", 1}, {"cost_mult", 1.0}}},
                         {"tor", {{"per_level", 0.5}, {"max", 10}, {"cost0", 1}, {"cost_mult", 1.0}}}}}}}});
    c.dojo_levels["teestube"] = 1;
    c.gold = 1000;
    FoeRecord far = foe_in_reach(0, 0.0);
    far.x = 10000.0;  // out of reach: nobody strikes
    c.foes = {far};
    const auto run_until_full = [&] {
        for (HeroRecord& h : c.party) h.hp = 1.0;
        for (int i = 0; i < 200; ++i) c.tick(0.05);
    };
    run_until_full();
    const double before = c.hero_hp_max(c.party[1]);
    EXPECT_EQ(c.party[1].hp, before);

    ASSERT_TRUE(c.apply_input("upgrade_dojo", StateJson::array({"tor"})).has_value());
    ASSERT_EQ(c.dojo_levels["tor"], 1);
    const double raised = c.hero_hp_max(c.party[1]);
    ASSERT_GT(raised, before);
    run_until_full();
    EXPECT_EQ(c.party[1].hp, raised);

    c.party[1].level += 5;
    c.stat_inputs_changed();
    const double levelled = c.hero_hp_max(c.party[1]);
    ASSERT_GT(levelled, raised);
    run_until_full();
    EXPECT_EQ(c.party[1].hp, levelled);
}

// A hero's strike damage is remembered inside the tick as well; a dojo level
// bought between two strikes must show in the next one.
TEST_F(Combat, StrikeDamageFollowsADojoLevelBoughtBetweenTicks) {
    w.patch_balance({{"combat", {{"base_crit_chance", 0.0}, {"damage_variance", 0.0}}},
                     {"dojo", {{"buildings", {{"schmiede", {{"per_level", 2.0}, {"max", 10}, {"cost0", 1}, {"cost_mult", 1.0}}}}}}}});
    c.party = {hero("dai", "klinge", 3)};
    c.party[0].hp = c.hero_hp_max(c.party[0]);
    c.party[0].x = 60.0;
    c.gold = 1000;
    FoeRecord wall = foe_in_reach(0, 0.0);
    wall.hp = wall.hp_max = 1e12;
    c.foes = {wall};
    std::vector<int64_t> hits;
    c.sig().hero_attacked.connect([&](int64_t slot, int64_t, int64_t damage, bool) {
        if (slot == 0) hits.push_back(damage);
    });
    const auto next_hit = [&] {
        hits.clear();
        for (int i = 0; i < 400 && hits.empty(); ++i) c.tick(0.05);
        return hits.empty() ? int64_t{-1} : hits.front();
    };
    const double before = c.hero_damage(c.party[0]);
    EXPECT_EQ(next_hit(), std::llround(before));

    ASSERT_TRUE(c.apply_input("upgrade_dojo", StateJson::array({"schmiede"})).has_value());
    ASSERT_EQ(c.dojo_levels["schmiede"], 1);
    const double after = c.hero_damage(c.party[0]);
    ASSERT_GT(std::llround(after), std::llround(before));
    EXPECT_EQ(next_hit(), std::llround(after));
}

TEST_F(Combat, AttemptGoldGrowsByWhatWasPaidAndNeverPassesGold) {
    FoeRecord f = foe_in_reach(0, 0.0);
    f.gold = 7;
    // Gold was spent during the attempt: the attempt may not claim more than
    // the purse holds.
    c.gold = 10;
    c.attempt_gold = 50;
    c.foes = {f, foe_in_reach(1, 0.0)};
    c._kill_foe(0);
    EXPECT_EQ(c.gold, 17);
    EXPECT_EQ(c.attempt_gold, 17);
    // Near the bound only what really reached the purse joins the attempt.
    c.gold = SAFE_MAX - 3;
    c.attempt_gold = 0;
    f.gold = 1000;
    c.foes = {f, foe_in_reach(1, 0.0)};
    c._kill_foe(0);
    EXPECT_EQ(c.gold, SAFE_MAX);
    EXPECT_EQ(c.attempt_gold, 3);
}

TEST_F(Combat, EveryCounterStopsAtSafeMax) {
    c.gold = SAFE_MAX - 3;
    c.gold_earned = SAFE_MAX;
    c.kills = SAFE_MAX;
    c.deaths = SAFE_MAX;
    c.attempt_gold = SAFE_MAX - 3;
    FoeRecord f = foe_in_reach(0, 0.0);
    f.hp = 0.1;
    f.gold = SAFE_MAX;
    f.xp = SAFE_MAX;
    c.party[0].xp = SAFE_MAX;
    c.foes = {f, foe_in_reach(1, 0.0)};
    int64_t delta = 0;
    c.sig().gold_changed.connect([&](int64_t, int64_t d) { delta = d; });
    c._kill_foe(0);
    EXPECT_EQ(c.gold, SAFE_MAX);
    EXPECT_EQ(delta, 3);  // what was really added
    EXPECT_EQ(c.gold_earned, SAFE_MAX);
    EXPECT_EQ(c.kills, SAFE_MAX);
    EXPECT_EQ(c.attempt_gold, SAFE_MAX);  // SAFE_MAX - 3 and the 3 really added
    EXPECT_LE(c.party[1].xp, SAFE_MAX);
    c._wipe();
    EXPECT_EQ(c.deaths, SAFE_MAX);
    EXPECT_GE(c.gold, 0);
}

TEST_F(Combat, MageFoesStrikeEveryThirdAttackAsASpecialForLessDamage) {
    w.patch_balance({{"combat", {{"damage_variance", 0.0}}}});
    c.party.resize(1);
    struct Row {
        const char* style;
        bool mage;
    };
    const Row styles[] = {{"beam", true}, {"feuer", true}, {"frost", true}, {"klinge", false}, {"bogen", false}};
    std::vector<int64_t> dealt;
    c.sig().foe_attacked.connect([&](int64_t, int64_t, int64_t dmg) { dealt.push_back(dmg); });
    for (const Row& row : styles) {
        c.foes = {foe_in_reach(0, 10.0)};
        c.foes[0].kampfart = row.style;
        for (int64_t n = 0; n < 10; ++n) {
            SCOPED_TRACE(std::string(row.style) + " attack " + std::to_string(n));
            c.party[0].hp = 1000.0;
            c.foes[0].cooldown = 0.0;
            dealt.clear();
            c._tick_foes(0.05);
            const FoeRecord& f = c.foes[0];
            const bool special = row.mage && n % 3 == 0;
            EXPECT_DOUBLE_EQ(c.party[0].hp, 1000.0 - (special ? 6.0 : 10.0));
            ASSERT_EQ(dealt.size(), 1u);
            EXPECT_EQ(dealt[0], special ? 6 : 10);
            EXPECT_EQ(f.special_kind.value_or(""), special ? row.style : "");
            EXPECT_EQ(f.special_variant.value_or(-1), (n / 3) % 3);
            EXPECT_EQ(f.attack_count.value_or(0), n + 1);
        }
    }
}

// The consolation drop: every failed attempt at a boss counts; from the
// threshold on each further failure drops a grade-0 piece unless the last
// drop lies less than the cooldown of play time back.
TEST(BossPity, DropsFromTheThresholdOnAndWaitsForTheCooldown) {
    World w{QV_SOURCE_DIR};
    SimCore& c = *w.core;
    c.debug_reset(11);
    w.patch_balance({{"inventory", {{"boss_pity_failed_attempts", 3}, {"boss_pity_cooldown_seconds", 600.0}}}});
    std::vector<int64_t> grades;
    c.sig().loot_found.connect([&](int64_t grade, const std::string&) { grades.push_back(grade); });
    const int64_t boss = c.waves_per_league() + 1;
    auto fail_at_boss = [&](double playtime) {
        c.playtime = playtime;
        c.wave = boss;
        c._wipe();
    };
    struct Step {
        double playtime;
        int64_t failures;
        std::size_t drops;
    };
    const Step steps[] = {
        {100.0, 1, 0}, {200.0, 2, 0},
        {300.0, 3, 1},  // the third failure drops
        {899.0, 4, 1},  // 599 s later: still cooling
        {900.0, 5, 2},  // 600 s later: drops again
        {950.0, 6, 2},
    };
    for (const Step& s : steps) {
        fail_at_boss(s.playtime);
        EXPECT_EQ(c._boss_pity_failures, s.failures) << s.playtime;
        EXPECT_EQ(grades.size(), s.drops) << s.playtime;
    }
    EXPECT_EQ(grades, (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(c._boss_pity_last_drop_playtime, 900.0);
    EXPECT_EQ(c._boss_pity_stage, c._time_stage(0, boss));

    // A failure at another boss starts the count there; a normal wave never counts.
    c.league = 1;
    fail_at_boss(5000.0);
    EXPECT_EQ(c._boss_pity_failures, 1);
    EXPECT_EQ(c._boss_pity_stage, c._time_stage(1, boss));
    c.wave = 3;
    c._wipe();
    EXPECT_EQ(c._boss_pity_failures, 1);
    EXPECT_EQ(grades.size(), 2u);

    // Switched off in the data: no count, no drop.
    w.patch_balance({{"inventory", {{"boss_pity_failed_attempts", 0}}}});
    for (int i = 0; i < 5; ++i) fail_at_boss(10000.0 + 1000.0 * i);
    EXPECT_EQ(grades.size(), 2u);
}

}  // namespace
}  // namespace qv::sim
