// The headless self-check: its harness, the ordered table with pending rows,
// the measuring helpers, the source-tree marker, whole runs over the packaged
// data, and broken copies of the data that must turn exactly their lines
// into failures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <set>

#include "../services/temp_dir.h"
#include "platform/process.h"
#include "platform/source_tree.h"
#include "platform/system.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "sim/core_door.h"
#include "sim/sim_hash.h"
#include "tools/check_harness.h"
#include "tools/clip_measure.h"
#include "tools/selftest.h"
#include "tools/source_scan.h"
#include "tools/trailer_check.h"
#include "selftest_rig.h"
#include "tools_support.h"

namespace qv::tools {
namespace {

using tools_test::lines_of;
namespace fs = std::filesystem;

// The skip line leaves the failure count alone, so five printed lines give two failures. An empty
// offender list adds nothing to the label, not even the dash, which lets a check append its
// offenders whether it passes or not.
TEST(SelftestHarness, PrintsTheLineFormsAndCountsOnlyFailures) {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    _check(c, "Geld: Kauf bei 0 Gold scheitert", true);
    _check(c, "Ton ist normalisiert", false);
    skip_not_built(c, "Beute", "the loot checks");
    _check(c, "Jede Klasse hat eine eigene Angriffswirkung" + offenders("ohne", {"beam", "frost"}), false);
    _check(c, "Kader: keine" + offenders("ohne", {}), true);
    EXPECT_EQ(c.fails, 2);
    EXPECT_EQ(lines_of(out.str()), (std::vector<std::string>{
                                       "  [ok] Geld: Kauf bei 0 Gold scheitert",
                                       "  [FEHLER] Ton ist normalisiert",
                                       "  [SKIP] Beute: not built yet (the loot checks)",
                                       "  [FEHLER] Jede Klasse hat eine eigene Angriffswirkung — ohne: beam, frost",
                                       "  [ok] Kader: keine",
                                   }));
}

// The exit status is a flag and not the count: three failures still return 1, and the number
// stands in the closing line. That line and the replay line come from the mode around the table,
// since run_selftest_steps called by itself in the next test prints neither.
TEST(SelftestHarness, ThreeFailuresGiveStatusOneAndPendingRowsCountNothing) {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    SelftestEnv env;
    // The hook puts a four-row table in place of the real one, while the call still goes through
    // the normal mode selection. It holds the environment by reference, so the environment has to
    // outlive the run_tool_mode call.
    c.ops.run_selftest = [&env](ToolContext& ctx) {
        SelftestRun r{ctx, env, std::nullopt, sim::StateJson::object(), nullptr};
        // The inner lambda copies the label pointer. A reference to the parameter would dangle as
        // soon as fail returns, long before the step runs. The labels are string literals, so the
        // pointer itself stays valid.
        const auto fail = [](const char* label) { return [label](SelftestRun& run) { _check(run.c, label, false); }; };
        run_selftest_steps(r, {{1, "a", fail("eins"), ""},
                               {2, "Wartet", nullptr, "its issue"},
                               {3, "b", fail("zwei"), ""},
                               {4, "c", fail("drei"), ""}});
    };
    const ToolArgs args({"--selftest"});
    EXPECT_EQ(run_tool_mode(pick_tool_mode(args), args, c), 1);
    EXPECT_EQ(lines_of(out.str()), (std::vector<std::string>{"  [FEHLER] eins", "  [SKIP] Wartet: not built yet (its issue)",
                                                              "  [FEHLER] zwei", "  [FEHLER] drei",
                                                              "  [ok] Replay: keine Eingabe mitten im Takt (0)",
                                                              "SELFTEST failures=3"}));
}

// The last field of the row marks it as packaged-only. With a source root set the row leaves no
// trace, not even a skip line. Without one it is treated like other pending rows and says what it
// waits for.
TEST(SelftestHarness, APackagedOnlyRowIsLeftOutFromTheSourceTree) {
    tools_test::LiveGame game;
    const std::vector<SelftestStep> table = {{17, "Übersetzung", nullptr, "the translation checks", true}};
    for (const bool from_tree : {false, true}) {
        std::ostringstream out, err;
        ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
        SelftestEnv env;
        if (from_tree) env.source_root = fs::path(QV_SOURCE_DIR);
        SelftestRun r{c, env, std::nullopt, sim::StateJson::object(), nullptr};
        run_selftest_steps(r, table);
        EXPECT_EQ(out.str(), from_tree ? "" : "  [SKIP] Übersetzung: not built yet (the translation checks)\n");
    }
}

// Several rows may share a number, which is why the order check allows equal neighbours and the
// set counts distinct numbers. Forty distinct whole numbers with 1 as the smallest and 40 as the
// largest leave no room for a gap.
TEST(SelftestHarness, TheTableHoldsFortyStepsInOrder) {
    const std::vector<SelftestStep> steps = selftest_steps();
    std::set<int> numbers;
    int last = 0;
    for (const SelftestStep& s : steps) {
        EXPECT_GE(s.number, last) << s.topic;
        last = s.number;
        numbers.insert(s.number);
        EXPECT_TRUE(s.run || !s.missing.empty()) << "a pending row says what it lacks: " << s.topic;
    }
    EXPECT_EQ(numbers.size(), 40u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 40);
}

// Builds a tone whose period is exactly lag samples, so a shift by lag lands on the same wave
// again. The lag must not be zero, as it is the divisor. The amplitude of 16000 stays well inside
// the 16-bit range.
std::vector<int16_t> sine_with_lag(int lag, std::size_t n) {
    std::vector<int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / lag)));
    return s;
}

// The clips hold 11025 samples, half a second at 22050 Hz. A tone of lag 25 also repeats after 50
// and 75 samples, and the measurement has to settle on the first of these: 882 Hz, not 441.
TEST(SelftestClips, PitchByAutocorrelationAndItsBound) {
    // Whole lags measure exactly: 22050 / 50 = 441 Hz.
    struct Row {
        int lag;
        double hz;
    };
    for (const Row r : {Row{50, 441.0}, Row{25, 882.0}, Row{100, 220.5}, Row{315, 70.0}})
        EXPECT_DOUBLE_EQ(_measure_hz(sine_with_lag(r.lag, 11025), 22050), r.hz) << r.lag;
    // Equal sums everywhere (silence): the smallest lag, 20, wins.
    EXPECT_DOUBLE_EQ(_measure_hz(std::vector<int16_t>(11025, 0), 22050), 22050.0 / 20);
    // The refused values lie 22 Hz either side of 440, which is exactly 5 %, so a deviation of
    // that size is already too much. 432 Hz is 8 Hz off, about 1.8 %, and still counts as a hit.
    for (const double hz : {441.0, 432.0}) EXPECT_TRUE(pitch_hits_440(hz)) << hz;
    for (const double hz : {418.0, 462.0}) EXPECT_FALSE(pitch_hits_440(hz)) << hz;
}

