// The live window checks' fixture save (tests/fixtures/live/save.json, made
// by tests/toolruns/make_live_save.cpp) loads over today's packaged data as
// the game it is meant to be.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "sim/sim_api.h"
#include "sim/sim_json.h"
#include "spine_support.h"

namespace {

struct ImageLoader final : qv::sim::SaveLoader {
    qv::sim::StateJson image;
    bool load_into(qv::sim::SimCore& core) override { return core.from_save(image); }
};

TEST(LiveFixture, LoadsAsAGameInTheMiddleOfWaveThree) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/live/save.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto image = qv::sim::sim_json::parse(text.str());
    ASSERT_TRUE(image.has_value());
    spine_test::Rig rig(spine_test::packaged_data());
    // At the moment it was saved: no time away to catch up.
    rig.clock.set_unix_ms((*image)["saved_at"].get<int64_t>() * 1000);
    ImageLoader loader;
    loader.image = *image;
    qv::sim::SimOptions options;
    options.tool_run = true;
    options.save_loader = &loader;
    auto sim = rig.sim(options);
    sim->start();
    const qv::sim::SimCore& c = sim->core();
    EXPECT_EQ(spine_test::party_ids(c),
              (std::vector<std::string>{"blossom_ghost", "crimson_ronin", "azure_knight", "dust_scout"}));
    // blossom_ghost is the roster's first ranged fighter: nothing to swap in.
    for (const auto& entry : sim->roster()) {
        if (c.d.hero_class(entry.class_id).value("ranged", false)) {
            EXPECT_EQ(entry.hero_id, "blossom_ghost");
            break;
        }
    }
    for (const char* locked : {"kaede", "orvellin"}) {
        EXPECT_EQ(std::find(c.unlocked.begin(), c.unlocked.end(), locked), c.unlocked.end()) << locked;
        EXPECT_FALSE(c.d.hero_by_id(locked).contains("requires")) << locked;
    }
    EXPECT_EQ(c.league, 0);
    EXPECT_EQ(c.wave, 3);
    EXPECT_FALSE(c.foes.empty());
    EXPECT_FALSE(sim->in_danger());
    EXPECT_FALSE(sim->starter_selection_pending());
    EXPECT_GT(sim->best_time(0, 1), 0.0);
    EXPECT_EQ(c.loot.size(), 5u);
    EXPECT_TRUE(sim->last_offline_report().empty());
}

}  // namespace
