// SimCore: start of a game, starter choice, reset, lives and revive ladder,
// loot uids, the tick's gating, fast forward, checkpoint, stamp and hash.
#include <gtest/gtest.h>

#include "sim/balance_paths.h"
#include "sim/sim_hash.h"
#include "spine_support.h"

namespace {

using qv::sim::HeroRecord;
using qv::sim::SimCore;
using spine_test::party_ids;
using spine_test::Rig;
using spine_test::StateJson;

TEST(SimCoreStart, FixtureTablesAreValid) {
    Rig rig;
    auto core = rig.core();
    // The message is built only when the check fails, and the test for an empty list keeps front()
    // from being called on no elements.
    EXPECT_TRUE(core->d.is_valid()) << (rig.log.errors.empty() ? "" : rig.log.errors.front());
}

TEST(SimCoreStart, NewGameFieldsEveryStarterAndWaitsPausedForTheChoice) {
    Rig rig;
    auto core = rig.core();
    core->load_or_start_new();
    EXPECT_TRUE(core->started_new_game());
    EXPECT_TRUE(core->starter_selection_pending);
    EXPECT_TRUE(core->_paused);
    // The seed of a new game is the clock's Unix second, so this comparison relies on the rig's
    // clock giving the same second at the start and here.
    EXPECT_EQ(core->seed_value, rig.clock.unix_seconds());
    EXPECT_EQ(party_ids(*core), (std::vector<std::string>{"aki", "bo", "chiyo"}));
    EXPECT_EQ(core->unlocked, (std::vector<std::string>{"aki", "bo", "chiyo"}));
    // Both maps are compared whole: an unbought item stands in the map with level 0, and a missing
    // key would fail just like a wrong level.
    EXPECT_EQ(core->equipment, (std::map<std::string, int64_t>{{"armor", 0}, {"blade", 0}}));
    EXPECT_EQ(core->dojo_levels, (std::map<std::string, int64_t>{{"schmiede", 0}, {"tor", 0}}));
    EXPECT_EQ(core->best_stage, 1);
    EXPECT_EQ(core->sim_tick, 0);
    EXPECT_TRUE(core->input_log.empty());
}

TEST(SimCoreStart, PartyIsCappedAtTheMaximumSize) {
    Rig rig;
    // The table is changed before rig.core() builds the core from it. With room for two, the third
    // starter chiyo is cut from the party and is not unlocked either.
    rig.source.edit("data/balance.json", [](auto& b) { b["party"]["max_size"] = 2; });
    auto core = rig.core();
    core->load_or_start_new();
    EXPECT_EQ(party_ids(*core), (std::vector<std::string>{"aki", "bo"}));
    EXPECT_EQ(core->unlocked, (std::vector<std::string>{"aki", "bo"}));
}

// load_or_start_new() returns nothing, so a refused start shows in the state: no new game, an
// empty party, no pending choice, and the refusal as the last error in the log.
TEST(SimCoreStart, InvalidTablesStartNothing) {
    Rig rig;
    rig.source.edit("data/heroes.json", [](auto& h) { h = StateJson::array(); });  // not an object
    auto core = rig.core();
    core->load_or_start_new();
    EXPECT_FALSE(core->started_new_game());
    EXPECT_TRUE(core->party.empty());
    EXPECT_FALSE(core->starter_selection_pending);
    // ASSERT stops the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(rig.log.errors.empty());
    EXPECT_EQ(rig.log.errors.back(), "SimCore: Datentabellen ungültig, Simulation startet nicht");
}

TEST(SimCoreStart, FreshHeroTakesItsValuesAndDrawsExactlyOnce) {
    Rig rig;
    auto core = rig.core();
    core->rng.seed(99);
    // A copy of the generator draws once by itself. If _make_hero leaves the core's generator in
    // the same state as the copy, it drew exactly once too. An extra draw in hero creation would
    // shift every later random value of a replay.
    qv::sim::Rng expected = core->rng;
    const double r = expected.randf();
    const HeroRecord h = core->_make_hero(*core->d.hero_list().begin());
    EXPECT_EQ(core->rng.state(), expected.state());
    EXPECT_EQ(h.hero_id, "aki");
    EXPECT_EQ(h.name, "Aki");
    EXPECT_EQ(h.class_id, "klinge");
    EXPECT_EQ(h.level, 1);
    // The first cooldown is half of the drawn value: a draw of 0.6 would give 0.3. Heroes made one
    // after another therefore do not strike in step.
    EXPECT_EQ(h.cooldown, r * 0.5);
    EXPECT_EQ(h.lives, 5);
    // The first fall costs a life: the last loss lies one cooldown back.
    EXPECT_EQ(h.last_life_loss, -2700.0);
    EXPECT_EQ(h.x, 8.0);
    // hero_hp_max is computed from the finished hero, so level and class have to be set before the
    // hit points. The check above zero catches the case where both sides agree on nothing.
    EXPECT_EQ(h.hp, core->hero_hp_max(h));
    EXPECT_GT(h.hp, 0.0);

    // An empty hero entry still gives a usable record: an empty id, "?" as the name and the class
    // klinge in place of the missing values.
    const HeroRecord bare = core->_make_hero(qv::sim::Json::object());
    EXPECT_EQ(bare.hero_id, "");
    EXPECT_EQ(bare.name, "?");
    EXPECT_EQ(bare.class_id, "klinge");
}

TEST(SimCoreStarter, ChoosingTheSecondBenchesTheOthersAndUnpauses) {
    Rig rig;
    auto core = rig.core();
    core->load_or_start_new();
    // A refused choice answers false and leaves the choice open, so the next command can still
    // make it.
    EXPECT_EQ(core->apply_input("choose_starter", {"daigo"}), StateJson(false));  // not a starter
    EXPECT_TRUE(core->starter_selection_pending);

    EXPECT_EQ(core->apply_input("choose_starter", {"bo"}), StateJson(true));
    EXPECT_EQ(party_ids(*core), (std::vector<std::string>{"bo"}));
    // The chosen hero stays at level 1, and the two others move to the bench rather than being
    // dropped. They also remain unlocked, as the list below shows.
    EXPECT_EQ(core->party[0].level, 1);
    ASSERT_EQ(core->bench.size(), 2u);
    EXPECT_EQ(core->bench.count("aki"), 1u);
    EXPECT_EQ(core->bench.count("chiyo"), 1u);
    EXPECT_EQ(core->unlocked, (std::vector<std::string>{"aki", "bo", "chiyo"}));
    EXPECT_FALSE(core->starter_selection_pending);
    EXPECT_FALSE(core->_paused);

    // No choice is pending any more.
    const StateJson before = core->checkpoint_without_stamp();
    // The same command that was valid a moment ago is now refused, because the pending flag is
    // down. The checkpoints on both sides of the call show that the refusal has no side effect on
    // the carried state.
    EXPECT_EQ(core->apply_input("choose_starter", {"aki"}), StateJson(false));
    StateJson after = core->checkpoint_without_stamp();
    EXPECT_EQ(after, before);
    // Refused commands are logged as well: daigo, bo and aki make three entries. The log grew
    // while the checkpoint stayed equal, so the checkpoint does not carry the log.
    EXPECT_EQ(core->input_log.size(), 3u);
}

TEST(SimCoreReset, DebugResetTwiceGivesIdenticalStateAndGenerator) {
    Rig rig;
    auto a = rig.core();
    a->load_or_start_new();
    a->apply_input("choose_starter", {"chiyo"});
    // Values are planted here and again before the second reset, so that equal results prove the
    // reset clears them and does not merely keep what it finds.
    a->gold = 777;
    a->playtime = 55.0;
    a->debug_reset(7);
    const StateJson first = a->checkpoint_without_stamp();
    const int64_t first_rng = a->rng.state();
    a->gold = 1;
    a->debug_reset(7);
    EXPECT_EQ(a->checkpoint_without_stamp(), first);
    EXPECT_EQ(a->rng.state(), first_rng);

    // This core never started a game. That it ends in the same state shows that a reset depends on
    // the seed and the tables, not on what the core did before.
    auto b = rig.core();
    b->debug_reset(7);
    EXPECT_EQ(b->checkpoint_without_stamp(), first);
    EXPECT_EQ(qv::sim::state_hash(*b), qv::sim::state_hash(*a));

    EXPECT_EQ(a->seed_value, 7);
    // Unlike a new game, a reset fields all starters without asking for a choice. Tests that need
    // a running fight rely on this.
    EXPECT_FALSE(a->starter_selection_pending);
    EXPECT_EQ(party_ids(*a), (std::vector<std::string>{"aki", "bo", "chiyo"}));
    EXPECT_EQ(a->gold, 0);
    EXPECT_EQ(a->playtime, 0.0);
}

// A save loader that writes into the core and then refuses, as the full load
// path may do with a broken image.
class LeakyLoader final : public qv::sim::SaveLoader {
public:
    // Returning false is the refusal. The writes before it cover counters, lists, a set, flags and
    // the save time, which the start of a new game has to put back; a field that is not dirtied
    // here is not covered by the test below.
    bool load_into(SimCore& core) override {
        core.playtime = 5000.0;
        core.waves = 40;
        core.gold_earned = 123456;
        core.power_attacks = 12;
        core.equipment_bought = 9;
        core.earned = {"first_blood"};
        core._earned_set = {"first_blood"};
        core.rewards_claimed = {"first_blood"};
        core.foes.push_back(qv::sim::FoeRecord{});
        core.focus_slot = 3;
        core._attempt_stage = "17";
        core._in_danger = true;
        core._last_saved_unix = 1000;
        core.standby_schuld = 60;
        core.sim_tick = 900;
        return false;
    }
};

TEST(SimCoreNewGame, ARefusedSaveImageLeavesNothingInTheNewGame) {
    Rig rig;
    // The reference core comes from the same rig, so both games take their seed from the same
    // clock and can be compared whole.
    auto clean = rig.core();
    clean->load_or_start_new();
    LeakyLoader loader;
    auto leaky = rig.core();
    leaky->load_or_start_new(&loader);
    EXPECT_TRUE(leaky->started_new_game());
    EXPECT_EQ(leaky->checkpoint_without_stamp(), clean->checkpoint_without_stamp());
    // These two are also checked by name, so the test does not depend on the checkpoint or the
    // hash carrying them.
    EXPECT_EQ(leaky->_last_saved_unix, 0);
    EXPECT_TRUE(leaky->_earned_set.empty());
    EXPECT_EQ(qv::sim::state_hash(*leaky), qv::sim::state_hash(*clean));
}

TEST(SimCoreNewGame, ALoadedSaveIsKeptAndNotPaused) {
    class Accepting final : public qv::sim::SaveLoader {
    public:
        bool load_into(SimCore& core) override {
            // The reset comes first because it sets gold to 0; the other way round the 500 would
            // be lost. The gold and the seed 11 then prove that no new game was laid over the
            // loaded one.
            core.debug_reset(11);
            core.gold = 500;
            return true;
        }
    } loader;
    Rig rig;
    auto core = rig.core();
    core->load_or_start_new(&loader);
    EXPECT_FALSE(core->started_new_game());
    EXPECT_EQ(core->gold, 500);
    EXPECT_EQ(core->seed_value, 11);
    EXPECT_FALSE(core->_paused);
}

TEST(SimCoreLadder, ReviveCostsFollowTheLadderAndHonour) {
    Rig rig;
    auto core = rig.core();
    core->debug_reset(3);
    // foe_gold 5 in the first league: 5 × 550 stays below the 3000 floor.
    const int64_t expected[] = {3000, 4650, 7208, 11172, 17316, 17316, 17316};
    // The unit price grows by 1.55 per use and is rounded once at the end: 3000 × 1.55 = 4650, and
    // 3000 × 1.55² = 7207.5 gives 7208. Multiplying the rounded 11172 again would end at 17317
    // instead of 17316. Growth stops after four uses, so uses 4, 5 and 6 cost the same.
    for (int64_t uses = 0; uses < 7; ++uses) EXPECT_EQ(core->revive_hero_cost_for(uses), expected[uses]) << uses;
    // A negative count is priced like no use at all, not below the floor.
    EXPECT_EQ(core->revive_hero_cost_for(-3), 3000);
    core->revive_uses = 2;
    // Without an argument the price follows the core's own counter, here the third rung.
    EXPECT_EQ(core->revive_hero_cost(), 7208);
    // Honour 1 doubles the unit: 10 × 550 = 5500 > 3000.
    core->honor = 1;
    EXPECT_EQ(core->revive_hero_cost_for(0), 5500);
    // The ladder climbs from the raised unit: 5500 × 1.55 = 8525.
    EXPECT_EQ(core->revive_hero_cost_for(1), 8525);
    // The second league (foe_gold 12) once reached: 12 × 2 × 550.
    core->best_stage = 10;
    // Just best_stage was changed, so the league in the price follows the best stage reached.
    // Honour is still 1, which is where the factor 2 comes from.
    EXPECT_EQ(core->revive_hero_cost_for(0), 13200);
}

TEST(SimCoreLadder, LivesAndCapsHaveTheirFloors) {
    Rig rig;
    // Each value lies below its floor: 0 lives are raised to 1, a cooldown of -5 seconds to 0, and
    // a cap of -1 to 0. The accessors do the clamping, so their callers need not check the table
    // again.
    rig.source.edit("data/balance.json", [](auto& b) {
        b["economy"]["hero_lives"] = 0;
        b["economy"]["hero_life_loss_cooldown_seconds"] = -5;
        b["economy"]["auto_revive_cap"] = -1;
    });
    auto core = rig.core();
    EXPECT_EQ(core->hero_lives(), 1);
    EXPECT_EQ(core->hero_life_loss_cooldown(), 0.0);
    EXPECT_EQ(core->auto_revive_cap(), 0);
}

TEST(SimCoreLoot, UidsAreAllocatedInOrderAndValidatedStrictly) {
    Rig rig;
    auto core = rig.core();
    // The counter is handed out as text and then moved on. After "1" and "2" it stands at 3, the
    // next uid to be given and not the last one used.
    EXPECT_EQ(core->_allocate_loot_uid(), "1");
    EXPECT_EQ(core->_allocate_loot_uid(), "2");
    EXPECT_EQ(core->next_loot_uid, 3);
    // Up to 15 digits are accepted; the refused list below holds a number of 16. Leading zeros,
    // signs, blanks and fractions are refused too, so a number has just one valid spelling and two
    // uids can be compared as text.
    for (const char* ok : {"1", "42", "999999999999999"}) EXPECT_TRUE(SimCore::_valid_loot_uid(StateJson(ok))) << ok;
    for (const char* bad : {"0", "007", "+5", "-3", "", "1.0", " 1", "1 ", "1234567890123456", "12a"}) {
        EXPECT_FALSE(SimCore::_valid_loot_uid(StateJson(bad))) << bad;
    }
    // A uid has to be text: the number 5 and null are refused even though "5" would pass.
    EXPECT_FALSE(SimCore::_valid_loot_uid(StateJson(5)));
    EXPECT_FALSE(SimCore::_valid_loot_uid(StateJson()));
}

// Members are built in the order of their declaration and destroyed in reverse. The rig therefore
// has to stand above the core that is made from it.
class SimCoreTick : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<SimCore> core = rig.core();
    void SetUp() override {
        core->debug_reset(21);
        if (core->foes.empty()) core->foes.push_back(qv::sim::FoeRecord{});  // the gate needs a standing foe
        // The attempt timer starts from a known 0.0, so the tests can expect exact values after
        // one tick.
        core->_attempt_seconds = 0.0;
    }
};

