// Spawning encounters, pacing, seeded events, reinforcements and the advance
// through waves and leagues.
#include <gtest/gtest.h>

#include <set>

#include "fight_support.h"

namespace qv::sim {
namespace {

using fighttest::hero;
using fighttest::World;

// Each test gets a fresh world with two heroes and a fixed seed, and records every wave_started
// signal in `started`. Tests set the wave and spawn by calling the core's internal steps directly.
class Waves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(c.d.is_valid());
        c.seed_value = 99;
        // Both seeds matter: the generator supplies the draws of a spawn, while seed_value decides
        // where pacing events fall without touching the generator.
        c.rng.seed(99);
        c.party = {hero("aki", "klinge", 3), hero("dai", "klinge", 3)};
        // The maximum is calculated by the core, so health is filled only once the heroes are in
        // the party.
        for (HeroRecord& h : c.party) h.hp = c.hero_hp_max(h);
        c.sig().wave_started.connect([this](const std::string& id, int64_t wave, bool boss, int64_t n) {
            started.push_back({id, wave, boss, n});
        });
    }
    // Sets the pacing of every league to one pattern and `encounters` encounters per wave.
    void pacing(const Json& groups, const Json& pauses, int64_t encounters, const Json& events = Json::object()) {
        Json p = {{"leagues", {{{"groups", groups}, {"pauses", pauses}, {"max_group", 5}}}}};
        if (!events.empty()) p["events"] = events;
        // Patches merge, so without this step keys of an earlier call, such as "events", would
        // survive into the next pattern when a test calls the helper more than once.
        w.patch_balance({{"pacing", nullptr}});  // replace, not merge
        w.patch_balance({{"pacing", p}, {"progression", {{"encounters_per_wave", encounters}}}});
    }
    struct Started {
        std::string id;
        int64_t wave;
        bool boss;
        int64_t count;
    };
    // The order of these members matters: `c` refers into `w`, so `w` has to be constructed first.
    World w{fighttest::fixture("basic")};
    SimCore& c = *w.core;
    std::vector<Started> started;
};

TEST_F(Waves, PlainEncounterWithoutPacingUsesTheLeagueFoeCount) {
    c.wave = 1;
    c._spawn_wave();
    ASSERT_GE(c.foes.size(), 1u);
    ASSERT_LE(c.foes.size(), 3u);
    // The health floor depends on the size of the group, so it is asked for with the number of
    // foes that really spawned.
    const double floor = c._wave_hp_floor(static_cast<int64_t>(c.foes.size()));
    for (std::size_t i = 0; i < c.foes.size(); ++i) {
        const FoeRecord& f = c.foes[i];
        EXPECT_EQ(f.slot, static_cast<int64_t>(i));
        // The first cooldown is 0.4 plus a draw from [0, 1) times 0.6, so 1.0 itself is never
        // reached.
        EXPECT_GE(f.cooldown, 0.4);
        EXPECT_LT(f.cooldown, 1.0);
        EXPECT_GE(f.hp, floor);
        EXPECT_EQ(f.hp, f.hp_max);
        // Foes stand 7 apart by slot and ranged ones 16 further back: a ranged foe in slot 2
        // starts at 96 + 14 + 16 = 126.
        EXPECT_DOUBLE_EQ(f.x, 96.0 + 7.0 * static_cast<double>(i) + (f.ranged ? 16.0 : 0.0));
        EXPECT_EQ(f.gold, 6);
        EXPECT_EQ(f.xp, 8);  // 38 * 0.22 = 8.36
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].id, "holz");
    EXPECT_FALSE(started[0].boss);
    EXPECT_EQ(started[0].count, static_cast<int64_t>(c.foes.size()));
    // Spawning also opens the timed attempt, noting the stage it began at and starting the clock
    // from zero.
    EXPECT_EQ(c._attempt_stage, c._time_stage(0, 1));
    EXPECT_EQ(c._attempt_seconds, 0.0);

    // The same seed gives the same encounter.
    World w2{fighttest::fixture("basic")};
    w2.core->seed_value = 99;
    w2.core->rng.seed(99);
    // The party is copied because the foes' health floor depends on it. With a different party the
    // same seed could give different foes.
    w2.core->party = c.party;
    w2.core->_spawn_wave();
    EXPECT_EQ(w2.core->foes, c.foes);
    EXPECT_EQ(w2.core->rng.state(), c.rng.state());
}

