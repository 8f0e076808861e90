// The Sim facade: the signal template, the fixed-step driver, the standby
// check, held-back commands, post(), views, and the headless start-to-hash
// scenario over the packaged data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/rerun.h"
#include "sim/sim_hash.h"
#include "spine_support.h"

namespace {

using qv::sim::Signal;
using qv::sim::SimAPI;
using qv::sim::SimCore;
using spine_test::Rig;
using spine_test::StateJson;

TEST(SignalTemplate, CallsInOrderAndToleratesChangesDuringEmission) {
    Signal<int> s;
    std::vector<std::string> calls;
    Signal<int>::Id second = 0;
    s.connect([&](int v) {
        calls.push_back("a" + std::to_string(v));
        s.disconnect(second);  // removed before its turn: not called
        s.connect([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = s.connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
    EXPECT_EQ(s.connect(nullptr), 0u);
    s.emit(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
    calls.clear();
    s.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
    EXPECT_EQ(s.handler_count(), 3u);  // a further late handler was added during the second emission
    s.disconnect_all();
    EXPECT_EQ(s.handler_count(), 0u);
}

class Driver : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<SimAPI> sim = rig.sim();
    int steps = 0;
    void SetUp() override {
        sim->simulated.connect([this](double dt) {
            EXPECT_EQ(dt, sim->TICK_DT);
            ++steps;
        });
        sim->start();
    }
};

TEST_F(Driver, StartsANewGameThatWaitsForItsStarter) {
    EXPECT_TRUE(sim->started());
    EXPECT_TRUE(sim->_impl->starter_selection_pending);
    EXPECT_TRUE(sim->is_paused());
    EXPECT_EQ(sim->TICK_DT, 0.05);
    EXPECT_EQ(sim->MAX_CATCHUP, 0.25);
    EXPECT_EQ(sim->replay_segment_ticks, SimAPI::EARLY_REPLAY_SEGMENT_TICKS);
    // The new game's segment checkpoint is taken after the first spawn and the
    // first-run pause, so a re-run from it needs nothing else.
    ASSERT_TRUE(sim->_seg_cp.has_value());
    EXPECT_EQ((*sim->_seg_cp)["paused"], true);
    EXPECT_EQ((*sim->_seg_cp)["foes"], StateJson(sim->_impl->foes));
    EXPECT_EQ(sim->_seg_ticks, 0);
}

TEST_F(Driver, AOneSecondFrameRunsFiveStepsAndDropsTheRest) {
    sim->frame_step(1.0);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(sim->_impl->sim_tick, 5);
    EXPECT_LT(sim->_accumulator, sim->TICK_DT);
    // Waiting for the starter: ticks count, play time does not.
    EXPECT_EQ(sim->_impl->playtime, 0.0);
}

TEST_F(Driver, ShortFramesCarryTheirRemainder) {
    std::vector<int> per_frame;
    for (int i = 0; i < 100; ++i) {
        const int before = steps;
        sim->frame_step(0.03);
        per_frame.push_back(steps - before);
        EXPECT_LT(sim->_accumulator, sim->TICK_DT);
    }
    // 3 s of frames: about three steps in every five frames, never two at once.
    EXPECT_GE(steps, 59);
    EXPECT_LE(steps, 60);
    for (int n : per_frame) EXPECT_LE(n, 1);
    int first_five = 0;
    for (int i = 0; i < 5; ++i) first_five += per_frame[i];
    EXPECT_GE(first_five, 2);
    EXPECT_LE(first_five, 3);
}

TEST_F(Driver, BrokenFrameTimesAndSwitchedOffProcessingRunNothing) {
    sim->frame_step(-1.0);
    sim->frame_step(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(sim->_accumulator, 0.0);
    sim->frame_step(std::numeric_limits<double>::infinity());
    EXPECT_EQ(steps, 5);
    sim->set_processing(false);
    sim->frame_step(1.0);
    EXPECT_EQ(steps, 5);
    sim->set_processing(true);
    sim->frame_step(0.05);
    EXPECT_EQ(steps, 6);
}

TEST(DriverRates, AFrameCapBelowOneStepIsRaisedToOneStep) {
    Rig rig;
    rig.source.edit("data/balance.json", [](auto& b) { b["tick"]["max_catchup_seconds"] = 0.01; });
    auto sim = rig.sim();
    int steps = 0;
    sim->simulated.connect([&](double) { ++steps; });
    sim->start();
    EXPECT_TRUE(sim->_impl->started_new_game());  // no data error
    EXPECT_EQ(sim->MAX_CATCHUP, sim->TICK_DT);
    sim->frame_step(1.0);
    EXPECT_EQ(steps, 1);
}

TEST_F(Driver, PostedWorkRunsAfterTheFramesSteps) {
    int64_t seen_tick = -1;
    sim->simulated.connect([&](double) {
        if (seen_tick == -1) sim->post([&] { seen_tick = sim->_impl->sim_tick; });
    });
    sim->frame_step(0.1);
    EXPECT_EQ(seen_tick, 2);
}

TEST_F(Driver, FastForwardRunsStepsWithoutSimulated) {
    EXPECT_EQ(sim->debug_fast_forward(1.0), 20);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(sim->_impl->sim_tick, 20);
}

TEST_F(Driver, DebugResetRestartsTheSegmentFromTheResetState) {
    sim->frame_step(0.2);
    sim->debug_reset(13);
    EXPECT_FALSE(sim->_impl->starter_selection_pending);
    ASSERT_TRUE(sim->_seg_cp.has_value());
    EXPECT_EQ((*sim->_seg_cp)["sim_tick"], 0);
    EXPECT_EQ((*sim->_seg_cp)["seed"], 13);
    EXPECT_EQ(sim->_seg_ticks, 0);
}

class Standby : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<SimAPI> sim;
    void make(bool tool_run) {
        sim = rig.sim(qv::sim::SimOptions{nullptr, tool_run});
        sim->start();
        sim->frame_step(0.0);  // the first frame only notes the wall clock
    }
    void gap(int64_t seconds) {
        rig.clock.advance_ms(seconds * 1000);
        sim->frame_step(0.0);
    }
};

TEST_F(Standby, OnlyGapsOfAMinuteCountAndShortOnesNeverAddUp) {
    make(false);
    gap(40);
    gap(40);
    EXPECT_EQ(sim->_standby_rest, 0);
    gap(60);
    EXPECT_EQ(sim->_standby_rest, 60);
    EXPECT_EQ(sim->_impl->standby_schuld, 60);
}

TEST_F(Standby, AYoungGameOwesTheGapUntilItIsOneSegmentOld) {
    make(false);
    gap(7200);
    EXPECT_EQ(sim->_impl->standby_schuld, 7200);
    EXPECT_EQ(sim->_impl->_last_saved_unix, 0);
    // A save made now dates itself back by the owed time.
    EXPECT_EQ(sim->_impl->saved_at_fuer_stand(), rig.clock.unix_seconds() - 7200);

    sim->_impl->sim_tick = sim->replay_segment_ticks;
    const int64_t now = rig.clock.unix_seconds();
    sim->frame_step(0.0);
    EXPECT_EQ(sim->_standby_rest, 0);
    EXPECT_EQ(sim->_impl->standby_schuld, 0);
    EXPECT_EQ(sim->_impl->_last_saved_unix, now - 7200);
}

TEST_F(Standby, AClockThatGoesBackNeverLowersTheMark) {
    make(false);
    const int64_t mark = sim->_wand_letzte;
    rig.clock.advance_ms(-120'000);
    sim->frame_step(0.0);
    EXPECT_EQ(sim->_wand_letzte, mark);
    gap(120);  // back at the mark: no gap
    EXPECT_EQ(sim->_standby_rest, 0);
}

TEST_F(Standby, AToolRunNeverCountsStandby) {
    make(true);
    gap(7200);
    EXPECT_EQ(sim->_standby_rest, 0);
    EXPECT_EQ(sim->_wand_letzte, 0);
    EXPECT_EQ(sim->_impl->standby_schuld, 0);
}

class HeldBack : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<SimAPI> sim = rig.sim();
    void SetUp() override {
        sim->start();
        ASSERT_TRUE(sim->choose_starter("aki"));
        qv::sim::LootItem piece;
        piece.uid = "1";
        piece.art = "blade";
        sim->_impl->loot.push_back(piece);
    }
    std::vector<std::string> logged() const {
        std::vector<std::string> out;
        for (const auto& e : sim->_impl->input_log) out.push_back(e.c + e.a.dump());
        return out;
    }
};

TEST_F(HeldBack, ACommandFromAChangeHandlerRunsAfterTheOuterCommand) {
    int changed = 0;
    bool inner_result = true;
    sim->loot_changed.connect([&] {
        ++changed;
        if (changed == 1) {
            inner_result = sim->set_loot_locked(0, false);
            // Not applied yet: the outer command is still being applied.
            EXPECT_TRUE(sim->_impl->loot[0].locked);
        }
    });
    EXPECT_TRUE(sim->set_loot_locked(0, true));
    EXPECT_FALSE(inner_result);  // held back: answered at once with false
    EXPECT_EQ(changed, 2);       // its change signal fired when it was applied
    EXPECT_FALSE(sim->_impl->loot[0].locked);
    EXPECT_EQ(logged(), (std::vector<std::string>{R"(choose_starter["aki"])", "set_loot_locked[0,true]",
                                                  "set_loot_locked[0,false]"}));
    EXPECT_EQ(sim->_impl->eingaben_im_takt, 0);
}

TEST_F(HeldBack, ACommandDuringATickIsCountedAndAppliedAfterIt) {
    SimCore& core = *sim->_impl;
    core._im_takt = true;  // as inside a handler of a signal the tick emits
    sim->set_boss_hold(true);
    EXPECT_FALSE(core.boss_halten);
    EXPECT_EQ(core.eingaben_im_takt, 1);
    core._im_takt = false;
    core.tick(sim->TICK_DT);
    EXPECT_TRUE(core.boss_halten);
    ASSERT_EQ(core.input_log.back().c, "set_boss_hold");
    EXPECT_EQ(core.input_log.back().t, core.sim_tick);
    // Between frames a command is applied at once and not counted.
    sim->set_boss_hold(false);
    EXPECT_FALSE(core.boss_halten);
    EXPECT_EQ(core.eingaben_im_takt, 1);
}

TEST_F(HeldBack, ACommandFromAHandlerInsideARealTickWaitsForTheTickToEnd) {
    SimCore& core = *sim->_impl;
    int64_t issued_at = -1;
    auto issue = [&] {
        if (issued_at >= 0 || !core._im_takt) return;
        issued_at = core.sim_tick;
        sim->set_boss_hold(true);
        EXPECT_FALSE(core.boss_halten);
    };
    sim->gold_changed.connect([&](int64_t, int64_t) { issue(); });
    sim->foe_killed.connect([&](int64_t, int64_t, int64_t) { issue(); });
    sim->hero_attacked.connect([&](int64_t, int64_t, int64_t, bool) { issue(); });
    sim->wave_started.connect([&](const std::string&, int64_t, bool, int64_t) { issue(); });
    for (int i = 0; i < 600 && issued_at < 0; ++i) sim->frame_step(0.1);
    ASSERT_GE(issued_at, 0) << "no signal arrived during a tick";
    EXPECT_TRUE(core.boss_halten);
    EXPECT_EQ(core.eingaben_im_takt, 1);
    EXPECT_EQ(core.input_log.back().c, "set_boss_hold");
    EXPECT_EQ(core.input_log.back().t, issued_at);
}

TEST(FacadeViews, ForwardAndBuildWhatExists) {
    Rig rig;
    auto sim = rig.sim();
    sim->start();
    SimCore& core = *sim->_impl;
    core.earned = {"first_blood", "collector", "no_such_goal"};
    const auto goals = sim->completed_goals();
    ASSERT_EQ(goals.size(), 2u);
    EXPECT_EQ(goals[0]["id"], "collector");
    EXPECT_EQ(goals[1]["id"], "first_blood");
    EXPECT_EQ(sim->achievement("veteran")["name"], "Veteran");
    EXPECT_TRUE(sim->achievement("nope").empty());

    EXPECT_EQ(sim->loot_grade_names(), (std::vector<std::string>{"Worn", "Fine"}));
    EXPECT_EQ(sim->skill_kind_name("iai"), "Iai strike");
    EXPECT_EQ(sim->skill_kind_name("plain"), "plain");  // not a record
    EXPECT_EQ(sim->skill_kind_name("missing"), "missing");
    EXPECT_EQ(sim->card_bonus("blade"), 0.0);
    EXPECT_EQ(sim->inventory_capacity(), 24);
    EXPECT_EQ(sim->clan_seed(), core.seed_value);

    // Destinations: a normal wave, the boss wave, and out of range.
    EXPECT_EQ(sim->destination_loot(0, 3),
              (StateJson{{"kinds", StateJson::array()}, {"grades", StateJson::array()}, {"chance", 0.25}}));
    const StateJson boss = sim->destination_loot(0, 9);
    EXPECT_EQ(boss["kinds"], (StateJson{"blade", "guard", "ki"}));
    EXPECT_EQ(boss["grades"], (StateJson{{{"name", "Worn"}, {"bonus", 0.06}}, {{"name", "Fine"}, {"bonus", 0.12}}}));
    EXPECT_EQ(boss["chance"], 0.0);
    EXPECT_TRUE(sim->destination_loot(-1, 1).empty());
    EXPECT_TRUE(sim->destination_loot(0, 10).empty());
    EXPECT_TRUE(sim->destination_loot(2, 1).empty());

    core.waves = 4;
    core.kills = 17;
    EXPECT_EQ(sim->heartbeat_progress(), (StateJson{{"waves", 4}, {"kills", 17}}));
    core.formation_presets["0"] = {"aki"};
    auto presets = sim->formation_presets();
    presets["0"].push_back("bo");  // a copy
    EXPECT_EQ(core.formation_presets["0"].size(), 1u);
    EXPECT_EQ(sim->starter_heroes().size(), 3u);
    EXPECT_EQ(sim->league_at(5)["id"], "eisen");

    // The foe view: copies, an empty sprite shown as "foe".
    ASSERT_FALSE(core.foes.empty());
    core.foes[0].sprite = "";
    auto foes = sim->foes();
    ASSERT_EQ(foes.size(), core.foes.size());
    EXPECT_EQ(foes[0].sprite, "foe");
    foes[0].hp = -1.0;
    EXPECT_EQ(core.foes[0].sprite, "");
    EXPECT_NE(core.foes[0].hp, -1.0);
}

// The whole way through, over the packaged data: start, the starter choice as
// a command, frames, a fast forward; the same script twice ends in the same
// state hash.
struct ScriptResult {
    std::string hash;
    int64_t sim_tick = 0;
    int simulated = 0;
    int wave_started = 0;
    std::vector<qv::sim::InputLogEntry> log;  // the input log at the end
    std::vector<StateJson> segments;          // closed replay segments, a final flush included
};

ScriptResult run_script() {
    Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    ScriptResult r;
    sim->simulated.connect([&](double) { ++r.simulated; });
    sim->wave_started.connect([&](const std::string&, int64_t, bool, int64_t) { ++r.wave_started; });
    sim->replay_segment_ready.connect([&](const StateJson& seg) { r.segments.push_back(seg); });
    sim->start();
    EXPECT_TRUE(sim->_impl->d.is_valid()) << (rig.log.errors.empty() ? "" : rig.log.errors.front());
    EXPECT_TRUE(sim->_impl->starter_selection_pending);
    EXPECT_TRUE(sim->is_paused());

    sim->frame_step(0.25);  // still waiting: ticks count, nothing else moves
    EXPECT_EQ(sim->_impl->sim_tick, 5);
    EXPECT_EQ(sim->_impl->playtime, 0.0);

    const auto starters = sim->starter_heroes();
    EXPECT_FALSE(starters.empty());
    const std::string chosen = starters.empty() ? "" : (*starters.back())["id"].get<std::string>();
    EXPECT_TRUE(sim->choose_starter(chosen));
    EXPECT_FALSE(sim->choose_starter(chosen));  // refused now, and still logged
    EXPECT_FALSE(sim->is_paused());
    EXPECT_EQ(sim->_impl->party.size(), 1u);

    for (int i = 0; i < 40; ++i) sim->frame_step(1.0 / 30.0);
    sim->set_boss_hold(true);
    sim->debug_fast_forward(30.0);
    for (int i = 0; i < 20; ++i) sim->frame_step(0.05);

    EXPECT_EQ(sim->_impl->eingaben_im_takt, 0);
    r.hash = qv::sim::state_hash(*sim->_impl);
    r.sim_tick = sim->_impl->sim_tick;
    r.log.assign(sim->_impl->input_log.begin(), sim->_impl->input_log.end());
    sim->flush_replay_segment();
    return r;
}

TEST(DoneWhen, HeadlessScriptOverThePackagedDataRepeatsToTheSameHash) {
    const ScriptResult a = run_script();
    // 5 waiting steps, 40 frames of 1/30 s (26 steps), 600 fast-forward steps
    // and 20 frames of one step each.
    EXPECT_EQ(a.sim_tick, 5 + 26 + 600 + 20);
    EXPECT_EQ(a.simulated, 5 + 26 + 20);  // the fast forward emits none
    EXPECT_GE(a.wave_started, 1);
    // The fast forward closed the new game's segment with the three commands
    // (the refused second choice included) and began a fresh one, whose
    // checkpoint holds them: the log keeps only what came after it.
    EXPECT_TRUE(a.log.empty());
    ASSERT_EQ(a.segments.size(), 2u);
    const StateJson& first = a.segments[0];
    EXPECT_EQ(first["checkpoint"]["sim_tick"], 0);
    EXPECT_EQ(first["ticks"], 31);
    const StateJson& inputs = first["inputs"];
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0]["c"], "choose_starter");
    EXPECT_EQ(inputs[0]["t"], 5);
    EXPECT_EQ(inputs[1]["c"], "choose_starter");
    EXPECT_EQ(inputs[1]["t"], 5);
    EXPECT_EQ(inputs[2], StateJson(qv::sim::InputLogEntry{31, "set_boss_hold", {true}}));
    const StateJson& second = a.segments[1];
    EXPECT_EQ(second["checkpoint"]["sim_tick"], 31 + 600);
    EXPECT_EQ(second["ticks"], 20);
    EXPECT_TRUE(second["inputs"].empty());
    EXPECT_EQ(second["hash"], a.hash);
    for (const StateJson& seg : a.segments) {
        const auto rerun = qv::sim::rerun_segment(spine_test::OverlaySource(spine_test::packaged_data()), seg);
        EXPECT_TRUE(rerun.ok) << rerun.reason;
    }

    const ScriptResult b = run_script();
    EXPECT_EQ(b.hash, a.hash);
    EXPECT_EQ(b.sim_tick, a.sim_tick);
    EXPECT_EQ(b.segments, a.segments);
}

}  // namespace
