// The balance run on short runs of the packaged data and on a small fixture:
// the printed table, events, stall report and overflow check, the resumed
// chain through a checkpoint file, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "sim/core_door.h"
#include "../services/temp_dir.h"
#include "sim/sim_hash.h"
#include "sim/sim_json.h"
#include "tools/auto_rules.h"
#include "tools/balance_run.h"
#include "tools_support.h"

namespace qv::tools {
namespace {

using tools_test::LiveGame;
using tools_test::lines_of;
using tools_test::lines_with;
using tools_test::starts_with;

// The table rows (not their detail lines).
std::vector<std::string> rows_of(const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    const std::regex row(R"(^ *-?\d+ \| .*)");
    for (const std::string& l : lines) {
        if (std::regex_match(l, row)) rows.push_back(l);
    }
    return rows;
}

const std::string HEAD =
    "min | liga        | ehre | kills | gold       | klinge | rüst | truppe | dojo        | lvl | idle | wipes/h | "
    "käufe/h | gefahr/h | heil/h";

std::vector<std::string> run_balance(LiveGame& game, std::vector<std::string> args,
                                     std::filesystem::path root = spine_test::packaged_data(),
                                     std::vector<std::filesystem::path> protected_files = {}) {
    std::ostringstream out;
    args.insert(args.begin(), "--balance");
    BalanceRun(*game.sim, out, root, protected_files).run(ToolArgs(args));
    return lines_of(out.str());
}

TEST(BalanceRun, TwoMinutesOfAFreshGamePrintTableEventsAndReport) {
    LiveGame game;
    const auto lines = run_balance(game, {"--neu", "--minutes", "2"});
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], HEAD);
    EXPECT_TRUE(starts_with(lines[1], "----+-------------+"));

    const std::regex row(R"(^ {2}([12]) \| Wood League \| +0 \| +(\d+) \| +(\d+) \| +\d+ \| +\d+ \| +(\d) \| )"
                         R"((\d+(/\d+)*) +\| +\d+ \| +\d+\.\d \| +\d+\.\d \| +\d+\.\d \| +\d+\.\d \| +\d+\.\d$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[2], m, row)) << lines[2];
    EXPECT_EQ(m[1], "1");
    ASSERT_TRUE(std::regex_match(lines[4], m, row)) << lines[4];
    EXPECT_EQ(m[1], "2");
    // The last row shows the game as it stands at the end.
    const sim::EconomySnapshot econ = game.sim->economy();
    EXPECT_EQ(std::stoll(m[2]), econ.kills_total);
    EXPECT_EQ(std::stoll(m[3]), econ.gold);
    EXPECT_EQ(std::stoull(m[4]), game.sim->party().size());
    EXPECT_GT(econ.kills_total, 0);  // --neu unpaused a fresh game
    for (std::size_t i : {3u, 5u}) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(R"(^    └ Gegner: [\d,]+ Gold · [\d,]+ LP  \|  Truppe: [\d,]+ )"
                                                          R"(Schaden/Schlag  \|  nächster Kauf: [\d,]+  \|  verdient/h: [\d,]+$)")))
            << lines[i];
    }
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "[ok] nach 2 Minuten nichts maximiert — Kurve trägt");
    EXPECT_TRUE(std::regex_match(lines[8], std::regex(R"(^\[ok\] Leerlauf-Verhältnis \d+\.\d — Gold findet fast immer eine Senke$)")))
        << lines[8];
    EXPECT_EQ(lines[9], "[ok] Ehre 0 von " + std::to_string(econ.honor_cap) + " — Achse läuft noch");
    // Rates only count after five minutes: no peak, so neither the danger
    // verdict nor the purchase line.
    EXPECT_EQ(lines[10], "[progression] first Master clear: not reached after 2 minutes");
    EXPECT_TRUE(std::regex_match(lines[11], std::regex(R"(^\[gems\] \d+ stones after 2 minutes$)"))) << lines[11];
    EXPECT_EQ(lines.back(), "[ok] keine Überläufe · Gold " + std::to_string(econ.gold) + " · Ehre 0 · 2 Minuten simuliert");
    EXPECT_TRUE(lines_with(lines, "[FEHLER]").empty());
}

