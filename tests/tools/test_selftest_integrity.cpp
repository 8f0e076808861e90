// The data-integrity checks of the self-check: the source scans on small
// trees written by the tests, the numbered findings on a real test save, and
// broken copies of the data that turn exactly their lines into failures.
#include <gtest/gtest.h>

#include <fstream>

#include "selftest_rig.h"
#include "tools/integrity_scan.h"
#include "tools/selftest.h"
#include "tools_support.h"

namespace qv::tools {
namespace {

namespace fs = std::filesystem;
using tools_test::lines_of;
using tools_test::lines_with;

// Missing parent directories are created first, since opening an output stream does not create
// them. Binary mode keeps the newlines of the raw strings as written on every platform. The stream
// is a temporary, so the file is flushed and closed before the function returns and a scan can
// read it at once.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A tree with ten listed paths (one not in balance.json), a card multiplier
// resolved by its literal callers, a composed read whose suffix is only ever
// a variable, one on a name that is no parameter, and comment lines that
// would add reads and a caller if they were read.
fs::path balance_tree(const fs::path& root) {
    // The expected total of 13 paths starts here with the ten active rows. cards.cpp adds
    // power/card_blade and power/card_ki, and bonus.cpp adds party/max_size. The last active row,
    // gibt_es/nicht, is there to be reported as missing from balance.json.
    write(root / "src/sim/paths.h", R"(inline constexpr BalanceDefault BALANCE_DEFAULTS[] = {
    {"tick/hz",                   20.0, false, "driver"},
    {"tick/max_catchup_seconds",  0.25, false, "driver"},
    {"hero/xp_base",              18.0, false, "hero stats"},
    {"hero/xp_growth",            1.32, false, "hero stats"},
    {"combat/crit_multiplier",    2.2,  false, "combat"},
    {"combat/damage_variance",    0.1,  false, "combat"},
    {"field/melee_range",         9.0,  false, "combat"},
    {"field/ranged_range",        34.0, false, "combat"},
    // {"im/kommentar/zeile",     1.0,  false, "combat"},
    {"offline/efficiency",        0.5,  false, "offline"},
    {"gibt_es/nicht",             1.0,  false, "nowhere"},
};
)");
    // The key depends on the parameter kind, so the concrete paths can only come from the calls
    // that pass "blade" and "ki". The guard call is commented out, and power/card_guard must
    // therefore stay out of the result.
    write(root / "src/sim/cards.cpp", R"(double Core::_card_mult(const Hero& h, std::string_view kind) const {
    const std::optional<BalanceKey> key = bal::card_key(kind);
    return key ? d.b(*key) : 1.0;
}
double Core::total(const Hero& h) const { return _card_mult(h, "blade") * _card_mult(h, "ki"); }
//     _card_mult(h, "guard");
)");
    // Neither composed read here can be resolved. The only caller of bonus passes kind_of(0) and
    // no literal, so the read is reported as the prefix plus the parameter name, power/card_kind.
    // The one in local joins a local variable and is reported by that name alone, even though the
    // variable holds a literal.
    write(root / "src/view/bonus.cpp", R"(double View::bonus(const std::string& kind) const { return d.b("power/card_" + kind, 0.0); }
double View::sum() const { return bonus(kind_of(0)) + d.bi("party/max_size", 4); }
    // d.b("kommentar/pfad", 1.0);
void View::local() { const std::string suffix = "x"; use(d.b("power/bonus_" + suffix, 0.0)); }
)");
    return root;
}

TEST(SelftestIntegrityScan, BalanceReadsOfASmallTree) {
    test::TempDir tmp;
    const BalanceReadScan scan = scan_balance_reads(balance_tree(tmp / "tree"));
    EXPECT_EQ(scan.files, 3);
    EXPECT_EQ(scan.paths, (std::set<std::string>{"combat/crit_multiplier", "combat/damage_variance", "field/melee_range",
                                                 "field/ranged_range", "gibt_es/nicht", "hero/xp_base", "hero/xp_growth",
                                                 "offline/efficiency", "party/max_size", "power/card_blade",
                                                 "power/card_ki", "tick/hz", "tick/max_catchup_seconds"}));
    // Three composed reads are counted: the one in _card_mult, which is resolved, and the two in
    // bonus.cpp, which are not. Resolution is counted per read and not per path, so blade and ki
    // together count as one.
    EXPECT_EQ(scan.composed, 3);
    EXPECT_EQ(scan.resolved, 1);
    EXPECT_EQ(scan.unresolved,
              (std::vector<std::string>{"src/view/bonus.cpp:power/card_kind", "src/view/bonus.cpp:suffix"}));

    // A path must lead key by key through records; the end may be anything.
    const std::string balance = R"({"tick": {"hz": 20, "max_catchup_seconds": 0.25}, "hero": {"xp_base": 18}})";
    // "tick" is accepted although it ends on a record. "tick/hz/deeper" is missing because hz is
    // the number 20 and cannot be entered. The result is in alphabetical order, not in the order
    // of the argument.
    EXPECT_EQ(missing_balance_paths({"tick/hz", "tick", "tick/hz/deeper", "hero/xp_growth", "power/card_ki"}, balance),
              (std::vector<std::string>{"hero/xp_growth", "power/card_ki", "tick/hz/deeper"}));
}