// The generator draws of one spawn, replayed by hand: the foe count, the
// reinforcement plan (undone), then per foe its archetype, its first cooldown
// and its sprite (only an archetype with a sprite list draws one).
TEST_F(Waves, SpawnDrawsCountThenArchetypeCooldownAndSpritePerFoe) {
    // The order must match the archetype order in the fixture, since the drawn index is used to
    // look up the name.
    const char* names[] = {"Ashigaru", "Archer", "Brute"};
    const char* ashigaru_sprites[] = {"a1", "a2"};
    std::set<int64_t> counts;
    bool drew_sprite = false;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        c.rng.seed(seed);
        c.wave = 3;  // plans reinforcements (chance 0.5)
        // The copy is taken after seeding and before the spawn, so the replay starts from exactly
        // the state the spawn starts from.
        Rng expect = c.rng;
        c._spawn_wave();
        const int64_t count = expect.randi_range(1, 3);
        ASSERT_EQ(static_cast<int64_t>(c.foes.size()), count) << "seed " << seed;
        counts.insert(count);
        for (int64_t i = 0; i < count; ++i) {
            const FoeRecord& f = c.foes[static_cast<std::size_t>(i)];
            // The draws have to be repeated in this order. Adding, dropping or swapping one in the
            // spawn code shifts every later value and so changes what any given seed produces.
            const uint32_t a = expect.pick(3);
            EXPECT_EQ(f.name, names[a]) << "seed " << seed << " foe " << i;
            // Exact comparison is intended here, as both sides evaluate the same formula on the
            // same draw.
            EXPECT_EQ(f.cooldown, 0.4 + expect.randf() * 0.6) << "seed " << seed << " foe " << i;
            if (a == 0) {
                EXPECT_EQ(f.sprite, ashigaru_sprites[expect.pick(2)]);
                drew_sprite = true;
            } else {
                EXPECT_EQ(f.sprite, "foe");
            }
        }
        // Equal states show that nothing else was drawn, including by the reinforcement plan,
        // whose draws must leave no trace.
        EXPECT_EQ(c.rng.state(), expect.state()) << "seed " << seed;
    }
    // These two checks guard the test itself: the 30 seeds must have covered group sizes 1, 2 and
    // 3 and the sprite branch, or the loop would have proved less than it seems.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_TRUE(drew_sprite);
}

// The same spawn runs from seed 99 with the plan certain and then impossible. Foes and generator
// state must match, so planning cannot influence the encounter on the field.
TEST_F(Waves, ReinforcementPlanDoesNotMoveTheGenerator) {
    c.wave = 3;
    w.patch_balance({{"reinforcements", {{"chance", 1.0}}}});
    c._spawn_wave();
    // This has to be a copy, because the next spawn replaces the list of foes.
    const std::vector<FoeRecord> with_plan = c.foes;
    const int64_t state_after = c.rng.state();
    EXPECT_TRUE(c._reinforcements_planned);

    w.patch_balance({{"reinforcements", {{"chance", 0.0}}}});
    c.rng.seed(99);
    c._spawn_wave();
    EXPECT_FALSE(c._reinforcements_planned);
    EXPECT_EQ(c.foes, with_plan);
    EXPECT_EQ(c.rng.state(), state_after);

    // Wave 2 is below "reinforcements/ab_welle" (3): never planned.
    w.patch_balance({{"reinforcements", {{"chance", 1.0}}}});
    c.wave = 1;
    c._spawn_wave();
    EXPECT_FALSE(c._reinforcements_planned);
}

