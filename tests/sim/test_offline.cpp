// Offline progress: the span, its cap and the efficiency, slices and their
// step caps, the progress share, the report, and what catching up leaves
// untouched (a pause, the achievement signal).
#include <gtest/gtest.h>

#include <algorithm>

#include "save_support.h"
#include "sim/core_door.h"

namespace {

using save_test::Game;
using save_test::StateJson;

TEST(Offline, SpanBelowAMinuteStartsNothing) {
    Game g;
    g.core->debug_reset(41);
    const int64_t tick = g.core->sim_tick;
    EXPECT_TRUE(g.core->apply_offline_progress(0, 59.0).empty());
    EXPECT_EQ(g.core->sim_tick, tick);
    EXPECT_EQ(g.core->offline_anteil(), 1.0);

    const StateJson report = g.core->apply_offline_progress(0, 60.0);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report["seconds_away"], 60);
    EXPECT_EQ(report["seconds_counted"], 60);
    EXPECT_NEAR(static_cast<double>(g.core->sim_tick - tick), 600.0, 1.0);  // 30 s at 0.05 s
    EXPECT_FALSE(g.core->_holt_nach);
    EXPECT_EQ(g.core->offline_rest(), 0.0);
}

TEST(Offline, CapEfficiencyAndProgressShare) {
    Game g;
    g.core->debug_reset(42);
    EXPECT_TRUE(g.core->apply_offline_progress(0, 30 * 3600.0, 1).empty());  // one step, then wait
    EXPECT_EQ(g.core->_offline_gesamt, 14400.0);
    EXPECT_EQ(g.core->_offline_away, 108000.0);
    EXPECT_EQ(g.core->_offline_capped, 28800.0);
    g.core->_offline_rest = 7200.0;
    EXPECT_EQ(g.core->offline_anteil(), 0.5);
    g.core->_offline_rest = 3.0;
    const int64_t tick = g.core->sim_tick;
    EXPECT_FALSE(g.core->offline_weiter(0, 20));
    EXPECT_EQ(g.core->sim_tick, tick + 20);
    EXPECT_TRUE(g.core->offline_weiter(0));
    const StateJson report = g.core->offline_report();
    EXPECT_EQ(report["seconds_away"], 108000);
    EXPECT_EQ(report["seconds_counted"], 28800);
    EXPECT_TRUE(g.core->offline_weiter(0));  // nothing left: true at once
}

TEST(Offline, CatchUpStepFromTheData) {
    Game a;
    a.core->debug_reset(43);
    const int64_t t0 = a.core->sim_tick;
    a.core->apply_offline_progress(0, 600.0);
    const int64_t default_steps = a.core->sim_tick - t0;

    Game b;
    b.rig.source.edit("data/balance.json", [](nlohmann::json& j) { j["offline"]["catchup_dt"] = 0.25; });
    b.core = b.rig.core();
    b.core->debug_reset(43);
    const int64_t t1 = b.core->sim_tick;
    b.core->apply_offline_progress(0, 600.0);
    EXPECT_EQ((b.core->sim_tick - t1) * 5, default_steps);

    Game off;
    off.rig.source.edit("data/balance.json", [](nlohmann::json& j) { j["offline"]["enabled"] = false; });
    off.core = off.rig.core();
    off.core->debug_reset(43);
    EXPECT_TRUE(off.core->apply_offline_progress(0, 600.0).empty());
    EXPECT_EQ(off.core->offline_rest(), 0.0);
}

TEST(Offline, WallClockSpanAndWhatStartsNothing) {
    Game g;
    g.core->debug_reset(44);
    EXPECT_TRUE(g.core->apply_offline_progress(0).empty());  // no save time: nothing
    g.core->_last_saved_unix = g.rig.clock.unix_seconds() - 600;
    const StateJson report = g.core->apply_offline_progress(0);
    EXPECT_EQ(report["seconds_away"], 600);
    g.core->_last_saved_unix = g.rig.clock.unix_seconds() + 600;  // a clock that went back
    EXPECT_TRUE(g.core->apply_offline_progress(0).empty());

    Game fresh;
    fresh.core->load_or_start_new();  // a real new game waits for its starter
    EXPECT_TRUE(fresh.core->apply_offline_progress(0, 600.0).empty());
}

