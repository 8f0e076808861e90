// Home, the journal, the wardrobe, the clan crest and the workshop in the
// real program under Xvfb, over the mid-game save, reached as a player
// reaches them: the quick menu's Home row, the hub's Cosmetics and Battle
// history rows, the upgrades menu's "Clan crest and record" (a click closes
// it), and the inventory footer's "Workshop" (Upgrade). Pictures go to
// renders/.
#include <gtest/gtest.h>

#include <QImage>

#include "x11_support.h"

using namespace x11_test;

namespace {

// The program over a fresh copy of the mid-game save, its window found and
// the save caught up.
struct Session {
    Server server;
    std::unique_ptr<MidgameProgram> run;
    Rect g;
    fs::path renders{QV_RENDER_DIR};

    bool start() {
        if (!server.ok()) return false;
        run = std::make_unique<MidgameProgram>(server);
        const xcb_window_t w = wait_window(server, "Quorvanth", START_MS);
        if (w == 0 || !wait_caught_up(run->out)) return false;
        g = server.geometry(w);
        fs::create_directories(renders);
        return true;
    }

    // Runs `act` and waits until a menu opened, changed or closed above the window.
    bool menu_after(const std::function<void()>& act) const { return x11_test::menu_after(server, g, act); }
    // The dock's buttons from the right: 0 settings, 1 menu, 2 skills,
    // 3 inventory, 4 heroes.
    void press_dock(int from_right) const { server.click(g.x + g.w - 18 - from_right * 39 - 18, g.y + g.h - 18); }
    bool open_hub() const {
        return menu_after([this] { press_dock(1); });
    }
    // Keys to the open menu: Home, `downs` times Down, Return.
    void pick_row(int downs) const {
        server.key("Home");
        for (int i = 0; i < downs; ++i) server.key("Down");
        server.key("Return");
    }
    // Escape, and the screen above the window settled again.
    void escape() const {
        server.key("Escape");
        wait_settled(server, above(g));
    }
    // Opens a menu with `open`, picks the row that many rows below its first
    // (the candidates in turn), and waits for a window of that title. The
    // quick menu holds a "now playing" row above Home only while a track has
    // a title: a pick that opened nothing (or something else) is undone with
    // Escape and tried again, the first round through the candidates with a
    // short wait.
    xcb_window_t pick_until(const std::function<bool()>& open, const std::vector<int>& downs,
                            const std::string& title) const {
        for (size_t attempt = 0; attempt < 2 * downs.size() + 1; ++attempt) {
            if (open()) {
                pick_row(downs[attempt % downs.size()]);
                if (const xcb_window_t w = wait_window(server, title, attempt < downs.size() ? 5000 : STEP_MS)) return w;
            }
            escape();
            escape();
        }
        return 0;
    }
    std::string output() const { return run ? run->output() : std::string(); }
};

// Pixels near an RGB colour within a rectangle of the picture.
int pixels_near(const QImage& img, QRect r, QRgb colour, int tolerance) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                 std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    return n;
}

// Reddish pixels (an active mode button) within a rectangle.
int red_pixels(const QImage& img, QRect r) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return n;
}

}  // namespace

// Right-click on the fight opens the quick menu; its Home row opens one
// "Quorvanth — Home".
TEST(WorldWindowsUnderXvfb, QuickMenuHomeRowOpensHome) {
    Session s;
    ASSERT_TRUE(s.start()) << "no game window, or the save did not catch up; output:\n" << s.output();
    const auto quick_menu = [&] {
        return s.menu_after([&] {
            xdo(s.server, "mousemove " + std::to_string(s.g.x + s.g.w / 2 - 60) + " " +
                              std::to_string(s.g.y + s.g.h / 2) + " click 3");
        });
    };
    const xcb_window_t home = s.pick_until(quick_menu, {1, 0}, "Quorvanth — Home");
    ASSERT_NE(home, 0u) << "no Home window; output:\n" << s.output();
    const Rect hg = s.server.geometry(home);
    // Its party portraits animate; its left edge, where the section titles
    // stand, settles once the sections have their sizes.
    ASSERT_TRUE(wait_painted(s.server, home) && wait_settled(s.server, Rect{hg.x, hg.y, 95, hg.h}))
        << "the Home window did not settle";
    EXPECT_EQ(hg.w, 1050);
    EXPECT_EQ(hg.h, 720);
    shoot(s.server, hg, s.renders / "xvfb_home_window.png");
    EXPECT_EQ(s.server.windows_named("Quorvanth — Home").size(), 1u);
}

// The hub's Cosmetics row opens the wardrobe; its Battle history row opens
// the journal.
TEST(WorldWindowsUnderXvfb, HubOpensTheWardrobeAndTheJournal) {
    Session s;
    ASSERT_TRUE(s.start()) << "no game window, or the save did not catch up; output:\n" << s.output();
    const auto hub = [&] { return s.open_hub(); };
    // Party & goals, Open Beta, Heroes, Gear, Skills, World map, Dojo,
    // Leaderboard, Cosmetics: the eighth below the first.
    const xcb_window_t wardrobe = s.pick_until(hub, {8}, "Cosmetics");
    ASSERT_NE(wardrobe, 0u) << "no wardrobe; output:\n" << s.output();
    const Rect wg = s.server.geometry(wardrobe);
    ASSERT_TRUE(wait_settled(s.server, wg)) << "the wardrobe did not settle";
    shoot(s.server, wg, s.renders / "xvfb_wardrobe_window.png");
    // Without a window manager a new window gets the keys once clicked: a
    // click on its title banner, then Escape.
    s.server.click(wg.x + wg.w / 2, wg.y + 40);
    ASSERT_TRUE(wait_focus(s.server, wardrobe)) << "the click did not give the wardrobe the keys";
    s.server.key("Escape");
    ASSERT_TRUE(wait_gone(s.server, "Cosmetics")) << "Escape did not close the wardrobe";
    // Then Party upgrades and Battle history.
    const xcb_window_t journal = s.pick_until(hub, {10}, "Quorvanth — Journal");
    ASSERT_NE(journal, 0u) << "no journal; output:\n" << s.output();
    ASSERT_TRUE(wait_settled(s.server, s.server.geometry(journal))) << "the journal did not settle";
    shoot(s.server, s.server.geometry(journal), s.renders / "xvfb_journal_window.png");
}

