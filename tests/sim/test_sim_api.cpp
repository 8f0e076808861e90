// The Sim facade: the signal template, the fixed-step driver, the standby
// check, held-back commands, post(), views, and the headless start-to-hash
// scenario over the packaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "sim/core_door.h"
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

// A window made on demand: it counts what it hears through its own members,
// so a call after its destruction would touch freed memory (caught by ASan).
struct Receiver {
    explicit Receiver(Signal<int>& s) : conn(s.connect_scoped([this](int v) { heard.push_back(v); })) {}
    std::vector<int> heard;
    qv::sim::ScopedConnection conn;
};

TEST(SignalTemplate, ScopedConnectionEndsWithItsReceiverAndMayOutliveTheSignal) {
    Signal<int> s;
    auto window = std::make_unique<Receiver>(s);
    EXPECT_TRUE(window->conn.connected());
    s.emit(1);
    EXPECT_EQ(window->heard, std::vector<int>{1});
    window.reset();
    EXPECT_EQ(s.handler_count(), 0u);
    s.emit(2);  // the receiver is gone: nothing is called

    // A moved connection is the one that counts; the moved-from one ends nothing.
    int calls = 0;
    qv::sim::ScopedConnection moved;
    {
        qv::sim::ScopedConnection first = s.connect_scoped([&](int) { ++calls; });
        moved = std::move(first);
    }
    s.emit(3);
    EXPECT_EQ(calls, 1);
    moved.disconnect();
    EXPECT_FALSE(moved.connected());
    s.emit(4);
    EXPECT_EQ(calls, 1);

    // The signal dies first (a facade destroyed before a window): the
    // connection then does nothing when it ends.
    auto short_lived = std::make_unique<Signal<int>>();
    auto late = std::make_unique<Receiver>(*short_lived);
    short_lived.reset();
    EXPECT_FALSE(late->conn.connected());
    late.reset();
    EXPECT_FALSE(s.connect_scoped(nullptr).connected());
}

TEST(SignalList, NamesEachOfTheSignalsOnceAndReachesTheNamedOne) {
    qv::sim::SimSignals s;
    std::vector<std::string> names;
    std::map<std::string, int> calls;
    std::vector<qv::sim::ScopedConnection> conns;
    qv::sim::for_each_signal(s, [&](std::string_view name, auto& signal) {
        names.emplace_back(name);
        conns.push_back(signal.connect_scoped([&calls, key = std::string(name)](const auto&...) { ++calls[key]; }));
    });
    EXPECT_EQ(static_cast<int>(names.size()), qv::sim::SIM_SIGNAL_COUNT);
    EXPECT_EQ(names.size(), 34u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names.front(), "simulated");
    EXPECT_EQ(names.back(), "save_written");
    s.training_changed.emit();
    s.hero_attacked.emit(1, 2, 3, true);
    s.hero_attacked.emit(0, 0, 0, false);
    EXPECT_EQ(calls, (std::map<std::string, int>{{"hero_attacked", 2}, {"training_changed", 1}}));
}

TEST(SignalTemplate, AReceiverDestroyedDuringTheEmissionIsSafe) {
    Signal<int> s;
    std::unique_ptr<Receiver> window;
    // Connected before the window: closes it on 7, before the window's own
    // handler's turn in the same emission, which is then skipped.
    qv::sim::ScopedConnection closer = s.connect_scoped([&](int v) {
        if (v == 7) window.reset();
    });
    window = std::make_unique<Receiver>(s);
    // A receiver whose own handler destroys it (and so its connection) while
    // the handler runs.
    struct SelfClosing {
        int calls = 0;
        qv::sim::ScopedConnection conn;
    };
    auto self = std::make_unique<SelfClosing>();
    int self_calls = 0;
    self->conn = s.connect_scoped([&](int) {
        ++self_calls;
        self.reset();
    });
    s.emit(6);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->heard, std::vector<int>{6});
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(self_calls, 1);
    s.emit(7);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(self_calls, 1);
    EXPECT_EQ(s.handler_count(), 1u);  // only the closer is left
}

class Driver : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<SimAPI> sim = rig.sim();
    int steps = 0;
    void SetUp() override {
        sim->simulated.connect([this](double dt) {
            EXPECT_EQ(dt, sim->tick_dt());
            ++steps;
        });
        sim->start();
    }
};