TEST_F(SimCoreTick, EveryTickCountsButOnlyAFightingTickAdvancesPlaytime) {
    core->tick(0.05);
    EXPECT_EQ(core->sim_tick, 1);
    EXPECT_DOUBLE_EQ(core->playtime, 0.05);
    EXPECT_DOUBLE_EQ(core->_attempt_seconds, 0.05);

    // From here on one gate is closed at a time and the previous one is opened again, so each
    // standstill has a single cause. The tick counter still rises, while playtime keeps the 0.05
    // of the first tick.
    core->_paused = true;
    core->tick(0.05);
    EXPECT_EQ(core->sim_tick, 2);
    EXPECT_DOUBLE_EQ(core->playtime, 0.05);

    core->_paused = false;
    core->starter_selection_pending = true;
    core->tick(0.05);
    EXPECT_EQ(core->sim_tick, 3);
    EXPECT_DOUBLE_EQ(core->playtime, 0.05);

    core->starter_selection_pending = false;
    // Without foes there is no fight, so the tick ends early. The flag checked below must be down
    // after such a tick as well.
    core->foes.clear();
    core->tick(0.05);
    EXPECT_EQ(core->sim_tick, 4);
    EXPECT_DOUBLE_EQ(core->playtime, 0.05);
    EXPECT_FALSE(core->_im_takt);
}