// Samples are scaled by 32768 and peaks are taken by magnitude, so -16384 gives 0.5. The louder
// sample sits at index 10, outside the last ten of the hundred, so the tail must report the
// quieter 0.25. An empty clip has a peak of zero and does not fail.
TEST(SelftestClips, PeaksOfTheWholeClipAndOfItsLastTenth) {
    std::vector<int16_t> s(100, 0);
    s[10] = -16384;  // 0.5
    s[95] = 8192;    // 0.25
    EXPECT_DOUBLE_EQ(_peak(s), 0.5);
    EXPECT_DOUBLE_EQ(_peak_of_last_tenth(s), 0.25);
    EXPECT_DOUBLE_EQ(_peak({}), 0.0);
    EXPECT_EQ(_samples(s)[95], 0.25);
}

// The income up to an hour is the area under an hourly rate. The first hour runs from 5000 to 5157
// and is worth their mean, 5078.5.
TEST(SelftestPacing, ThePricePlanFollowsTheIncomeCurve) {
    EXPECT_DOUBLE_EQ(_kader_einkommen_bis(1.0), (5000.0 + 5157.0) / 2.0);
    EXPECT_DOUBLE_EQ(_kader_einkommen_bis(50.0) - _kader_einkommen_bis(49.0), 576362.0);  // flat after 48 h
    // Prices keep two leading digits. 1,649,999 falls to 1.6 million, and one gold more reaches
    // the half and rises to 1.7 million.
    EXPECT_EQ(_kader_gold_auf_zwei_stellen(1'649'999.0), 1'600'000);
    EXPECT_EQ(_kader_gold_auf_zwei_stellen(1'650'000.0), 1'700'000);  // halves away from zero
    // The hours for an income are the inverse of the income up to an hour, so going there and back
    // must return the million, give or take one gold.
    EXPECT_NEAR(_kader_einkommen_bis(_kader_stunden_fuer_einkommen(1e6)), 1e6, 1.0);

    // A roster that costs nothing still gets a full plan: the planned prices come from the curve
    // and not from the prices handed in. That is why the plan can be fed back as a roster below.
    const KaderPlan planned = kader_plan(std::vector<int64_t>(26, 0));
    ASSERT_EQ(planned.planned.size(), 26u);
    EXPECT_EQ(planned.planned.front(), 1'600'000);
    EXPECT_EQ(planned.planned.back(), 37'000'000);
    // A roster priced on the plan reaches hero 5 on day 7 and the last just after day 120.
    const KaderPlan on_plan = kader_plan(planned.planned);
    // The plan's prices are rounded to two digits, so the days come out near their targets and not
    // exactly on them. The tolerances leave room for that rounding.
    EXPECT_NEAR(on_plan.first_day, 7.0, 0.05);
    EXPECT_GT(on_plan.last_day, 120.0);
    EXPECT_LT(on_plan.last_day, 121.0);
}

TEST(SelftestOffline, TheCapNeedsTheCountedSeconds) {
    using J = sim::StateJson;
    // The cap is eight hours and includes its end: 28,800 s passes and one second more fails.
    // Whole and real numbers are both accepted, as the value may be stored either way.
    EXPECT_TRUE(offline_cap_holds(J{{"seconds_counted", 7200}}));
    EXPECT_TRUE(offline_cap_holds(J{{"seconds_counted", 28800.0}}));
    EXPECT_FALSE(offline_cap_holds(J{{"seconds_counted", 28801}}));
    EXPECT_FALSE(offline_cap_holds(J{{"seconds_away", 7200}}));  // missing reads -1
    EXPECT_FALSE(offline_cap_holds(J::object()));
}

// Two different caps are tried because a fixed number in the code could match one of them by
// chance. 0.05 h × 3600 gives 180 s and 0.10 h gives 360 s, while the 48 h absence lies far beyond
// both.
TEST(SelftestOffline, TheConfiguredCapBoundsTheCountedTime) {
    SelftestRig r;
    r.run({_check_offline_deckel});
    EXPECT_EQ(lines_of(r.out.str()), (std::vector<std::string>{
                                         "  [ok] Offline: balance.json hat einen offline-Block mit max_hours",
                                         "  [ok] Offline: configured cap 0.05 h is active",
                                         "  [ok] Offline: 48 h absence is detected for 0.05 h cap",
                                         "  [ok] Offline: 0.05 h cap counts 180 s, not a fixed value (180 s)",
                                         "  [ok] Offline: configured cap 0.10 h is active",
                                         "  [ok] Offline: 48 h absence is detected for 0.10 h cap",
                                         "  [ok] Offline: 0.10 h cap counts 360 s, not a fixed value (360 s)",
                                     }));
    // Without the cap in the data the check ends after its first line.
    SelftestRig broken([](spine_test::OverlaySource& s) {
        s.edit("data/balance.json", [](nlohmann::json& b) { b["offline"].erase("max_hours"); });
    });
    // With no cap there is nothing to compare the counted seconds with, so the check returns after
    // one failed line and does not go on to print misleading ones.
    broken.run({_check_offline_deckel});
    EXPECT_EQ(lines_of(broken.out.str()),
              (std::vector<std::string>{"  [FEHLER] Offline: balance.json hat einen offline-Block mit max_hours"}));
}

TEST(SelftestOffline, TheSliceAbsenceFacesTenBudgetsAtTheMeasuredRate) {
    struct Case {
        double ms_per_step;
        double hours;
    };
    // 0.00065 ms a step: 300 ms are 461,538 steps, 23,077 s of play, 46,154 s away.
    for (const Case& k : {Case{0.00065, 12.82}, Case{0.01, 1.0}, Case{0.0, 1.0}, Case{0.000001, 24.0}})
        EXPECT_NEAR(catch_up_hours_for_budgets(k.ms_per_step, 0.05, 0.5, 10, 30), k.hours, 0.01) << k.ms_per_step;
}