TEST_F(Waves, MidbossAndBoss) {
    c.party.clear();  // no floors: the raw league values show
    c.wave = 4;
    c._spawn_wave();
    ASSERT_EQ(c.foes.size(), 1u);
    const FoeRecord& mid = c.foes[0];
    EXPECT_TRUE(mid.is_midboss);
    EXPECT_EQ(mid.name, "Wood League Champion");
    EXPECT_EQ(mid.height, 54);
    // The health works out to 38 x 1.45 = 55.1, then x 2.5 = 137.75, then x 1.6 = 220.4.
    EXPECT_NEAR(mid.hp, 38.0 * 1.45 * 2.5 * 1.6, 1e-9);  // largest hp factor of the league
    EXPECT_NEAR(mid.damage, 3.0 * 1.3 * 1.35, 1e-9);
    EXPECT_EQ(mid.gold, 18);
    EXPECT_EQ(mid.xp, 25);

    // The party returns so that the boss can be measured against it, unlike the midboss above.
    c.party = {hero("aki", "klinge", 3), hero("dai", "klinge", 3)};
    c.wave = 9;
    c._spawn_wave();
    ASSERT_EQ(c.foes.size(), 1u);
    const FoeRecord& boss = c.foes[0];
    EXPECT_TRUE(boss.is_boss);
    EXPECT_EQ(boss.name, "Elder");
    EXPECT_EQ(boss.sprite, "boss_holz");
    EXPECT_EQ(boss.height, 46);
    EXPECT_EQ(boss.kampfart, "");
    const SimCore::BossFloors floors = c._boss_threat(0.65);
    // The boss takes the larger of the league value, here 38 x 5 = 190 health and 3 x 1.8 = 5.4
    // damage, and the floor worked out from the party. A strong party therefore raises the boss,
    // and a weak one never lowers it.
    EXPECT_DOUBLE_EQ(boss.hp, std::max(38.0 * 5.0, floors.hp));
    EXPECT_DOUBLE_EQ(boss.damage, std::max(3.0 * 1.8, floors.damage));
    EXPECT_EQ(boss.gold, 42);
    EXPECT_TRUE(started.back().boss);
    EXPECT_FALSE(c._reinforcements_planned);
}

// Encounter e uses beat e - 1 of the pattern, for both its group size and its pause.
TEST_F(Waves, PacingBeatSetsGroupSizeAndArrivalDistance) {
    pacing({1, 2, 3}, {0.0, 1.5, 1.0}, 3);
    c.wave = 3;
    const int64_t want[] = {1, 2, 3};
    const double pause[] = {0.0, 1.5, 1.0};
    for (int64_t e = 1; e <= 3; ++e) {
        c.encounter_in_wave = e;
        c._spawn_wave(e > 1);
        ASSERT_EQ(static_cast<int64_t>(c.foes.size()), want[e - 1]) << "encounter " << e;
        const FoeRecord& f = c.foes[0];
        // The pause becomes extra distance scaled by the foe's pace, so faster foes start further
        // away. With a pause of 1.5 and a pace of 1.7 that is 1.5 x 16 x 1.7 = 40.8, which puts a
        // melee foe at 136.8.
        const double pace = f.kampfart == "bogen" || f.kampfart.empty() || f.kampfart == "klinge" ? 1.7 : 1.0;
        EXPECT_DOUBLE_EQ(f.x, 96.0 + (f.ranged ? 16.0 : 0.0) + pause[e - 1] * 16.0 * pace);
    }
    EXPECT_EQ(c.encounters_for(0, 3), 3);
    EXPECT_FALSE(c._is_midboss_wave());  // wave 3 has none
    // encounter_in_wave is still 3 from the loop, the last encounter. The midboss depends on both
    // wave and encounter, as the step back to encounter 1 shows.
    c.wave = 4;
    EXPECT_TRUE(c._is_midboss_wave());  // last encounter of wave 4
    c.encounter_in_wave = 1;
    EXPECT_FALSE(c._is_midboss_wave());
}