TEST_F(Driver, StartsANewGameThatWaitsForItsStarter) {
    EXPECT_TRUE(sim->started());
    EXPECT_TRUE(sim->is_paused());
    EXPECT_EQ(sim->tick_dt(), 0.05);
    EXPECT_EQ(sim->max_catchup(), 0.25);
    EXPECT_EQ(sim->replay_segment_ticks(), SimAPI::EARLY_REPLAY_SEGMENT_TICKS);
    // The new game's segment checkpoint is taken after the first spawn and the
    // first-run pause, so a re-run from it needs nothing else.
    ASSERT_TRUE(sim->segment_checkpoint().has_value());
    EXPECT_EQ((*sim->segment_checkpoint())["paused"], true);
    EXPECT_EQ((*sim->segment_checkpoint())["foes"], StateJson(sim->core().foes));
    EXPECT_EQ(sim->segment_ticks(), 0);
}

TEST_F(Driver, AOneSecondFrameRunsFiveStepsAndDropsTheRest) {
    sim->frame_step(1.0);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(sim->core().sim_tick, 5);
    EXPECT_LT(sim->accumulator(), sim->tick_dt());
    // Waiting for the starter: ticks count, play time does not.
    EXPECT_EQ(sim->core().playtime, 0.0);
}

TEST_F(Driver, ShortFramesCarryTheirRemainder) {
    std::vector<int> per_frame;
    for (int i = 0; i < 100; ++i) {
        const int before = steps;
        sim->frame_step(0.03);
        per_frame.push_back(steps - before);
        EXPECT_LT(sim->accumulator(), sim->tick_dt());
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
    EXPECT_EQ(sim->accumulator(), 0.0);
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
    EXPECT_TRUE(sim->core().started_new_game());  // no data error
    EXPECT_EQ(sim->max_catchup(), sim->tick_dt());
    sim->frame_step(1.0);
    EXPECT_EQ(steps, 1);
}

TEST_F(Driver, PostedWorkRunsAfterTheFramesSteps) {
    int64_t seen_tick = -1;
    sim->simulated.connect([&](double) {
        if (seen_tick == -1) sim->post([&] { seen_tick = sim->core().sim_tick; });
    });
    sim->frame_step(0.1);
    EXPECT_EQ(seen_tick, 2);
}

TEST_F(Driver, FastForwardRunsStepsWithoutSimulated) {
    EXPECT_EQ(sim->debug_fast_forward(1.0), 20);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(sim->core().sim_tick, 20);
}

TEST_F(Driver, DebugResetRestartsTheSegmentFromTheResetState) {
    sim->frame_step(0.2);
    sim->debug_reset(13);
    EXPECT_FALSE(sim->core().starter_selection_pending);
    ASSERT_TRUE(sim->segment_checkpoint().has_value());
    EXPECT_EQ((*sim->segment_checkpoint())["sim_tick"], 0);
    EXPECT_EQ((*sim->segment_checkpoint())["seed"], 13);
    EXPECT_EQ(sim->segment_ticks(), 0);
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
    EXPECT_EQ(sim->standby_rest(), 0);
    gap(60);
    EXPECT_EQ(sim->standby_rest(), 60);
    EXPECT_EQ(sim->core().standby_schuld, 60);
}

TEST_F(Standby, AYoungGameOwesTheGapUntilItIsOneSegmentOld) {
    make(false);
    gap(7200);
    EXPECT_EQ(sim->core().standby_schuld, 7200);
    EXPECT_EQ(sim->core()._last_saved_unix, 0);
    // A save made now dates itself back by the owed time.
    EXPECT_EQ(qv::sim::CoreDoor::live(*sim).saved_at_fuer_stand(), rig.clock.unix_seconds() - 7200);

    qv::sim::CoreDoor::live(*sim).sim_tick = sim->replay_segment_ticks();
    const int64_t now = rig.clock.unix_seconds();
    sim->frame_step(0.0);
    EXPECT_EQ(sim->standby_rest(), 0);
    EXPECT_EQ(sim->core().standby_schuld, 0);
    EXPECT_EQ(sim->core()._last_saved_unix, now - 7200);
}

TEST_F(Standby, AClockThatGoesBackNeverLowersTheMark) {
    make(false);
    const int64_t mark = sim->wall_clock_last();
    rig.clock.advance_ms(-120'000);
    sim->frame_step(0.0);
    EXPECT_EQ(sim->wall_clock_last(), mark);
    gap(120);  // back at the mark: no gap
    EXPECT_EQ(sim->standby_rest(), 0);
}

TEST_F(Standby, AToolRunNeverCountsStandby) {
    make(true);
    gap(7200);
    EXPECT_EQ(sim->standby_rest(), 0);
    EXPECT_EQ(sim->wall_clock_last(), 0);
    EXPECT_EQ(sim->core().standby_schuld, 0);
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
        qv::sim::CoreDoor::live(*sim).loot.push_back(piece);
    }
    std::vector<std::string> logged() const {
        std::vector<std::string> out;
        for (const auto& e : sim->core().input_log) out.push_back(e.c + e.a.dump());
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
            EXPECT_TRUE(sim->core().loot[0].locked);
        }
    });
    EXPECT_TRUE(sim->set_loot_locked(0, true));
    EXPECT_FALSE(inner_result);  // held back: answered at once with false
    EXPECT_EQ(changed, 2);       // its change signal fired when it was applied
    EXPECT_FALSE(sim->core().loot[0].locked);
    EXPECT_EQ(logged(), (std::vector<std::string>{R"(choose_starter["aki"])", "set_loot_locked[0,true]",
                                                  "set_loot_locked[0,false]"}));
    EXPECT_EQ(sim->core().eingaben_im_takt, 0);
}