TEST(SelftestOffline, CatchUpTakesNothingSlicesAgreeAndTheStampFollowsTheRest) {
    // The second argument gives the rig a moving wall clock. The slices work against time budgets,
    // and a clock that stands still would not use any of them up.
    SelftestRig r({}, true);
    r.run({_check_offline_nimmt_nichts});
    const std::vector<std::string> lines = lines_of(r.out.str());
    ASSERT_EQ(lines.size(), 5u) << r.out.str();
    EXPECT_EQ(r.fails, 0) << r.out.str();
    // The slice lines ran real slices.
    EXPECT_EQ(lines[2].find("(0 Runden)"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].find("(0 rounds"), std::string::npos) << lines[3];
}

// Runs the signal check twice, once undisturbed and once with a stray signal slipped in at the
// first kill. The second run shows that the check can fail and that it names the signal at fault.
TEST(SelftestOffline, ASignalWithoutAReasonFailsTheSignalLine) {
    for (const bool stray : {false, true}) {
        SelftestRig r;
        r.env.source_root = fs::path(QV_SOURCE_DIR);
        bool sent = false;
        // The connection needs a name, because a discarded one would end at once. It is declared
        // after the rig and the flag, so it is cut before either of them is destroyed.
        auto conn = r.sim->foe_killed.connect_scoped([&](int64_t, int64_t, int64_t) {
            if (stray && !sent) {
                // The flag is set before the signal goes out, so later kills do not send it again
                // and the line carries one clear cause.
                sent = true;
                r.sim->training_changed.emit();
            }
        });
        r.run({_check_signale_der_nachrechnung});
        const std::vector<std::string> lines = lines_of(r.out.str());
        ASSERT_EQ(lines.size(), 5u) << r.out.str();
        EXPECT_EQ(lines[2], "  [ok] Offline: der Schlüssel „Defeated — back to Wave…“ steht noch im Kern");
        const std::string& last = lines.back();
        EXPECT_NE(last.find("Nachrechnung: 34 Signale beobachtet, "), std::string::npos) << last;
        if (stray) {
            // Eleven characters are the length of the failure prefix: two blanks, the eight of the
            // bracketed word and one more blank. What remains is the bare label that failed()
            // returns.
            EXPECT_EQ(r.failed(), std::vector<std::string>{last.substr(11)}) << r.out.str();
            EXPECT_TRUE(last.ends_with(" — OHNE NETZ und ohne Grund: training_changed")) << last;
        } else {
            EXPECT_EQ(r.fails, 0) << r.out.str();
        }
    }
}

// The loss in percent is a measured value, so only the start and the end of the line are compared.
// The line must read as passed, whatever figure stands between them.
TEST(SelftestOffline, TheFineCatchUpStepPassesWhateverTheLoss) {
    SelftestRig r;
    r.run({_check_offline_catchup});
    const std::vector<std::string> lines = lines_of(r.out.str());
    ASSERT_EQ(lines.size(), 2u) << r.out.str();
    EXPECT_TRUE(lines[0].starts_with("  Nachholen: fein ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("  [ok] Nachholtakt: aktiver Takt wahrt Ertrag (fein, ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" % Verlust — Grenze 5 %)")) << lines[1];
}

TEST(SelftestProgression, DojoLevelsSurviveTheSaveAndTheServiceEndsOnTheLiveCore) {
    SelftestRig r;
    r.sim->debug_reset(20260809);
    // The check writes through the real save service, so the service has to be switched to its
    // test files before the check runs. Otherwise the write would go to the player's save.
    const auto test_paths = [](SelftestRun& run) { run.env.save->use_test_paths(); };
    r.run({test_paths, _check_dojo_vollstaendig});
    EXPECT_EQ(lines_of(r.out.str()), (std::vector<std::string>{
                                         "  [ok] Dojo: die Gebäudeliste ist nicht leer (5)",
                                         "  [ok] Dojo: der Prüfstand setzt 5 verschiedene Stufen",
                                         "  [ok] Dojo: real save path was written",
                                         "  [ok] Dojo: real save path loads",
                                         "  [ok] Dojo: alle 5 Gebäude überleben den Neustart",
                                     }));
    // The check puts a core of its own behind the save service. If the service kept pointing there
    // afterwards, the next save would write the wrong game.
    EXPECT_EQ(r.save->core(), &r.sim->core());
    // The file holds the live game again, not the test stand's hundred million.
    std::ifstream in(r.user / "selftest_save.json");
    // Parsing runs with exceptions turned off, so a damaged file gives a value that is no object,
    // and the assertion stops the test before any field is read.
    const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.value("gold", int64_t{-1}), r.sim->core().gold);

    // An earlier file and a write that cannot replace it: the write line fails,
    // and the service still ends on the live core.
    SelftestRig stale;
    stale.sim->debug_reset(20260809);
    stale.save->use_test_paths();
    // The old file makes a bare "does it exist" test look successful, and the filled folder with
    // the temporary file's name blocks the real write. The check has to notice the blocked write
    // itself. The load and the buildings then fail as well, since "{}" holds no levels.
    std::ofstream(stale.user / "selftest_save.json") << "{}";
    fs::create_directories(stale.user / "selftest_save.json.tmp" / "held");
    stale.run({_check_dojo_vollstaendig});
    const std::vector<std::string> failed = stale.failed();
    ASSERT_GE(failed.size(), 3u) << stale.out.str();
    EXPECT_EQ(failed[0], "Dojo: real save path was written");
    EXPECT_EQ(failed[1], "Dojo: real save path loads");
    EXPECT_TRUE(failed[2].starts_with("Dojo: alle 5 Gebäude überleben den Neustart — fehlen: ")) << failed[2];
    EXPECT_EQ(stale.save->core(), &stale.sim->core());
}

// A league takes up one index more than it has waves, because its boss has a place of its own.
// With ten waves, the wood boss would be 11 and the first iron wave 12. An old record counted
// without the boss places, so 2 × 10 + 3 = 23 would move to 2 × 11 + 3 = 25.
TEST(SelftestProgression, TravelAndTheStageIndexHoldTheirRules) {
    SelftestRig r;
    r.run({_check_reisen});
    const std::vector<std::string> lines = lines_of(r.out.str());
    EXPECT_EQ(r.fails, 0) << r.out.str();
    ASSERT_EQ(lines.size(), 9u) << r.out.str();
    const int64_t p = r.sim->core().waves_per_league();
    EXPECT_EQ(lines[0], "  [ok] Stufenindex: Holz-Boss " + std::to_string(p + 1) + ", Eisen-Welle-1 " +
                            std::to_string(p + 2) + ", streng monoton");
    EXPECT_EQ(lines[5], "  [ok] Reisen: und der Stand bleibt dabei unverändert (2-3)");
    EXPECT_EQ(lines[8], "  [ok] Stufenindex: alter Rekord " + std::to_string(2 * p + 3) + " wird zu " +
                            std::to_string(2 * (p + 1) + 3) + " migriert");
}

