// The map in the real program under Xvfb, over the mid-game save: the
// dock's Menu and its "World map" row open one "Quorvanth — Map"; Enter on a
// reached stage moves the fight; pictures go to renders/.
#include <gtest/gtest.h>

#include <QImage>

#include <nlohmann/json.hpp>

#include "x11_support.h"

using namespace x11_test;

TEST(MapUnderXvfb, DockMenuWorldMapOpensOneMap) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir home;
    const fs::path folder = home.path() / "quorvanth";
    fs::create_directories(folder);
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "bench" / "fixtures" / "midgame_save.json", folder / "save.json");
    const fs::path out = home.path() / "stdout.txt";
    Process game = start_logged(server, home.path(), out);
    const xcb_window_t w = wait_window(server, "Quorvanth", 15000);
    ASSERT_NE(w, 0u) << "the game window did not appear; output:\n" << read_text(out);
    const Rect g = server.geometry(w);
    fs::create_directories(QV_RENDER_DIR);
    const fs::path renders(QV_RENDER_DIR);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // Menu: the second dock button from the right.
    const int menu_x = g.x + g.w - 18 - 39 - 18, dock_y = g.y + g.h - 18;
    // The menu opens above the dock at the right of the screen, "World map"
    // its sixth row, or its seventh where the build adds the beta row.
    int attempt = 0;
    const auto pick_world_map = [&] {
        ASSERT_TRUE(server.click(menu_x, dock_y));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        grab_screen(server).save(QString::fromStdString((renders / "xvfb_map_menu.png").string()));
        ASSERT_TRUE(server.click(1428, attempt % 2 == 0 ? 665 : 698));
    };
    // The mid-game save catches up eight hours first; a slow build may not
    // take the first presses yet, so the pick is repeated for a while.
    xcb_window_t map = 0;
    for (; attempt < 8 && map == 0; ++attempt) {
        pick_world_map();
        map = wait_window(server, "Quorvanth — Map", 4000);
        // A pick that missed its row leaves the menu or another window open.
        if (map == 0) server.key("Escape");
    }
    ASSERT_NE(map, 0u) << "no map window; output:\n" << read_text(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    shoot(server, server.geometry(map), renders / "xvfb_map_window.png");
    // A second pick, on the row that worked, raises the same map.
    --attempt;
    pick_world_map();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(server.windows_named("Quorvanth — Map").size(), 1u);
    ::kill(game.pid(), SIGTERM);
}

// Selecting a reached stage and "Enter" moves the fight there (read back from
// the save the game writes when it ends); "Chapter View" swaps the province
// track for the chapter list.
TEST(MapUnderXvfb, EnterOnAReachedStageMovesTheFightAndTheChapterToggleSwapsTheTrack) {
    QV_SKIP_WHEN_SANITIZED();
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir home;
    const fs::path folder = home.path() / "quorvanth";
    fs::create_directories(folder);
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "bench" / "fixtures" / "midgame_save.json", folder / "save.json");
    const fs::path out = home.path() / "stdout.txt";
    Process game = start_logged(server, home.path(), out);
    const xcb_window_t w = wait_window(server, "Quorvanth", 15000);
    ASSERT_NE(w, 0u) << "the game window did not appear; output:\n" << read_text(out);
    const Rect g = server.geometry(w);
    fs::create_directories(QV_RENDER_DIR);
    const fs::path renders(QV_RENDER_DIR);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const int menu_x = g.x + g.w - 18 - 39 - 18, dock_y = g.y + g.h - 18;
    xcb_window_t map = 0;
    for (int attempt = 0; attempt < 8 && map == 0; ++attempt) {
        ASSERT_TRUE(server.click(menu_x, dock_y));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_TRUE(server.click(1428, attempt % 2 == 0 ? 665 : 698));
        map = wait_window(server, "Quorvanth — Map", 4000);
        if (map == 0) server.key("Escape");
    }
    ASSERT_NE(map, 0u) << "no map window; output:\n" << read_text(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Rect m = server.geometry(map);
    ASSERT_EQ(m.w, 1100);
    ASSERT_EQ(m.h, 820);
    // The save's party fights in its fifth league, past its second wave:
    // station 5-2 of the track is reached.
    ASSERT_TRUE(server.click(m.x + 344, m.y + 400));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The window's content is taller than 820 px: "Enter" is reached by
    // scrolling to the foot.
    ASSERT_TRUE(xdo(server, "mousemove " + std::to_string(m.x + 700) + " " + std::to_string(m.y + 150) +
                                " click --repeat 10 --delay 30 5"));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    shoot(server, m, renders / "xvfb_map_selected.png");
    ASSERT_TRUE(server.click(m.x + 925, m.y + 720));
    // The destination panel takes the battle's lines and the window's
    // content grows a moment later (its scroll pass runs every 0.1 s).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    shoot(server, m, renders / "xvfb_map_entered.png");

    const Rect track{m.x + 190, m.y + 190, 580, 540};
    shoot(server, m, renders / "xvfb_map_before_toggle.png");
    const std::vector<uint32_t> province = server.pixels(track);
    // "Chapter View" at the top right; the foot of the scrolled content
    // moves with the destination panel's lines, the button stays near 100 px.
    ASSERT_TRUE(server.click(m.x + 1004, m.y + 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::vector<uint32_t> chapters = server.pixels(track);
    shoot(server, m, renders / "xvfb_map_chapter.png");
    ASSERT_EQ(province.size(), chapters.size());
    size_t changed = 0;
    for (size_t i = 0; i < province.size(); ++i) changed += province[i] != chapters[i];
    EXPECT_GT(changed, province.size() / 3) << "the chapter toggle left the track area as it was";

    game.signal(SIGTERM);
    ASSERT_TRUE(game.wait(15000).has_value()) << "the game did not end";
    const auto save = nlohmann::json::parse(read_text(folder / "save.json"));
    EXPECT_EQ(save.value("league", -1), 4);
    EXPECT_EQ(save.value("wave", -1), 2);
}