TEST(SelftestIntegrityScan, TheBalanceCheckListsUnresolvedReadsAndMissingPaths) {
    test::TempDir tmp;
    SelftestRig r;
    r.env.source_root = balance_tree(tmp / "tree");
    // The paths come from the small tree, but they are looked up in the rig's packaged data. The
    // expected lines therefore also need the other twelve paths to exist in the packaged
    // balance.json; removing one there changes this test.
    r.run({_check_balance_pfade_existieren});
    EXPECT_EQ(lines_of(r.out.str()),
              (std::vector<std::string>{
                  "  [ok] Balance: Pfade im Quelltext gefunden (13 in 3 Dateien)",
                  "  [ok] Balance: zusammengesetzte Pfade gefunden (3), aufgeloest (1)",
                  "  [FEHLER] Balance: 2 zusammengesetzte Pfade unaufgeloest — src/view/bonus.cpp:power/card_kind, "
                  "src/view/bonus.cpp:suffix",
                  "  [FEHLER] Balance: alle 13 gelesenen Pfade stehen in balance.json — FEHLEN (1): gibt_es/nicht",
              }));
    EXPECT_EQ(r.fails, 2);

    // Fewer than ten paths: the walk through balance.json is not made.
    test::TempDir small;
    write(small / "src/a.cpp", "double f() { return d.b(\"tick/hz\", 20.0); }\n");
    SelftestRig few;
    few.env.source_root = small.path();
    few.run({_check_balance_pfade_existieren});
    EXPECT_EQ(few.failed(), (std::vector<std::string>{"Balance: Pfade im Quelltext gefunden (1 in 1 Dateien)",
                                                      "Balance: zusammengesetzte Pfade gefunden (0), aufgeloest (0)"}));
    // Two failures and one passing line. A fourth line would mean that the lookup in balance.json
    // had run after all.
    EXPECT_EQ(lines_of(few.out.str()).size(), 3u);

    // A packaged build has no sources: nothing is printed.
    SelftestRig packaged;
    packaged.run({_check_balance_pfade_existieren});
    EXPECT_TRUE(packaged.out.str().empty());
}

