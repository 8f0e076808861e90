// The offline-yield comparison with a small efficiency, so the stretches stay
// short: head, runs A and B, the absences on the save, the comparison and its
// verdict on three fixture runs, and the absences on the packaged data; the live
// game is not changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sim/sim_hash.h"
#include "tools/offline_vergleich.h"
#include "tools_support.h"

namespace qv::tools {
namespace {

using tools_test::lines_of;

// The whole output of three runs on two small fixtures, as fixed texts: the runs of a
// fixture are deterministic and the test clock stands still (0 ms, "0×").
// The verdict follows the gold deviation alone.
TEST(OfflineVergleich, PrintsHeadRunsAbsencesAndVerdict) {
    struct Case {
        const char* name;
        std::filesystem::path root;
        double efficiency;
        std::optional<int64_t> playing_seed;  // none: a new game waiting for its starter
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"waiting new game, within the tolerance",
         std::filesystem::path(QV_FIXTURES_DIR) / "economy",
         0.01,
         std::nullopt,
         {"Offline-Vergleich · 8 h abwesend · Wirkungsgrad 0.01 · 288 s zu rechnen",
          "A fein     :        0 ms · Gold         1451 · Kills     67",
          "B hochger. :        0 ms · Gold         1392 · Kills     64",
          "",
          "Abwesenheit → Ertrag auf dem echten Spielstand:",
          "    15 min weg →       0 ms · Gold              +0 · Truppe 2 · Wellen 0",
          "    60 min weg →       0 ms · Gold              +0 · Truppe 2 · Wellen 0",
          "   240 min weg →       0 ms · Gold              +0 · Truppe 2 · Wellen 0",
          "   480 min weg →       0 ms · Gold              +0 · Truppe 2 · Wellen 0",
          "",
          "→ 0× schneller · Gold -4.1 % · Kills -4.5 %",
          "[ok] Hochrechnung liegt innerhalb von 5 % — als Ersatz brauchbar"}},
        {"gold just outside the tolerance, kills within it",
         spine_test::spine_fixture(),
         0.01,
         std::nullopt,
         {"Offline-Vergleich · 8 h abwesend · Wirkungsgrad 0.01 · 288 s zu rechnen",
          "A fein     :        0 ms · Gold         2517 · Kills     82",
          "B hochger. :        0 ms · Gold         2646 · Kills     81",
          "",
          "Abwesenheit → Ertrag auf dem echten Spielstand:",
          "    15 min weg →       0 ms · Gold              +0 · Truppe 3 · Wellen 0",
          "    60 min weg →       0 ms · Gold              +0 · Truppe 3 · Wellen 0",
          "   240 min weg →       0 ms · Gold              +0 · Truppe 3 · Wellen 0",
          "   480 min weg →       0 ms · Gold              +0 · Truppe 3 · Wellen 0",
          "",
          "→ 0× schneller · Gold +5.1 % · Kills -1.2 %",
          "[FEHLER] Hochrechnung weicht um 5.1 % ab — nicht brauchbar"}},
        {"playing save, far outside the tolerance",
         spine_test::spine_fixture(),
         0.02,
         99,
         {"Offline-Vergleich · 8 h abwesend · Wirkungsgrad 0.02 · 576 s zu rechnen",
          "A fein     :        0 ms · Gold         9117 · Kills    155",
          "B hochger. :        0 ms · Gold         5293 · Kills    163",
          "",
          "Abwesenheit → Ertrag auf dem echten Spielstand:",
          "    15 min weg →       0 ms · Gold             +30 · Truppe 3 · Wellen 3",
          "    60 min weg →       0 ms · Gold            +190 · Truppe 3 · Wellen 11",
          "   240 min weg →       0 ms · Gold           +2484 · Truppe 3 · Wellen 50",
          "   480 min weg →       0 ms · Gold          +10004 · Truppe 3 · Wellen 84",
          "",
          "→ 0× schneller · Gold -41.9 % · Kills +5.2 %",
          "[FEHLER] Hochrechnung weicht um -41.9 % ab — nicht brauchbar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spine_test::Rig rig(c.root);
        rig.source.edit("data/balance.json", [&](nlohmann::json& b) { b["offline"]["efficiency"] = c.efficiency; });
        sim::SimOptions options;
        options.tool_run = true;
        auto sim = rig.sim(options);
        sim->start();
        if (c.playing_seed) sim->debug_reset(*c.playing_seed);
        const std::string before = sim::state_hash(sim->core());

        std::ostringstream out;
        OfflineVergleich mode(*sim, out);
        mode.run();
        EXPECT_EQ(lines_of(out.str()), c.lines) << out.str();
        // Only read: the live game stands as it was.
        EXPECT_EQ(sim::state_hash(sim->core()), before);
    }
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
