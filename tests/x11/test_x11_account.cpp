// The launcher account end to end under Xvfb: a debug build in the market
// test mode, with a fresh user data folder and its own test server, opens the
// account prompt, links to the server's account, takes the account save the
// server holds, saves a profile and logs out. The game then starts itself
// again as a new process, registers a new device and shows the connect page;
// the archive holds the old account's files but no key. Pictures of each step
// go to renders/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>

#include <nlohmann/json.hpp>

#include "market_test_server.h"
#include "x11_support.h"

using namespace x11_test;

namespace {

using J = nlohmann::json;

// Points of the dialogs' buttons, from their bottom right corners: "Save
// profile" of the account dialog and "Save and log out" of the question.
constexpr int SAVE_BUTTON_DX = 74, SAVE_BUTTON_DY = 37;
constexpr int CONFIRM_BUTTON_DX = 162, CONFIRM_BUTTON_DY = 28;
// The profile page holds a focused name field whose caret blinks every
// 500 ms: a quiet time shorter than that counts the blinking page as still.
constexpr int CARET_QUIET_MS = 300;

// Processes other than `old_pid` whose command line holds "--account-switch"
// and whose environment holds `data_home` as XDG_DATA_HOME.
std::vector<pid_t> restarted_games(const fs::path& data_home, pid_t old_pid) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = pid_t(std::stol(name));
        if (pid == old_pid) continue;
        const std::string cmdline = read_text(e.path() / "cmdline");
        if (cmdline.find(std::string("--account-switch") + '\0') == std::string::npos) continue;
        if (read_text(e.path() / "environ").find("XDG_DATA_HOME=" + data_home.string() + '\0') == std::string::npos)
            continue;
        out.push_back(pid);
    }
    return out;
}

// Ends the restarted games of this test when it ends, passed or not.
struct EndRestarted {
    fs::path data_home;
    pid_t old_pid = -1;
    ~EndRestarted() {
        for (pid_t pid : restarted_games(data_home, old_pid)) ::kill(pid, SIGKILL);
    }
};

}  // namespace