TEST_F(HeldBack, ACommandDuringATickIsCountedAndAppliedAfterIt) {
    SimCore& core = qv::sim::CoreDoor::live(*sim);
    core._im_takt = true;  // as inside a handler of a signal the tick emits
    sim->set_boss_hold(true);
    EXPECT_FALSE(core.boss_halten);
    EXPECT_EQ(core.eingaben_im_takt, 1);
    core._im_takt = false;
    core.tick(sim->tick_dt());
    EXPECT_TRUE(core.boss_halten);
    ASSERT_EQ(core.input_log.back().c, "set_boss_hold");
    EXPECT_EQ(core.input_log.back().t, core.sim_tick);
    // Between frames a command is applied at once and not counted.
    sim->set_boss_hold(false);
    EXPECT_FALSE(core.boss_halten);
    EXPECT_EQ(core.eingaben_im_takt, 1);
}

TEST_F(HeldBack, ACommandFromAHandlerInsideARealTickWaitsForTheTickToEnd) {
    SimCore& core = qv::sim::CoreDoor::live(*sim);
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

// The party and world views are kept between changes: after each way the
// game changes, the next read answers the state as it is now.
class KeptViews : public ::testing::Test {
protected:
    Rig rig;
    std::unique_ptr<SimAPI> sim = rig.sim();
    void SetUp() override { sim->start(); }
    // The facade's answers against views built anew from the core.
    bool current() const {
        return sim->party() == sim->core().party_snapshot() && sim->world() == sim->core().world_snapshot() &&
               sim->economy() == sim->core().economy_snapshot();
    }
    // Plays until the party stands in a later wave than the first.
    void play_to_second_wave() {
        for (int i = 0; i < 4000 && sim->core().wave < 2; ++i) sim->frame_step(0.25);
        ASSERT_GE(sim->core().wave, 2);
    }
};

TEST_F(KeptViews, ACommandAStepAResetAndALoadBetweenTwoReadsGiveTheNewAnswer) {
    const auto choice = sim->party();  // the heroes to choose from
    ASSERT_TRUE(sim->choose_starter("aki"));  // a command
    ASSERT_EQ(sim->party().size(), 1u);
    EXPECT_NE(sim->party(), choice);
    EXPECT_TRUE(current());

    const auto standing = sim->party();
    sim->frame_step(0.25);  // a frame's steps
    EXPECT_NE(sim->party(), standing);
    EXPECT_TRUE(current());

    play_to_second_wave();
    const auto at_wave = sim->world();
    ASSERT_TRUE(sim->travel_to(0, 1));  // a command that moves the stage
    EXPECT_EQ(sim->world().wave, 1);
    EXPECT_NE(sim->world(), at_wave);
    EXPECT_TRUE(current());

    const StateJson image = sim->to_save();
    const auto saved_party = sim->party();
    const auto saved_world = sim->world();
    sim->debug_fast_forward(20.0);
    EXPECT_NE(sim->party(), saved_party);
    EXPECT_TRUE(current());

    const auto played = sim->party();
    sim->debug_reset(7);
    EXPECT_NE(sim->party(), played);
    EXPECT_TRUE(current());

    ASSERT_TRUE(sim->from_save(image));
    EXPECT_EQ(sim->party().size(), saved_party.size());
    EXPECT_EQ(sim->world().wave, saved_world.wave);
    EXPECT_TRUE(current());
}

TEST_F(KeptViews, OverManyWavesAndEncountersEveryFrameReadsTheCurrentStage) {
    ASSERT_TRUE(sim->choose_starter("aki"));
    std::set<std::pair<int64_t, int64_t>> stages;  // (wave, encounter) seen
    for (int i = 0; i < 3000; ++i) {
        sim->frame_step(0.25);
        if (i % 700 == 699) {
            ASSERT_TRUE(sim->travel_to(0, 1) || sim->core().wave == 1);
        }
        const auto w = sim->world();
        stages.emplace(w.wave, w.encounter);
        if (w != sim->core().world_snapshot()) {
            ADD_FAILURE() << "frame " << i << " wave " << w.wave << " encounter " << w.encounter;
            break;
        }
    }
    EXPECT_GT(stages.size(), 4u);
}

// After a step the kept party and economy are written over, keeping what only
// a stat input moves: over a real game with level-ups, recruits, purchases,
// equipped pieces and downs every frame's reads, and the reads of signal
// handlers inside the ticks, equal views built anew, and a list a reader
// holds across steps stays as it was.
TEST(KeptViewsPlay, EveryFramesPartyAndEconomyEqualFreshViewsAndAHeldListStays) {
    Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    ASSERT_TRUE(sim->choose_starter((*sim->starter_heroes().front())["id"].get<std::string>()));
    const SimCore& core = sim->core();
    int in_tick = 0, stale_in_tick = 0;
    const auto check = [&] {
        ++in_tick;
        if (sim->party() != core.party_snapshot() || sim->economy() != core.economy_snapshot()) ++stale_in_tick;
    };
    std::vector<qv::sim::ScopedConnection> links;
    links.push_back(sim->hero_attacked.connect_scoped([&](int64_t, int64_t, int64_t, bool) { check(); }));
    links.push_back(sim->foe_attacked.connect_scoped([&](int64_t, int64_t, int64_t) { check(); }));
    links.push_back(sim->foe_killed.connect_scoped([&](int64_t, int64_t, int64_t) { check(); }));
    links.push_back(sim->hero_leveled.connect_scoped([&](int64_t, int64_t) { check(); }));
    links.push_back(sim->hero_downed.connect_scoped([&](int64_t, double) { check(); }));
    links.push_back(sim->loot_found.connect_scoped([&](int64_t, const std::string&) { check(); }));
    links.push_back(sim->wave_started.connect_scoped([&](const std::string&, int64_t, bool, int64_t) { check(); }));
    links.push_back(sim->party_wiped.connect_scoped([&] { check(); }));
    links.push_back(sim->hero_power_attack.connect_scoped(
        [&](int64_t, const std::string&, int64_t, int64_t, int64_t) { check(); }));
    const int64_t first_level = core.party.at(0).level;
    std::size_t most_heroes = 0, equipped = 0, bought = 0;
    std::shared_ptr<const std::vector<qv::sim::PartySnapshot>> held;
    std::vector<qv::sim::PartySnapshot> held_copy;
    for (int i = 0; i < 2400; ++i) {
        sim->frame_step(0.25);
        if (i % 150 == 149) {
            (void)sim->recruit_next_hero();
            for (const std::string& slot : core.d.equipment_slot_ids()) bought += sim->buy_equipment(slot) ? 1 : 0;
            for (std::size_t k = 0; k < core.loot.size(); ++k) {
                if (!core.loot[k].held.empty()) continue;
                equipped += sim->equip_loot(int64_t(k), core.party.back().hero_id) ? 1 : 0;
                break;
            }
        }
        if (i % 40 == 0) {
            held = sim->party_shared();  // a reader keeps the list for some steps
            held_copy = *held;
        }
        if (sim->party() != core.party_snapshot() || sim->economy() != core.economy_snapshot()) {
            ADD_FAILURE() << "frame " << i << " wave " << core.wave << " serial " << core.stat_serial();
            break;
        }
        if (*held != held_copy) {
            ADD_FAILURE() << "a held list was written over at frame " << i;
            break;
        }
        most_heroes = std::max(most_heroes, core.party.size());
    }
    // The run went through what moves the derived fields.
    EXPECT_GT(core.party.at(0).level, first_level);
    EXPECT_GT(most_heroes, 1u);
    EXPECT_GT(bought, 0u);
    EXPECT_GT(equipped, 0u);
    EXPECT_GT(in_tick, 1000);
    EXPECT_EQ(stale_in_tick, 0);
}

TEST_F(KeptViews, ReadsInsideATickSeeTheStateOfTheMomentAndAHeldBackCommandIsSeenAfterIt) {
    ASSERT_TRUE(sim->choose_starter("aki"));
    int in_tick = 0;
    bool all_current = true;
    bool held_back_issued = false;
    sim->hero_attacked.connect([&](int64_t, int64_t, int64_t, bool) {
        ++in_tick;
        all_current = all_current && current();
        if (!held_back_issued && sim->core().wave >= 2) {
            // Held back until the tick ends, then applied.
            held_back_issued = true;
            EXPECT_FALSE(sim->travel_to(0, 1));
        }
    });
    sim->foe_attacked.connect([&](int64_t, int64_t, int64_t) {
        ++in_tick;
        all_current = all_current && current();
    });
    sim->simulated.connect([&](double) { all_current = all_current && current(); });
    play_to_second_wave();
    for (int i = 0; i < 200 && !held_back_issued; ++i) sim->frame_step(0.25);
    ASSERT_TRUE(held_back_issued);
    EXPECT_EQ(sim->world().wave, 1);  // the held-back travel was applied after its tick
    EXPECT_TRUE(current());
    EXPECT_GT(in_tick, 0);
    EXPECT_TRUE(all_current);
}

TEST_F(KeptViews, CommandsFromPostedWorkAndFromTheStepsHandlerAreSeenAtOnce) {
    ASSERT_TRUE(sim->choose_starter("aki"));
    play_to_second_wave();
    // From the handler of `simulated`, between the frame's steps.
    bool travelled = false;
    auto link = sim->simulated.connect_scoped([&](double) {
        if (travelled) return;
        travelled = true;
        const int64_t wave = sim->world().wave;
        ASSERT_GE(wave, 2);
        ASSERT_TRUE(sim->travel_to(0, 1));
        EXPECT_EQ(sim->world().wave, 1);
        EXPECT_TRUE(current());
    });
    sim->frame_step(0.1);
    ASSERT_TRUE(travelled);
    link.disconnect();

    // From posted work, after the frame's steps.
    play_to_second_wave();
    bool posted_ran = false;
    sim->post([&] {
        posted_ran = true;
        EXPECT_TRUE(current());
        ASSERT_TRUE(sim->travel_to(0, 1));
        EXPECT_EQ(sim->world().wave, 1);
        EXPECT_TRUE(current());
    });
    sim->frame_step(0.1);
    EXPECT_TRUE(posted_ran);
    EXPECT_TRUE(current());
}

// A wall clock moved by hand whose monotonic time runs on by a millisecond
// at every reading, so a catch-up's time budget ends after a few steps.
class RunningClock final : public qv::sim::Clock {
public:
    int64_t unix_seconds() const override { return unix_ms_ / 1000; }
    int64_t unix_ms() const override { return unix_ms_; }
    int64_t monotonic_ms() const override { return ++mono_ms_; }
    void advance_ms(int64_t ms) { unix_ms_ += ms; }

private:
    int64_t unix_ms_ = 1'767'225'600'000;
    mutable int64_t mono_ms_ = 0;
};

TEST(KeptViewsCatchUp, AStandbyCatchUpIsSeenSliceBySlice) {
    Rig rig;
    RunningClock clock;
    const qv::sim::SimEnv env{rig.source, rig.log, clock};
    SimAPI sim(env);
    sim.start();
    ASSERT_TRUE(sim.choose_starter("aki"));
    sim.debug_fast_forward(double(sim.replay_segment_ticks()) * sim.tick_dt());
    sim.frame_step(0.0);  // notes the wall clock
    clock.advance_ms(int64_t(2) * 3600 * 1000);
    sim.frame_step(0.05);  // the standby's catch-up begins
    ASSERT_GT(sim.core().offline_rest(), 0.0) << "the catch-up ended in its first slice";
    int slices = 0;
    while (sim.core().offline_rest() > 0.0 && slices < 100000) {
        (void)sim.party();  // kept before the slice
        (void)sim.world();
        const int64_t tick = sim.core().sim_tick;
        sim.frame_step(0.05);
        ++slices;
        ASSERT_GT(sim.core().sim_tick, tick);
        if (sim.party() != sim.core().party_snapshot() || sim.world() != sim.core().world_snapshot()) {
            ADD_FAILURE() << "a kept view older than slice " << slices;
            break;
        }
    }
    EXPECT_GT(slices, 1);
}

TEST_F(KeptViews, AReplaySegmentFlushedWithItsOwnStepIsSeen) {
    ASSERT_TRUE(sim->choose_starter("aki"));
    const auto before = sim->party();
    const int64_t tick = sim->core().sim_tick;
    sim->flush_replay_segment();  // the pending choice gets a step of its own
    ASSERT_EQ(sim->core().sim_tick, tick + 1);
    EXPECT_NE(sim->party(), before);
    EXPECT_TRUE(current());
}

TEST_F(KeptViews, WritesThroughTheDoorAndAPrivateCoreAreSeen) {
    ASSERT_TRUE(sim->choose_starter("aki"));
    sim->frame_step(0.25);
    (void)sim->party();
    qv::sim::CoreDoor::live(*sim).party.at(0).hp = 1.0;
    EXPECT_EQ(sim->party().at(0).hp, 1.0);
    SimCore& live = qv::sim::CoreDoor::live(*sim);
    live.party.at(0).hp = 2.0;  // through a reference kept from before
    EXPECT_EQ(sim->party().at(0).hp, 2.0);
    qv::sim::CoreDoor::past_boss(*sim);
    EXPECT_EQ(sim->world().league_index, 1);
    EXPECT_TRUE(current());

    const auto live_party = sim->party();
    Rig other;
    auto k = other.core();
    k->load_or_start_new(nullptr);
    {
        const qv::sim::CoreDoor::Swap swap(*sim, *k);
        EXPECT_EQ(sim->party(), k->party_snapshot());
        EXPECT_NE(sim->party(), live_party);
        EXPECT_EQ(sim->world().league_index, 0);
        k->league = 2;  // the private core's owner writes it
        EXPECT_EQ(sim->world().league_index, 2);
    }
    EXPECT_EQ(sim->party(), live_party);
    EXPECT_EQ(sim->world().league_index, 1);
    EXPECT_TRUE(current());
}

TEST(FacadeViews, CardBonusReadsEachCardKindsOwnValue) {
    Rig rig(spine_test::packaged_data());
    rig.source.edit("data/balance.json", [](nlohmann::json& b) {
        b["power"]["card_blade"] = 0.11;
        b["power"]["card_guard"] = 0.07;
        b["power"]["card_ki"] = 0.13;
    });
    auto sim = rig.sim();
    sim->start();
    EXPECT_EQ(sim->card_bonus("blade"), 0.11);
    EXPECT_EQ(sim->card_bonus("guard"), 0.07);
    EXPECT_EQ(sim->card_bonus("ki"), 0.13);
    EXPECT_EQ(sim->card_bonus("every"), 0.0) << "not a card kind, though power/card_every exists";
    EXPECT_EQ(sim->card_bonus(""), 0.0);
}

TEST(FacadeViews, ForwardAndBuildWhatExists) {
    Rig rig;
    auto sim = rig.sim();
    sim->start();
    SimCore& core = qv::sim::CoreDoor::live(*sim);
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

TEST(FacadeViews, TypedViewsOfWhatWindowsWouldReadInTheCore) {
    Rig rig(spine_test::packaged_data());
    rig.source.edit("data/balance.json", [](nlohmann::json& b) {
        // A broken title entry is skipped, the others keep their order.
        b["hero"]["titles"] = {{1, "Novice"}, {"x", "Broken"}, {5}, {10, "Swordhand"}};
    });
    auto sim = rig.sim();
    sim->start();
    const SimCore& core = sim->core();
    EXPECT_TRUE(sim->starter_selection_pending());
    ASSERT_TRUE(sim->choose_starter((*sim->starter_heroes().front())["id"].get<std::string>()));
    EXPECT_FALSE(sim->starter_selection_pending());

    EXPECT_EQ(sim->synergy_damage(), (std::vector<double>{0.0, 0.0, 0.03, 0.06, 0.1}));
    EXPECT_EQ(sim->synergy_classes(), core.synergy_classes());
    EXPECT_EQ(sim->synergy_mult(), core.synergy_mult());
    const std::string hero = core.party.at(0).hero_id;
    EXPECT_GT(sim->hero_crit_chance(hero), 0.0);
    EXPECT_EQ(sim->hero_crit_chance(hero), core.hero_crit_chance(hero));
    EXPECT_EQ(sim->hero_crit_chance("nobody"), 0.0);

    const std::vector<qv::sim::HeroTitle> titles = sim->hero_titles();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].min_level, 1);
    EXPECT_EQ(titles[0].title, "Novice");
    EXPECT_EQ(titles[1].min_level, 10);
    EXPECT_EQ(titles[1].title, "Swordhand");
    const std::vector<std::string> honor = sim->honor_titles();
    ASSERT_FALSE(honor.empty());
    EXPECT_EQ(honor.front(), core.honor_title());  // honour 0 holds the first title
}