// The line counts are fixed at nine and eight because a check that returned early could show no
// failure and still have tested too little. A new line in either check means a new number here.
TEST(SelftestProgression, EncountersAndTheBenchKeepTheirProgress) {
    SelftestRig r;
    r.run({_check_progression_encounters, _check_bench_preserves_progress});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    EXPECT_EQ(lines_of(r.out.str()).size(), 9u + 8u) << r.out.str();
}

TEST(SelftestProgression, BestTimesAreKeptOnlyForLiveFightsFromTheWavesStart) {
    SelftestRig r;
    r.run({_check_best_times});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    EXPECT_EQ(lines_of(r.out.str()).size(), 17u) << r.out.str();
}

// The second half empties the party through the door to the live core. The check must then stop at
// its first line with one failure, as without a fighter nobody can take a card or wear a blade.
TEST(SelftestProgression, AutoplayTakesTheCardAndWearsTheFreeBladeOrFailsWithoutAParty) {
    SelftestRig r;
    r.sim->debug_reset(20260809);
    r.run({_check_autoplay});
    const std::vector<std::string> lines = lines_of(r.out.str());
    ASSERT_EQ(lines.size(), 2u) << r.out.str();
    EXPECT_EQ(lines[0], "  [ok] Balancelauf: nimmt wartende Levelkarten");
    EXPECT_TRUE(lines[1].starts_with("  [ok] Balancelauf: legt gefundene Stücke an (")) << lines[1];

    SelftestRig empty;
    empty.sim->debug_reset(20260809);
    sim::CoreDoor::live(*empty.sim).party.clear();
    empty.run({_check_autoplay});
    EXPECT_EQ(lines_of(empty.out.str()), std::vector<std::string>{"  [FEHLER] Balancelauf: Truppe vorhanden"});
    EXPECT_EQ(empty.fails, 1);
}

// A null override means that none is given, and the marker beside the program decides. The marker
// ends in a line break, which must not become part of the path. An override with a path wins even
// where no marker lies, but a path to a folder that does not exist yields no tree.
TEST(SelftestSourceTree, MarkerAndOverride) {
    test::TempDir tmp;
    const fs::path tree = tmp / "tree";
    fs::create_directories(tree / "src" / "sim");
    const fs::path bin = tmp / "bin";
    fs::create_directories(bin);
    EXPECT_FALSE(platform::source_tree_from(bin, nullptr)) << "installed: no marker";
    std::ofstream(bin / std::string(platform::SOURCE_MARKER_NAME)) << tree.string() << "\n";
    EXPECT_EQ(platform::source_tree_from(bin, nullptr), tree);
    EXPECT_FALSE(platform::source_tree_from(bin, "none")) << "the override turns the tree off";
    EXPECT_EQ(platform::source_tree_from(tmp / "elsewhere", tree.string().c_str()), tree);
    EXPECT_FALSE(platform::source_tree_from(bin, (tmp / "no_tree").string().c_str()));
}

// Runs the whole table on the packaged data with a moving clock. It pins the frame of the output:
// two head lines at the start, then the replay line and the total as the last two.
TEST(SelftestRun, APassingRunPrintsEveryLineAndEndsWithZero) {
    SelftestRig r({}, true);
    ASSERT_EQ(r.run_all(), 0) << r.out.str();
    const std::vector<std::string> lines = lines_of(r.out.str());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "=== Selbsttest ===");
    EXPECT_EQ(lines[1], "  [build] steam=false web3=false mobile=false");
    EXPECT_EQ(lines[lines.size() - 2], "  [ok] Replay: keine Eingabe mitten im Takt (0)");
    EXPECT_EQ(lines.back(), "SELFTEST failures=0");
    EXPECT_TRUE(r.failed().empty());
    // Two hours away by the wall clock: a slow run may cross one more second
    // between writing the save's time and the catch-up reading it.
    const std::vector<std::string> offline = tools_test::lines_with(lines, "  Offline: 720");
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_TRUE(offline[0].rfind("  Offline: 7200 s abwesend", 0) == 0 ||
                offline[0].rfind("  Offline: 7201 s abwesend", 0) == 0)
        << offline[0];
    EXPECT_EQ(tools_test::lines_with(lines, "  Loadout: ").size(), 1u);
    // The run removes its own test files again (the pair, the rescue copies,
    // the broken file, the settings file) and never writes the player's save,
    // settings or lock: the user folder is left empty.
    EXPECT_FALSE(fs::exists(r.user / "selftest_save.json"));
    EXPECT_FALSE(fs::exists(r.user / "selftest_settings.cfg"));
    EXPECT_FALSE(fs::exists(r.user / "save_broken_test.json"));
    // This covers any leftover file, including ones not listed here. The separate checks around it
    // tell which file it was when the folder is not empty.
    EXPECT_TRUE(fs::is_empty(r.user));
    EXPECT_FALSE(fs::exists(r.user / "save.json"));
    EXPECT_FALSE(fs::exists(r.user / "settings.cfg"));
    EXPECT_FALSE(fs::exists(r.user / "instance.lock"));
    EXPECT_FALSE(fs::exists(r.user / std::string(SELFTEST_LOCK_NAME)));
}

// A broken folder must not end the run early. Every step still has its turn, the save lines fail
// by name and the total is printed as usual.
TEST(SelftestRun, AnUnwritableUserFolderFailsTheSaveLinesAndTheRunGoesOn) {
    SelftestRig r;
    // The folder is gone and a file holds its name: nothing can be written there.
    fs::remove_all(r.user);
    std::ofstream(r.user) << "not a folder";
    EXPECT_EQ(r.run_all(), 1);
    const std::vector<std::string> lines = lines_of(r.out.str());
    const std::vector<std::string> failed = r.failed();
    for (const char* label : {"Speicherdatei angelegt", "Speicherstand ist gültiges JSON", "Laden gelingt", "Gold erhalten",
                              "Ehre erhalten", "Kills erhalten", "Party is present in saved data", "Dojo erhalten"})
        EXPECT_NE(std::find(failed.begin(), failed.end(), label), failed.end()) << label;
    // The run reaches its end and counts every failed line.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "  [ok] Replay: keine Eingabe mitten im Takt (0)");
    // The total in the last line is compared with the number of failed lines found in the output,
    // so a failure that is printed but not counted, or the reverse, shows up here.
    EXPECT_EQ(lines.back(), "SELFTEST failures=" + std::to_string(failed.size()));
    EXPECT_NE(std::find(failed.begin(), failed.end(), "Sperre: _take() meldet Erfolg zurück"), failed.end());
}

