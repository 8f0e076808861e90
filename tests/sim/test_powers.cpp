// Power attacks: ready rule, release by hand and automatically, the choice of
// kind among the skill slots, and the slot commands.
#include <gtest/gtest.h>

#include "fight_support.h"

namespace qv::sim {
namespace {

using fighttest::hero;
using fighttest::World;

// Drives power attacks on a core built from fixture data, with two heroes standing at 60 and foes
// placed directly by each test. A test brings a hero to the ready state, by strikes or by setting
// the fields, then releases by call or by ticking. It checks foe health, the counters and the
// records that the attack signal appends to a shared list. The slot tests at the end work on the
// skill slots alone and release nothing.
class Powers : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs on data that did not load.
        ASSERT_TRUE(c.d.is_valid());
        // A fixed seed makes the random draws of the strikes repeatable.
        c.rng.seed(3);
        c.party = {hero("aki", "klinge", 1), hero("bo", "yumi", 1)};
        for (HeroRecord& h : c.party) {
            h.hp = c.hero_hp_max(h);
            h.x = 60.0;
        }
        c.unlocked = {"aki", "bo"};
        c.sig().hero_power_attack.connect([this](int64_t slot, const std::string& kind, int64_t total, int64_t targets,
                                                 int64_t hits) { attacks.push_back({slot, kind, total, targets, hits}); });
    }
    FoeRecord foe(int64_t slot, double hp) {
        FoeRecord f;
        f.slot = slot;
        f.hp = f.hp_max = hp;
        f.cooldown = 10.0;
        f.x = 67.0;
        return f;
    }
    // Sets by hand what two strikes reach in the first test: full ki, the flag and the 4.0 wait.
    // The slot must be a valid party index, as it is not checked here.
    void make_ready(int64_t slot) {
        c.party[static_cast<std::size_t>(slot)].ki = 1.0;
        c.party[static_cast<std::size_t>(slot)].power_ready = true;
        c.party[static_cast<std::size_t>(slot)].power_timer = 4.0;
    }
    struct Attack {
        int64_t slot;
        std::string kind;
        int64_t total;
        int64_t targets;
        int64_t hits;
    };
    World w{fighttest::fixture("basic")};
    // Refers into w, so w must stay declared before it: members are initialised in declaration
    // order.
    SimCore& c = *w.core;
    std::vector<Attack> attacks;
};

TEST_F(Powers, ReadyOnlyOnTheStrikeAfterKiIsFull) {
    int64_t ready_signals = 0;
    c.sig().hero_power_ready.connect([&](int64_t) { ++ready_signals; });
    c.foes = {foe(0, 1e6)};
    // One strike is enough to fill the last hundredth, and ki stops at exactly 1.0. That strike
    // does not yet make the hero ready; the next one does, and signals it once.
    c.party[0].ki = 0.99;
    c._hero_strike(0);
    EXPECT_EQ(c.party[0].ki, 1.0);
    EXPECT_FALSE(c.party[0].power_ready.value_or(false));
    c._hero_strike(0);
    EXPECT_TRUE(c.party[0].power_ready.value_or(false));
    EXPECT_EQ(c.party[0].power_timer, 4.0);
    EXPECT_EQ(ready_signals, 1);
}

