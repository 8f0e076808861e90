// The live window self-check of the real program under Xvfb: "--griptest"
// prints the committed check lines and banners, exits 0 and leaves the
// player's settings files byte for byte as they were; and the real grip,
// dragged with the X server's own pointer in a running game, resizes the
// window (a picture of the grown window goes to renders/).
#include <gtest/gtest.h>

#include <QImage>

#include <sstream>

#include "x11_support.h"

using namespace x11_test;

namespace {

std::vector<std::string> check_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("===", 0) == 0 || l.rfind("  [", 0) == 0) out.push_back(l);
    return out;
}

// Whether the line matches the expected one, where each "{*}" stands for any
// text (a measured value that depends on how far the game ran).
bool matches(const std::string& line, const std::string& want) {
    const std::string mark = "{*}";
    std::size_t at = 0, from = 0;
    bool first = true;
    while (true) {
        const std::size_t next = want.find(mark, from);
        const std::string piece = want.substr(from, next == std::string::npos ? std::string::npos : next - from);
        if (first) {
            if (line.compare(0, piece.size(), piece) != 0) return false;
            at = piece.size();
            first = false;
        } else if (next == std::string::npos) {
            return line.size() >= at + piece.size() && line.compare(line.size() - piece.size(), piece.size(), piece) == 0;
        } else {
            const std::size_t found = line.find(piece, at);
            if (found == std::string::npos) return false;
            at = found + piece.size();
        }
        if (next == std::string::npos) return at == line.size();
        from = next + mark.size();
    }
}

bool all_match(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!matches(got[i], want[i])) return false;
    return true;
}

void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

TEST(GriptestLines, APlaceholderStandsForAnyTextAndNothingElse) {
    EXPECT_TRUE(matches("  [ok] a (3 von 4)", "  [ok] a ({*})"));
    EXPECT_TRUE(matches("  [ok] a ()", "  [ok] a ({*})"));
    EXPECT_TRUE(matches("  [ok] x 1 -> 2 px", "  [ok] x {*} -> {*} px"));
    EXPECT_TRUE(matches("  [ok] plain", "  [ok] plain"));
    EXPECT_FALSE(matches("  [FEHLER] a (3 von 4)", "  [ok] a ({*})"));
    EXPECT_FALSE(matches("  [ok] a (3 von 4) more", "  [ok] a ({*})"));
    EXPECT_FALSE(matches("  [ok] plain2", "  [ok] plain"));
    EXPECT_FALSE(all_match({"  [ok] a"}, {"  [ok] a", "  [ok] b"}));
}

TEST(GriptestUnderXvfb, PrintsTheLiveRunExitsZeroAndLeavesTheSettingsAsTheyWere) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir home;
    const fs::path user = home.path() / "quorvanth";
    const std::string cfg = "[arena]\nwindow/position=(300, 200)\nwindow/preset=0\nlocale=\"de\"\n";
    const std::string bak = "[arena]\nlocale=\"en\"\n";
    put(user / "settings.cfg", cfg);
    put(user / "settings.cfg.bak", bak);
    // The live checks' game: the fixture save, which the run must not write.
    const std::string save = read_text(fs::path(QV_SOURCE_DIR) / "tests/fixtures/live/save.json");
    ASSERT_FALSE(save.empty());
    put(user / "save.json", save);
    const fs::path out = home.path() / "stdout.txt";
    Process game = start_logged(server, home.path(), out, {"--griptest"}, {{"HOME", home.path().string()}});
    const std::optional<int> status = game.wait(90000);
    const std::string text = read_text(out);
    EXPECT_EQ(status, 0) << text;
    const std::vector<std::string> want = check_lines(read_text(fs::path(QV_SOURCE_DIR) / "tests/griptest/expected_lines.txt"));
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(all_match(check_lines(text), want)) << text;
    EXPECT_EQ(text.find("SELFTEST failures"), std::string::npos);
    EXPECT_EQ(read_text(user / "settings.cfg"), cfg);
    EXPECT_EQ(read_text(user / "settings.cfg.bak"), bak);
    EXPECT_FALSE(fs::exists(user / "settings.cfg.tmp"));
    EXPECT_EQ(read_text(user / "save.json"), save);
}

TEST(GripUnderXvfb, DraggingTheCornerWithThePointerResizesTheGameWindow) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir home;
    // Away from the screen's edges, so the pointer can move on past the corner.
    put(home.path() / "quorvanth" / "settings.cfg", "[arena]\nwindow/position=(300, 200)\n");
    const fs::path out = home.path() / "stdout.txt";
    // Any option makes a tool run: the game starts normally but writes no save
    // ("--language" changes nothing outside a capture).
    Process game = start_logged(server, home.path(), out, {"--language"}, {{"HOME", home.path().string()}});
    const xcb_window_t w = wait_window(server, "Quorvanth", START_MS);
    ASSERT_NE(w, 0u) << "the game window did not appear";
    const Rect before = server.geometry(w);
    ASSERT_EQ(before.w, 480);
    ASSERT_EQ(before.h, 220);
    ASSERT_TRUE(wait_click_area(server, w)) << "the window's click area was not set";
    // Press on the grip (the 12-px corner), six moves, release.
    const int x = before.x + before.w - 6;
    const int y = before.y + before.h - 6;
    std::string drag = "mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1";
    for (int i = 1; i <= 6; ++i)
        drag += " mousemove " + std::to_string(x + 30 * i) + " " + std::to_string(y + 15 * i) + " sleep 0.05";
    drag += " mouseup 1";
    ASSERT_TRUE(xdo(server, drag));
    // 660 x 310 in place: the size at the press plus the pointer's movement.
    Rect after;
    EXPECT_TRUE(wait_for(
        [&] {
            after = server.geometry(w);
            return after.w == 660 && after.h == 310;
        },
        STEP_MS))
        << after << "\n" << read_text(out);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_TRUE(wait_painted(server, w)) << "the window shows nothing at its new size";
    fs::create_directories(QV_RENDER_DIR);
    const QImage shot = shoot(server, server.geometry(w), fs::path(QV_RENDER_DIR) / "griptest_xvfb_660x310.png");
    EXPECT_FALSE(shot.isNull());
    game.signal(SIGTERM);
    EXPECT_TRUE(game.wait(START_MS).has_value());
}
