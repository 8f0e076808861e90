// The text-fit checks' toolkit-free parts: grown numbers, the judgement of
// harvested lines, the unmeasured-text scan and the toast call parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "tools/check_harness.h"
#include "tools/live_text_checks.h"
#include "tools/source_scan.h"
#include "tools_support.h"

using namespace qv;
using namespace qv::tools;
namespace fs = std::filesystem;

namespace {

// The members are built in the order they are declared, so the game and both streams must stand
// above the context, which takes references to them. A context declared first would bind to
// objects that do not exist yet. One CheckRun serves one check call, because its text keeps
// growing.
struct CheckRun {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, {}, {}};
    std::string text() const { return out.str(); }
};

// Eight pixels a character at 10 px, scaled with the size.
double fake_width(std::string_view text, double size) { return static_cast<double>(text.size()) * 0.8 * size; }

// A throwaway source tree for the scan. The process id in the folder name keeps test processes
// that run side by side apart, and the destructor deletes the folder even when an expectation has
// failed.
struct Tree {
    fs::path root;
    explicit Tree(const std::string& name) : root(fs::temp_directory_path() / ("qv_tf_" + name + std::to_string(::getpid()))) {
        // A process id can come round again, so a folder left by a run that ended early is emptied
        // first. Its old files would otherwise raise the file and call counts.
        fs::remove_all(root);
    }
    ~Tree() { fs::remove_all(root); }
    void write(const fs::path& rel, const std::string& text) const {
        // An ofstream creates no folders, so they are made first. The stream is a temporary that
        // closes at the end of its statement, so the whole text is on disk before a scan reads it.
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << text;
    }
};

}  // namespace

// Separators belong to the number: "1,234" and "12.5" each turn into one 9.999.999, not two. A
// compact "1.2K" gives no grown text at all, just like a line without digits.
TEST(TextFit, NumbersGrowToSevenDigitsUnlessCompactOrAbsent) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Gold 1,234", "Gold 9.999.999"},
        {"Wave 3 · 12.5 s", "Wave 9.999.999 · 9.999.999 s"},
        {"1.2K gold", std::nullopt},
        {"no digit", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(grown_numbers(in), out) << in;
    // The input is out of order on purpose: the summary comes back sorted by name, which keeps the
    // printed lines stable.
    EXPECT_EQ(_je_quelle_text({{"Menü", 2}, {"HUD", 5}, {"Arena", 1}}), (std::vector<std::string>{"Arena 1", "HUD 5", "Menü 2"}));
}

// The first width check compares the two stored widths, 180 against 170, and does not call the
// measure, which would give "Stufe" only 5 × 8 = 40. The measure serves the grown texts. The
// growing box still counts among the four lines checked and the two of the HUD, but not among the
// two lines with numbers.
TEST(TextFit, AWideLineAndAGrowingNumberAreNamedAndAnEmptyHarvestFailsTwice) {
    std::vector<KlanZeile> lines = {
        {"Stufe", 170, 10, 180, false, false, "de", "HUD"},
        {"Gold 1,234", 200, 10, 80, false, false, "en", "Klan"},   // grown: 14 chars × 8 = 112 ≤ 200
        {"Wave 12", 60, 10, 56, false, false, "en", "Menü"},       // grown: 14 chars × 8 = 112 > 60
        {"Wave 12", 60, 10, 56, true, false, "en", "HUD"},         // a growing box is passed over
    };
    CheckRun r;
    _check_clan_text_fits(r.c, lines, fake_width);
    EXPECT_EQ(r.text(),
              "  [ok] Text: jede Ansicht hat gezeichnet (HUD 2, Klan 1, Menü 1)\n"
              "  [FEHLER] Text: keine Zeile abgeschnitten (4 geprüft) — 1 zu breit: HUD[de] 'Stufe' 180>170\n"
              "  [FEHLER] Text: passt auch mit gewachsenen Zahlen (2 Zeilen mit Zahlen) — 1 sprengen später: "
              "Menü 'Wave 9.999.999' 112>60\n");
    // With no lines the cut-off check has nothing to object to and passes. The view line and the
    // number line must therefore fail, or a harvest that drew nothing would look like a success.
    CheckRun empty;
    _check_clan_text_fits(empty.c, {}, fake_width);
    EXPECT_EQ(empty.text(),
              "  [FEHLER] Text: jede Ansicht hat gezeichnet () — NICHTS von: HUD, Klan, Menü\n"
              "  [ok] Text: keine Zeile abgeschnitten (0 geprüft)\n"
              "  [FEHLER] Text: passt auch mit gewachsenen Zahlen (0 Zeilen mit Zahlen)\n");
}

