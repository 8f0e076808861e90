// Replay segments of the facade: begin, step, close, flush, the offline part
// with its chunks, the segment events (new game, load, reset, fast forward),
// and every emitted segment re-running to its hash.
#include <gtest/gtest.h>

#include "sim/core_door.h"
#include "segment_support.h"
#include "sim/rerun.h"

namespace {

using qv::sim::rerun_segment;
using segment_test::Live;
using segment_test::StateJson;

int64_t cp_tick(const StateJson& seg) { return seg["checkpoint"]["sim_tick"].get<int64_t>(); }

void expect_reruns(const qv::sim::DataSource& data, const std::vector<StateJson>& segments) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto r = rerun_segment(data, segments[i]);
        EXPECT_TRUE(r.ok) << "segment " << i << ": " << r.reason;
    }
}

TEST(ReplaySegments, NewGameSegmentsCarryTheirCommandsAndReRun) {
    Live live;
    const std::vector<StateJson> segments = segment_test::record_new_game();
    ASSERT_EQ(segments.size(), 2u);
    const StateJson& first = segments[0];
    EXPECT_EQ(first["ticks"], 6000);
    EXPECT_EQ(cp_tick(first), 0);  // the new game's checkpoint
    EXPECT_TRUE(first["checkpoint"]["starter_selection_pending"].get<bool>());
    std::vector<std::string> names;
    for (const auto& e : first["inputs"]) names.push_back(e["c"]);
    EXPECT_EQ(names, (std::vector<std::string>{"choose_starter", "buy_equipment", "set_focus", "upgrade_dojo",
                                               "set_paused", "set_paused"}));
    EXPECT_EQ(first["sim_version"], std::string(qv::sim::SimCore::SIM_VERSION));
    EXPECT_EQ(first["hash"].get<std::string>().size(), 64u);
    EXPECT_FALSE(first.contains("offline"));

    const StateJson& flushed = segments[1];  // joins the first without a gap
    EXPECT_EQ(cp_tick(flushed), cp_tick(first) + 6000);
    EXPECT_EQ(flushed["inputs"].size(), 2u);
    expect_reruns(live.source, segments);
}

TEST(ReplaySegments, CatchUpInManySlicesIsPartOfTheSegment) {
    Live live;
    const std::vector<StateJson> segments = segment_test::record_catch_up();
    ASSERT_EQ(segments.size(), 1u);
    const StateJson& seg = segments[0];
    ASSERT_TRUE(seg.contains("offline"));
    EXPECT_EQ(seg["offline"]["away"].get<double>(), 2400.0);
    const StateJson& chunks = seg["offline"]["chunks"];
    ASSERT_GT(chunks.size(), 10u);
    int64_t steps = 0;
    for (const auto& c : chunks) {
        EXPECT_EQ(c[0], 0);  // every slice ran before the first live step
        steps += c[1].get<int64_t>();
    }
    EXPECT_GE(steps, 24000);  // 1200 simulated seconds at 0.05 s
    EXPECT_EQ(chunks[0][1], 30);  // the first slice ran inside the load with its 30 ms
    EXPECT_EQ(seg["ticks"], 6000);
    EXPECT_FALSE(seg["inputs"].empty());
    expect_reruns(live.source, segments);
}

TEST(ReplaySegments, FlushEmitsOnlyWhatCanBeReRun) {
    Live live;
    live.sim->start();
    live.sim->debug_reset(7);
    live.sim->flush_replay_segment();  // no step, nothing pending: forgotten
    EXPECT_TRUE(live.segments.empty());
    EXPECT_FALSE(live.sim->segment_checkpoint().has_value());

    live.frames(1);                     // begins a segment, runs five steps
    live.sim->flush_replay_segment();
    ASSERT_EQ(live.segments.size(), 1u);
    live.sim->buy_equipment("blade");  // after the take: inside the next checkpoint
    live.frames(2);
    live.sim->flush_replay_segment();
    ASSERT_EQ(live.segments.size(), 2u);
    EXPECT_TRUE(live.segments[1]["inputs"].empty());

    live.sim->debug_reset(8);
    live.sim->upgrade_dojo("tor");  // pending at a segment of 0 steps: one step is run for it
    const int64_t tick = live.sim->core().sim_tick;
    live.sim->flush_replay_segment();
    ASSERT_EQ(live.segments.size(), 3u);
    EXPECT_EQ(live.segments[2]["ticks"], 1);
    EXPECT_EQ(live.segments[2]["inputs"].size(), 1u);
    EXPECT_EQ(live.sim->core().sim_tick, tick + 1);
    expect_reruns(live.source, live.segments);
}