// The lists stand in for what the view can draw. Three classes are left out of the first and
// lotus_burst out of the second, and the check must name exactly these. Keys that begin with an
// underscore are not attacks and are not reported as silent.
TEST(SelftestRun, CoverageNamesTheClassesAndPowerKindsWithoutAnEffect) {
    SelftestRig r;
    r.env.fx_classes = std::vector<std::string>{"klinge", "speer", "bogen", "waechter", "magier"};
    std::vector<std::string> kinds;
    for (const auto& [key, entry] : r.sim->core().d.balance()["power"]["attacks"].items())
        if (key != "lotus_burst" && !key.starts_with("_")) kinds.push_back(key);
    r.env.power_kinds = kinds;
    r.run({step_coverage});
    EXPECT_EQ(r.failed(), (std::vector<std::string>{
                              "Jede Klasse hat eine eigene Angriffswirkung — ohne: beam, feuer, frost",
                              "Jeder Power-Angriff hat eine eigene Wirkung (20) — stumm: lotus_burst",
                          }));
    // Without the view in the build both lines are skip lines, not passes.
    SelftestRig bare;
    // An unset list means that there is no view to ask, which is different from an empty list,
    // where the view exists but draws nothing. The unset one gives skip lines without a failure.
    bare.env.fx_classes.reset();
    bare.run({step_coverage});
    EXPECT_EQ(bare.fails, 0);
    EXPECT_EQ(tools_test::lines_with(lines_of(bare.out.str()), "  [SKIP] ").size(), 2u);
    EXPECT_TRUE(tools_test::lines_with(lines_of(bare.out.str()), "  [ok] ").empty());
}

// These checks work on cores of their own. The hash before and after shows that none of them
// reached into the live core, where a change would carry over into the steps that run later.
TEST(SelftestRun, PrivateCoreChecksLeaveTheLiveGameAsItWas) {
    // The loot check's chain holds the budgeted catch-up checks: a wall clock.
    SelftestRig r({}, true);
    r.sim->debug_reset(20260809);
    const std::string before = sim::state_hash(r.sim->core());
    r.run({_check_money_invariants, _check_power_release, _check_level_cards, _check_focus_target, _check_heal_choice,
           _check_downed_not_counted, _check_opening_march, _check_reinforcements, _check_formation_nach_klasse,
           _check_tod_und_wiederbelebung, _check_loot, _check_zaehler_steigen, _check_equip_preview});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    EXPECT_EQ(sim::state_hash(r.sim->core()), before);
}

// Unlike the checks before, this one works on the live core and has to tidy up after itself. The
// whole hash is not compared, because the foes are spawned anew; the balance, the wave and a
// filled field are what must hold.
TEST(SelftestRun, TheBossCheckPutsTheBalanceAndTheWaveBack) {
    SelftestRig r;
    r.sim->debug_reset(20260809);
    // The balance is held by value, so it keeps the old numbers even if the check changes the live
    // table. A reference would follow the change and the comparison would say nothing.
    const sim::Json balance = r.sim->core().d.balance();
    const int64_t wave = r.sim->core().wave;
    r.run({_check_boss_threat});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    EXPECT_EQ(r.sim->core().d.balance(), balance);
    EXPECT_EQ(r.sim->core().wave, wave);
    EXPECT_FALSE(r.sim->core().foes.empty()) << "a fresh spawn of the old wave";
}

// The lock checks use a lock file under a name of their own. A lock that already lies in the
// folder keeps its content, and the check's own file is gone afterwards.
TEST(SelftestRun, TheLockLinesLeaveThePlayersLockAlone) {
    SelftestRig r;
    std::ofstream(r.user / "instance.lock") << "31337";
    r.run({_check_stille_fehler});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    std::ifstream in(r.user / "instance.lock");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "31337");
    EXPECT_FALSE(fs::exists(r.user / std::string(SELFTEST_LOCK_NAME)));
}

TEST(SelftestRun, AnEarlierRunsFileDoesNotPassForAFailedWrite) {
    SelftestRig r;
    // An earlier run's test save, and a write that cannot replace it: the
    // temporary file's name is taken by a folder that is not empty.
    std::ofstream(r.user / "selftest_save.json") << "{}";
    fs::create_directories(r.user / "selftest_save.json.tmp" / "held");
    r.run({[](SelftestRun& run) { run.env.save->use_test_paths(); }, step_save_and_reload});
    const std::vector<std::string> failed = r.failed();
    ASSERT_FALSE(failed.empty()) << r.out.str();
    // The first failure must be the write line. If it passed because the old file exists, the
    // fault would first show at loading and point to the wrong place.
    EXPECT_EQ(failed.front(), "Speicherdatei angelegt");
    EXPECT_NE(std::find(failed.begin(), failed.end(), "Laden gelingt"), failed.end());
}

// A counter needs both a name in the table and a case with the same position in the switch. In the
// small text below, "waves" stands at position 1, which has no case, so only "kills" at 0 and
// "honor" at 2 remain.
TEST(SelftestCounters, TheScanReadsTheCoresCountersFromTheSourceTree) {
    const std::optional<std::string> text = source_text(QV_SOURCE_DIR, "sim_core");
    ASSERT_TRUE(text);
    const std::vector<std::string> known = known_counters(*text);
    EXPECT_EQ(known.size(), 20u);
    EXPECT_EQ(known.front(), "kills");
    EXPECT_EQ(known.back(), "best_stage");
    // A name whose case is missing from the switch is no counter.
    const std::string small = "STAT_NAMES = {\"kills\", \"waves\", \"honor\"};\n"
                              "int64_t SimCore::_stat_at(int index) const {\n    switch (index) {\n"
                              "        case 0: return kills;\n        case 2: return honor;\n    }\n}\n";
    EXPECT_EQ(known_counters(small), (std::vector<std::string>{"kills", "honor"}));
    EXPECT_TRUE(known_counters("no table here").empty());
    // An unknown key gives an empty list and no error, so a caller has to look at the size. The
    // floor of fifty files below guards against a key that quietly finds almost nothing.
    EXPECT_TRUE(source_files(QV_SOURCE_DIR, "unknown").empty());
    EXPECT_GT(source_files(QV_SOURCE_DIR, "core").size(), 50u);
}

