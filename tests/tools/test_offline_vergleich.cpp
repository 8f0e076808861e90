// The offline-yield comparison on the packaged data with a small efficiency,
// so the stretches stay short: head, runs A and B, the absences on the save,
// the comparison and its verdict; the live game is not changed.
#include <gtest/gtest.h>

#include <regex>

#include "sim/sim_hash.h"
#include "tools/offline_vergleich.h"
#include "tools/tool_text.h"
#include "tools_support.h"

namespace qv::tools {
namespace {

using tools_test::lines_of;

TEST(OfflineVergleich, PrintsHeadRunsAbsencesAndVerdict) {
    spine_test::Rig rig(spine_test::packaged_data());
    // 0.02 of 8 h is 576 s: A runs 576 s, B 300 s, the 480-minute absence 576 s.
    rig.source.edit("data/balance.json", [](nlohmann::json& b) { b["offline"]["efficiency"] = 0.02; });
    sim::SimOptions options;
    options.tool_run = true;
    auto sim = rig.sim(options);
    sim->start();
    ASSERT_TRUE(sim->core().starter_selection_pending);
    const std::string before = sim::state_hash(sim->core());

    std::ostringstream out;
    OfflineVergleich mode(*sim, out);
    mode.run();
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 12u) << out.str();
    EXPECT_EQ(lines[0], "Offline-Vergleich · 8 h abwesend · Wirkungsgrad 0.02 · 576 s zu rechnen");
    const auto& r = mode.result();
    EXPECT_GT(r.a_gold, 0);
    EXPECT_GT(r.a_kills, 0);
    EXPECT_EQ(lines[1], tools::strf("A fein     : %8lld ms · Gold %12lld · Kills %6lld", (long long)r.a_ms,
                                    (long long)r.a_gold, (long long)r.a_kills));
    EXPECT_EQ(lines[2], tools::strf("B hochger. : %8lld ms · Gold %12lld · Kills %6lld", (long long)r.b_ms,
                                    (long long)r.b_gold, (long long)r.b_kills));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Abwesenheit → Ertrag auf dem echten Spielstand:");
    // The save waits for its starter choice: nothing advances, every gain is 0.
    const int minutes[] = {15, 60, 240, 480};
    for (int i = 0; i < 4; ++i) {
        const std::regex absence("^  " + tools::strf("%4d", minutes[i]) +
                                 R"( min weg → +\d+ ms · Gold +\+0 · Truppe \d+ · Wellen 0$)");
        EXPECT_TRUE(std::regex_match(lines[5 + i], absence)) << lines[5 + i];
    }
    EXPECT_EQ(lines[9], "");
    EXPECT_TRUE(std::regex_match(lines[10], std::regex(R"(^→ \d+× schneller · Gold [+-]\d+\.\d % · Kills [+-]\d+\.\d %$)")))
        << lines[10];
    const double expected = (double(r.b_gold) - double(r.a_gold)) / double(r.a_gold) * 100.0;
    EXPECT_DOUBLE_EQ(r.gold_deviation, expected);
    if (std::abs(r.gold_deviation) <= 5.0) {
        EXPECT_EQ(lines[11], "[ok] Hochrechnung liegt innerhalb von 5 % — als Ersatz brauchbar");
    } else {
        EXPECT_EQ(lines[11], tools::strf("[FEHLER] Hochrechnung weicht um %.1f %% ab — nicht brauchbar", r.gold_deviation));
    }
    // Only read: the live game stands as it was.
    EXPECT_EQ(sim::state_hash(sim->core()), before);
}

TEST(OfflineVergleich, AbsencesOnAPlayingSaveGainGoldAndWaves) {
    spine_test::Rig rig(spine_test::packaged_data());
    rig.source.edit("data/balance.json", [](nlohmann::json& b) { b["offline"]["efficiency"] = 0.01; });
    sim::SimOptions options;
    options.tool_run = true;
    auto sim = rig.sim(options);
    sim->start();
    sim->debug_reset(99);
    sim->set_paused(true);  // the catch-up ignores the pause, as offline
    const int64_t gold = sim->economy().gold;

    std::ostringstream out;
    OfflineVergleich(*sim, out).run();
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 12u);
    const std::regex absence(R"(^ +(\d+) min weg → +\d+ ms · Gold +\+(\d+) · Truppe (\d+) · Wellen (\d+)$)");
    long long previous_gain = -1;
    for (int i = 5; i < 9; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, absence)) << lines[i];
        const long long gain = std::stoll(m[2]);
        EXPECT_GE(gain, previous_gain) << lines[i];  // longer absences never yield less here
        previous_gain = gain;
    }
    EXPECT_GT(previous_gain, 0);
    EXPECT_EQ(sim->economy().gold, gold);
    EXPECT_TRUE(sim->is_paused());
}

}  // namespace
}  // namespace qv::tools
