// The HUD in the real program under Xvfb: a fresh player goes through the
// first run (start prompt, name, first fighter), sees a wave toast, moves the
// companion window by a drag (40 px moves it, 6 px does not), and F9 lays
// the hitbox overlay over the window; the screenshot goes to renders/.
#include <gtest/gtest.h>

#include <QImage>

#include <regex>

#include "x11_support.h"

using namespace x11_test;

namespace {

// Mean of (green - red) over a rectangle of a screenshot.
double greenness(const QImage& img, QRect r) {
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QRgb p = img.pixel(x, y);
            sum += qGreen(p) - qRed(p);
            ++n;
        }
    }
    return n ? sum / n : 0;
}

}  // namespace

TEST(HudUnderXvfb, FirstRunWaveToastDragAndHitboxOverlay) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir home;
    const fs::path out = home.path() / "stdout.txt";
    // Line-buffered output, so the HUD's toast lines arrive as they happen.
    Process game = start_logged(server, home.path(), out);
    const xcb_window_t w = wait_window(server, "Quorvanth", START_MS);
    ASSERT_NE(w, 0u) << "the game window did not appear";
    Rect g = server.geometry(w);
    ASSERT_EQ(g.w, 480);

    // 1. The start prompt in the middle of the window, once the HUD is laid out.
    ASSERT_TRUE(wait_click_area(server, w)) << "the window's click area was not set";
    ASSERT_TRUE(server.click(g.x + g.w / 2, g.y + g.h / 2));
    // 2. The player's name.
    const xcb_window_t name = wait_window(server, "Choose your player name", STEP_MS);
    ASSERT_NE(name, 0u) << "no name dialog; output:\n" << read_text(out);
    const Rect ng = server.geometry(name);
    xdo(server, "mousemove " + std::to_string(ng.x + ng.w / 2) + " " + std::to_string(ng.y + ng.h / 2));
    xdo(server, "windowfocus --sync " + std::to_string(name));
    // The suggested name is selected and "Save name" has the focus: Enter takes it.
    xdo(server, "key Return");
    // 3. The first fighter: the Deploy button at the foot of the first card.
    const xcb_window_t starter = wait_window(server, "Choose your first fighter", STEP_MS);
    ASSERT_NE(starter, 0u) << "no starter window; output:\n" << read_text(out);
    const Rect sg = server.geometry(starter);
    ASSERT_TRUE(wait_painted(server, starter)) << "the starter window shows nothing";
    ASSERT_TRUE(server.click(sg.x + sg.w / 6, sg.y + sg.h - 40));

    // 4. A wave toast within a minute.
    const std::regex wave("HUD: Wave [0-9]+ cleared in [0-9]+ s");
    EXPECT_TRUE(wait_for([&] { return std::regex_search(read_text(out), wave); }, 60000))
        << "no wave toast; output:\n" << read_text(out);

    // 5. The drag: back at the small size in its corner, 6 px leave the
    //    window where it is, 40 px move it.
    ASSERT_TRUE(wait_for([&] { return server.geometry(w).w == 480; }, STEP_MS));
    g = server.geometry(w);
    // A point of the bare HUD surface: above the bottom band (its add-fighter
    // slots and dock take their own presses) and inside the click area.
    const int px = g.x + 200, py = g.y + 96;
    auto drag = [&](int dx) {
        xdo(server, "mousemove " + std::to_string(px) + " " + std::to_string(py));
        xdo(server, "mousedown 1");
        for (int step = 1; step <= 4; ++step)
            xdo(server, "mousemove " + std::to_string(px - dx * step / 4) + " " + std::to_string(py));
        xdo(server, "mouseup 1");
    };
    // The program takes the two drags in turn: had the 6 px moved the window,
    // the 40 px would leave it 46 px to the left.
    drag(6);
    drag(40);
    EXPECT_TRUE(wait_for([&] { return server.geometry(w).x == g.x - 40; }, STEP_MS))
        << "the 6-px and 40-px drags left the window at x " << server.geometry(w).x << " (from " << g.x << ")";
    g = server.geometry(w);

    // 6. F9: the hitbox overlay tints the window's click area green.
    fs::create_directories(QV_RENDER_DIR);
    const fs::path before = fs::path(QV_RENDER_DIR) / "xvfb_hud_before_f9.png";
    const fs::path after = fs::path(QV_RENDER_DIR) / "xvfb_hud_hitboxes.png";
    const QImage a = grab_screen(server);
    ASSERT_FALSE(a.isNull()) << "the screen could not be read";
    a.save(QString::fromStdString(before.string()));
    xdo(server, "mousemove " + std::to_string(g.x + 200) + " " + std::to_string(g.y + 150));
    xdo(server, "windowfocus --sync " + std::to_string(w));
    xdo(server, "key F9");
    const QRect band(g.x + 150, g.y + 100, 150, 40);
    wait_for([&] { return greenness(grab_screen(server), band) > greenness(a, band) + 10; }, STEP_MS);
    const QImage b = grab_screen(server);
    ASSERT_FALSE(b.isNull()) << "the screen could not be read";
    b.save(QString::fromStdString(after.string()));
    EXPECT_GT(greenness(b, band), greenness(a, band) + 10) << "no green overlay after F9";
    ::kill(game.pid(), SIGTERM);
}