TEST(CoreDoorSwap, PointsTheFacadeAtAPrivateCoreAndBack) {
    Rig rig;
    auto sim = rig.sim();
    sim->start();
    sim->frame_step(0.25);
    const SimCore* live = &sim->core();
    const std::string live_hash = qv::sim::state_hash(*live);
    const StateJson live_segment = *sim->segment_checkpoint();
    const int64_t live_steps = sim->segment_ticks();

    int segments = 0;
    sim->replay_segment_ready.connect([&](const StateJson&) { ++segments; });
    auto own = rig.core();
    own->debug_reset(77);
    {
        qv::sim::CoreDoor::Swap swap(*sim, *own);
        EXPECT_EQ(&sim->core(), own.get());
        EXPECT_FALSE(sim->segment_checkpoint().has_value());  // the live segment is set aside
        EXPECT_EQ(sim->clan_seed(), 77);
        sim->frame_step(0.25);
        EXPECT_EQ(own->sim_tick, 5);
    }
    EXPECT_EQ(&sim->core(), live);
    EXPECT_EQ(qv::sim::state_hash(*live), live_hash);  // the live game did not move
    ASSERT_TRUE(sim->segment_checkpoint().has_value());
    EXPECT_EQ(*sim->segment_checkpoint(), live_segment);
    EXPECT_EQ(sim->segment_ticks(), live_steps);
    EXPECT_EQ(segments, 0);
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
    EXPECT_TRUE(sim->core().d.is_valid()) << (rig.log.errors.empty() ? "" : rig.log.errors.front());
    EXPECT_TRUE(sim->is_paused());

    sim->frame_step(0.25);  // still waiting: ticks count, nothing else moves
    EXPECT_EQ(sim->core().sim_tick, 5);
    EXPECT_EQ(sim->core().playtime, 0.0);

    const auto starters = sim->starter_heroes();
    EXPECT_FALSE(starters.empty());
    const std::string chosen = starters.empty() ? "" : (*starters.back())["id"].get<std::string>();
    EXPECT_TRUE(sim->choose_starter(chosen));
    EXPECT_FALSE(sim->choose_starter(chosen));  // refused now, and still logged
    EXPECT_FALSE(sim->is_paused());
    EXPECT_EQ(sim->core().party.size(), 1u);

    for (int i = 0; i < 40; ++i) sim->frame_step(1.0 / 30.0);
    sim->set_boss_hold(true);
    sim->debug_fast_forward(30.0);
    for (int i = 0; i < 20; ++i) sim->frame_step(0.05);

    EXPECT_EQ(sim->core().eingaben_im_takt, 0);
    r.hash = qv::sim::state_hash(sim->core());
    r.sim_tick = sim->core().sim_tick;
    r.log.assign(sim->core().input_log.begin(), sim->core().input_log.end());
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