// The expected three calls are one each from panel, view and capsule. Comments, a label's text()
// and the two field reads add none. A file below its allowance gets an info line and no failure,
// while one above it is named as open.
TEST(TextFit, TheSourceScanCountsDirectDrawsAgainstEachAllowance) {
    Tree tree("scan");
    // One direct call without a measuring routine, in a subfolder: open.
    tree.write("src/ui/deep/panel.cpp", "void f(QPainter& p) { p.drawText(QPointF(1, 2), s); }\n// p.drawText(x)\n");
    // A view's one call inside its `_txt`: allowed.
    tree.write("src/view/view.cpp",
               "double View::_txt(Canvas& canvas, Vec2 pos) {\n    canvas.text_cached(pos, s, st);\n}\n"
               "/* canvas.text(pos, s, st); */ std::string t = label->text();\n"
               // Reading two fields' texts in one call's arguments is no draw.
               "submit(name_->text().toStdString(), email_->text().toStdString(), code,\n");
    // The capsule with one of its two allowed calls: the info line.
    tree.write("src/view/capsule.cpp", "canvas.text({box.x, 1}, TOP, top);\n");
    // Were hidden folders read, this file would make the totals four files and five calls.
    tree.write("src/.hidden/skip.cpp", "p.drawText(1, 2, s); p.drawText(1, 2, s);\n");
    CheckRun r;
    _check_kein_ungemessener_text(r.c, tree.root);
    EXPECT_EQ(r.text(),
              "  [i] Text: capsule.cpp hat nur noch 1 von 2 erlaubten ungemessenen Aufrufen — Zahl in TEXT_AUSNAHMEN senken\n"
              "  [FEHLER] Text: jeder Aufruf im Spiel läuft durch die Messung (3 Dateien, 3 Aufrufe) — offen: "
              "panel.cpp (1 von 1 ungemessen)\n");
    // Files without a single draw call mean that the scan recognises nothing, so zero hits is a
    // failure and not a clean result. No root at all, as in a packaged build, gives a skip line
    // instead.
    Tree blind("blind");
    blind.write("src/a.cpp", "int x;\n");
    CheckRun b;
    _check_kein_ungemessener_text(b.c, blind.root);
    EXPECT_EQ(b.text(), "  [FEHLER] Text: Wächter BLIND — 1 Dateien, 0 Aufrufe gefunden\n");
    CheckRun packaged;
    _check_kein_ungemessener_text(packaged.c, std::nullopt);
    EXPECT_EQ(packaged.text(), "  [SKIP] Text source scan: source files are unavailable in exported builds\n");
}

// Three of the six places count as calls. The definition, the commented line and the call with a
// single argument drop out. The bracket inside "Saved (1)" does not end its call, and escaped
// quotes come back as plain ones. A call whose arguments hold no literal still counts, with both
// lists empty.
TEST(ToastSources, TheParserSplitsEachCallIntoNameAndHintKeys) {
    const std::string src =
        "void HudScript::_add_toast(const std::string& name_text, const std::string& hint) {\n"
        "    // _add_toast(\"Commented\", \"x\");\n"
        "    _add_toast(\"Saved (1)\",\n"
        "               tr(\"Say \\\"hi\\\"\").toStdString(),\n"
        "               TOAST_TIME);\n"
        "    _add_toast(eco.honor_title, \"Honour %d — a new title\", TOAST_TIME, false, true, {}, {int64_t(eco.honor)});\n"
        "    _add_toast(f(a, b), path.string());\n"
        "    _add_toast(nothing);\n";
    const std::vector<ToastCall> calls = toast_calls(src);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].left, (std::vector<std::string>{"Saved (1)"}));
    EXPECT_EQ(calls[0].right, (std::vector<std::string>{"Say \"hi\""}));
    EXPECT_TRUE(calls[1].left.empty()) << "a first argument that is no literal";
    EXPECT_EQ(calls[1].right, (std::vector<std::string>{"Honour %d — a new title"}));
    EXPECT_TRUE(calls[2].left.empty() && calls[2].right.empty());
}