// The check reads the core's source to see which counters grow, so it needs the source root. The
// lower bound of ten lines makes sure that it really went through the achievements.
TEST(SelftestCounters, EveryAchievementCountsOnACounterThatGrows) {
    SelftestRig r;
    r.env.source_root = fs::path(QV_SOURCE_DIR);
    r.run({_check_ziele_zaehlen_auf_echten_feldern});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    EXPECT_GE(tools_test::lines_with(lines_of(r.out.str()), "  [ok] Ziele: `").size(), 10u);
    // A packaged build prints nothing.
    SelftestRig packaged;
    packaged.run({_check_ziele_zaehlen_auf_echten_feldern});
    EXPECT_TRUE(packaged.out.str().empty());
}

// Broken copies of the data: each turns exactly its lines into failures.
TEST(SelftestFixtures, EachBrokenValueFailsExactlyItsLines) {
    using J = nlohmann::json;
    // One row is one edit, the checks that should notice it and the full list of labels that must
    // fail. An empty list marks the two rows whose labels carry computed parts; the loop below
    // treats those by name.
    struct Row {
        const char* what;
        std::function<void(spine_test::OverlaySource&)> edit;
        std::vector<std::function<void(SelftestRun&)>> steps;
        std::vector<std::string> failing;
    };
    // Wraps an edit of the balance file. The inner lambda copies the function it is given, since
    // the parameter is gone by the time the rig applies the edit.
    const auto balance = [](std::function<void(J&)> f) {
        return [f](spine_test::OverlaySource& s) { s.edit("data/balance.json", f); };
    };
    // The lists are complete, so a row also fails when its edit breaks more lines than named. One
    // value can break several: without its ranged flag, the bow loses its setback, and the class
    // line falls together with all four place lines.
    const std::vector<Row> rows = {
        {"equal neighbouring unlock costs",
         [](spine_test::OverlaySource& s) {
             // The index starts at zero, so entry 6 is the seventh hero, named "Held 7" in the
             // label. Equal prices count as a fall, because the costs have to rise from each hero
             // to the next.
             s.edit("data/heroes.json", [](J& j) { j["heroes"][6]["unlock_cost"] = j["heroes"][5]["unlock_cost"]; });
         },
         {_check_kader_dauert_monate},
         {}},
        {"auto revive cap 25", balance([](J& b) { b["economy"]["auto_revive_cap"] = 25; }),
         {_check_tod_und_wiederbelebung},
         {"Tod: der Vorrat ist gedeckelt (25, Ebrinth sagte hoechstens 20)"}},
        {"stalemate retreat after one defeat", balance([](J& b) { b["combat"]["wipe_stuck_retreat"] = 1; }),
         {_check_tod_und_wiederbelebung},
         {"Tod: Patt-Rueckzug braucht mehrere Niederlagen (1)"}},
        {"bogen not ranged",
         [](spine_test::OverlaySource& s) { s.edit("data/classes.json", [](J& j) { j["bogen"]["ranged"] = false; }); },
         {_check_formation_nach_klasse},
         {"Formation: `bogen` gilt als Fernkampf, `klinge` nicht",
          "Formation: Platz 0 — Bogen 60 steht hinter Klinge 60 (0 zurueck)",
          "Formation: Platz 1 — Bogen 53 steht hinter Klinge 53 (0 zurueck)",
          "Formation: Platz 2 — Bogen 46 steht hinter Klinge 46 (0 zurueck)",
          "Formation: Platz 3 — Bogen 39 steht hinter Klinge 39 (0 zurueck)"}},
        {"no ranged setback", balance([](J& b) { b["field"]["ranged_setback"] = 0; }),
         {_check_formation_nach_klasse},
         {"Formation: der Rueckversatz steht in balance.json (0)"}},
        {"an achievement on an unknown stat",
         [](spine_test::OverlaySource& s) {
             // Both checks look at this achievement from different sides: one compares the name
             // with the known counters, the other asks whether it can be reached at all. So one
             // wrong name gives two failures.
             s.edit("data/achievements.json", [](J& j) { j["achievements"][0]["stat"] = "unfug"; });
         },
         {_check_zaehler_steigen, [](SelftestRun& run) {
              run.env.source_root = fs::path(QV_SOURCE_DIR);
              _check_ziele_zaehlen_auf_echten_feldern(run);
          }},
         {}},
        {"offline without max_hours", balance([](J& b) { b["offline"].erase("max_hours"); }),
         {_check_offline_deckel},
         {"Offline: balance.json hat einen offline-Block mit max_hours"}},
        {"a dojo building without effect", balance([](J& b) { b["dojo"]["buildings"]["schmiede"]["per_level"] = 0.0; }),
         {_check_jedes_dojo_gebaeude_wirkt},
         {"Dojo: jedes Gebäude ändert bei Stufe 10 etwas (5 geprüft) — OHNE WIRKUNG: schmiede"}},
        {"one slot's tier multiplier 1.0", balance([](J& b) { b["equipment"]["slots"]["blade"]["mult"] = 1.0; }),
         {_check_jeder_ausruestungsplatz_wirkt},
         {"Ausrüstung: jede Stufe bringt mehr als die vorige (75 Stufen) — 14 ohne Gegenwert: blade Stufe 0→1 bleibt bei "
          "4.00, blade Stufe 1→2 bleibt bei 4.00, blade Stufe 2→3 bleibt bei 4.00"}},
        {"a single encounter per wave", balance([](J& b) { b["progression"]["encounters_per_wave"] = 1; }),
         {_check_progression_encounters},
         {"Progression: configured campaign pacing uses repeated encounters"}},
        {"foe damage scale 1.0", balance([](J& b) { b["combat"]["foe_damage_scale"] = 1.0; }),
         {_check_progression_encounters},
         {"Progression: longer regular fights preserve the measured damage budget"}},
        {"a hero named Tessul",
         [](spine_test::OverlaySource& s) { s.edit("data/heroes.json", [](J& j) { j["heroes"][2]["name"] = "Tessul"; }); },
         {_check_namen_kommen_aus_der_tabelle},
         {"Namen: no retired display names remain — noch da: Tessul"}},
        {"boss cooldown equal to the foe cooldown",
         balance([](J& b) { b["combat"]["boss_attack_cooldown"] = b["combat"]["foe_attack_cooldown"]; }),
         {_check_boss_threat},
         {"Bosstakt kommt aus den Daten (1.20 s, Wache 1.20 s)"}},
    };
    for (const Row& row : rows) {
        // A new rig for each row keeps the edits apart; on a shared one, the failures of earlier
        // rows would pile up.
        SelftestRig r(row.edit);
        r.run(row.steps);
        std::vector<std::string> failed = r.failed();
        // The special rows are picked by their description, so a changed description in the table
        // has to be changed here too. Otherwise the row is compared with its empty list and fails.
        if (std::string(row.what) == "equal neighbouring unlock costs") {
            // The fall names the hero; the price plan then misses that hero's cost.
            ASSERT_EQ(failed.size(), 2u) << r.out.str();
            EXPECT_EQ(failed[0].rfind("Kader: die Preise steigen durchweg (1 Abfaelle: ", 0), 0u) << failed[0];
            EXPECT_EQ(failed[1].rfind("Kader: alle 26 Preise folgen der gemessenen Kurve — Held 7: ", 0), 0u) << failed[1];
        } else if (std::string(row.what) == "an achievement on an unknown stat") {
            ASSERT_EQ(failed.size(), 2u) << r.out.str();
            EXPECT_EQ(failed[0], "Zähler: jedes Ziel zeigt auf einen bekannten Zähler — unbekannt: unfug");
            EXPECT_EQ(failed[1].rfind("Ziele: alle ", 0), 0u) << failed[1];
            EXPECT_NE(failed[1].find(" — UNERREICHBAR (1): "), std::string::npos) << failed[1];
        } else {
            EXPECT_EQ(failed, row.failing) << row.what << "\n" << r.out.str();
        }
        // Holds for all rows: the counter of the run and the failure lines in the output must
        // agree.
        EXPECT_EQ(r.fails, static_cast<int>(failed.size())) << row.what;
    }
}

