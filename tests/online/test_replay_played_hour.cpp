// One played hour of a fresh game through the replay upload: the game's
// segments reach the client through its subscription, go out in order, and
// the test server's worker re-runs each with replay_verify; the verdicts are
// then polled until none is pending.
#include <gtest/gtest.h>

#include "market_rig.h"
#include "platform/folder_data_source.h"
#include "sim/sim_api.h"

namespace {

using namespace market_test;

// Every monotonic read advances one millisecond, as in the game's own tests.
class TickingClock final : public qv::sim::Clock {
public:
    int64_t unix_seconds() const override { return unix_ms_ / 1000; }
    int64_t unix_ms() const override { return unix_ms_; }
    int64_t monotonic_ms() const override { return ++mono_ms_; }

private:
    int64_t unix_ms_ = 1'767'225'600'000;
    mutable int64_t mono_ms_ = 0;
};

TEST(ReplayPlayedHour, TwelveSegmentsAreVerifiedInOrderAndNoneStaysPending) {
    Rig rig;
    rig.server.configure({{"verifier", QV_REPLAY_VERIFY}});

    qv::platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    qv::sim::MemoryLogSink sim_log;
    TickingClock sim_clock;
    qv::sim::SimEnv env{data, sim_log, sim_clock};
    qv::sim::SimAPI sim(env, qv::sim::SimOptions{});

    // The client as main() makes it: subscribed to the game's segments.
    MarketSetup setup = rig.setup(rig.test_args());
    setup.game.subscribe_replays = qv::online::market_game(sim, nullptr).subscribe_replays;
    rig.client = std::make_unique<MarketClient>(std::move(setup));
    MarketClient& c = *rig.client;
    ASSERT_TRUE(spin_until([&] { return !c.device_id().empty(); }));
    c.step(0.016);
    ASSERT_TRUE(rig.drain());

    sim.start();
    sim.frame_step(0.25);
    ASSERT_TRUE(sim.choose_starter("blossom_ghost"));
    // 72,000 steps of 0.05 s: 14,400 frames of five steps each.
    int64_t steps = 5;
    while (steps < 72000) {
        sim.frame_step(0.25);
        steps += 5;
        if (steps % 1000 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(spin_until([&] { return rig.idle() && !fs::exists(c.replay_queue_path()); }, 60000));

    const J posts = rig.server.records_of("/v1/me/replay");
    ASSERT_EQ(posts.size(), 12u);
    for (const J& p : posts) EXPECT_EQ(p["verdict"], "ok");
    // The server's verdicts, in upload order.
    ASSERT_TRUE(spin_until(
        [&] {
            const J replays = rig.server.state()["replays"];
            for (const auto& [id, r] : replays.items())
                if (r["status"] == "pending") return false;
            return true;
        },
        120000));
    const J replays = rig.server.state()["replays"];
    ASSERT_EQ(replays.size(), 12u);
    for (int i = 1; i <= 12; ++i) {
        const J& r = replays["rp-" + std::to_string(i)];
        EXPECT_EQ(r["order"], i - 1);
        EXPECT_EQ(r["status"], "verified") << r["verify"].dump();
        EXPECT_EQ(r["client_version"], "1.0.0");
    }

    // One verdict per heartbeat until none is pending.
    for (int i = 0; i < 12 && !c.pending_replays().empty(); ++i) {
        c.step(MarketClient::HEARTBEAT_SECONDS + 0.01);
        ASSERT_TRUE(rig.drain());
    }
    EXPECT_TRUE(c.pending_replays().empty());
    auto status = qv::platform::read_whole_file(c.replay_status_path());
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(J::parse(status.text)["pending"].empty());
    EXPECT_FALSE(c.update_required());

    // The verifier can say no: the first segment with another end hash.
    J tampered = J::parse(posts[0]["body"].get<std::string>());
    std::string hash = tampered["hash"];
    hash[0] = hash[0] == '0' ? '1' : '0';
    tampered["hash"] = hash;
    c.receive_replay_segment(tampered);
    ASSERT_TRUE(rig.drain());
    ASSERT_TRUE(spin_until([&] { return rig.server.state()["replays"]["rp-13"]["status"] != "pending"; }, 60000));
    const J r13 = rig.server.state()["replays"]["rp-13"];
    EXPECT_EQ(r13["status"], "rejected");
    EXPECT_EQ(r13["verify"]["reason"], "hash differs");
    c.step(MarketClient::HEARTBEAT_SECONDS + 0.01);
    ASSERT_TRUE(rig.drain());
    EXPECT_TRUE(c.pending_replays().empty());
    EXPECT_FALSE(c.update_required());  // a rejected segment is no sign of an old version
}

}  // namespace