// The index is a function of the wave, so neighbouring waves can be compared without spawning
// anything.
TEST_F(Waves, ConsecutiveWavesNeverShareAVariant) {
    w.patch_balance({{"pacing",
                      {{"leagues",
                        {{{"groups", {1}},
                          {"variants", {{{"groups", {1}}}, {{"groups", {2}}}, {{"groups", {3}}}}}}}}}}});
    std::set<int64_t> seen;
    for (int64_t wave = 1; wave < 30; ++wave) {
        const int64_t a = c.pacing_variant_index(wave);
        const int64_t b = c.pacing_variant_index(wave + 1);
        EXPECT_NE(a, b) << "waves " << wave << " and " << wave + 1;
        seen.insert(a);
    }
    // Alternating between two variants would also satisfy the loop, so all three have to turn up.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Waves, AnEventCycleHoldsOneEventNeverOnItsFirstEncounter) {
    // With a chance of 1.0 every eligible cycle must hold an event, so the count can be tested for
    // exactly one and not merely at most one.
    const Json events = {{"chance_per_cycle", 1.0}, {"types", {{"elite", {{"weight", 1}}}}}};
    pacing({1, 2, 2}, {0.0, 0.0, 0.0}, 3, events);
    c.wave = 3;
    for (int64_t seed = 1; seed <= 20; ++seed) {
        // Only seed_value changes between rounds; that alone varies where the event falls.
        c.seed_value = seed;
        int64_t count = 0;
        for (int64_t e = 1; e <= 3; ++e) {
            c.encounter_in_wave = e;
            if (c.encounter_event(e) == "elite") {
                ++count;
                EXPECT_NE(e, 1);
            }
        }
        EXPECT_EQ(count, 1) << "seed " << seed;
    }
    // The first wave of the first league at honour 0 has none, and neither
    // has a wave of a single encounter.
    c.wave = 1;
    for (int64_t e = 1; e <= 3; ++e) EXPECT_EQ(c.encounter_event(e), "");
    pacing({1, 2, 2}, {0.0, 0.0, 0.0}, 1, events);
    c.wave = 3;
    EXPECT_EQ(c.encounter_event(1), "");
}

// Finds the encounter of wave 3 at which the (only) event type happens.
int64_t event_encounter(SimCore& c) {
    // The search leaves encounter_in_wave on the encounter it found, so the caller's next
    // _spawn_wave creates that one. Callers assert a result above 1, which rules out both the
    // first encounter and the -1 for no event.
    for (int64_t e = 1; e <= 3; ++e) {
        c.encounter_in_wave = e;
        if (!c.encounter_event(e).empty()) return e;
    }
    return -1;
}