TEST(SelftestIntegrityScan, FlagLiteralsAndSecondFlagLists) {
    // Only names made of lower-case letters count: the inner hyphen, the capital and the digit
    // each rule a literal out. --mem occurs twice but is returned once, and the result is sorted.
    EXPECT_EQ(flag_literals(R"(a("--selftest"); b("--asset-selftest"); c("--mem"); d("--Gross"); e("--x1"); f("--mem"))"),
              (std::vector<std::string>{"--mem", "--selftest"}));

    test::TempDir tmp;
    const fs::path tree = tmp / "tree";
    // Only the both[] line is a finding here. The condition names two flags without a braced list,
    // the commented array is skipped, and the last row holds just one flag beside its mode.
    write(tree / "src/app/root.cpp", R"(// "--kommentar" counts as a flag of the root object too
    if (args.has("--selftest") || args.has("--mem")) run();
    const char* both[] = {"--eins", "--zwei"};
    // const char* also[] = {"--drei", "--vier"};
    {"--offlinevergleich", Mode::Offline},
)");
    // Four shapes of a list: a declaration, a braced argument, the closing line of a list opened
    // elsewhere, and a bare list. In the findings the leading blanks are gone and the text is cut
    // after 52 characters, which is why the long name ends at "eine".
    write(tree / "src/tools/long.cpp", R"(const std::vector<std::string> viele_flaggen_in_einer_langen_zeile = {"--alpha", "--beta"};
run({"--gamma", "--delta"});
    "--epsilon", "--zeta"};
{"--eta", "--theta"}
)");
    // The second line has the same shape as the reported --epsilon line, yet no finding is
    // expected. The file still counts among the three scanned.
    write(tree / "src/services/settings.h", R"(    static constexpr std::array<std::string_view, 3> MARKETING_ARGS = {
        "--screenshot", "--trailer", "--kapsel"};
)");
    // The list would be a finding elsewhere. Under a directory whose name starts with a dot it is
    // neither reported nor counted as a file.
    write(tree / "src/.hidden/x.cpp", R"(const char* x[] = {"--versteckt", "--auch"};)");

    const FlagListScan scan = scan_second_flag_lists(tree);
    EXPECT_EQ(scan.files, 3);
    // In the order of the files' paths (src/app before src/tools).
    EXPECT_EQ(scan.offenders, (std::vector<std::string>{
                                  "root.cpp: const char* both[] = {\"--eins\", \"--zwei\"};",
                                  "long.cpp: const std::vector<std::string> viele_flaggen_in_eine",
                                  "long.cpp: run({\"--gamma\", \"--delta\"});",
                                  "long.cpp: \"--epsilon\", \"--zeta\"};",
                                  "long.cpp: {\"--eta\", \"--theta\"}",
                              }));

    SelftestRig r;
    r.env.source_root = tree;
    r.run({_check_kein_werkzeug_schreibt});
    // The 16 flags match the eight in root.cpp, including those on comment lines, plus the eight
    // in long.cpp. The scan returns five offenders, but the failure line prints only the first
    // three, joined by " | ".
    EXPECT_EQ(lines_of(r.out.str()),
              (std::vector<std::string>{
                  "  [ok] Werkzeuglauf: eine Flagge macht den Lauf zum Werkzeug",
                  "  [ok] Werkzeuglauf: ein Start ohne Argumente ist ein echtes Spiel",
                  "  [ok] Werkzeuglauf: jede der 16 Flaggen gilt als Werkzeug",
                  "  [FEHLER] Werkzeuglauf: keine zweite Flaggenliste (3 Dateien) — root.cpp: const char* both[] = "
                  "{\"--eins\", \"--zwei\"}; | long.cpp: const std::vector<std::string> viele_flaggen_in_eine | "
                  "long.cpp: run({\"--gamma\", \"--delta\"});",
              }));
    EXPECT_EQ(r.fails, 1);
}

TEST(SelftestIntegrityScan, TheToolRunCheckWithoutEnoughToScan) {
    test::TempDir tmp;
    const fs::path few = tmp / "few";
    write(few / "src/app/a.cpp", "run(\"--eins\"); run(\"--zwei\");\n");
    const fs::path none = tmp / "none";
    fs::create_directories(none);
    struct Row {
        std::optional<fs::path> root;
        std::string last;
    };
    // The last two rows expect the same sentence with opposite results. An existing source root
    // without any flags is a failure, while no source root at all is the normal state of a
    // packaged build and passes. With two flags the check reports itself blind instead of passing
    // on too little material.
    const std::vector<Row> rows = {
        {few, "  [FEHLER] Werkzeuglauf: BLIND — nur 2 Flaggen gefunden"},
        {none, "  [FEHLER] Werkzeuglauf: Flaggenliste nur im Quellstand prüfbar (Bytecode im Build)"},
        {std::nullopt, "  [ok] Werkzeuglauf: Flaggenliste nur im Quellstand prüfbar (Bytecode im Build)"},
    };
    for (const Row& row : rows) {
        SelftestRig r;
        r.env.source_root = row.root;
        r.run({_check_kein_werkzeug_schreibt});
        const std::vector<std::string> lines = lines_of(r.out.str());
        ASSERT_EQ(lines.size(), 3u) << r.out.str();
        EXPECT_EQ(lines[2], row.last);
    }
}

