// The market as a player meets it in the real program under Xvfb: a debug
// build in the market test mode with the start-up steps of a normal start,
// a fresh user data folder and its own test server staged with a board of
// 50 entries that ranks the player 57th. "START NOW" asks for a name and
// "Save name" sends it; the hub's "Leaderboard / Profile" opens one market
// window on the board, the own row marked at its end; Settings -> "Player
// name" sends a new name. Pictures of each step go to renders/.
#include <gtest/gtest.h>

#include <QImage>

#include <nlohmann/json.hpp>

#include "market_test_server.h"
#include "x11_support.h"

using namespace x11_test;

namespace {

using J = nlohmann::json;

// "Save name" of the 430 x 280 name dialog, from its top left corner.
constexpr int SAVE_NAME_DX = 215, SAVE_NAME_DY = 246;
// "Deploy" of the first starter card, in the grown 820 x 380 window.
constexpr int DEPLOY_DX = 244, DEPLOY_DY = 262;
// The own row's background on the board.
constexpr uint32_t OWN_ROW = 0xff5a4524u;

J board_entry(int rank) {
    return {{"rank", rank},        {"name", "P" + std::to_string(rank)}, {"level", 60}, {"xp", 1000 * rank},
            {"honor", 60 - rank},  {"league", 1},                        {"stage", 3},  {"kills", 500},
            {"playtime_s", 3600}};
}

// The names the server holds for its devices.
std::vector<std::string> name_puts(const TestServer& market) {
    std::vector<std::string> out;
    for (const J& r : market.records())
        if (r["method"] == "PUT" && r["path"] == "/v1/me/name")
            out.push_back(J::parse(r["body"].get<std::string>(), nullptr, false).value("name", ""));
    return out;
}

int pixels_of(const QImage& img, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == colour;
    return n;
}

}  // namespace