TEST_F(Waves, EliteTreasureAndAmbushChangeTheEncounter) {
    c.wave = 3;
    c.party.clear();  // no health floor
    const Json chance = 1.0;
    // Each block enables a single event type and gives it no settings, so the event found can only
    // be of that type.
    pacing({2, 2, 2}, {0.0, 0.0, 0.0}, 3, {{"chance_per_cycle", chance}, {"types", {{"elite", Json::object()}}}});
    ASSERT_GT(event_encounter(c), 1);
    c._spawn_wave();
    ASSERT_EQ(c.foes.size(), 2u);
    EXPECT_EQ(c.foes[0].ereignis, "elite");
    EXPECT_NEAR(c.foes[0].hp, c.foes[0].hp_max, 0.0);
    EXPECT_EQ(c.foes[0].gold, 30);  // 6 * 5
    EXPECT_FALSE(c.foes[1].ereignis.has_value());

    pacing({2, 2, 2}, {0.0, 0.0, 0.0}, 3, {{"chance_per_cycle", chance}, {"types", {{"beute", Json::object()}}}});
    ASSERT_GT(event_encounter(c), 1);
    c._spawn_wave();
    // The group of two is replaced by a single foe that deals no damage and carries a flieht value
    // of 6.0.
    ASSERT_EQ(c.foes.size(), 1u);
    EXPECT_EQ(c.foes[0].ereignis, "beute");
    EXPECT_EQ(c.foes[0].flieht, 6.0);
    EXPECT_EQ(c.foes[0].damage, 0.0);
    EXPECT_EQ(c.foes[0].kampfart, "klinge");

    // The later beats have a pause of 3.0 on purpose. If an ambush kept it, the regular foes would
    // start at least 48 further out and the distance check below would fail.
    pacing({2, 2, 2}, {0.0, 3.0, 3.0}, 3, {{"chance_per_cycle", chance}, {"types", {{"hinterhalt", Json::object()}}}});
    ASSERT_GT(event_encounter(c), 1);
    c._spawn_wave();
    // The regular group has two foes and the rest are ambushers. The subtraction is unsigned, so
    // fewer than two foes would wrap to a huge number, which the assertion rejects before the loop
    // runs.
    const std::size_t n = c.foes.size() - 2;
    ASSERT_TRUE(n == 2 || n == 3) << n;
    for (std::size_t k = 0; k < n; ++k) {
        // The last ambusher made stands first in the list.
        const FoeRecord& a = c.foes[n - 1 - k];
        EXPECT_EQ(a.ereignis, "hinterhalt");
        // Slots continue after the regular foes' 0 and 1, while positions run away from the
        // party's side: -6, -13 and, with a third ambusher, -20.
        EXPECT_EQ(a.slot, static_cast<int64_t>(2 + k));
        EXPECT_DOUBLE_EQ(a.x, 4.0 - 10.0 - 7.0 * static_cast<double>(k));
        EXPECT_FALSE(a.ranged);
    }
    EXPECT_DOUBLE_EQ(c.foes[n].x, 96.0 + (c.foes[n].ranged ? 16.0 : 0.0));  // an ambush has no pause
    // Ambushers count towards the initial number of foes, not just the regular group.
    EXPECT_EQ(c._wave_initial_foes, static_cast<int64_t>(c.foes.size()));
}

TEST_F(Waves, ReinforcementsArriveOnceWhenHalfTheFoesAreGone) {
    pacing({4, 4, 4}, {0.0, 0.0, 0.0}, 3);
    w.patch_balance({{"reinforcements", {{"chance", 1.0}}}});
    c.wave = 3;
    c._spawn_wave();
    ASSERT_EQ(c.foes.size(), 4u);
    // Dropping the signal of the spawn leaves only the one sent by the reinforcements.
    started.clear();
    EXPECT_FALSE(c._maybe_reinforce());  // 4 stand, more than 4 * 0.5
    // Erasing index 1 twice removes slots 1 and 2 and leaves 0 and 3, so exactly half of the four
    // stand. The front foe is then wounded to show that newcomers do not inherit its health.
    c.foes.erase(c.foes.begin() + 1);
    c.foes.erase(c.foes.begin() + 1);
    c.foes[0].hp = 1.0;
    ASSERT_TRUE(c._maybe_reinforce());
    ASSERT_EQ(c.foes.size(), 2u + 2u);  // round(4 * 0.6) = 2
    // Slots go on after the highest one used, 3, and are not refilled from the gaps.
    EXPECT_EQ(c.foes[2].slot, 4);
    EXPECT_EQ(c.foes[3].slot, 5);
    EXPECT_EQ(c.foes[2].hp, c.foes[2].hp_max);  // full health, not the template's
    EXPECT_EQ(c.foes[2].cooldown, 1.2);
    // Distance is counted within the new group, not by slot: the second newcomer stands at 96 + 7,
    // although its slot is 5.
    EXPECT_DOUBLE_EQ(c.foes[3].x, 96.0 + 7.0 + (c.foes[3].ranged ? 16.0 : 0.0));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(started[0].boss);
    EXPECT_EQ(started[0].count, 2);
    EXPECT_EQ(c.chronicle.back().text, "Reinforcements!");
    // One foe is well below the threshold, so only the rule of one arrival per encounter can
    // refuse here.
    c.foes.resize(1);
    EXPECT_FALSE(c._maybe_reinforce());  // once per encounter
}