TEST(AccountUnderXvfb, LinkProfileAccountSaveLogOutAndTheNewProcessShowsTheConnectPage) {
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
    // The account holds a save of its own: the mid-game fixture.
    const J account_save = J::parse(read_text(fs::path(QV_SOURCE_DIR) / "bench" / "fixtures" / "midgame_save.json"));
    ASSERT_TRUE(account_save.is_object());
    market.control("POST", "/config", {{"save", account_save}, {"link_after", 1}});

    fs::create_directories(QV_RENDER_DIR);
    const fs::path renders(QV_RENDER_DIR);
    const fs::path out = home.path() / "stdout.txt";
    // The test options; the start marker opens the account prompt at once.
    const std::vector<std::string> args{"--market-test",
                                        "--market-server-url=" + market.url() + "/",
                                        "--market-test-ca=" + market.ca(),
                                        "--market-key-path=" + (ztemp / "device.key").string(),
                                        "--market-device-path=" + (ztemp / "device.id").string(),
                                        "--account-switch"};
    // No browser: the link page is only reported.
    Process game = start_logged(server, data_home, out, args,
                                {{"TMPDIR", tmp.string()}, {"LANG", "en_US.UTF-8"}, {"BROWSER", "true"},
                                 {"PATH", "/usr/bin:/bin"}, {"ORVEL_LAUNCHER_JWT", "old-account-token"}});
    EndRestarted end_restarted{data_home, game.pid()};
    const xcb_window_t main = wait_window(server, "Quorvanth", START_MS);
    ASSERT_NE(main, 0u) << "the game window did not appear; output:\n" << read_text(out);
    ASSERT_TRUE(wait_for([&] { return !market.state()["devices"].empty(); }, START_MS)) << read_text(out);

    // 1. The prompt's connect page; its "Connect account" button has the focus.
    const char* TITLE = "Connect your Orvellin account";
    xcb_window_t dialog = wait_window(server, TITLE, STEP_MS);
    ASSERT_NE(dialog, 0u) << "no account prompt; output:\n" << read_text(out);
    ASSERT_TRUE(wait_settled(server, server.geometry(dialog))) << "the account prompt did not settle";
    shoot(server, server.geometry(dialog), renders / "xvfb_account_connect_page.png");
    xdo(server, "windowfocus --sync " + std::to_string(dialog));
    xdo(server, "key space");
    ASSERT_TRUE(wait_for([&] { return recorded(market.records(), "GET", "/v1/me/launcher/link-claim"); }, STEP_MS))
        << "no link claim; output:\n" << read_text(out);

    // 2. Linked: the account save is offered; "Load account save" is the box's default.
    const xcb_window_t found = wait_window(server, "Account save found", STEP_MS);
    ASSERT_NE(found, 0u) << "no account save offered; output:\n" << read_text(out);
    ASSERT_TRUE(wait_settled(server, server.geometry(found))) << "the offer did not settle";
    shoot(server, server.geometry(found), renders / "xvfb_account_save_found.png");
    xdo(server, "windowfocus --sync " + std::to_string(found));
    xdo(server, "key Return");
    ASSERT_TRUE(wait_gone(server, "Account save found"));

    // 3. The profile page: a name, the country of the locale, "Save profile".
    dialog = wait_window(server, TITLE, STEP_MS);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(wait_settled(server, server.geometry(dialog), CARET_QUIET_MS)) << "the profile page did not settle";
    shoot(server, server.geometry(dialog), renders / "xvfb_account_profile_page.png");
    xdo(server, "windowfocus --sync " + std::to_string(dialog));
    xdo(server, "type --delay 20 Kenji");
    ASSERT_TRUE(click_in(server, dialog, -SAVE_BUTTON_DX, -SAVE_BUTTON_DY));
    ASSERT_TRUE(wait_for([&] { return recorded(market.records(), "PATCH", "/v1/me/profile"); }, STEP_MS))
        << "no profile sent; output:\n" << read_text(out);
    EXPECT_TRUE(wait_settled(server, server.geometry(dialog), CARET_QUIET_MS))
        << "the saved profile page did not settle";
    shoot(server, server.geometry(dialog), renders / "xvfb_account_profile_saved.png");
    EXPECT_NE(market.state()["profile"].dump().find("Kenji"), std::string::npos) << market.state()["profile"].dump();
    xdo(server, "key Escape");
    ASSERT_TRUE(wait_gone(server, TITLE));

    // 4. The fight of the loaded save; the context menu's "Log out" (the row above Quit).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Rect g = server.geometry(main);
    shoot(server, g, renders / "xvfb_account_loaded_fight.png");
    xdo(server, "mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2));
    ASSERT_TRUE(menu_after(server, g, [&] { xdo(server, "click 3"); })) << "no context menu";
    shoot(server, Rect{0, 0, 1920, 1080}, renders / "xvfb_account_context_menu.png");
    xdo(server, "key End");
    xdo(server, "key Up");
    xdo(server, "key Return");
    const xcb_window_t confirm = wait_window(server, "Log out", STEP_MS);
    ASSERT_NE(confirm, 0u) << "no log-out question; output:\n" << read_text(out);
    ASSERT_TRUE(wait_settled(server, server.geometry(confirm))) << "the log-out question did not settle";
    shoot(server, server.geometry(confirm), renders / "xvfb_account_logout_question.png");
    ASSERT_TRUE(click_in(server, confirm, -CONFIRM_BUTTON_DX, -CONFIRM_BUTTON_DY));

    // 5. The old process ends on its own once the account save is uploaded.
    const std::optional<int> status = game.wait(START_MS);
    ASSERT_TRUE(status.has_value()) << "the game did not end; output:\n" << read_text(out);
    EXPECT_EQ(*status, 0);
    const J uploaded = market.state()["save"];
    EXPECT_EQ(uploaded.value("best_stage", 0), account_save["best_stage"].get<int>()) << "not the account's game";
    EXPECT_GE(uploaded.value("kills", 0), account_save["kills"].get<int>());

    // 6. The new process: a new device (the old key is gone) and the connect page.
    ASSERT_TRUE(wait_for([&] { return market.state()["devices"].size() >= 2; }, START_MS))
        << "no new device; output:\n" << read_text(out);
    dialog = wait_window(server, TITLE, START_MS);
    ASSERT_NE(dialog, 0u) << "the restarted game showed no account prompt; output:\n" << read_text(out);
    EXPECT_TRUE(wait_settled(server, server.geometry(dialog))) << "the restarted game's prompt did not settle";
    shoot(server, server.geometry(dialog), renders / "xvfb_account_after_logout.png");
    const std::vector<pid_t> restarted = restarted_games(data_home, game.pid());
    ASSERT_EQ(restarted.size(), 1u);
    // The old account's launcher token stayed with the old process.
    EXPECT_EQ(read_text(fs::path("/proc") / std::to_string(restarted[0]) / "environ").find("ORVEL_LAUNCHER_JWT"),
              std::string::npos);

    // 7. The settings say unlinked; the archive holds the old files, no key.
    const fs::path folder = data_home / "quorvanth";
    const std::string settings = read_text(folder / "settings.cfg");
    EXPECT_NE(settings.find("launcher_linked=false"), std::string::npos) << settings;
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(folder / "account_backups")) archives.push_back(e.path());
    ASSERT_EQ(archives.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(archives[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(archives[0] / "device.id"));
    EXPECT_FALSE(fs::exists(archives[0] / "device.key"));
    EXPECT_NE(read_text(archives[0] / "device.id"), read_text(ztemp / "device.id"));
    EXPECT_TRUE(fs::exists(ztemp / "device.key"));  // the new process's own
}