// The lines are counted here by a simpler rule than the parser's, so the two can check each other
// on the real source. The rule counts a line once, so two calls on one line would make the totals
// differ.
TEST(ToastSources, EveryCallOfTheLandedHudIsFound) {
    const std::optional<std::string> hud = source_text(QV_SOURCE_DIR, "hud");
    ASSERT_TRUE(hud);
    int call_lines = 0;
    std::istringstream in(*hud);
    static const std::regex definition(R"(\bvoid\s+(HudScript::)?_add_toast\()");
    for (std::string l; std::getline(in, l);) {
        const size_t lead = l.find_first_not_of(" \t");
        if (l.find("_add_toast(") != std::string::npos && lead != std::string::npos && l.compare(lead, 2, "//") != 0 &&
            !std::regex_search(l, definition))
            ++call_lines;
    }
    // Without this floor, two counts of zero would agree and the test would pass on nothing.
    EXPECT_GT(call_lines, 5);
    EXPECT_EQ(static_cast<int>(toast_calls(*hud).size()), call_lines);
}

// The translation hands each key back unchanged, so the widths follow from the texts above.
// "Crimson Ronin" beside "Win once" measures 13 × 11.2 + 6 + 8 × 11.2 = 241.2 px, well inside 396.
TEST(ToastSources, AWideGoalHintFailsTheCombinationAndAnEmptySearchIsBlind) {
    ToastSources s;
    s.names = {"Crimson Ronin", "Worn"};
    s.grades = {"Worn"};
    s.goal_names = 1;
    s.goal_hints = {"Win once"};
    s.calls = std::vector<ToastCall>{{{"%s found"}, {"+%d Gold"}}};
    s.languages = {"en"};
    s.translate = [](const std::string&, const std::string& key) { return key; };
    s.band_width = [](const std::string& a, const std::string& b) { return fake_width(a, 14) + 6 + fake_width(b, 14); };
    s.measure = fake_width;
    {
        CheckRun r;
        _check_toast_quellen_fit(r.c, s);
        EXPECT_EQ(r.c.fails, 0) << r.text();
        EXPECT_NE(r.text().find("[ok] Meldeband: 6 Kombinationen aus 1 Aufrufen, 2 Namen, 2 Hinweisen und 1 Sprachen passen in 396 px"),
                  std::string::npos)
            << r.text();
    }
    // This hint is too wide even before a name is added: with "Worn" it comes to 44.8 + 6 + 403.2
    // = 454 px. One more hint raises the combinations from six to nine.
    s.goal_hints.push_back(std::string(36, 'w'));  // 36 × 11.2 = 403 px at 14 px
    {
        CheckRun r;
        _check_toast_quellen_fit(r.c, s);
        EXPECT_NE(r.text().find("[FEHLER] Meldeband: 9 Kombinationen"), std::string::npos) << r.text();
        EXPECT_NE(r.text().find("„Worn · " + std::string(36, 'w') + "“"), std::string::npos) << r.text();
    }
    // The names and goal hints stay filled, so the empty call list alone brings the combinations
    // to zero. That must fail, since no combination was measured.
    s.calls = std::vector<ToastCall>{};
    CheckRun blind;
    _check_toast_quellen_fit(blind.c, s);
    EXPECT_NE(blind.text().find("[FEHLER] Meldeband: Suchraum BLIND (0 Aufrufe, 2 Namen, 2 Hinweise, 1 Sprachen, 0 Kombinationen)"),
              std::string::npos)
        << blind.text();
}