TEST(BalanceRun, ZeroMinutesPrintTheHeadAndTheReportOnly) {
    LiveGame game;
    const int64_t ticks = game.sim->core().sim_tick;
    const auto lines = run_balance(game, {"--neu", "--minutes", "0"});
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], HEAD);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.back(), "[ok] keine Überläufe · Gold 0 · Ehre 0 · 0 Minuten simuliert");
    EXPECT_EQ(game.sim->core().sim_tick, 0);
    (void)ticks;
}

TEST(BalanceRun, StepRunsWholeTicksOfThatLengthPerChunk) {
    LiveGame game;
    run_balance(game, {"--neu", "--minutes", "1", "--step", "3"});
    // Six chunks of int(10 / 3) = 3 ticks: 54 s of game time in the minute.
    EXPECT_EQ(game.sim->core().sim_tick, 18);
    EXPECT_NEAR(game.sim->core().playtime, 54.0, 1e-9);
    // Ticks of another length belong to no replay segment: the facade's
    // segment starts from the state they left, holding none of them.
    const auto& segment = game.sim->segment_checkpoint();
    ASSERT_TRUE(segment.has_value());
    EXPECT_EQ(segment->at("sim_tick").get<int64_t>(), 18);
    EXPECT_EQ(game.sim->segment_ticks(), 0);

    LiveGame own;
    run_balance(own, {"--neu", "--minutes", "1", "--step", "kurz"});  // no number: the simulation's step
    // Six chunks of 200 ticks at 20 Hz, also when a chunk first closes a
    // replay segment that holds commands (that step is one of the 200).
    EXPECT_EQ(own.sim->core().sim_tick, 6 * 200);
}