TEST_F(SimCoreTick, ACatchUpTickRunsWhilePausedAndDropsTheAttemptTimer) {
    core->_paused = true;
    core->_holt_nach = true;
    core->tick(0.05);
    EXPECT_DOUBLE_EQ(core->playtime, 0.05);
    // The timer goes from 0.0 to -1.0 and not to 0.05: the catch-up tick gives up the running
    // measurement instead of adding to it.
    EXPECT_EQ(core->_attempt_seconds, -1.0);
}

TEST(SimCoreFastForward, RunsWholeStepsOfTheClampedStepLength) {
    Rig rig;
    // Below one step per second: the rate is raised to 1 Hz, so 3 s are 3 steps
    // (a raw 1 / 0.5 would make it one step of 2 s). The file is refused for
    // it, but the lookups still answer and a tool may set such a rate later.
    rig.source.edit("data/balance.json", [](auto& b) { b["tick"]["hz"] = 0.5; });
    auto core = rig.core();
    EXPECT_FALSE(core->d.is_valid());
    core->debug_reset(4);
    EXPECT_EQ(core->tick_dt(), 1.0);
    EXPECT_EQ(core->fast_forward(3.0), 3);
    EXPECT_EQ(core->sim_tick, 3);
    // The catch-up steps by the same length.
    core->_last_saved_unix = rig.clock.unix_seconds() - 600;
    core->apply_offline_progress();
    EXPECT_EQ(core->_offline_dt, 1.0);
    // The facade steps by the same length, and one frame may add one step;
    // with the refused file no game starts, but ticks still count.
    auto sim = rig.sim();
    sim->start();
    EXPECT_FALSE(sim->core().started_new_game());
    EXPECT_EQ(sim->tick_hz(), 1.0);
    EXPECT_EQ(sim->tick_dt(), 1.0);
    EXPECT_EQ(sim->max_catchup(), 1.0);
    EXPECT_EQ(sim->debug_fast_forward(3.0), 3);
    // Five seconds of frame time are cut to max_catchup(), one second, which is one step. With the
    // three steps before it the counter stands at 4.
    sim->frame_step(5.0);
    EXPECT_EQ(sim->core().sim_tick, 4);

    // A second rig with the unchanged tables steps by 0.05 s, so one second is 20 steps and 0.049
    // s is not yet one.
    Rig fast;
    auto c = fast.core();
    c->debug_reset(4);
    EXPECT_EQ(c->fast_forward(1.0), 20);
    EXPECT_EQ(c->fast_forward(0.049), 0);
    EXPECT_EQ(c->fast_forward(-1.0), 0);
    // NaN has to be caught before the step count is formed, since converting it to an integer is
    // undefined in C++.
    EXPECT_EQ(c->fast_forward(std::numeric_limits<double>::quiet_NaN()), 0);
    // A given step length replaces the one from the table: 1.0 / 0.25 = 4 steps. The three calls
    // in between added none, hence 20 + 4 = 24.
    EXPECT_EQ(c->fast_forward(1.0, 0.25), 4);
    EXPECT_EQ(c->sim_tick, 24);
}

