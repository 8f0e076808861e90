// The dock in the real program under Xvfb: a fresh player presses
// "START NOW", gives a name and deploys a starter; the running fight shows
// the dock and the party's health line; a press on Heroes opens the roster
// window with the "^" badge over its button, and the click log in the user
// data folder holds a line per press. A game loaded from the mid-game save,
// whose inventory holds pieces not yet looked at, shows the loot badge on the
// Inventory button. Pictures of the window go to renders/.
#include <gtest/gtest.h>

#include <QImage>

#include <sstream>

#include "x11_support.h"

using namespace x11_test;

namespace {

// Pixels of the gold badge colour (f5b62b, roughly) in a rectangle.
int gold_pixels(const QImage& img, QRect r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) > 150 && qGreen(p) < 210 && qBlue(p) < 90;
        }
    return n;
}

// Pixels of the loot badge's fill (5c2f2a, roughly) in a rectangle.
int badge_pixels(const QImage& img, QRect r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - 0x5c) < 14 && std::abs(qGreen(p) - 0x2f) < 14 && std::abs(qBlue(p) - 0x2a) < 14;
        }
    return n;
}

}  // namespace

TEST(DockUnderXvfb, FirstRunThenHeroesOpensTheRosterWithItsBadgeAndEveryPressIsLogged) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir home;
    const fs::path out = home.path() / "stdout.txt";
    Process game = start_logged(server, home.path(), out);
    const xcb_window_t w = wait_window(server, "Quorvanth", 15000);
    ASSERT_NE(w, 0u) << "the game window did not appear";
    Rect g = server.geometry(w);
    ASSERT_EQ(g.w, 480);
    fs::create_directories(QV_RENDER_DIR);
    const fs::path renders(QV_RENDER_DIR);

    // 1. "START NOW" in the middle of the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    shoot(server, g, renders / "xvfb_dock_start_now.png");
    ASSERT_TRUE(server.click(g.x + g.w / 2, g.y + g.h / 2));
    // 2. The name.
    const xcb_window_t name = wait_window(server, "Choose your player name", 5000);
    ASSERT_NE(name, 0u) << "no name dialog; output:\n" << read_text(out);
    const Rect ng = server.geometry(name);
    xdo(server, "mousemove " + std::to_string(ng.x + ng.w / 2) + " " + std::to_string(ng.y + ng.h / 2));
    xdo(server, "windowfocus --sync " + std::to_string(name));
    // The suggested name is selected and "Save name" has the focus: Enter takes it.
    xdo(server, "key Return");
    // 3. The starter window: the first card's Deploy button, at its foot.
    const xcb_window_t starter = wait_window(server, "Choose your first fighter", 5000);
    ASSERT_NE(starter, 0u) << "no starter window; output:\n" << read_text(out);
    const Rect sg = server.geometry(starter);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    shoot(server, sg, renders / "xvfb_dock_starter_window.png");
    ASSERT_TRUE(server.click(sg.x + sg.w / 6, sg.y + sg.h - 40));
    ASSERT_TRUE(wait_for([&] { return server.windows_named("Choose your first fighter").empty(); }, 5000))
        << "the starter window stayed";

    // 4. Back at the small size; the fight runs with the dock below it.
    ASSERT_TRUE(wait_for([&] { return server.geometry(w).w == 480; }, 5000));
    g = server.geometry(w);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const QImage fight = shoot(server, g, renders / "xvfb_dock_fight.png");
    ASSERT_FALSE(fight.isNull());

    // 5. Heroes: the fifth button from the right of the dock, whose right
    //    edge stands 18 px in from the window's.
    const int heroes_x = g.x + g.w - 18 - 4 * 39 - 18, dock_y = g.y + g.h - 18;
    const QRect badge_area(heroes_x - g.x - 18, g.h - 36 - 8, 36, 18);
    const int gold_before = gold_pixels(fight, badge_area);
    ASSERT_TRUE(server.click(heroes_x, dock_y));
    const xcb_window_t roster = wait_window(server, "Quorvanth — Clan", 5000);
    ASSERT_NE(roster, 0u) << "no roster window; output:\n" << read_text(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const QImage with_badge = shoot(server, g, renders / "xvfb_dock_heroes_badge.png");
    shoot(server, server.geometry(roster), renders / "xvfb_dock_roster_window.png");
    EXPECT_GT(gold_pixels(with_badge, badge_area), gold_before + 4) << "no \"^\" over the Heroes button";

    // 6. A second press hides it again.
    ASSERT_TRUE(server.click(heroes_x, dock_y));
    EXPECT_TRUE(wait_for([&] { return server.windows_named("Quorvanth — Clan").empty(); }, 3000))
        << "the second press did not hide the roster";

    // 7. One log line per press.
    const fs::path log = home.path() / "quorvanth" / "logs" / "ui_clicks.log";
    ASSERT_TRUE(wait_for([&] { return fs::exists(log); }, 3000)) << "no click log";
    std::istringstream lines(read_text(log));
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    ASSERT_EQ(all.size(), 2u) << read_text(log);
    EXPECT_NE(all[0].find("\ticon=Heroes\t"), std::string::npos);
    EXPECT_NE(all[0].find("\topened=yes\t"), std::string::npos);
    EXPECT_NE(all[1].find("\topened=no\tposition=(0, 0)\tsize=(0, 0)\terror=\tfallback=no"), std::string::npos);
    ::kill(game.pid(), SIGTERM);
}

TEST(DockUnderXvfb, AMidGameSaveShowsTheFightWithTheLootBadgeOnTheInventoryButton) {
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
    ASSERT_EQ(g.w, 480);
    fs::create_directories(QV_RENDER_DIR);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const QImage fight = shoot(server, g, fs::path(QV_RENDER_DIR) / "xvfb_dock_fight_loot_badge.png");
    ASSERT_FALSE(fight.isNull());
    // The Inventory button is the fourth from the right; the badge sits in
    // its top right corner.
    const int bag_right = g.w - 18 - 3 * 39;
    const QRect corner(bag_right - 26, g.h - 36 - 12, 32, 26);
    const QRect heroes_corner(bag_right - 39 - 26, g.h - 36 - 12, 32, 26);
    const int on_bag = badge_pixels(fight, corner), on_heroes = badge_pixels(fight, heroes_corner);
    EXPECT_GT(on_bag, 20) << "no loot badge on the Inventory button";
    EXPECT_GT(on_bag, 3 * on_heroes) << "the badge colour as much over the Heroes button";
    ::kill(game.pid(), SIGTERM);
}
