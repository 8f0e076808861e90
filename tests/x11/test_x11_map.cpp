// The map in the real program under Xvfb, over the mid-game save: the
// dock's Menu and its "World map" row open one "Quorvanth — Map"; a picture
// of it goes to renders/.
#include <gtest/gtest.h>

#include <QImage>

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