// ---- Save, settings, item wearers and weapon colours

TEST(SelftestStorage, TheChecksPassOnTheirOwnFilesAndEndOnTheLiveCore) {
    // Runs the four storage checks one after another on one rig, because each has to leave the
    // services in a state the next can use.
    SelftestRig r;
    r.sim->debug_reset(20260809);
    const std::string before = sim::state_hash(r.sim->core());
    r.run({_check_traeger_beim_laden_erster_held, _check_namen_kommen_aus_der_tabelle, _check_sicherungskopie,
           _check_einstellungen});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    const std::vector<std::string> lines = lines_of(r.out.str());
    EXPECT_EQ(tools_test::lines_with(lines, "  [ok] Träger: ").size(), 5u);
    EXPECT_EQ(tools_test::lines_with(lines, "  [ok] Namen: ").size(), 7u) << r.out.str();
    EXPECT_EQ(tools_test::lines_with(lines, "  [ok] Sicherung: ").size(), 9u);
    EXPECT_EQ(tools_test::lines_with(lines, "  [ok] Einstellungen: ").size(), 3u);
    // The groups above add up to 5 + 7 + 9 + 3 = 24, so there is no room for a skip line or a line
    // under another heading.
    EXPECT_EQ(lines.size(), 24u);
    EXPECT_EQ(sim::state_hash(r.sim->core()), before);
    // The save service is back on the live core, its test pair deleted; the
    // settings stay on their emptied test file; the player's files untouched.
    EXPECT_EQ(r.save->core(), &r.sim->core());
    EXPECT_EQ(r.save->backup_path(), r.user / "selftest_save.bak.json");
    EXPECT_FALSE(fs::exists(r.user / "selftest_save.json"));
    EXPECT_FALSE(fs::exists(r.user / "selftest_save.bak.json"));
    EXPECT_EQ(r.settings->path(), r.user / "selftest_settings.cfg");
    // A pending change would be written later, after the check has cleared its file, and bring it
    // back with test values.
    EXPECT_FALSE(r.settings->is_dirty());
    // The fallback comes back, which shows that no test volume is left in the settings.
    EXPECT_DOUBLE_EQ(r.settings->get_real("audio/sfx", 0.5), 0.5);
    EXPECT_FALSE(fs::exists(r.user / "save.json"));
    EXPECT_FALSE(fs::exists(r.user / "settings.cfg"));
}

TEST(SelftestStorage, AnEarlierRunsFilesDoNotPassForFailedWrites) {
    SelftestRig r;
    // An earlier run's files, good ones, and writes that cannot replace them:
    // each temporary file's name is taken by a folder that is not empty.
    std::ofstream(r.user / "selftest_save.json") << "{\"gold\": 0}";
    std::ofstream(r.user / "selftest_save.bak.json") << "{\"gold\": 0}";
    fs::create_directories(r.user / "selftest_save.json.tmp" / "held");
    std::ofstream(r.user / "selftest_settings.cfg") << "; Quorvanth settings\n[arena]\naudio/sfx=0.33\n; end\n";
    fs::create_directories(r.user / "selftest_settings.cfg.tmp" / "held");
    r.run({_check_sicherungskopie, _check_einstellungen});
    const std::vector<std::string> failed = r.failed();
    ASSERT_GE(failed.size(), 3u) << r.out.str();
    EXPECT_EQ(failed.front(), "Sicherung: beide Dateien geschrieben");
    EXPECT_NE(std::find(failed.begin(), failed.end(), "Einstellungen: Datei geschrieben und lesbar"), failed.end());
    // The old file holds 0.33, a value that reads well but comes from an earlier run. The check
    // must report -1, its sign for "not read", instead of passing that old value off as its own.
    EXPECT_NE(std::find(failed.begin(), failed.end(), "Einstellungen: der Wert steht drin (-1)"), failed.end());
    EXPECT_EQ(r.save->core(), &r.sim->core());
}

// A service that is absent counts as a failure and not as a skip, because the program is expected
// to have both. Each check stops after that line, before it would use the null pointer.
TEST(SelftestStorage, WithoutTheServicesEachCheckSaysSoAndFails) {
    SelftestRig r;
    r.env.save = nullptr;
    r.env.settings = nullptr;
    r.run({_check_sicherungskopie, _check_einstellungen});
    EXPECT_EQ(r.failed(), (std::vector<std::string>{"Sicherung: der Speicherdienst ist da",
                                                    "Einstellungen: der Einstellungsdienst ist da"}));
}

