// The real program under Xvfb with a compositing manager (xcompmgr) over a
// coloured desktop: whatever the companion window does not paint shows the
// desktop, so the band above the stage is the desktop's colour, not black.
#include <gtest/gtest.h>

#include "x11_support.h"

using namespace x11_test;

namespace {

constexpr uint32_t DESKTOP = 0x203040u;  // the colour of the server's catcher window

TEST(GameUnderACompositor, TheUnpaintedBandShowsTheDesktop) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    server.make_catcher();
    Process compositor({"xcompmgr"}, {{"DISPLAY", server.display()}});
    ASSERT_TRUE(wait_for([&] { return compositor.running(); }, 500)) << "xcompmgr did not start";
    qv::test::TempDir home;
    auto game = Game::start(server, home.path());
    xcb_window_t w = 0;
    ASSERT_TRUE(wait_for(
        [&] {
            for (xcb_window_t c : server.windows_named("Quorvanth"))
                if (server.geometry(c).w > 10) w = c;
            return w != 0;
        },
        START_MS))
        << "the game window did not appear";
    const Rect at = server.geometry(w);
    // The upper band of the companion (its top 10 px, across the middle),
    // where nothing of the scene is painted, read from the screen once the
    // first paints have reached the compositor.
    const Rect band{at.x + at.w / 4, at.y + 2, at.w / 2, 8};
    std::vector<uint32_t> px;
    int desktop = 0, black = 0;
    const auto count = [&] {
        px = server.pixels(band);
        desktop = black = 0;
        for (uint32_t p : px) {
            if ((p & 0xffffffu) == DESKTOP) ++desktop;
            if ((p & 0xffffffu) == 0u) ++black;
        }
        return black == 0 && desktop > int(px.size()) * 9 / 10;
    };
    wait_for(count, STEP_MS);
    ASSERT_EQ(px.size(), size_t(band.w * band.h));
    EXPECT_EQ(black, 0) << "black pixels in the unpainted band";
    EXPECT_GT(desktop, int(px.size()) * 9 / 10) << "the band does not show the desktop's colour";
}

}  // namespace