TEST(ReplaySegments, FullInputLogIsNeverSent) {
    Live live;
    live.sim->start();
    live.sim->debug_reset(9);
    live.frames(1);
    for (int i = 0; i < 5000; ++i) live.sim->set_boss_hold(i % 2 == 0);
    live.sim->flush_replay_segment();
    EXPECT_TRUE(live.segments.empty());
    // The next segment begins at the same tick, so the 5000 commands are
    // still in the log (inside its checkpoint, not among its inputs): the log
    // is full and this one is not sent either. The one after starts clean.
    live.frames(1);
    live.sim->flush_replay_segment();
    EXPECT_TRUE(live.segments.empty());
    live.frames(1);
    live.sim->flush_replay_segment();
    ASSERT_EQ(live.segments.size(), 1u);
    EXPECT_TRUE(live.segments[0]["inputs"].empty());
    expect_reruns(live.source, live.segments);
}

TEST(ReplaySegments, LengthFollowsTheCheckpointsPlaytime) {
    Live live;
    live.sim->start();
    live.sim->debug_reset(10);
    qv::sim::CoreDoor::live(*live.sim).playtime = 7199.9;
    qv::sim::CoreDoor::begin_segment(*live.sim, qv::sim::CoreDoor::live(*live.sim).checkpoint());
    EXPECT_EQ(live.sim->replay_segment_ticks(), 6000);
    qv::sim::CoreDoor::live(*live.sim).playtime = 7200.0;
    qv::sim::CoreDoor::begin_segment(*live.sim, qv::sim::CoreDoor::live(*live.sim).checkpoint());
    EXPECT_EQ(live.sim->replay_segment_ticks(), 36000);
}

// Fast-forward ticks belong to no segment: the running one is closed before
// them, a fresh one begins after, and both re-run.
TEST(ReplaySegments, FastForwardClosesAndRestartsTheSegment) {
    Live live;
    live.sim->start();
    live.sim->debug_reset(11);
    live.frames(10);
    live.sim->debug_fast_forward(300.0);
    ASSERT_EQ(live.segments.size(), 1u);
    EXPECT_EQ(live.segments[0]["ticks"], 50);
    ASSERT_TRUE(live.sim->segment_checkpoint().has_value());
    EXPECT_EQ((*live.sim->segment_checkpoint())["sim_tick"], live.sim->core().sim_tick);
    live.frames(10);
    live.sim->flush_replay_segment();
    ASSERT_EQ(live.segments.size(), 2u);
    EXPECT_EQ(live.segments[1]["ticks"], 50);
    expect_reruns(live.source, live.segments);
}

// A load on the live facade forgets the running segment unsent: its
// checkpoint belongs to the game before the load.
TEST(ReplaySegments, LoadForgetsTheRunningSegment) {
    save_test::Game other;
    save_test::play(*other.core, 321, 300.0);
    const StateJson image = other.core->to_save();

    Live live;
    live.sim->start();
    live.sim->debug_reset(12);
    live.frames(10);
    ASSERT_TRUE(live.sim->from_save(image));
    EXPECT_FALSE(live.sim->segment_checkpoint().has_value());
    live.frames(10);
    live.sim->flush_replay_segment();
    ASSERT_EQ(live.segments.size(), 1u);
    EXPECT_EQ(cp_tick(live.segments[0]), other.core->sim_tick);
    expect_reruns(live.source, live.segments);

    StateJson broken = image;
    broken["party"] = 0;
    live.frames(2);
    EXPECT_FALSE(live.sim->from_save(broken));  // a refused load keeps the segment
    EXPECT_TRUE(live.sim->segment_checkpoint().has_value());
}

}  // namespace