TEST_F(Waves, AdvanceThroughEncountersWavesAndBossHold) {
    pacing({1, 1}, {0.0, 0.0}, 2);
    w.patch_balance({{"economy", {{"first_clear_gold_rate", 0.5}}}});
    c.wave = 1;
    c.best_stage = 1;
    c._spawn_wave();
    // Of these 40 gold, the rate of 0.5 pays 20 once the wave is cleared. The move to the second
    // encounter must carry the amount over.
    c._wave_gold = 40;
    c._next_wave();  // to the second encounter, same attempt
    EXPECT_EQ(c.wave, 1);
    EXPECT_EQ(c.encounter_in_wave, 2);
    EXPECT_EQ(c._wave_gold, 40);
    c._attempt_seconds = 12.5;
    c._next_wave();  // wave cleared: first clear of stage 2
    EXPECT_EQ(c.wave, 2);
    EXPECT_EQ(c.encounter_in_wave, 1);
    EXPECT_EQ(c.best_stage, 2);
    EXPECT_EQ(c.gold, 20);
    EXPECT_EQ(c.attempt_gold, 0);  // first-clear gold is not at risk
    EXPECT_EQ(c.best_time(0, 1), 12.5);
    EXPECT_EQ(c.waves, 2);
    // A new attempt opens for the wave just entered; the time of the old one was already stored
    // under wave 1.
    EXPECT_EQ(c._attempt_stage, c._time_stage(0, 2));

    c.boss_halten = true;
    c.wave = 8;
    // Being on the last of two encounters makes the next call clear the wave, which is where the
    // hold applies. It is set again below for the same reason.
    c.encounter_in_wave = 2;
    c._next_wave();
    EXPECT_EQ(c.wave, 8);  // held before the boss
    EXPECT_EQ(c.best_stage, 9);  // the boss stage counts as reached
    c.boss_halten = false;
    c.encounter_in_wave = 2;
    c._next_wave();
    EXPECT_EQ(c.wave, 9);
    EXPECT_TRUE(c.foes[0].is_boss);
}

TEST_F(Waves, OnlyAFasterTimedClearOfTheSameStageIsANewBestTime) {
    pacing({1}, {0.0}, 1);
    // A best stage far above wave 2 keeps first-clear gold out of this test.
    c.best_stage = 20;
    std::vector<std::pair<double, bool>> cleared;
    c.sig().wave_cleared.connect([&](const std::string&, int64_t, double secs, bool record) { cleared.emplace_back(secs, record); });
    struct Row {
        double seconds;
        bool same_stage;
        bool catching_up;
        double best_after;
        bool signalled;
        bool record;
    };
    // The rows build on each other, because the best time is carried from one to the next: the
    // 12.0 set by the third row is what all later rows are measured against.
    const Row rows[] = {
        {20.0, true, false, 20.0, true, true},    // the first time
        {25.0, true, false, 20.0, true, false},   // slower
        {12.0, true, false, 12.0, true, true},    // faster
        {12.0, true, false, 12.0, true, false},   // as fast is no record
        {5.0, false, false, 12.0, false, false},  // the attempt began at another stage
        {5.0, true, true, 12.0, false, false},    // catching up
        {-1.0, true, false, 12.0, false, false},  // not timed
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seconds);
        c.wave = 2;
        c.encounter_in_wave = 1;
        c._spawn_wave();
        // Spawning resets the attempt, so stage and seconds have to be overwritten after it and
        // before _next_wave reads them.
        c._attempt_stage = c._time_stage(0, r.same_stage ? 2 : 1);
        c._attempt_seconds = r.seconds;
        c._holt_nach = r.catching_up;
        cleared.clear();
        c._next_wave();
        c._holt_nach = false;
        EXPECT_EQ(c.wave, 3);
        EXPECT_EQ(c.best_time(0, 2), r.best_after);
        ASSERT_EQ(cleared.size(), r.signalled ? 1u : 0u);
        if (r.signalled) {
            EXPECT_EQ(cleared[0].first, r.seconds);
            EXPECT_EQ(cleared[0].second, r.record);
        }
    }
    // The row whose attempt began at stage 1 must not credit its 5 seconds to that stage either.
    EXPECT_EQ(c.best_time(0, 1), 0.0);
}

