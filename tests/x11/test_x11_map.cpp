// The map in the real program under Xvfb, over the mid-game save: the
// dock's Menu and its "World map" row open one "Quorvanth — Map"; Enter on a
// reached stage moves the fight; pictures go to renders/.
#include <gtest/gtest.h>

#include <QImage>

#include <nlohmann/json.hpp>

#include "x11_support.h"

using namespace x11_test;

namespace {

// The game over the mid-game save, caught up, with the map opened from the
// dock's menu.
struct MapWalk {
    Server server;
    std::unique_ptr<MidgameProgram> run;
    Rect g;
    fs::path renders{QV_RENDER_DIR};
    // The menu's row that opened the map.
    int row_y = 0;
    xcb_window_t map = 0;

    // Menu: the second dock button from the right. The menu opens above the
    // dock at the right of the screen, "World map" its sixth row, or its
    // seventh where the build adds the beta row. True when the menu opened
    // and the pick closed it.
    bool pick_world_map(int y) {
        if (!menu_after(server, g, [&] { server.click(g.x + g.w - 18 - 39 - 18, g.y + g.h - 18); })) return false;
        grab_screen(server).save(QString::fromStdString((renders / "xvfb_map_menu.png").string()));
        return menu_after(server, g, [&] { server.click(1428, y); });
    }

    void open() {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        run = std::make_unique<MidgameProgram>(server);
        const xcb_window_t w = wait_window(server, "Quorvanth", START_MS);
        ASSERT_NE(w, 0u) << "the game window did not appear; output:\n" << run->output();
        ASSERT_TRUE(wait_caught_up(run->out)) << "the save did not catch up; output:\n" << run->output();
        g = server.geometry(w);
        fs::create_directories(renders);
        // A pick that missed its row leaves the menu or another window open:
        // Escape, and the other row.
        for (int attempt = 0; attempt < 4 && map == 0; ++attempt) {
            row_y = attempt % 2 == 0 ? 665 : 698;
            pick_world_map(row_y);
            map = wait_window(server, "Quorvanth — Map", attempt < 2 ? 5000 : STEP_MS);
            if (map == 0) server.key("Escape");
        }
        ASSERT_NE(map, 0u) << "no map window; output:\n" << run->output();
        ASSERT_TRUE(wait_settled(server, server.geometry(map))) << "the map did not settle";
    }
};

}  // namespace

TEST(MapUnderXvfb, DockMenuWorldMapOpensOneMap) {
    MapWalk walk;
    ASSERT_NO_FATAL_FAILURE(walk.open());
    shoot(walk.server, walk.server.geometry(walk.map), walk.renders / "xvfb_map_window.png");
    // A second pick, on the row that worked, raises the same map (the menu
    // has closed: the program has taken the pick).
    ASSERT_TRUE(walk.pick_world_map(walk.row_y)) << "the second pick did not take; output:\n" << walk.run->output();
    EXPECT_EQ(walk.server.windows_named("Quorvanth — Map").size(), 1u);
}

// Selecting a reached stage and "Enter" moves the fight there (read back from
// the save the game writes when it ends); "Chapter View" swaps the province
// track for the chapter list.
TEST(MapUnderXvfb, EnterOnAReachedStageMovesTheFightAndTheChapterToggleSwapsTheTrack) {
    MapWalk walk;
    ASSERT_NO_FATAL_FAILURE(walk.open());
    Server& server = walk.server;
    const fs::path& renders = walk.renders;
    const Rect m = server.geometry(walk.map);
    ASSERT_EQ(m.w, 1100);
    ASSERT_EQ(m.h, 820);
    // The save's party fights in its fifth league, past its second wave:
    // station 5-2 of the track is reached; selected, it is marked.
    std::vector<uint32_t> shown = server.pixels(m);
    ASSERT_TRUE(server.click(m.x + 344, m.y + 400));
    ASSERT_TRUE(wait_repainted(server, m, shown)) << "the station's selection did not show";
    // The window's content is taller than 820 px: "Enter" is reached by
    // scrolling to the foot.
    shown = server.pixels(m);
    ASSERT_TRUE(xdo(server, "mousemove " + std::to_string(m.x + 700) + " " + std::to_string(m.y + 150) +
                                " click --repeat 10 --delay 30 5"));
    ASSERT_TRUE(wait_repainted(server, m, shown)) << "the wheel did not scroll the map";
    shoot(server, m, renders / "xvfb_map_selected.png");
    // The destination panel takes the battle's lines and the window's
    // content grows a moment later (its scroll pass runs every 0.1 s).
    shown = server.pixels(m);
    ASSERT_TRUE(server.click(m.x + 925, m.y + 720));
    ASSERT_TRUE(wait_repainted(server, m, shown)) << "Enter did not change the map";
    shoot(server, m, renders / "xvfb_map_entered.png");

    const Rect track{m.x + 190, m.y + 190, 580, 540};
    shoot(server, m, renders / "xvfb_map_before_toggle.png");
    const std::vector<uint32_t> province = server.pixels(track);
    // "Chapter View" at the top right; the foot of the scrolled content
    // moves with the destination panel's lines, the button stays near 100 px.
    ASSERT_TRUE(server.click(m.x + 1004, m.y + 100));
    ASSERT_TRUE(wait_changed(server, track, province)) << "the chapter toggle left the track area as it was";
    ASSERT_TRUE(wait_settled(server, m));
    const std::vector<uint32_t> chapters = server.pixels(track);
    shoot(server, m, renders / "xvfb_map_chapter.png");
    ASSERT_EQ(province.size(), chapters.size());
    size_t changed = 0;
    for (size_t i = 0; i < province.size(); ++i) changed += province[i] != chapters[i];
    EXPECT_GT(changed, province.size() / 3) << "the chapter toggle changed too little of the track area";

    walk.run->game->signal(SIGTERM);
    ASSERT_TRUE(walk.run->game->wait(START_MS).has_value()) << "the game did not end";
    const auto save = nlohmann::json::parse(read_text(walk.run->folder / "save.json"));
    EXPECT_EQ(save.value("league", -1), 4);
    EXPECT_EQ(save.value("wave", -1), 2);
}
