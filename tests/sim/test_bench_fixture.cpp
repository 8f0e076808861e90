// The benchmarks' committed mid-game save still loads with today's rules and
// is what the benchmarks promise: league index 2 or later, a party of four,
// the inventory and the stash full; and its 8-hour catch-up runs the full
// 288,000 steps. (Timings live in bench/, never here.)
#include <gtest/gtest.h>

#include "platform/durable_file.h"
#include "save_support.h"
#include "sim/balance_paths.h"
#include "sim/sim_json.h"

namespace {

using qv::sim::StateJson;

constexpr int64_t FIXTURE_UNIX_SECONDS = 1'767'225'600;  // the fixture's stamp

TEST(BenchFixture, LoadsAsAMidGameWithFullInventoryAndStashAndCatchesUpEightHours) {
    const auto file = qv::platform::read_whole_file(std::string(QV_SOURCE_DIR) + "/bench/fixtures/midgame_save.json");
    ASSERT_TRUE(file.ok()) << file.status.reason;
    const auto image = qv::sim::sim_json::parse(file.text);
    ASSERT_TRUE(image.has_value());

    save_test::Game g;
    g.rig.clock.set_unix_ms(FIXTURE_UNIX_SECONDS * 1000);
    auto& c = *g.core;
    ASSERT_TRUE(c.from_save(*image)) << "regenerate it with make_bench_fixture (bench/README.md)";
    EXPECT_GE(c.league, 2);
    EXPECT_EQ(c.party.size(), 4u);
    EXPECT_EQ(static_cast<int64_t>(c.loot.size()), c.d.bi(qv::sim::bal::INVENTORY_SLOTS));
    EXPECT_EQ(static_cast<int64_t>(c.stash.size()), c.lager_deckel());

    g.rig.clock.set_unix_ms((FIXTURE_UNIX_SECONDS + 8 * 3600) * 1000);
    const int64_t tick0 = c.sim_tick;
    const StateJson report = c.apply_offline_progress(0);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.value("seconds_counted", int64_t{0}), 8 * 3600);
    // 8 h × 3600 × 0.5 efficiency ÷ 0.05 s per step; the remainder test
    // (rest > 0) may run one step more.
    EXPECT_NEAR(static_cast<double>(c.sim_tick - tick0), 288000.0, 1.0);
}

}  // namespace