TEST(SelftestIntegrityScan, TheProgramsOwnSourcesPassBothScans) {
    const BalanceReadScan scan = scan_balance_reads(QV_SOURCE_DIR);
    // The call to front() is evaluated only when the expectation fails, and then the list has at
    // least one entry.
    EXPECT_TRUE(scan.unresolved.empty()) << scan.unresolved.front();
    // An empty unresolved list would also come from a scan that read nothing. A resolved read and
    // the named paths below rule that out.
    EXPECT_GE(scan.resolved, 1);
    for (const char* path : {"power/card_blade", "power/card_guard", "power/card_ki", "tick/max_catchup_seconds"})
        EXPECT_TRUE(scan.paths.contains(path)) << path;
    SelftestRig r;
    r.env.source_root = fs::path(QV_SOURCE_DIR);
    r.run({_check_kein_werkzeug_schreibt});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    // Zero failures alone would also fit a run without a source root, which passes after three
    // lines. The fourth line shows that the list scan really ran.
    EXPECT_EQ(lines_of(r.out.str()).size(), 4u);
}

// The test save as the runner makes it, then the numbered findings.
void save_then_codex(SelftestRun& run) {
    // The order matters: the test paths must be set before anything is saved, and the save must
    // exist before the findings read it. The "--" line separates the output of the save step from
    // the findings, and codex_lines cuts there.
    run.env.save->use_test_paths();
    step_save_and_reload(run);
    run.c.out << "--\n";
    _check_codex_findings(run);
}

std::vector<std::string> codex_lines(SelftestRig& r) {
    const std::vector<std::string> all = lines_of(r.out.str());
    const auto mark = std::find(all.begin(), all.end(), "--");
    // Without the separator the result is empty, so a size check in the caller fails and the
    // iterator is never moved past the end.
    return mark == all.end() ? std::vector<std::string>{} : std::vector<std::string>(mark + 1, all.end());
}