TEST(SelftestStorage, WeaponColoursPerTierAndTheirSourceScan) {
    const std::vector<std::string> five = {"8a6a44", "9aa0a6", "cfd6dd", "e8eef5", "f4d97a"};
    // Imitates the lookup of the fighter with its limits at both ends: with five colours, tier 7
    // gives the last one and tier -1 the first. The list is copied into the lambda, so it may be a
    // temporary. It must not be empty, as the upper limit would then lie below the lower one.
    const auto clamped = [](std::vector<std::string> list) {
        return [list](int t) { return list[static_cast<std::size_t>(std::clamp(t, 0, static_cast<int>(list.size()) - 1))]; };
    };
    struct Row {
        const char* what;
        WeaponColours colours;
        std::vector<std::string> failing;
    };
    // Each row breaks one rule and names the lines that must fall. With a colour short, only the
    // line that compares colours with tiers fails: the four that remain differ from each other and
    // the ends still fall back.
    const std::vector<Row> rows = {
        {"as drawn", {five, clamped(five)}, {}},
        {"two tiers alike",
         {five, clamped({"8a6a44", "9aa0a6", "9aa0a6", "e8eef5", "f4d97a"})},
         {"Waffe: alle Stufen unterscheidbar (4 von 5 Farben verschieden)"}},
        {"no fall-back at the ends",
         {five, [five](int t) { return t >= 0 && t < 5 ? five[static_cast<std::size_t>(t)] : std::string("ffffff"); }},
         {"Waffe: Stufe über dem Deckel fällt auf die höchste zurück",
          "Waffe: negative Stufe fällt auf die unterste zurück"}},
        {"a colour short",
         {{five.begin(), five.end() - 1}, clamped({five.begin(), five.end() - 1})},
         {"Waffe: eine Farbe je Materialstufe (4 Farben, 5 Stufen)"}},
    };
    for (const Row& row : rows) {
        SelftestRig r;
        r.env.source_root = fs::path(QV_SOURCE_DIR);
        r.env.weapon_colours = row.colours;
        r.run({_check_waffenstufen});
        // Four lines judge the colours and the fifth is the source scan, which explains why the
        // packaged run below has four. The number also shows that a failed colour line does not
        // end the check.
        EXPECT_EQ(lines_of(r.out.str()).size(), 5u) << row.what << "\n" << r.out.str();
        EXPECT_EQ(r.failed(), row.failing) << row.what << "\n" << r.out.str();
    }
    // A packaged build stops before the scan; without the view it is a skip line.
    SelftestRig packaged;
    packaged.env.weapon_colours = WeaponColours{five, clamped(five)};
    packaged.run({_check_waffenstufen});
    EXPECT_EQ(lines_of(packaged.out.str()).size(), 4u);
    EXPECT_EQ(packaged.fails, 0);
    SelftestRig bare;
    bare.run({_check_waffenstufen});
    EXPECT_EQ(lines_of(bare.out.str()),
              (std::vector<std::string>{"  [SKIP] Waffenstufen: not built yet (the fighter's weapon colours)"}));

    // The scan: the effect must take the tier and colour with it, and be called with it.
    const std::string good = "void Fighter::draw(Canvas& c, int blade_tier) {\n"
                             "    if (trail) draw_fx(c, f,\n        opt.blade_tier);\n}\n"
                             "void Fighter::draw_fx(Canvas& c, double f, int blade_tier) {\n"
                             "    const Color glow = glow_of(col, waffen_farbe(blade_tier), fade);\n}\n";
    EXPECT_TRUE(weapon_tier_reaches_effect(good));
    // Swaps the first place where the text occurs in a fresh copy. If the text is not found,
    // replace throws, so a pattern that no longer matches the sample cannot pass as an unchanged
    // test.
    const auto edited = [&good](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The tier has to pass through three links: the caller hands it over, the effect takes it as a
    // parameter and the colour is looked up with it. Each of these edits cuts one link and leaves
    // the other two whole.
    EXPECT_FALSE(weapon_tier_reaches_effect(edited("waffen_farbe(blade_tier)", "waffen_farbe(0)")));
    EXPECT_FALSE(weapon_tier_reaches_effect(edited("opt.blade_tier", "0")));
    EXPECT_FALSE(weapon_tier_reaches_effect(edited("double f, int blade_tier)", "double f)")));
    // A commented-out colour is no colour.
    EXPECT_FALSE(weapon_tier_reaches_effect(
        edited("    const Color glow = glow_of(col, waffen_farbe(blade_tier), fade);",
               "    // const Color glow = glow_of(col, waffen_farbe(blade_tier), fade);")));
    EXPECT_FALSE(weapon_tier_reaches_effect("no drawing here"));
    // The samples prove the scan, and this last step applies it to the real fighter source. The
    // assertion comes first because the text is empty when no file is found.
    const std::optional<std::string> real = source_text(QV_SOURCE_DIR, "fighter");
    ASSERT_TRUE(real);
    EXPECT_TRUE(weapon_tier_reaches_effect(*real));
}

// The trailer's frame format: a strip at least 3 : 1 wide with even sides.
TEST(TrailerFormat, WideStripWithEvenSides) {
    struct Row {
        int w;
        int h;
        std::vector<std::string> lines;
    };
    // The two rules are judged apart, so an odd side does not spoil the strip line. 1920 / 601 is
    // 3.19 and still wide enough, while 1920 / 700 is 2.74 and too narrow. A height of zero is
    // divided as if it were one, which gives 1920.00 instead of a division by zero.
    const std::vector<Row> rows = {
        {1920, 600, {"  [ok] Trailer: breiter Streifen wie das Spiel (3.20:1)", "  [ok] Trailer: gerade Kantenlängen (1920×600)"}},
        {1920, 700,
         {"  [FEHLER] Trailer: breiter Streifen wie das Spiel (2.74:1)", "  [ok] Trailer: gerade Kantenlängen (1920×700)"}},
        {1921, 600,
         {"  [ok] Trailer: breiter Streifen wie das Spiel (3.20:1)", "  [FEHLER] Trailer: gerade Kantenlängen (1921×600)"}},
        {1920, 601,
         {"  [ok] Trailer: breiter Streifen wie das Spiel (3.19:1)", "  [FEHLER] Trailer: gerade Kantenlängen (1920×601)"}},
        {1920, 0, {"  [ok] Trailer: breiter Streifen wie das Spiel (1920.00:1)", "  [ok] Trailer: gerade Kantenlängen (1920×0)"}},
    };
    for (const Row& r : rows) {
        tools_test::LiveGame game;
        std::ostringstream out, err;
        ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
        _check_trailer_format(c, r.w, r.h);
        EXPECT_EQ(tools_test::lines_of(out.str()), r.lines) << r.w << "x" << r.h;
    }
    // The self-check's row runs the program's own format.
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    // Called without a size, the check takes the format the program itself records in, so a change
    // of that format to a narrow or odd one fails here.
    _check_trailer_format(c);
    EXPECT_EQ(c.fails, 0) << out.str();
}

}  // namespace
}  // namespace qv::tools
