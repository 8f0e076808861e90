// The fight as a whole: a fixed seed and command script fast-forwarded for two
// simulated hours on the packaged data gives the committed state hash, in
// every build; the party gets far with defeats on the way; and the last
// league's boss raises honour.
#include <gtest/gtest.h>

#include "fight_support.h"
#include "sim/sim_hash.h"

namespace qv::sim {
namespace {

using fighttest::World;

// The state hash after the script below. It changes only when the rules (or
// the packaged data, or what the state hash covers) change; update it in a
// commit whose message says why.
constexpr const char* GOLDEN_TWO_HOURS = "944cf6b4ef54be94c27d42d7284dbf8295a2375bb6c69d386a41fa90ab867eee";

constexpr int64_t SEED = 20260101;
constexpr int64_t TWO_HOURS = 2 * 3600 * 20;  // ticks at 20 Hz

struct Step {
    int64_t tick;
    const char* command;
    StateJson args;
};

// Player input spread over the run: focus changes, releases by hand, a
// pause, the boss hold, and refused commands (which are logged too).
std::vector<Step> script() {
    return {
        {400, "set_focus", StateJson::array({1})},
        {1200, "release_all_power", StateJson::array()},
        {2500, "release_power", StateJson::array({0})},
        {4000, "set_focus", StateJson::array({0})},
        {6000, "set_paused", StateJson::array({true})},
        {6600, "set_paused", StateJson::array({false})},
        {9000, "set_boss_hold", StateJson::array({true})},
        {20000, "release_all_power", StateJson::array()},
        {30000, "set_boss_hold", StateJson::array({false})},
        {50000, "set_focus", StateJson::array({2})},
        {80000, "release_power", StateJson::array({7})},
        {100000, "release_all_power", StateJson::array()},
    };
}

struct RunResult {
    std::string hash;
    int64_t best_league = 0;
    int64_t deaths = 0;
    int64_t kills = 0;
    int64_t honor_changes = 0;
};

RunResult run_script() {
    World w(QV_SOURCE_DIR);
    SimCore& c = *w.core;
    EXPECT_TRUE(c.d.is_valid());
    c.debug_reset(SEED);
    const double dt = c.tick_dt();
    for (const Step& s : script()) {
        while (c.sim_tick < s.tick) c.tick(dt);
        EXPECT_TRUE(c.apply_input(s.command, s.args).has_value()) << s.command;
    }
    while (c.sim_tick < TWO_HOURS) c.tick(dt);
    return {state_hash(c), c.best_league, c.deaths, c.kills, c.honor};
}

TEST(GoldenFight, TwoHoursTwiceGiveTheCommittedHash) {
    const RunResult first = run_script();
    const RunResult second = run_script();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.hash, GOLDEN_TWO_HOURS) << "the rules, the packaged data or the state hash changed";
    // The game plays itself far, and not without defeats.
    EXPECT_GE(first.best_league, 2);
    EXPECT_GT(first.deaths, 0);
    EXPECT_GT(first.kills, 100);
}

TEST(GoldenFight, TheLastLeaguesBossRaisesHonourUpToTheCap) {
    World w(fighttest::fixture("honor"));
    SimCore& c = *w.core;
    ASSERT_TRUE(c.d.is_valid());
    std::vector<int64_t> honour;
    std::vector<std::pair<std::string, int64_t>> leagues;
    c.sig().honor_gained.connect([&](int64_t h) { honour.push_back(h); });
    c.sig().league_changed.connect([&](const std::string& id, int64_t i) { leagues.emplace_back(id, i); });
    c.debug_reset(11);
    ASSERT_FALSE(c.foes.empty());
    const double dt = c.tick_dt();
    for (int64_t i = 0; i < 20 * 600 && leagues.size() < 4; ++i) c.tick(dt);

    // holz -> meister -> (honour 1) holz -> meister -> (at the cap) holz.
    ASSERT_EQ(leagues.size(), 4u);
    EXPECT_EQ(leagues[0], (std::pair<std::string, int64_t>{"meister", 1}));
    EXPECT_EQ(leagues[1], (std::pair<std::string, int64_t>{"holz", 0}));
    EXPECT_EQ(leagues[2], (std::pair<std::string, int64_t>{"meister", 1}));
    EXPECT_EQ(leagues[3], (std::pair<std::string, int64_t>{"holz", 0}));
    EXPECT_EQ(honour, std::vector<int64_t>{1});  // the cap (1) stops the second gain
    EXPECT_EQ(c.honor, 1);
    EXPECT_EQ(c.best_league, 1);
    EXPECT_EQ(c.deaths, 0);
    bool broke_in = false;
    bool honoured = false;
    for (const ChronicleEntry& e : c.chronicle) {
        broke_in |= e.text == "Broke into the %s" && e.args == StateJson::array({"Master League"});
        honoured |= e.text == "Cleared the Master league — now %s" && e.args == StateJson::array({"Samurai"});
    }
    EXPECT_TRUE(broke_in);
    EXPECT_TRUE(honoured);
    // Each honour level keeps its own stages: the boss time-stage key moved on.
    EXPECT_EQ(c._time_stage(0, 1), std::to_string((1 * 2 + 0) * 2 + 1));
}

}  // namespace
}  // namespace qv::sim