// The item figures of the report for a fixed seed: two hours away fill the
// inventory, so drops are kept, the weakest pieces move to the stash, and a
// boss drops a gem. Each figure is also checked against the state it counts.
TEST(Offline, ReportCountsKeptStashedPiecesAndGemsOfAFixedSeed) {
    Game g;
    g.core->debug_reset(45);
    ASSERT_TRUE(g.core->loot.empty());
    ASSERT_TRUE(g.core->stash.empty());
    ASSERT_TRUE(g.core->gems.empty());
    const StateJson r = g.core->apply_offline_progress(0, 2 * 3600.0);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r["loot_kept"], 24);
    EXPECT_EQ(r["loot_grade"], 2);
    EXPECT_EQ(r["loot_stashed"], 7);
    EXPECT_EQ(r["gems"], 1);
    EXPECT_EQ(r["unseen_loot"], 24);

    int64_t unseen = 0;
    int64_t best = -1;
    for (const auto& p : g.core->loot) {
        if (p.seen) continue;
        ++unseen;
        best = std::max(best, p.grad);
    }
    EXPECT_EQ(r["loot_kept"], unseen);  // the inventory held nothing before
    EXPECT_EQ(r["loot_grade"], best);
    EXPECT_EQ(r["loot_stashed"], static_cast<int64_t>(g.core->stash.size()));
    int64_t gems = 0;
    for (const auto& [id, n] : g.core->gems) gems += n;
    EXPECT_EQ(r["gems"], gems);
}

// Over the facade: the report, its signal, a catch-up during a pause, and
// achievements earned on the way without their own signal.
TEST(Offline, ReportOverTheFacade) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(45);
    sim->set_paused(true);
    int unlocked = 0;
    std::vector<StateJson> reports;
    sim->achievement_unlocked.connect([&](const std::string&) { ++unlocked; });
    sim->offline_progress_ready.connect([&](const StateJson& r) { reports.push_back(r); });

    const double playtime = sim->core().playtime;
    // Slices of a fixed number of steps; between two of them the fresh drops
    // are sold, so none of them counts as kept.
    qv::sim::CoreDoor::live(*sim).apply_offline_progress(0, 4 * 3600.0, 20000);
    while (!qv::sim::CoreDoor::live(*sim).offline_weiter(0, 20000)) {
        std::vector<int64_t> unseen;
        for (std::size_t i = 0; i < sim->core().loot.size(); ++i) {
            if (!sim->core().loot[i].seen && sim->core().loot[i].held.empty()) unseen.push_back(static_cast<int64_t>(i));
        }
        sim->sell_loot_many(unseen);
    }
    ASSERT_EQ(reports.size(), 1u);
    const StateJson& r = reports[0];
    EXPECT_EQ(sim->last_offline_report(), r);
    EXPECT_GT(sim->core().playtime, playtime + 7000.0);  // ran although paused
    EXPECT_TRUE(sim->is_paused());
    EXPECT_GT(r["kills"].get<int64_t>(), 0);
    EXPECT_GE(r["gold"].get<int64_t>(), 0);
    EXPECT_FALSE(r["achievements"].empty());
    EXPECT_EQ(unlocked, 0);
    int64_t unseen_now = 0;
    for (const auto& p : sim->core().loot) unseen_now += p.seen ? 0 : 1;
    EXPECT_EQ(r["unseen_loot"], unseen_now);
    EXPECT_LE(r["loot_kept"].get<int64_t>(), unseen_now);
    for (const char* key : {"loot_grade", "loot_stashed", "gems"}) EXPECT_TRUE(r.contains(key)) << key;
}

}  // namespace