TEST(MarketUnderXvfb, TheFirstRunNameReachesTheServerAndTheHubOpensOneMarketOnTheBoard) {
#ifndef QV_TEST_OPTIONS
    GTEST_SKIP() << "the market test mode exists only in builds with QV_TEST_OPTIONS";
#endif
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir home;
    const fs::path tmp = home.path() / "tmp", ztemp = tmp / "ztemp", data_home = home.path() / "data";
    fs::create_directories(ztemp);
    fs::create_directories(data_home);
    TestServer market(home.path() / "server");
    ASSERT_TRUE(market.ok()) << "the test server did not start";
    J fifty = J::array();
    for (int i = 1; i <= 50; ++i) fifty.push_back(board_entry(i));
    market.control("POST", "/config", {{"boards", {{"progress:honor", {{"entries", fifty}, {"me", 57}}}}}});

    fs::create_directories(QV_RENDER_DIR);
    const fs::path renders(QV_RENDER_DIR);
    const fs::path out = home.path() / "stdout.txt";
    const std::vector<std::string> args{"--market-test",
                                        "--startup-probe",
                                        "--market-server-url=" + market.url() + "/",
                                        "--market-test-ca=" + market.ca(),
                                        "--market-key-path=" + (ztemp / "device.key").string(),
                                        "--market-device-path=" + (ztemp / "device.id").string()};
    Process game = start_logged(server, data_home, out, args,
                                {{"TMPDIR", tmp.string()}, {"LANG", "en_US.UTF-8"}, {"BROWSER", "true"},
                                 {"PATH", "/usr/bin:/bin"}});
    const xcb_window_t main = wait_window(server, "Quorvanth", 20000);
    ASSERT_NE(main, 0u) << "the game window did not appear; output:\n" << read_text(out);
    ASSERT_TRUE(wait_for([&] { return !market.state()["devices"].empty(); }, 20000)) << read_text(out);

    // 1. "START NOW" in the middle of the new game's window asks for a name;
    // "Save name" (the suggestion, which the button takes when focused) sends it.
    xcb_window_t dialog = 0;
    for (int attempt = 0; attempt < 8 && dialog == 0; ++attempt) {
        const Rect g = server.geometry(main);
        ASSERT_TRUE(server.click(g.x + g.w / 2, g.y + g.h / 2));
        dialog = wait_window(server, "Choose your player name", 3000);
    }
    ASSERT_NE(dialog, 0u) << "no name dialog; output:\n" << read_text(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shoot(server, server.geometry(dialog), renders / "xvfb_market_name_dialog.png");
    ASSERT_TRUE(click_in(server, dialog, SAVE_NAME_DX, SAVE_NAME_DY));
    ASSERT_TRUE(wait_for([&] { return !name_puts(market).empty(); }, 15000)) << "no name sent; output:\n"
                                                                              << read_text(out);
    const std::string first = name_puts(market).front();
    EXPECT_EQ(first.rfind("Quor", 0), 0u) << first;
    const fs::path settings = data_home / "quorvanth" / "settings.cfg";
    EXPECT_TRUE(wait_for([&] { return read_text(settings).find("profile/player_name_synced=true") != std::string::npos; },
                         10000))
        << read_text(settings);
    EXPECT_NE(read_text(settings).find("profile/player_name=\"" + first + "\""), std::string::npos)
        << read_text(settings);

    // The starter choice follows in the grown window; the first fighter.
    ASSERT_TRUE(wait_for([&] { return server.windows_named("Choose your player name").empty(); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(click_in(server, main, DEPLOY_DX, DEPLOY_DY));
    ASSERT_TRUE(wait_for([&] { return server.geometry(main).h < 300; }, 5000)) << "the window did not shrink back";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // 2. The dock's Menu and its "Leaderboard / Profile" row (the eighth, or
    // the seventh where the build has no beta row) open one market window.
    const Rect g = server.geometry(main);
    const int menu_x = g.x + g.w - 18 - 39 - 18, dock_y = g.y + g.h - 18;
    const char* MARKET = "Quorvanth — Market";
    xcb_window_t window = 0;
    int row_y = 0;
    for (int attempt = 0; attempt < 8 && window == 0; ++attempt) {
        ASSERT_TRUE(server.click(menu_x, dock_y));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        row_y = attempt % 2 == 0 ? 764 : 731;
        ASSERT_TRUE(server.click(1464, row_y));
        window = wait_window(server, MARKET, 4000);
        if (window == 0) server.key("Escape");
    }
    ASSERT_NE(window, 0u) << "no market window; output:\n" << read_text(out);
    ASSERT_TRUE(wait_for([&] { return recorded(market.records(), "GET", "/v1/leaderboard?board=progress&sort=honor"); },
                         10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const Rect mg = server.geometry(window);
    shoot(server, mg, renders / "xvfb_market_leaderboard.png");
    // The board's last row is the player's own: scrolled to the end it shows
    // in the own row's colour.
    xdo(server, "mousemove " + std::to_string(mg.x + mg.w / 2) + " " + std::to_string(mg.y + mg.h - 160));
    for (int i = 0; i < 30; ++i) xdo(server, "click 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const QImage board = shoot(server, server.geometry(window), renders / "xvfb_market_own_row.png");
    EXPECT_GT(pixels_of(board, OWN_ROW), 5000) << "no own row in view";
    // A second pick raises the same window.
    ASSERT_TRUE(server.click(menu_x, dock_y));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(server.click(1464, row_y));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(server.windows_named(MARKET).size(), 1u);

    // 3. Settings -> "Player name": the stored name in the field, replaced
    // by a typed one, which the server records.
    xcb_window_t change = 0;
    for (int attempt = 0; attempt < 8 && change == 0; ++attempt) {
        ASSERT_TRUE(server.click(menu_x, dock_y));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_TRUE(server.click(1443, row_y == 764 ? 907 : 874));  // "Settings & exit"
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_TRUE(server.click(1424, 130));  // "Player name", the settings' second row
        change = wait_window(server, "Change player name", 3000);
        if (change == 0) server.key("Escape");
    }
    ASSERT_NE(change, 0u) << "no name dialog from the settings; output:\n" << read_text(out);
    const Rect cg = server.geometry(change);
    EXPECT_LE(cg.y + cg.h, 1080) << "the dialog reaches past the screen: " << cg;
    EXPECT_LE(cg.x + cg.w, 1920) << cg;
    xdo(server, "windowfocus --sync " + std::to_string(change));
    xdo(server, "key ctrl+a");
    xdo(server, "type --delay 30 Hanako");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shoot(server, cg, renders / "xvfb_market_change_name.png");
    xdo(server, "key Return");
    ASSERT_TRUE(wait_for([&] { return name_puts(market).size() >= 2; }, 15000)) << "no new name sent; output:\n"
                                                                               << read_text(out);
    EXPECT_EQ(name_puts(market), (std::vector<std::string>{first, "Hanako"}));
    EXPECT_EQ(market.state()["names"].begin().value(), "Hanako");
    ::kill(game.pid(), SIGTERM);
}