TEST_F(Powers, ReleaseByHandAtFullStrength) {
    c.foes = {foe(0, 1e6), foe(1, 1e6)};
    EXPECT_FALSE(c.release_power(0));  // not ready
    make_ready(0);
    // The party has two heroes, so slot 5 does not exist.
    EXPECT_FALSE(c.release_power(5));
    // Each obstacle is removed before the next is tried, and the hero stays ready throughout. The
    // successful release below thus shows that the refusals used nothing up.
    c._paused = true;
    EXPECT_FALSE(c.release_power(0));
    c._paused = false;
    c.party[0].down = 2.0;
    EXPECT_FALSE(c.release_power(0));
    c.party[0].down = 0.0;

    const double damage = c.hero_damage(c.party[0]) * 2.0;  // "iai": 2.0, one target, one hit
    // A copy, so the generator's state before the release is kept for comparison.
    Rng before = c.rng;
    ASSERT_TRUE(c.release_power(0));
    EXPECT_EQ(c.rng.state(), before.state());  // no critical roll, no variance
    EXPECT_DOUBLE_EQ(c.foes[0].hp, 1e6 - damage);
    EXPECT_EQ(c.foes[1].hp, 1e6);
    EXPECT_EQ(c.party[0].ki, 0.0);
    // The fallback is true so that an unset flag fails too: after a release it must hold false.
    EXPECT_FALSE(c.party[0].power_ready.value_or(true));
    EXPECT_EQ(c.power_released, 1);
    EXPECT_EQ(c.power_attacks, 1);
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].kind, "iai");
    // The signal carries a rounded whole number, while the foe above loses the unrounded damage.
    EXPECT_EQ(attacks[0].total, safe_int(round_half_away(damage)));
    EXPECT_EQ(attacks[0].targets, 1);

    make_ready(0);
    make_ready(1);
    c.party[1].out = true;
    // Both heroes are ready but the second is out, so only one release is counted.
    EXPECT_EQ(c.release_all_power(), 1);
    c.foes.clear();
    // Made ready again so that the missing foe is the only reason left to refuse.
    make_ready(0);
    EXPECT_FALSE(c.release_power(0));  // no foe stands
}

TEST_F(Powers, ReleasesByItselfAfterTheWaitAtReducedStrength) {
    c.foes = {foe(0, 1e6)};
    c.foes[0].x = 200.0;  // out of reach: the hero walks and does not strike
    c.party[0].x = 10.0;
    make_ready(0);
    const double full = c.hero_damage(c.party[0]) * 2.0;
    int ticks = 0;
    // The bound of 200 ticks, 10 s, ends the loop even if no release comes.
    while (attacks.empty() && ticks < 200) {
        c._tick_heroes(0.05);
        ++ticks;
    }
    // 4.0 / 0.05 = 80 ticks; the margin of one allows for rounding in the repeated subtraction.
    EXPECT_NEAR(ticks, 80, 1);  // 4 s
    // The release lands although the foe is out of striking reach, at 0.7 of the full damage.
    EXPECT_DOUBLE_EQ(c.foes[0].hp, 1e6 - full * 0.7);
    // Only releases by hand raise this counter; power_attacks counts both sorts.
    EXPECT_EQ(c.power_released, 0);
    EXPECT_EQ(c.power_attacks, 1);
}

TEST_F(Powers, TheSlotThatKillsMostWinsEvenInALaterSlot) {
    c.party[0].level = 10;  // two open slots
    const double d = c.hero_damage(c.party[0]);
    // "nagi" (1.0, three targets) kills the two weak foes; "iai" (2.0) only one.
    c.foes = {foe(0, d * 0.9), foe(1, d * 0.9), foe(2, d * 50)};
    // Slot 0 stays empty and so stands for the hero's own kind, "iai"; the choice is between that
    // and "nagi".
    ASSERT_TRUE(c.set_skill_slot("aki", 1, "nagi")["ok"].get<bool>());
    make_ready(0);
    ASSERT_TRUE(c.release_power(0));
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].kind, "nagi");
    EXPECT_EQ(attacks[0].targets, 3);
    // Killed foes leave the list, so the survivor with slot 2 is now at index 0. It took one hit
    // of d and has about 49 d left.
    ASSERT_EQ(c.foes.size(), 1u);
    EXPECT_EQ(c.foes[0].slot, 2);
    EXPECT_EQ(c.kills, 2);
    EXPECT_EQ(c.skill_slots_info("aki")["next"], "iai");  // one strong foe left: equal kills, iai hits harder
}

TEST_F(Powers, SeveralHitsOnEveryTarget) {
    c.party[1].class_id = "yumi";  // own kind "ameya": 0.5, two hits, three targets
    c.foes = {foe(0, 1e6), foe(1, 1e6)};
    make_ready(1);
    const double d = c.hero_damage(c.party[1]) * 0.5;
    ASSERT_TRUE(c.release_power(1));
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].kind, "ameya");
    // The kind allows three targets, but only two foes stand.
    EXPECT_EQ(attacks[0].targets, 2);
    EXPECT_EQ(attacks[0].hits, 2);
    EXPECT_DOUBLE_EQ(c.foes[0].hp, 1e6 - d - d);
    EXPECT_DOUBLE_EQ(c.foes[1].hp, 1e6 - d - d);
}

