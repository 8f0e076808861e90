// The live arena and window checks' own rules: the quick menu's required
// rows, the map's label kinds, and the headless view checks (damage-number
// placement, overlay fields of a fresh arena view, the starter window) on
// the program's own code.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/live_arena_checks.h"
#include "app/live_window_checks.h"
#include "platform/folder_data_source.h"
#include "sim/core_door.h"
#include "sim/host.h"
#include "sim/sim_core.h"
#include "sim/sim_api.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// Splits at each newline; a final newline adds no empty entry, so "a\nb\n" gives 2 lines. The size
// checks below can therefore count printed result lines directly.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The members build on one another in declaration order: env takes data, log and clock, sim takes
// env, and c takes sim and both streams. Reordering them would hand over objects that are not yet
// constructed. start() runs in the body, once all of them exist.
struct Game {
    sim::FakeClock clock;
    sim::NullLogSink log;
    platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    sim::SimEnv env{data, log, clock};
    sim::SimAPI sim{env, sim::SimOptions{}};
    std::ostringstream out, err;
    tools::ToolContext c{sim, out, err, fs::path(QV_SOURCE_DIR), {}};
    Game() { sim.start(); }
};

// Reads the header's source text at run time, because the overlay check scans text for field
// names. If the file can't be opened the result is an empty string.
std::string arena_header() {
    std::ifstream in(fs::path(QV_SOURCE_DIR) / "src/view/arena_view.h");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(QuickMenuRows, PauseSettingsAndOneSoundSwitch) {
    struct Case {
        std::vector<std::string> ids;
        bool complete;
    };
    // The order of the ids does not matter: "mute" stands before "open:settings" in the first list
    // and after it in the second, and both are complete.
    const Case cases[] = {
        {{"pause", "music", "sfx", "mute", "open:hub", "open:settings", "quit"}, true},
        {{"pause", "open:settings", "mute"}, true},
        {{"pause", "open:settings"}, false},            // no sound switch
        {{"pause", "sound", "open:settings"}, false},   // no row of that id exists
        {{"music", "open:settings"}, false},
        {{}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(quick_menu_complete(k.ids), k.complete) << ::testing::PrintToString(k.ids);
}

TEST(MapLabels, StagesAndLeagueTitles) {
    // The refused "1–1" holds an en dash instead of a hyphen, and "Boss" shows that the match is
    // case-sensitive.
    for (const char* t : {"1-1", "5-8", "12-34", "BOSS"}) EXPECT_TRUE(is_stage_label(t)) << t;
    for (const char* t : {"1-", "-1", "1-1a", "Boss", "1–1", "", "Honour 3"}) EXPECT_FALSE(is_stage_label(t)) << t;
    // A title is one digit, a dot, a space and a name. A dash in place of the name or a two-digit
    // number is refused.
    for (const char* t : {"1. Holz", "5. Eisen"}) EXPECT_TRUE(is_league_title(t)) << t;
    for (const char* t : {"1. —", "2. Holz. —", "1.", "12. Holz", "A. Holz"}) EXPECT_FALSE(is_league_title(t)) << t;
}

TEST(ArenaViewChecks, PlacementAndOverlaysPassOnTheProgramsOwnView) {
    Game g;
    _check_schadenszahlen_im_bild(g.c);
    _check_overlays_werden_geloescht(g.c, arena_header());
    const std::vector<std::string> lines = lines_of(g.out.str());
    EXPECT_EQ(g.c.fails, 0) << g.out.str();
    // The overlay check prints three lines, so the first five belong to the placement check and
    // the overlay lines start at index 5.
    ASSERT_EQ(lines.size(), 8u) << g.out.str();
    EXPECT_EQ(lines[5], "  [ok] Overlays: Variantenfolge bleibt erhalten");
    EXPECT_EQ(lines[6], "  [ok] Overlays: alle 10 Felder werden gelöscht");
    // rfind with position 0 matches at the start of the line only, which leaves the count in the
    // brackets open.
    EXPECT_EQ(lines[7].rfind("  [ok] Overlays: jedes Feld steht in der Liste (", 0), 0u) << lines[7];
}

TEST(ArenaViewChecks, AnOverlayFieldOutsideTheListFailsAndAnEmptyScanIsBlind) {
    Game g;
    std::string header = arena_header();
    const std::string anchor = "    double _flash = 0.0;\n";
    // Must stop the test here: with the anchor gone, find() returns npos and the insert below
    // would throw.
    ASSERT_NE(header.find(anchor), std::string::npos);
    // The field is added to the scanned text alone; the compiled view does not have it. The scan
    // thus finds a name that the list lacks.
    header.insert(header.find(anchor), "    double _flash_nachleuchten = 0.0;\n");
    _check_overlays_werden_geloescht(g.c, header);
    _check_overlays_werden_geloescht(g.c, std::string("class X { int a; };"));
    const std::vector<std::string> lines = lines_of(g.out.str());
    ASSERT_EQ(lines.size(), 6u) << g.out.str();
    EXPECT_EQ(lines[2].rfind("  [FEHLER] Overlays: jedes Feld steht in der Liste (", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(" — fehlt: _flash_nachleuchten"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[5], "  [FEHLER] Overlays: BLIND — kein Feld mit Overlay-Namen gefunden");
    // One failure comes from each call: the unlisted field, then the scan that found nothing to
    // check.
    EXPECT_EQ(g.c.fails, 2);
}

TEST(LootTooltipCheck, RemovesItsOwnPieceNotTheLastOne) {
    Game g;
    sim::SimCore& k = sim::CoreDoor::live(g.sim);
    const auto piece = [](const char* art, int64_t grade) {
        sim::LootItem p;
        p.art = art;
        p.grad = grade;
        return p;
    };
    k.loot = {piece("guard", 0), piece("blade", 2), piece("ki", 1)};  // the check's blade, then a drop
    // The piece passed in is built anew, so the match goes by its content and not by its address
    // or place in the list.
    remove_piece(k, piece("blade", 2));
    ASSERT_EQ(k.loot.size(), 2u);
    EXPECT_EQ(k.loot[0].art, "guard");
    EXPECT_EQ(k.loot[1].art, "ki");
    // Moved to the stash by an overflow: nothing of the list goes.
    remove_piece(k, piece("blade", 2));
    EXPECT_EQ(k.loot.size(), 2u);
}

TEST(StarterWindowCheck, SmallWithOneLabelledDeployButtonPerStarter) {
    Game g;
    _check_startfenster(g.c);
    const std::vector<std::string> lines = lines_of(g.out.str());
    // The middle line's text is not compared; the failure count at the end covers it.
    ASSERT_EQ(lines.size(), 3u) << g.out.str();
    EXPECT_EQ(lines[0], "  [ok] Startfenster: klein (500×230 ≤ 500×230)");
    EXPECT_EQ(lines[2], "  [ok] Startfenster: jeder Knopf beschriftet (0 leer)");
    EXPECT_EQ(g.c.fails, 0) << g.out.str();
}

}  // namespace
}  // namespace qv::app