TEST(BalanceRun, TooSmallStepIsRefusedWithOneLineAndNothingRuns) {
    LiveGame game;
    const std::string before = sim::state_hash(game.sim->core());
    const auto lines = run_balance(game, {"--neu", "--minutes", "1440", "--step", "1e-300"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(starts_with(lines[0], "[FEHLER] --step 1e-300 ist zu klein")) << lines[0];
    EXPECT_EQ(sim::state_hash(game.sim->core()), before);  // not even --neu applied
}

TEST(BalanceRun, AGameWaitingForItsStarterDoesNotAdvance) {
    LiveGame game;
    ASSERT_TRUE(game.sim->core().starter_selection_pending);
    const auto lines = run_balance(game, {"--minutes", "3"});
    const auto rows = rows_of(lines);
    ASSERT_EQ(rows.size(), 2u);  // marks 1 and 3
    for (const std::string& r : rows) {
        EXPECT_TRUE(std::regex_search(r, std::regex(R"(^  [13] \| Wood League \| +0 \| +0 \| +0 \| )"))) << r;
    }
    EXPECT_EQ(game.sim->economy().kills_total, 0);
}

TEST(BalanceRun, LeaguesFinishedCountsTheLeaguesOfTheData) {
    // The fixture holds two leagues: with honour every one of them counts as
    // finished, one line each, all in the same minute, and no third.
    LiveGame game(spine_test::spine_fixture());
    ASSERT_EQ(game.sim->world().league_count, 2);
    qv::sim::CoreDoor::live(*game.sim).honor = 1;
    const auto liga = lines_with(run_balance(game, {"--minutes", "3"}, spine_test::spine_fixture()), "[liga]");
    ASSERT_EQ(liga.size(), 2u);
    EXPECT_EQ(liga[0], "[liga] 1 abgeschlossen bei Minute 1 (0.0 h)");
    EXPECT_EQ(liga[1], "[liga] 2 abgeschlossen bei Minute 1 (0.0 h)");

    // Without honour the current league index counts.
    LiveGame second(spine_test::spine_fixture());
    qv::sim::CoreDoor::live(*second.sim).league = 1;
    const auto one = lines_with(run_balance(second, {"--minutes", "1"}, spine_test::spine_fixture()), "[liga]");
    EXPECT_EQ(one, std::vector<std::string>{"[liga] 1 abgeschlossen bei Minute 1 (0.0 h)"});
}

TEST(BalanceRun, BisEhreAnnouncesUpToItsCountAndEndsTheRun) {
    LiveGame game;
    qv::sim::CoreDoor::live(*game.sim).honor = 3;
    const auto lines = run_balance(game, {"--minutes", "60", "--bis-ehre", "2"});
    const auto ehre = lines_with(lines, "[ehre]");
    EXPECT_EQ(ehre, (std::vector<std::string>{"[ehre] 1 bei Minute 1 (0.0 h)", "[ehre] 2 bei Minute 1 (0.0 h)"}));
    const auto rows = rows_of(lines);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(starts_with(rows[0], "  1 | ")) << rows[0];
    EXPECT_EQ(lines.back(), "[ok] keine Überläufe · Gold 0 · Ehre 3 · 1 Minuten simuliert");
    // Honour was there at the end of minute 1.
    EXPECT_EQ(lines_with(lines, "[progression]"),
              std::vector<std::string>{"[progression] first Master clear: 1 minutes (0.02 hours)"});
}

TEST(BalanceRun, WallClockDeadlineCutsTheRunAndTheRowKeepsItsMark) {
    LiveGame game;
    sim::SimCore& core = qv::sim::CoreDoor::live(*game.sim);
    // The wall clock passes the one-minute deadline during the second
    // simulated minute, while the run works towards mark 3.
    game.sim->gold_changed.connect([&](const int64_t&, const int64_t&) {
        if (core.sim_tick > 1300) game.rig.clock.set_monotonic_ms(2 * 60000);
    });
    const auto lines = run_balance(game, {"--neu", "--minutes", "60", "--echtzeit-min", "1"});
    const auto rows = rows_of(lines);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(starts_with(rows[0], "  1 | "));
    EXPECT_TRUE(starts_with(rows[1], "  3 | "));  // its mark, the values of minute 2
    EXPECT_NE(lines.back().find("· 2 Minuten simuliert"), std::string::npos) << lines.back();
}

TEST(BalanceRun, ResumedChainContinuesWhereTheFirstRunStopped) {
    qv::test::TempDir dir;
    const std::filesystem::path file = dir.path() / "cp.json";

    LiveGame first;
    const auto part1 = run_balance(first, {"--neu", "--minutes", "2", "--sichern", file.string()});
    EXPECT_EQ(lines_with(part1, "[teil]"),
              std::vector<std::string>{"[teil] gesichert bei Minute 2, Ehre 0 -> " + file.string()});
    ASSERT_TRUE(std::filesystem::exists(file));
    const int64_t kills = first.sim->economy().kills_total;
    const int64_t ticks = first.sim->core().sim_tick;

    LiveGame second;
    const auto part2 = run_balance(second, {"--weiter", file.string(), "--minutes", "5"});
    ASSERT_GE(part2.size(), 1u);
    EXPECT_EQ(part2[0], "[teil] weiter ab Minute 2, Ehre 0");
    const auto rows = rows_of(part2);
    ASSERT_EQ(rows.size(), 2u);  // marks 3 and 5 only
    EXPECT_TRUE(starts_with(rows[0], "  3 | "));
    EXPECT_TRUE(starts_with(rows[1], "  5 | "));
    // The game went on from the checkpoint: three more minutes of ticks.
    EXPECT_GE(second.sim->core().sim_tick, ticks + 3 * 1200);
    EXPECT_GT(second.sim->economy().kills_total, kills);
    EXPECT_EQ(part2.back().find("5 Minuten simuliert") != std::string::npos, true) << part2.back();
}

// A checkpoint file as written by --sichern, without the stamp of the wall
// clock the run saved it at.
sim::StateJson checkpoint_file_without_stamp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<sim::StateJson> parsed = sim::sim_json::parse(text.str());
    if (!parsed || !parsed->is_object() || !parsed->contains("cp")) return sim::StateJson();
    (*parsed)["cp"].erase("saved_at");
    return *parsed;
}

// The first key (of the file, then of its checkpoint) whose values differ.
std::string first_difference(const sim::StateJson& a, const sim::StateJson& b) {
    for (const auto& [key, value] : a.items()) {
        if (!b.contains(key)) return key + " (missing)";
        if (value == b.at(key)) continue;
        if (key == "cp" && value.is_object() && b.at(key).is_object()) return "cp." + first_difference(value, b.at(key));
        return key + ": " + value.dump().substr(0, 200) + " against " + b.at(key).dump().substr(0, 200);
    }
    return a.size() == b.size() ? "" : "extra keys";
}

// Commands issued between two fast forwards (heals, purchases, cards) once
// made the next fast forward take an extra step, which a run resumed from a
// checkpoint does not have; a chain must end in exactly the continuous state.
TEST(BalanceRun, ChainedRunsEndInTheStateOfTheContinuousRun) {
    struct Chain {
        int first;
        int total;
    };
    for (const Chain chain : {Chain{1, 2}, Chain{30, 60}}) {
        SCOPED_TRACE(std::to_string(chain.first) + " + " + std::to_string(chain.total - chain.first));
        qv::test::TempDir dir;
        const std::string total = std::to_string(chain.total);
        LiveGame whole;
        run_balance(whole, {"--neu", "--minutes", total, "--sichern", (dir / "whole.json").string()});
        // Every fast forward of a chunk is its 200 steps of 0.05 s, no more.
        EXPECT_EQ(whole.sim->core().sim_tick, int64_t{chain.total} * 1200);

        LiveGame first;
        run_balance(first, {"--neu", "--minutes", std::to_string(chain.first), "--sichern", (dir / "a.json").string()});
        LiveGame second;
        run_balance(second, {"--weiter", (dir / "a.json").string(), "--minutes", total, "--sichern",
                             (dir / "b.json").string()});

        const sim::StateJson want = checkpoint_file_without_stamp(dir / "whole.json");
        const sim::StateJson got = checkpoint_file_without_stamp(dir / "b.json");
        ASSERT_TRUE(want.is_object() && want.contains("cp") && want["cp"].contains("sim_tick"));
        EXPECT_TRUE(got == want) << first_difference(got, want);
    }
}

TEST(BalanceRun, CheckpointRefusalsAndTheProtectedSave) {
    qv::test::TempDir dir;
    // An unreadable --weiter file ends the run after its line.
    for (const std::string& content : {std::string("kein json"), std::string("[1,2]"), std::string(R"({"cp":{}})")}) {
        const std::filesystem::path bad = dir.path() / "bad.json";
        std::ofstream(bad) << content;
        LiveGame game;
        const auto lines = run_balance(game, {"--weiter", bad.string()});
        EXPECT_EQ(lines, std::vector<std::string>{"[FEHLER] --weiter: Checkpoint " + bad.string() + " nicht lesbar"})
            << content;
    }
    LiveGame missing;
    EXPECT_EQ(run_balance(missing, {"--weiter", (dir.path() / "nope.json").string()}).size(), 1u);

    // A checkpoint never replaces the player's save; a relative path lands
    // under the package root.
    const std::filesystem::path save = dir.path() / "save.json";
    std::ofstream(save) << "{\"version\":2}";
    LiveGame game;
    const auto lines = run_balance(game, {"--minutes", "0", "--sichern", save.string()}, dir.path(), {save});
    EXPECT_EQ(lines_with(lines, "[FEHLER]"), std::vector<std::string>{"[FEHLER] --sichern nicht schreibbar: " + save.string()});
    std::ifstream in(save);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"version\":2}");

    LiveGame relative;
    const auto rel = run_balance(relative, {"--minutes", "0", "--sichern", "sub/../cp.json"}, dir.path());
    EXPECT_EQ(lines_with(rel, "[teil]"), std::vector<std::string>{"[teil] gesichert bei Minute 0, Ehre 0 -> " +
                                                                  (dir.path() / "cp.json").lexically_normal().string()});
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "cp.json"));
    LiveGame unwritable;
    const auto no = run_balance(unwritable, {"--minutes", "0", "--sichern", "no/such/dir/cp.json"}, dir.path());
    EXPECT_EQ(lines_with(no, "[FEHLER]").size(), 1u);
    EXPECT_EQ(no.back().rfind("[ok] keine Überläufe", 0), 0u);  // the report follows as usual
}