// Menu → "Party upgrades" → "Clan crest and record" lays the crest over the
// whole HUD (its dark card over the fight); a click closes it.
TEST(WorldWindowsUnderXvfb, UpgradesMenuLaysTheCrestOverTheHudAndAClickClosesIt) {
    Session s;
    ASSERT_TRUE(s.start()) << "no game window, or the save did not catch up; output:\n" << s.output();
    const QRect all(0, 0, s.g.w, s.g.h);
    const QRgb card = qRgb(0x0b, 0x0a, 0x09);
    const int total = s.g.w * s.g.h;
    const QImage before = shoot(s.server, s.g, s.renders / "xvfb_crest_before.png");
    ASSERT_LT(pixels_near(before, all, card, 3), total / 2) << "the fight already shows the card's colour";
    const auto card_over_hud = [&] { return pixels_near(picture(s.server, s.g), all, card, 3) > total / 2; };
    bool shown = false;
    for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
        // Party upgrades: nine rows below the first (see the hub test); the
        // upgrades menu ends with the crest row, the chronicle row and the
        // screenshot row.
        if (s.open_hub() && s.menu_after([&] { s.pick_row(9); })) {
            s.server.key("End");
            s.server.key("Up");
            s.server.key("Up");
            s.server.key("Return");
            shown = wait_for(card_over_hud, attempt == 0 ? 5000 : STEP_MS);
        }
        if (!shown) s.escape();
    }
    const QImage crest = shoot(s.server, s.g, s.renders / "xvfb_crest_over_hud.png");
    ASSERT_TRUE(shown) << "no crest over the HUD; output:\n" << s.output();
    // The crest in gold at the left of the card.
    EXPECT_GT(pixels_near(crest, QRect(0, 0, s.g.w / 3, s.g.h), qRgb(0xd4, 0xaf, 0x37), 30), 200);
    s.server.click(s.g.x + s.g.w / 2, s.g.y + s.g.h / 2);
    EXPECT_TRUE(wait_for([&] { return !card_over_hud(); }, STEP_MS));
    const QImage after = shoot(s.server, s.g, s.renders / "xvfb_crest_closed.png");
    EXPECT_LT(pixels_near(after, all, card, 3), total / 2) << "the click did not close the crest";
}

// The inventory's footer "Workshop" opens "Quorvanth — Workshop" in Upgrade:
// the first of its seven mode buttons is the active (red) one.
TEST(WorldWindowsUnderXvfb, InventoryFooterWorkshopOpensTheWorkshopInUpgrade) {
    Session s;
    ASSERT_TRUE(s.start()) << "no game window, or the save did not catch up; output:\n" << s.output();
    xcb_window_t workshop = 0;
    for (int attempt = 0; attempt < 4 && workshop == 0; ++attempt) {
        if (s.server.windows_named("Quorvanth — Inventory").empty()) s.press_dock(3);
        const xcb_window_t inventory = wait_window(s.server, "Quorvanth — Inventory", STEP_MS);
        if (inventory == 0) continue;
        const Rect ig = s.server.geometry(inventory);
        // The window scrolls at 1200 x 780: once its content has its height
        // (the scroll bar at the right edge still), the wheel over its header
        // brings the footer row up to its bottom edge. Its left column and
        // scroll bar hold no animation.
        const std::vector<Rect> still{{ig.x, ig.y, 400, ig.h}, {ig.x + ig.w - 24, ig.y, 24, ig.h}};
        wait_settled(s.server, still);
        const std::vector<uint32_t> unscrolled = s.server.pixels(ig);
        xdo(s.server, "mousemove " + std::to_string(ig.x + ig.w / 2) + " " + std::to_string(ig.y + 34) +
                          " click --repeat 60 --delay 15 5");
        if (wait_changed(s.server, ig, unscrolled)) wait_settled(s.server, still);
        shoot(s.server, ig, s.renders / "xvfb_inventory_footer.png");
        // "Workshop": the fourth footer button.
        s.server.click(ig.x + 397, ig.y + ig.h - 36);
        workshop = wait_window(s.server, "Quorvanth — Workshop", attempt == 0 ? 5000 : STEP_MS);
    }
    ASSERT_NE(workshop, 0u) << "no workshop; output:\n" << s.output();
    ASSERT_TRUE(wait_settled(s.server, s.server.geometry(workshop))) << "the workshop did not settle";
    const Rect wg = s.server.geometry(workshop);
    EXPECT_EQ(wg.w, 1100);
    EXPECT_EQ(wg.h, 740);
    const QImage img = shoot(s.server, wg, s.renders / "xvfb_workshop_from_inventory.png");
    // The mode row under the header: Upgrade first (red when active), then
    // Synthesis and the others in gold.
    const int upgrade = red_pixels(img, QRect(18, 184, 78, 26));
    const int synthesis = red_pixels(img, QRect(108, 184, 86, 26));
    EXPECT_GT(upgrade, 600) << "Upgrade is not the active mode";
    EXPECT_LT(synthesis, upgrade / 4);
    EXPECT_EQ(s.server.windows_named("Quorvanth — Workshop").size(), 1u);
}