TEST(SimCoreCheckpoint, CarriesStateAndPrivateValuesWithExactGeneratorText) {
    Rig rig;
    auto core = rig.core();
    core->debug_reset(8);
    core->rng.set_state(-5);
    core->next_loot_uid = 12;
    const StateJson cp = core->checkpoint();
    EXPECT_EQ(cp["sim_version"], "595adafa72795d78");
    // The checkpoint carries the generator state as text, which stays exact even where a reader
    // turns numbers into doubles. The save image below carries the same state as a number.
    EXPECT_EQ(cp["rng_state"], "-5");
    EXPECT_EQ(cp["next_loot_uid"], "12");
    EXPECT_EQ(cp["version"], 2);
    for (const char* key : {"sim_tick", "attempt_stage", "attempt_seconds", "focus_slot", "gold_rest", "xp_rest",
                            "paused", "in_danger", "danger_timer", "wave_gold", "last_band",
                            "achievement_countdown", "catching_up", "saved_at", "party", "bench", "dojo",
                            "mastery", "unavailable_heroes", "equipment_sets"}) {
        EXPECT_TRUE(cp.contains(key)) << key;
    }
    const StateJson image = core->to_save();
    EXPECT_EQ(image["rng_state"], -5);
    // The tick counter belongs to the nested checkpoint and is not repeated at the top of the
    // image.
    EXPECT_FALSE(image.contains("sim_tick"));
    ASSERT_TRUE(image["replay_checkpoint"].is_object());
    // The state part and the checkpoint describe the same moment.
    StateJson state = image;
    StateJson check = image["replay_checkpoint"];
    // The keys removed here are private to one side or may differ in form, like rng_state. Erasing
    // a key that is not there does nothing, so one list serves both sides. What remains must
    // match, including next_loot_uid as text.
    for (auto* j : {&state, &check}) {
        for (const char* key : {"replay_checkpoint", "rng_state", "saved_at", "sim_version", "sim_tick",
                                "attempt_stage", "attempt_seconds", "focus_slot", "gold_rest", "xp_rest", "paused",
                                "in_danger", "danger_timer", "wave_gold", "last_band", "achievement_countdown",
                                "catching_up"}) {
            j->erase(key);
        }
    }
    EXPECT_EQ(state, check);
}