TEST(BalanceRun, StallVerdictsAndOverflowFail) {
    LiveGame game;
    sim::SimCore& core = qv::sim::CoreDoor::live(*game.sim);
    core.equipment["blade"] = core.equipment_cap("blade") - 1;
    core.dojo_levels["tor"] = core.dojo_cap("tor");
    core.gold = 1'000'000'000'000;
    ASSERT_FALSE(core.foes.empty());
    core.foes.front().hp = std::nan("");
    const auto lines = run_balance(game, {"--minutes", "0"});
    const auto fehler = lines_with(lines, "[FEHLER]");
    ASSERT_EQ(fehler.size(), 3u);
    EXPECT_EQ(fehler[0], "[FEHLER] nach 0 Minuten bereits maximiert: ausrüstung/blade, dojo/tor");
    EXPECT_TRUE(std::regex_match(fehler[1], std::regex(R"(^\[FEHLER\] Leerlauf-Verhältnis \d+\.\d — Gold staut sich, Senken fehlen$)")))
        << fehler[1];
    EXPECT_EQ(fehler[2], "[FEHLER] Zahlenüberlauf — Werte sind inf oder NaN");
}

TEST(BalanceRun, NothingLeftToBuyHasNoPriceAndAnIdleRatioOfZero) {
    LiveGame game;
    sim::SimCore& core = qv::sim::CoreDoor::live(*game.sim);
    for (const std::string& slot : core.d.equipment_slot_ids()) core.equipment[slot] = core.equipment_cap(slot) - 1;
    for (const std::string& id : core.d.dojo_building_ids()) core.dojo_levels[id] = core.dojo_cap(id);
    for (const sim::RosterEntry& hero : game.sim->roster()) {
        if (!hero.unlocked) core.unlocked.push_back(hero.hero_id);
    }
    core.gold = 5000;
    EXPECT_TRUE(std::isinf(cheapest_cost(*game.sim)));
    EXPECT_EQ(idle_ratio(*game.sim), 0.0);
    EXPECT_EQ(autobuy(*game.sim), 0);
    const auto lines = run_balance(game, {"--minutes", "1"});
    const auto detail = lines_with(lines, "    └ ");
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_NE(detail[0].find("nächster Kauf: —  |"), std::string::npos) << detail[0];
    EXPECT_EQ(lines_with(lines, "[ok] Leerlauf-Verhältnis 0.0 ").size(), 1u);
    EXPECT_EQ(lines_with(lines, "[FEHLER] nach 1 Minuten bereits maximiert: ausrüstung/").size(), 1u);
}