TEST(SelftestCodex, TheFindingsHoldOnTheTestSaveFromTheSourceTree) {
    SelftestRig r;
    r.env.source_root = fs::path(QV_SOURCE_DIR);
    r.run({save_then_codex});
    EXPECT_EQ(r.fails, 0) << r.out.str();
    const std::vector<std::string> lines = codex_lines(r);
    // 13 lines of its own, 4 balance lines, the counter scan's 22.
    ASSERT_EQ(lines.size(), 13u + 4u + 22u) << r.out.str();
    // rfind with position 0 tests for a prefix, so the rest of the container list may change
    // freely. The count may not: 24 is the sum of the 22 rejected and 2 tolerated on the next
    // line.
    EXPECT_EQ(lines[0].rfind("  [ok] Fund 2: Behälter im Spielstand gefunden (24: attempt_gems, attempt_loot, ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "  [ok] Fund 2: Behälter als Zahl — 22 abgelehnt, 2 geduldet");
    EXPECT_EQ(lines[7], "  [ok] Fund 9: Taktrate stimmt mit balance.json überein");
    EXPECT_EQ(lines[8].rfind("  [ok] Balance: Pfade im Quelltext gefunden (", 0), 0u) << lines[8];
    EXPECT_EQ(lines[12].rfind("  [ok] Ziele: Zählfelder im Kern gefunden (", 0), 0u) << lines[12];
    EXPECT_EQ(lines[34], "  [ok] Fund 6: keine negativen Belohnungen bei Ehre 60");
    EXPECT_EQ(lines[37].rfind("  [ok] Kein Krypto-Begriff in sichtbaren Texten (", 0), 0u) << lines[37];
    EXPECT_EQ(lines[38], "  [ok] Kein Ziel liegt hinter einer Obergrenze");

    // Packaged: no source scans, the data scans still run.
    SelftestRig packaged;
    packaged.run({save_then_codex});
    EXPECT_EQ(packaged.fails, 0) << packaged.out.str();
    // The 39 lines less the 4 of the balance check and the 22 of the counter scan.
    EXPECT_EQ(codex_lines(packaged).size(), 13u);
}

TEST(SelftestCodex, WithoutATestSaveTheFindingsFailWithoutACrash) {
    SelftestRig r;
    r.run({_check_codex_findings});
    const std::vector<std::string> failed = r.failed();
    // Finding no containers must be a failure, or the check would pass with nothing to look at.
    EXPECT_EQ(failed.front(), "Fund 2: Behälter im Spielstand gefunden (0: )");
    EXPECT_NE(std::find(failed.begin(), failed.end(), "Fund 3: Fortsetzung bleibt gleich"), failed.end());
    EXPECT_NE(std::find(failed.begin(), failed.end(), "Fund 8: Dojo-Kosten bleiben positiv bei Stufe 60"), failed.end());
    EXPECT_EQ(r.fails, static_cast<int>(failed.size()));
}

TEST(SelftestTakt, TheCapFollowsTheData) {
    SelftestRig r;
    r.run({_check_takt_deckel});
    EXPECT_EQ(lines_of(r.out.str()), (std::vector<std::string>{
                                         "  [ok] Takt: der Nachhol-Deckel steht in den Daten (0.25 s)",
                                         "  [ok] Takt: der laufende Deckel folgt den Daten (0.25 gegen 0.25)",
                                     }));
}

// Broken copies of the data: each turns exactly its lines into failures.
TEST(SelftestIntegrityFixtures, EachBrokenValueFailsExactlyItsLines) {
    using J = nlohmann::json;
    // set_text takes the whole file, so the row below needs the original text to append to. Its
    // lambda captures this string by reference, so the string must outlive the rows.
    const std::string i18n = *spine_test::OverlaySource(spine_test::packaged_data()).read_text("data/i18n.csv");
    struct Row {
        const char* what;
        std::function<void(spine_test::OverlaySource&)> edit;
        std::function<void(SelftestRun&)> step;
        // The entries are compared by position and must stand in the order in which the check
        // prints its failures.
        std::vector<std::string> failing;  // a trailing "*" matches any rest
    };
    const std::vector<Row> rows = {
        {"a balance path removed",
         [](spine_test::OverlaySource& s) {
             s.edit("data/balance.json", [](J& b) { b["reinforcements"].erase("schwelle"); });
         },
         save_then_codex,
         {"Balance: alle *— FEHLEN (1): reinforcements/schwelle"}},
        {"the catch-up cap removed",
         [](spine_test::OverlaySource& s) {
             // With the key gone the data line shows -1.00. The running cap still reads 0.25 while
             // the value expected from the data drops to 0.05, so both lines fail.
             s.edit("data/balance.json", [](J& b) { b["tick"].erase("max_catchup_seconds"); });
         },
         _check_takt_deckel,
         {"Takt: der Nachhol-Deckel steht in den Daten (-1.00 s)",
          "Takt: der laufende Deckel folgt den Daten (0.25 gegen 0.05)"}},
        {"nft in the translations",
         [&i18n](spine_test::OverlaySource& s) {
             // The letters nft occur only inside "sanfte" and "Zukunft", so the hit depends on
             // matching within words. The finding keeps the inner blanks but drops the trailing
             // ones.
             s.set_text("data/i18n.csv", i18n + "\nA gentle future,   Eine sanfte Zukunft  \n");
         },
         save_then_codex,
         {"Kein Krypto-Begriff in sichtbaren Texten (*): i18n.csv: „A gentle future,   Eine sanfte Zukunft\""}},
        {"an honour goal above the cap",
         [](spine_test::OverlaySource& s) {
             // The cap in the message is 6, so 7 is the smallest whole number beyond it.
             s.edit("data/achievements.json", [](J& j) {
                 for (J& a : j["achievements"])
                     if (a["id"] == "living_legend") a["value"] = 7;
             });
         },
         save_then_codex,
         {"Kein Ziel liegt hinter einer Obergrenze: living_legend (honor 7 > 6)"}},
    };
    for (const Row& row : rows) {
        SelftestRig r(row.edit);
        // Set for every row because the balance lookup takes its paths from the sources; without
        // it the first row would have no failing line.
        r.env.source_root = fs::path(QV_SOURCE_DIR);
        r.run({row.step});
        const std::vector<std::string> failed = r.failed();
        // An equal count shows that no other line failed, and it keeps the indexing below within
        // both lists.
        ASSERT_EQ(failed.size(), row.failing.size()) << row.what << "\n" << r.out.str();
        for (std::size_t i = 0; i < failed.size(); ++i) {
            const std::string& want = row.failing[i];
            // The text before the star must open the line and the text after it must close it. For
            // the first row these are "Balance: alle " and "— FEHLEN (1):
            // reinforcements/schwelle", so the number of paths between them can grow with the
            // sources.
            const auto star = want.find('*');
            if (star == std::string::npos) {
                EXPECT_EQ(failed[i], want) << row.what;
            } else {
                EXPECT_EQ(failed[i].rfind(want.substr(0, star), 0), 0u) << row.what << ": " << failed[i];
                EXPECT_TRUE(failed[i].ends_with(want.substr(star + 1))) << row.what << ": " << failed[i];
            }
        }
        EXPECT_EQ(r.fails, static_cast<int>(failed.size())) << row.what;
    }
}

}  // namespace
}  // namespace qv::tools
