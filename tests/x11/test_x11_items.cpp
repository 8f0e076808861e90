// The inventory in the real program under Xvfb with a window manager
// (openbox), over the mid-game save: the dock's Inventory button opens it; at
// 1500 × 850 its comparison column steps the hero's portrait; "Sell shown"
// asks in a question that stands above the inventory and reads light on dark,
// and Yes sells every shown free piece (read back from the save the game
// writes when it ends). Pictures go to renders/.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "x11_support.h"

using namespace x11_test;

namespace {

// The window manager's stacking order of its clients, bottom first.
std::vector<xcb_window_t> stacking(const Server& s) {
    std::vector<xcb_window_t> out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        s.conn(), xcb_get_property(s.conn(), 0, s.root(), s.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 256),
        nullptr);
    if (r) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        out.assign(ids, ids + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// Under a window manager the top-level windows are its frames: the game's
// windows are found among its clients. The last one of that title wider than
// 10 px that shows within `ms`; 0 when none does.
xcb_window_t wait_client(const Server& s, const std::string& title, int ms) {
    xcb_window_t found = 0;
    wait_for(
        [&] {
            for (xcb_window_t w : stacking(s))
                if (s.name_of(w) == title && s.geometry(w).w > 10) found = w;
            return found != 0;
        },
        ms);
    return found;
}

bool client_shown(const Server& s, const std::string& title) {
    for (xcb_window_t w : stacking(s)) {
        if (s.name_of(w) != title) continue;
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(s.conn(), xcb_get_window_attributes(s.conn(), w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (viewable) return true;
    }
    return false;
}

// The screen row through the middle of "Sell shown", the footer's first
// button (gold, 30 to 160 px in from the window's left edge), within the
// window's lowest 100 px: the lowest band of gold rows at least 12 px tall
// (the window's gold frame lies below it, thinner); 0 when there is none.
int sell_button_y(const Server& s, const Rect& r) {
    const Rect band{r.x + 30, r.y + r.h - 100, 130, 100};
    const QImage img = picture(s, band);
    if (img.isNull()) return 0;
    int run = 0;
    for (int y = img.height() - 1; y >= 0; --y) {
        int gold = 0;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            gold += qRed(p) > 150 && qGreen(p) > 100 && qBlue(p) < 130 && qRed(p) > qBlue(p) + 60;
        }
        if (gold > img.width() / 3) {
            ++run;
        } else {
            if (run >= 12) return band.y + y + 1 + run / 2;
            run = 0;
        }
    }
    return 0;
}

}  // namespace

TEST(ItemsUnderXvfb, InventoryAt1500AnimatesTheComparisonAndSellShownAsksAboveIt) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Process wm({"openbox"}, {{"DISPLAY", server.display()}});
    ASSERT_TRUE(wait_window_manager(server)) << "openbox did not take the screen";
    MidgameProgram run(server);
    const xcb_window_t w = wait_client(server, "Quorvanth", START_MS);
    ASSERT_NE(w, 0u) << "the game window did not appear; output:\n" << run.output();
    ASSERT_TRUE(wait_caught_up(run.out)) << "the save did not catch up; output:\n" << run.output();
    const Rect g = server.geometry(w);
    fs::create_directories(QV_RENDER_DIR);
    const fs::path renders(QV_RENDER_DIR);

    // Inventory: the fourth dock button from the right. A press the program
    // did not take is repeated.
    xcb_window_t inv = 0;
    for (int attempt = 0; attempt < 4 && inv == 0; ++attempt) {
        ASSERT_TRUE(server.click(g.x + g.w - 18 - 18 - 3 * 39, g.y + g.h - 18));
        inv = wait_client(server, "Quorvanth — Inventory", STEP_MS);
    }
    ASSERT_NE(inv, 0u) << "no inventory; output:\n" << run.output();
    // At its new size the window lays itself out anew and its content grows
    // (its scroll pass runs every 0.1 s): the new size's area of the screen
    // changes, then settles.
    const Rect r{20, 30, 1500, 850};
    const std::vector<uint32_t> small = server.pixels(r);
    ASSERT_TRUE(xdo(server, "windowsize " + std::to_string(inv) + " 1500 850"));
    ASSERT_TRUE(xdo(server, "windowmove " + std::to_string(inv) + " 20 30"));
    ASSERT_TRUE(wait_for([&] { return server.geometry(inv) == r; }, STEP_MS)) << server.geometry(inv);
    // The window but the comparison column, whose portrait animates.
    const std::vector<Rect> still{{r.x, r.y, 620, r.h}, {r.x + 1030, r.y, r.w - 1030, r.h}};
    ASSERT_TRUE(wait_changed(server, r, small) && wait_settled(server, still))
        << "the inventory did not repaint at 1500 x 850";
    shoot(server, r, renders / "xvfb_inventory_1500x850.png");

    // The comparison column's portrait steps at seven frames a second: a
    // second frame follows the first.
    const Rect portrait{r.x + 640, r.y + 490, 110, 200};
    EXPECT_TRUE(wait_changed(server, portrait, server.pixels(portrait))) << "the comparison portrait does not animate";

    // The footer at the foot of the scrolled window: "Sell shown". The window
    // is made active first: activating it gives the focus back to the control
    // that had it, and the window scrolls that control into view.
    ASSERT_TRUE(xdo(server, "windowactivate --sync " + std::to_string(inv)));
    ASSERT_TRUE(wait_settled(server, still));
    const std::vector<uint32_t> before_wheel = server.pixels(r);
    ASSERT_TRUE(xdo(server, "mousemove " + std::to_string(r.x + 300) + " " + std::to_string(r.y + 400) +
                                " click --repeat 15 --delay 30 5"));
    ASSERT_TRUE(wait_changed(server, r, before_wheel) && wait_settled(server, still))
        << "the wheel did not scroll the inventory";
    shoot(server, r, renders / "xvfb_inventory_footer.png");
    // The comparison's health line wraps as the fight changes its numbers,
    // so the footer may stand a line lower or higher: the press goes to the
    // middle of the gold button found at the window's foot. A window the
    // game opens meanwhile (a defeat) takes the focus, and the inventory
    // scrolls back to its focused control when it gets it again; a press the
    // window manager took to focus the window is lost. So each try scrolls
    // to the foot again first.
    const auto to_the_foot = [&] {
        xdo(server, "mousemove " + std::to_string(r.x + 300) + " " + std::to_string(r.y + 400) +
                        " click --repeat 15 --delay 30 5");
        wait_settled(server, still);
    };
    xcb_window_t question = 0;
    int sell_y = 0;
    for (int attempt = 0; attempt < 5 && question == 0; ++attempt) {
        if (attempt > 0) to_the_foot();
        sell_y = sell_button_y(server, r);
        if (sell_y == 0) continue;
        ASSERT_TRUE(server.click(r.x + 95, sell_y));
        question = wait_client(server, "Confirm sale", STEP_MS);
    }
    grab_screen(server).save(QString::fromStdString((renders / "xvfb_inventory_sell_question.png").string()));
    ASSERT_NE(question, 0u) << "no question after \"Sell shown\" in " << r << " at y " << sell_y;
    const Rect q = server.geometry(question);
    ASSERT_TRUE(wait_settled(server, q)) << "the question did not settle";
    grab_screen(server).save(QString::fromStdString((renders / "xvfb_inventory_sell_question.png").string()));
    const std::vector<xcb_window_t> order = stacking(server);
    const auto at = [&](xcb_window_t x) { return std::find(order.begin(), order.end(), x) - order.begin(); };
    EXPECT_GT(at(question), at(inv)) << "the question stands behind the inventory";
    const QImage shown = picture(server, q);
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(QColor(shown.pixel(6, 6)).lightness(), 60) << "the question has a light background";

    // Yes sells the shown free pieces before the question goes.
    ASSERT_TRUE(server.click(q.x + 335, q.y + 121));
    EXPECT_TRUE(wait_for([&] { return !client_shown(server, "Confirm sale"); }, STEP_MS));
    run.game->signal(SIGTERM);
    ASSERT_TRUE(run.game->wait(START_MS).has_value()) << "the game did not end";
    const auto before = nlohmann::json::parse(read_text(MidgameProgram::fixture()));
    const auto after = nlohmann::json::parse(read_text(run.folder / "save.json"));
    std::set<std::string> old_uids;
    for (const auto& l : before["loot"]) old_uids.insert(l.value("uid", std::string()));
    int free_old = 0, worn = 0;
    for (const auto& l : after["loot"]) {
        if (!l.value("held", std::string()).empty()) ++worn;
        else if (!l.value("locked", false) && old_uids.count(l.value("uid", std::string()))) ++free_old;
    }
    EXPECT_EQ(free_old, 0) << "free pieces of the save were left after Yes";
    EXPECT_GT(worn, 0);
}