TEST(AutoRules, CardsFollowTheRotationAndTheLowestRank) {
    LiveGame game;
    game.sim->debug_reset(7);
    sim::HeroRecord& hero = qv::sim::CoreDoor::live(*game.sim).party.at(0);
    hero.level = 60;
    hero.cards = 2;
    autoplay(*game.sim);
    const sim::PartySnapshot after = game.sim->party().at(0);
    // (0 + 2) mod 3 is ki; then (0 + 1) mod 3 is guard, with no rank below it.
    EXPECT_EQ(after.card_ki, 1);
    EXPECT_EQ(after.card_guard, 1);
    EXPECT_EQ(after.card_blade, 0);
    EXPECT_EQ(after.cards, 0);
}

TEST(AutoRules, CheapestCostAndIdleRatio) {
    LiveGame game;
    game.sim->debug_reset(7);
    sim::SimCore& core = qv::sim::CoreDoor::live(*game.sim);
    double lowest = std::numeric_limits<double>::infinity();
    for (const auto& [id, e] : game.sim->equipment()) lowest = std::min(lowest, double(e.next_cost));
    for (const auto& [id, b] : game.sim->dojo()) lowest = std::min(lowest, double(b.next_cost));
    for (const auto& r : game.sim->roster()) {
        if (!r.unlocked) {
            lowest = std::min(lowest, double(r.unlock_cost));
            break;
        }
    }
    EXPECT_EQ(cheapest_cost(*game.sim), lowest);
    core.gold = static_cast<int64_t>(std::max(1.0, lowest)) * 2;
    EXPECT_DOUBLE_EQ(idle_ratio(*game.sim), 2.0);
    // Spending it leaves the ratio below 1 (autobuy stops when nothing is affordable).
    EXPECT_GT(autobuy(*game.sim), 0);
    EXPECT_LT(idle_ratio(*game.sim), 1.0);
}

}  // namespace
}  // namespace qv::tools
