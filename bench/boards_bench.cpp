// Benchmarks of the ranking tabs of the market window over a scripted market
// and game (offscreen): a 500-entry board drawn and its columns fitted, an
// answer of 30,000 entries (about 2 MiB), the three 1-second ticks of the
// season, world-boss and clan tabs with their data drawn. Reported, never
// failing; the figures go into bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <QWidget>

#include "market/fake_market.h"
#include "ui/market/clan_boss_view.h"
#include "ui/market/leaderboard_view.h"
#include "ui/market/reward_shelf.h"
#include "ui/market/season_view.h"
#include "ui/market/world_boss_view.h"
#include "view/bundled_font.h"
#include "../tests/view/fake_sim_port.h"

namespace {

using namespace qv;
using Json = nlohmann::json;

// Builds an answer of n entries whose fields all derive from the rank, so runs with equal n
// measure identical data. The remainders keep the values in range: level runs from 1 (rank 89) to
// 90 (rank 90), league from 0 to 4.
Json board(int n) {
    // An explicit array, so that n = 0 still yields an empty list and not a JSON null.
    Json entries = Json::array();
    for (int i = 1; i <= n; ++i)
        entries.push_back({{"rank", i},       {"name", "Player " + QString::number(i).toStdString()},
                           {"level", 90 - i % 90}, {"xp", 1'000'000 + 37 * i},
                           {"honor", i % 12},   {"league", i % 5},
                           {"stage", i % 9},    {"kills", 250'000 + i},
                           {"playtime_s", 3600 * (i % 400)}});
    // The player's own place is the middle of the board: 250 of 500, 15,000 of 30,000.
    return {{"entries", entries}, {"me", n / 2}};
}

// The fake game, market, host and shelf are declared ahead of the views because the views'
// initialisers take references or pointers to them; keep that order. The views get host as their
// parent, and nothing here deletes them.
struct Boards {
    view::testing::FakeSimPort sim;
    market_test::FakeMarket market;
    QWidget host;
    ui::RewardShelf shelf{market};
    ui::LeaderboardView* leaderboard = new ui::LeaderboardView(sim, market, &host);
    ui::SeasonView* season = new ui::SeasonView(sim, market, shelf, &host);
    ui::WorldBossView* boss = new ui::WorldBossView(market, shelf, &host);
    ui::ClanBossView* clan = new ui::ClanBossView(market, &host);
    Boards() {
        // Five names, one for each league value 0 to 4 that board() hands out.
        sim.league_names = {"Wood League", "Iron League", "Silver League", "Gold League", "Master League"};
        market.online = true;
        host.resize(900, 640);
    }
};

// The answer is built once outside the loop, so only applying it to the view is timed. The row
// counter is read back from the table afterwards and shows how many rows the view really holds for
// the entries given.
void BM_DrawBoard(benchmark::State& state) {
    Boards b;
    const Json body = board(int(state.range(0)));
    for (auto _ : state) b.leaderboard->apply_leaderboard_response("progress", body, "");
    state.counters["rows"] = double(b.leaderboard->table()->rowCount());
}

// Each view gets its data once, untimed, with an end 86,400,000 ms (24 hours) after the market's
// clock. The loop then passes the same now to all three ticks, so the time left never changes
// between passes.
void BM_ThreeTicks(benchmark::State& state) {
    Boards b;
    const int64_t now = b.market.now_ms;
    b.season->apply_season_response(
        "progress",
        {{"enabled", true}, {"id", 12}, {"starts_at", 1}, {"ends_at", now + 86'400'000}, {"board", "progress"},
         {"entries", Json::array()}, {"me", 3}},
        "", now);
    b.boss->apply_world_boss_response({{"id", "wb"}, {"ends_at", now + 86'400'000}, {"hp_max", 10}, {"hp_left", 5},
                                       {"defeated", false}, {"my_damage", 1}, {"top", Json::array()}, {"me", 1}},
                                      "", now);
    b.clan->apply_clan_response({{"enabled", true},
                                 {"clan", {{"name", "K"}, {"code", "ABCD2345"}, {"members", Json::array()}}},
                                 {"boss", {{"hp_max", 10}, {"hp_left", 5}, {"ends_at", now + 86'400'000}}}},
                                "");
    for (auto _ : state) {
        b.season->_refresh_season_time(now);
        b.boss->_tick_world_boss(now);
        b.clan->_tick_clan(now);
    }
}

}  // namespace

BENCHMARK(BM_DrawBoard)->Arg(500)->Arg(30'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeTicks)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