TEST(SimCoreCheckpoint, TheStampNeverFallsAndOwesStandbyAndCatchUp) {
    Rig rig;
    auto core = rig.core();
    core->debug_reset(8);
    const int64_t now = rig.clock.unix_seconds();
    EXPECT_EQ(core->saved_at_fuer_stand(), now);
    // The clock is set back by an hour, yet the stamp stays where the first call put it. Otherwise
    // turning the clock back and forth again would count the same time twice as absence.
    rig.clock.set_unix_ms((now - 3600) * 1000);
    EXPECT_EQ(core->saved_at_fuer_stand(), now);
    // Time still owed moves the stamp into the past, so the next load sees it as absence: 60
    // seconds owed give now - 60.
    core->standby_schuld = 60;
    EXPECT_EQ(core->saved_at_fuer_stand(), now - 60);
    core->standby_schuld = 0;
    // The rest is counted after efficiency, so it is turned back into absence: 100 / 0.5 = 200
    // seconds.
    core->_offline_rest = 100.0;  // efficiency 0.5 by default
    EXPECT_EQ(core->saved_at_fuer_stand(), now - 200);
}

TEST(SimCoreHash, IsStableAndTakingItChangesNothing) {
    Rig rig;
    auto a = rig.core();
    auto b = rig.core();
    a->debug_reset(9);
    b->debug_reset(9);
    const std::string h = qv::sim::state_hash(*a);
    EXPECT_EQ(h.size(), 64u);
    EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(qv::sim::state_hash(*b), h);
    EXPECT_EQ(a->_saved_at_boden, 0);  // the hash takes no stamp

    // Identical command scripts and steps give identical hashes.
    for (auto* c : {a.get(), b.get()}) {
        c->apply_input("set_boss_hold", {true});
        c->fast_forward(2.0);
    }
    EXPECT_EQ(qv::sim::state_hash(*a), qv::sim::state_hash(*b));
    // One gold more is enough to change the hash.
    b->gold += 1;
    EXPECT_NE(qv::sim::state_hash(*a), qv::sim::state_hash(*b));

    const StateJson input = qv::sim::state_hash_input(*a);
    EXPECT_EQ(input["stage"], a->stage_now());
    // The save time is left out, because equal states hashed at different seconds would otherwise
    // differ.
    EXPECT_FALSE(input["checkpoint"].contains("saved_at"));
    EXPECT_EQ(input["rng_state"], a->rng.state_text());
}