TEST_F(Waves, FirstClearGoldIsPaidOnlyWhenTheBestStageRises) {
    pacing({1}, {0.0}, 1);
    w.patch_balance({{"economy", {{"first_clear_gold_rate", 0.5}}}});
    std::vector<int64_t> added;
    c.sig().gold_changed.connect([&](int64_t, int64_t delta) { added.push_back(delta); });
    // In the first league the stage equals the wave, so clearing wave n reaches stage n + 1. The
    // kill gold is set after the spawn, so it is the amount _next_wave works with.
    auto clear = [&](int64_t wave, int64_t wave_gold) {
        c.wave = wave;
        c.encounter_in_wave = 1;
        c._spawn_wave();
        c._wave_gold = wave_gold;
        c._next_wave();
    };
    c.best_stage = 1;
    clear(1, 5);  // stage 2 is new: 5 x 0.5 = 2.5, rounded half away from zero
    EXPECT_EQ(c.best_stage, 2);
    EXPECT_EQ(c.gold, 3);
    EXPECT_EQ(c.gold_earned, 3);
    EXPECT_EQ(c.attempt_gold, 0);
    EXPECT_EQ(added, std::vector<int64_t>{3});
    // The chronicle keeps the text with its placeholder and stores the arguments separately as
    // strings.
    EXPECT_EQ(c.chronicle.back().text, "First clear: +%s gold");
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"3"}));

    const std::size_t lines = c.chronicle.size();
    clear(1, 400);  // stage 2 again: already reached
    EXPECT_EQ(c.best_stage, 2);
    EXPECT_EQ(c.gold, 3);
    EXPECT_EQ(c.chronicle.size(), lines);
    clear(2, 0);  // a new stage without kill gold pays nothing
    EXPECT_EQ(c.best_stage, 3);
    EXPECT_EQ(c.gold, 3);
    c._holt_nach = true;
    clear(3, 10);  // while catching up: paid, without the signal
    c._holt_nach = false;
    // The balance was 3, and 10 x 0.5 adds 5. The list of signalled amounts still holds only the
    // first payment.
    EXPECT_EQ(c.gold, 8);
    EXPECT_EQ(added, std::vector<int64_t>{3});
}

TEST_F(Waves, ClearingABossEntersTheNextLeague) {
    std::vector<std::pair<std::string, int64_t>> changed;
    c.sig().league_changed.connect([&](const std::string& id, int64_t i) { changed.emplace_back(id, i); });
    c.wave = 9;
    c._spawn_wave();
    // Two failures are recorded against this boss stage so that the reset to 0 after the win can
    // be seen.
    c._boss_pity_stage = "9";
    c._boss_pity_failures = 2;
    c._next_wave();
    EXPECT_EQ(c.league, 1);
    EXPECT_EQ(c.wave, 1);
    EXPECT_EQ(c.best_league, 1);
    EXPECT_EQ(c._boss_pity_failures, 0);
    ASSERT_EQ(changed.size(), 1u);
    // The signal carries the id and index of the league entered, not of the one just left.
    EXPECT_EQ(changed[0], (std::pair<std::string, int64_t>{"eisen", 1}));
    EXPECT_EQ(c.chronicle.back().text, "Broke into the %s");
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"Iron League"}));
    // The first wave of the new league has already been spawned by the same call.
    EXPECT_EQ(started.back().id, "eisen");
}

}  // namespace
}  // namespace qv::sim