TEST_F(Powers, FocusTargetIsStruckFirst) {
    c.foes = {foe(0, 1e6), foe(4, 1e6)};
    // The focus names the foe's slot, 4, not its index in the list, 1. "iai" has a single target,
    // so the first foe stays untouched.
    c.set_focus(4);
    make_ready(0);
    ASSERT_TRUE(c.release_power(0));
    EXPECT_EQ(c.foes[0].hp, 1e6);
    EXPECT_LT(c.foes[1].hp, 1e6);
}

TEST_F(Powers, SetSkillSlotChecksInOrder) {
    struct Row {
        const char* hero;
        int64_t slot;
        const char* kind;
        const char* reason;
    };
    // Each row is expected to fail with the reason beside it. At this level only slot 0 is open,
    // so slot 1 is "locked", while slot 3 is outside the range altogether. Slot 0 may not be
    // emptied.
    const Row rows[] = {
        {"nobody", 0, "iai", "unknown hero"}, {"aki", 3, "iai", "slot"},        {"aki", 1, "nagi", "locked"},
        {"aki", 0, "", "empty"},              {"aki", 0, "zzz", "not in pool"},
    };
    for (const Row& r : rows) {
        const StateJson res = c.set_skill_slot(r.hero, r.slot, r.kind);
        EXPECT_FALSE(res["ok"].get<bool>()) << r.reason;
        EXPECT_EQ(res["reason"], r.reason);
    }
    EXPECT_EQ(c.set_skill_slot("aki", 1, "nagi")["need_level"], 10);
    c.party[0].level = 25;
    EXPECT_EQ(c.skill_slot_count(c.party[0]), 3);
    EXPECT_EQ(c.set_skill_slot("aki", 1, "iai")["reason"], "duplicate");  // the own kind sits in the empty slot 0
    EXPECT_TRUE(c.set_skill_slot("aki", 2, "ameya")["ok"].get<bool>());
    EXPECT_TRUE(c.set_skill_slot("aki", 2, "")["ok"].get<bool>());  // later slots may be emptied
    // The list has one entry per slot, and the refused "iai" left no trace in it.
    EXPECT_EQ(*c.party[0].skill_slots, (std::vector<std::string>{"", "", ""}));
    // One level below the 10 that the second slot needs.
    c.party[0].level = 9;
    EXPECT_EQ(c.skill_slot_count(c.party[0]), 1);
}

TEST_F(Powers, TiersAndTheRepairOnLoad) {
    const StateJson tiers = c.skill_tiers();
    ASSERT_EQ(tiers.size(), 3u);
    EXPECT_EQ(tiers[0]["last_level"], 9);
    // The last tier has no upper end, which is given as -1.
    EXPECT_EQ(tiers[2]["last_level"], -1);
    EXPECT_EQ(c.skill_tier_for_level(15)["id"], "t2");
    EXPECT_EQ(c.skill_tier_for_rank(5)["id"], "t3");
    EXPECT_TRUE(c.skill_tier_for_level(0).empty());

    HeroRecord h = hero("aki", "klinge", 30);
    h.skill_slots = std::vector<std::string>{"", "iai", "nagi", "ameya"};
    c._sanitize_skill_slots(h);
    // The empty slot 0 stands for "iai", so the "iai" in slot 1 is a duplicate and is blanked.
    // "nagi" keeps its place, and the fourth entry is cut because there are three slots.
    EXPECT_EQ(*h.skill_slots, (std::vector<std::string>{"", "", "nagi"}));
    h.skill_slots = std::vector<std::string>{"nagi", "nagi", "zzz"};
    c._sanitize_skill_slots(h);
    // The first of two equal kinds stays; the second and the unknown kind are blanked without
    // moving the others.
    EXPECT_EQ(*h.skill_slots, (std::vector<std::string>{"nagi", "", ""}));
}

}  // namespace
}  // namespace qv::sim