TEST(Records, EachRecordRoundTripsThroughItsJsonMapping) {
    HeroRecord h;
    h.hero_id = "aki";
    h.level = 4;
    h.elements = {{"fire", 2}};
    h.power_ready = true;
    h.card_ki = 3;
    // The empty texts hold the places of empty slots. Dropping them would move iai from the second
    // slot to the first.
    h.skill_slots = std::vector<std::string>{"", "iai", ""};
    h.upgrades = {{"attack", 2}};
    StateJson j = h;
    // The upgrades are not nested: each entry becomes its own key, made of the prefix and the
    // name.
    EXPECT_EQ(j["upgrade_attack"], 2);
    EXPECT_FALSE(j.contains("power_timer"));  // absent stays absent
    HeroRecord back;
    ASSERT_TRUE(qv::sim::read_record(j, back));
    EXPECT_EQ(back, h);

    // A whole number may come back as a real; a wrong kind fails.
    j["level"] = 4.0;
    ASSERT_TRUE(qv::sim::read_record(j, back));
    EXPECT_EQ(back.level, 4);
    j["level"] = 4.5;
    EXPECT_FALSE(qv::sim::read_record(j, back));
    // The level is made valid again, so the refusal below can come from out alone.
    j["level"] = 4;
    j["out"] = 0;
    EXPECT_FALSE(qv::sim::read_record(j, back));

    qv::sim::FoeRecord f;
    f.slot = 2;
    f.ereignis = "elite";
    f.attack_count = 5;
    qv::sim::FoeRecord fb;
    ASSERT_TRUE(qv::sim::read_record(StateJson(f), fb));
    EXPECT_EQ(fb, f);

    qv::sim::LootItem p;
    p.uid = "7";
    p.art = "ki";
    p.affixes = {{"crit", 0.02}};
    p.gems = std::vector<std::string>{"ruby"};
    // A sold entry contains a whole loot item, so this also tests a record inside a record, with
    // its affixes and gems.
    qv::sim::SoldEntry s{p, 80};
    qv::sim::SoldEntry sb;
    ASSERT_TRUE(qv::sim::read_record(StateJson(s), sb));
    EXPECT_EQ(sb, s);

    qv::sim::ChronicleEntry c{12.5, "%s joined the clan", 2, {"Aki"}};
    qv::sim::ChronicleEntry cb;
    ASSERT_TRUE(qv::sim::read_record(StateJson(c), cb));
    EXPECT_EQ(cb, c);

    qv::sim::WipeReport w{3, 1, 2, 1, 40, 1};
    qv::sim::WipeReport wb;
    ASSERT_TRUE(qv::sim::read_record(StateJson(w), wb));
    EXPECT_EQ(wb, w);
    // An array has no named fields and is refused as a whole.
    EXPECT_FALSE(qv::sim::read_record(StateJson::array(), wb));
}

}  // namespace
