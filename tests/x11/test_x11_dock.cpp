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
    const xcb_window_t w = wait_window(server, "Quorvanth", START_MS);
    ASSERT_NE(w, 0u) << "the game window did not appear";
    Rect g = server.geometry(w);
    ASSERT_EQ(g.w, 480);
    fs::create_directories(QV_RENDER_DIR);
    const fs::path renders(QV_RENDER_DIR);

    // 1. "START NOW" in the middle of the window, once the HUD is laid out.
    ASSERT_TRUE(wait_click_area(server, w)) << "the window's click area was not set";
    ASSERT_TRUE(wait_painted(server, w));
    shoot(server, g, renders / "xvfb_dock_start_now.png");
    ASSERT_TRUE(server.click(g.x + g.w / 2, g.y + g.h / 2));
    // 2. The name.
    const xcb_window_t name = wait_window(server, "Choose your player name", STEP_MS);
    ASSERT_NE(name, 0u) << "no name dialog; output:\n" << read_text(out);
    const Rect ng = server.geometry(name);
    xdo(server, "mousemove " + std::to_string(ng.x + ng.w / 2) + " " + std::to_string(ng.y + ng.h / 2));
    xdo(server, "windowfocus --sync " + std::to_string(name));
    // The suggested name is selected and "Save name" has the focus: Enter takes it.
    xdo(server, "key Return");
    // 3. The starter window: the first card's Deploy button, at its foot.
    const xcb_window_t starter = wait_window(server, "Choose your first fighter", STEP_MS);
    ASSERT_NE(starter, 0u) << "no starter window; output:\n" << read_text(out);
    const Rect sg = server.geometry(starter);
    ASSERT_TRUE(wait_painted(server, starter)) << "the starter window shows nothing";
    shoot(server, sg, renders / "xvfb_dock_starter_window.png");
    ASSERT_TRUE(server.click(sg.x + sg.w / 6, sg.y + sg.h - 40));
    ASSERT_TRUE(wait_gone(server, "Choose your first fighter")) << "the starter window stayed";

    // 4. Back at the small size; the fight runs with the dock below it (the
    //    arena reports the first fighter it draws).
    ASSERT_TRUE(wait_for([&] { return server.geometry(w).w == 480; }, STEP_MS));
    g = server.geometry(w);
    ASSERT_TRUE(wait_text(out, std::regex("\\[combat-kind\\] drawn"))) << "no fight drawn; output:\n" << read_text(out);
    const QImage fight = shoot(server, g, renders / "xvfb_dock_fight.png");
    ASSERT_FALSE(fight.isNull());

    // 5. Heroes: the fifth button from the right of the dock, whose right
    //    edge stands 18 px in from the window's.
    const int heroes_x = g.x + g.w - 18 - 4 * 39 - 18, dock_y = g.y + g.h - 18;
    const QRect badge_area(heroes_x - g.x - 18, g.h - 36 - 8, 36, 18);
    const int gold_before = gold_pixels(fight, badge_area);
    ASSERT_TRUE(server.click(heroes_x, dock_y));
    const xcb_window_t roster = wait_window(server, "Quorvanth — Clan", STEP_MS);
    ASSERT_NE(roster, 0u) << "no roster window; output:\n" << read_text(out);
    wait_for([&] { return gold_pixels(picture(server, g), badge_area) > gold_before + 4; }, STEP_MS);
    const QImage with_badge = shoot(server, g, renders / "xvfb_dock_heroes_badge.png");
    shoot(server, server.geometry(roster), renders / "xvfb_dock_roster_window.png");
    EXPECT_GT(gold_pixels(with_badge, badge_area), gold_before + 4) << "no \"^\" over the Heroes button";

    // 6. A second press hides it again.
    ASSERT_TRUE(server.click(heroes_x, dock_y));
    EXPECT_TRUE(wait_gone(server, "Quorvanth — Clan")) << "the second press did not hide the roster";

    // 7. One log line per press.
    const fs::path log = home.path() / "quorvanth" / "logs" / "ui_clicks.log";
    // The second press's line is written once the roster is gone.
    ASSERT_TRUE(wait_text(log, std::regex("opened=yes[^\\n]*\\n[^\\n]*opened=no"))) << "no click log lines:\n"
                                                                                 << read_text(log);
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
    MidgameProgram run(server);
    const xcb_window_t w = wait_window(server, "Quorvanth", START_MS);
    ASSERT_NE(w, 0u) << "the game window did not appear; output:\n" << run.output();
    const Rect g = server.geometry(w);
    ASSERT_EQ(g.w, 480);
    ASSERT_TRUE(wait_caught_up(run.out)) << "the save did not catch up; output:\n" << run.output();
    fs::create_directories(QV_RENDER_DIR);
    // The Inventory button is the fourth from the right; the badge sits in
    // its top right corner.
    const int bag_right = g.w - 18 - 3 * 39;
    const QRect corner(bag_right - 26, g.h - 36 - 12, 32, 26);
    const QRect heroes_corner(bag_right - 39 - 26, g.h - 36 - 12, 32, 26);
    wait_for([&] { return badge_pixels(picture(server, g), corner) > 20; }, STEP_MS);
    const QImage fight = shoot(server, g, fs::path(QV_RENDER_DIR) / "xvfb_dock_fight_loot_badge.png");
    ASSERT_FALSE(fight.isNull());
    const int on_bag = badge_pixels(fight, corner), on_heroes = badge_pixels(fight, heroes_corner);
    EXPECT_GT(on_bag, 20) << "no loot badge on the Inventory button";
    EXPECT_GT(on_bag, 3 * on_heroes) << "the badge colour as much over the Heroes button";
}
