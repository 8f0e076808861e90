// The real program under Xvfb (1920 × 1080, no window manager): the
// borderless companion window in its corner, the click-through band in the
// server's input shape and under real clicks, the second start, and the
// close and SIGTERM paths writing settings and save.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "x11_support.h"

using namespace x11_test;

namespace {

class GameUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()) << "Xvfb did not start"; }

    fs::path data() const { return home.path() / "quorvanth"; }

    // Starts the game and waits for its window.
    xcb_window_t start_game() {
        game = Game::start(server, home.path());
        xcb_window_t found = 0;
        EXPECT_TRUE(wait_for(
            [&] {
                for (xcb_window_t w : server.windows_named("Quorvanth"))
                    if (server.geometry(w).w > 10) found = w;
                return found != 0;
            },
            START_MS))
            << "the game window did not appear";
        return found;
    }

    Server server;
    qv::test::TempDir home;
    std::unique_ptr<Process> game;
};

TEST_F(GameUnderXvfb, BorderlessWindowInTheCornerWhoseBandPassesClicks) {
    const xcb_window_t below = server.make_catcher();
    const xcb_window_t w = start_game();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(server.geometry(w), (Rect{1428, 848, 480, 220}));
    EXPECT_EQ(server.motif_decorations(w), std::optional<uint32_t>(0u));

    // The server holds the band: the window takes clicks from y = 80 down
    // (a new game's "START NOW", 48 px high at the centre, starts at y = 86).
    EXPECT_TRUE(wait_for([&] { return server.input_shape(w) == std::vector<Rect>{{0, 80, 480, 140}}; }, STEP_MS))
        << "input shape: " << (server.input_shape(w).empty() ? Rect{} : server.input_shape(w)[0]);
    server.presses_within(50);

    // In the band the click goes through to the window below ...
    ASSERT_TRUE(server.click(1428 + 240, 848 + 40));
    EXPECT_EQ(server.presses_within(500), 1);
    // ... under the band the game takes it.
    ASSERT_TRUE(server.click(1428 + 240, 848 + 150));
    EXPECT_EQ(server.presses_within(500), 0);
    ASSERT_TRUE(server.click(100, 100));  // beside the game: the window below again
    EXPECT_EQ(server.presses_within(500), 1);
    (void)below;
}

// A Wayland session with XWayland: WAYLAND_DISPLAY names a compositor (here
// one that does not exist) beside DISPLAY, and the toolkit's wayland platform
// is installed. The game runs through XWayland and stands in its corner with
// its band, as in an X session.
TEST_F(GameUnderXvfb, UnderAWaylandSessionTheWindowStillStandsInItsCorner) {
    const fs::path out = home.path() / "stdout.txt";
    Process wayland_game = start_logged(server, home.path(), out, {},
                                        {{"WAYLAND_DISPLAY", "qv-no-such-wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}});
    const xcb_window_t w = wait_window(server, "Quorvanth", START_MS);
    ASSERT_NE(w, 0u) << "the game window did not appear:\n" << read_text(out);
    EXPECT_TRUE(wait_for([&] { return server.geometry(w) == Rect{1428, 848, 480, 220}; }, STEP_MS)) << server.geometry(w);
    EXPECT_TRUE(wait_for([&] { return server.input_shape(w) == std::vector<Rect>{{0, 80, 480, 140}}; }, STEP_MS))
        << "input shape: " << (server.input_shape(w).empty() ? Rect{} : server.input_shape(w)[0]);
    EXPECT_EQ(read_text(out).find("XWayland"), std::string::npos) << read_text(out);
    wayland_game.signal(SIGTERM);
    EXPECT_TRUE(wayland_game.wait(START_MS).has_value());
}

TEST_F(GameUnderXvfb, ASecondStartShowsAlreadyRunningAndLeavesTheLock) {
    ASSERT_NE(start_game(), 0u);
    const std::string lock = read_text(data() / "instance.lock");
    EXPECT_EQ(lock, std::to_string(game->pid()));

    std::unique_ptr<Process> second = Game::start(server, home.path());
    EXPECT_TRUE(wait_for([&] { return !server.windows_named("Already running").empty(); }, START_MS));
    EXPECT_EQ(read_text(data() / "instance.lock"), lock);
    EXPECT_EQ(server.windows_named("Quorvanth").size(), 1u);  // no second game window
    second->signal(SIGTERM);
    EXPECT_TRUE(second->wait(STEP_MS).has_value());
    EXPECT_EQ(read_text(data() / "instance.lock"), lock);
    EXPECT_TRUE(game->running());
}

TEST_F(GameUnderXvfb, ClosingOrSigtermWritesSettingsAndSave) {
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "close request");
        fs::remove_all(data());
        const xcb_window_t w = start_game();
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(wait_for([&] { return fs::exists(data() / "instance.lock"); }, STEP_MS));
        if (by_signal) game->signal(SIGTERM);
        else server.request_close(w);
        EXPECT_EQ(game->wait(STEP_MS), std::optional<int>(0));
        EXPECT_TRUE(fs::is_regular_file(data() / "settings.cfg"));
        EXPECT_TRUE(fs::is_regular_file(data() / "save.json"));
        EXPECT_NE(read_text(data() / "settings.cfg").find("window/position=(1428, 848)"), std::string::npos);
        EXPECT_FALSE(fs::exists(data() / "instance.lock"));
    }
}

TEST_F(GameUnderXvfb, WithTheSaveMadeAFolderTheCloseAsksOnce) {
    const xcb_window_t w = start_game();
    ASSERT_NE(w, 0u);
    std::error_code ec;
    fs::remove(data() / "save.json", ec);
    ASSERT_TRUE(fs::create_directories(data() / "save.json"));

    server.request_close(w);
    EXPECT_TRUE(wait_for([&] { return server.windows_named("Quit").size() == 1; }, STEP_MS));
    server.request_close(w);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(server.windows_named("Quit").size(), 1u);
    EXPECT_TRUE(game->running());

    // SIGTERM takes the close path without the question.
    game->signal(SIGTERM);
    EXPECT_EQ(game->wait(STEP_MS), std::optional<int>(0));
}

// Without a sound device the game plays into the silent output and still
// builds its sound bank, which it reports.
TEST_F(GameUnderXvfb, WithoutASoundDeviceTheSilentOutputServesAndTheBankIsBuilt) {
    const fs::path log = home.path() / "game.log";
    Process game({"sh", "-c", std::string("exec ") + QV_PROGRAM + " > " + log.string() + " 2>&1"},
                 {{"DISPLAY", server.display()},
                  {"XDG_DATA_HOME", home.path().string()},
                  {"QT_QPA_PLATFORM", std::nullopt},
                  {"WAYLAND_DISPLAY", std::nullopt},
                  {"PULSE_SERVER", "unix:" + (home.path() / "no-sound-server").string()},
                  {"LSAN_OPTIONS", "suppressions=" QV_LSAN_SUPPRESSIONS}});
    EXPECT_TRUE(wait_for([&] { return !server.windows_named("Quorvanth").empty(); }, START_MS));
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(STEP_MS), std::optional<int>(0));
    const std::string out = read_text(log);
    EXPECT_NE(out.find("[audio] no sound device; playing silently"), std::string::npos) << out;
    const std::regex bank(R"(\[audio\] \d+ Klänge in \d+ ms erzeugt)");
    EXPECT_TRUE(std::regex_search(out, bank)) << out;
}

// Without a display a normal start runs headless (no window), says so on
// stderr, and holds the instance lock as a windowed game does: a second
// headless start says "Already running" on stderr and ends, the first one's
// lock stays, and SIGTERM ends the first cleanly.
TEST(GameWithoutDisplay, RunsHeadlessSaysSoAndHoldsTheLockAgainstASecondStart) {
    qv::test::TempDir home;
    const fs::path data = home.path() / "quorvanth";
    const auto start = [&](const std::string& name) {
        std::string cmd = "exec '" QV_PROGRAM "' 2>'" + (home.path() / name).string() + "'";
        return std::make_unique<Process>(
            std::vector<std::string>{"/bin/sh", "-c", cmd},
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", std::nullopt},
                                                              {"WAYLAND_DISPLAY", std::nullopt},
                                                              {"QT_QPA_PLATFORM", std::nullopt},
                                                              {"XDG_DATA_HOME", home.path().string()},
                                                              {"HOME", home.path().string()},
                                                              {"LSAN_OPTIONS", "suppressions=" QV_LSAN_SUPPRESSIONS}});
    };
    std::unique_ptr<Process> first = start("first.err");
    ASSERT_TRUE(wait_for([&] { return read_text(home.path() / "first.err").find("running without a window") != std::string::npos; },
                         START_MS))
        << read_text(home.path() / "first.err");
    EXPECT_NE(read_text(home.path() / "first.err").find("waits for its first fighter"), std::string::npos);
    ASSERT_TRUE(wait_for([&] { return fs::exists(data / "instance.lock"); }, STEP_MS));
    const std::string lock = read_text(data / "instance.lock");
    EXPECT_EQ(lock, std::to_string(first->pid()));

    std::unique_ptr<Process> second = start("second.err");
    EXPECT_EQ(second->wait(START_MS), std::optional<int>(0)) << read_text(home.path() / "second.err");
    EXPECT_NE(read_text(home.path() / "second.err").find("quorvanth: Already running"), std::string::npos)
        << read_text(home.path() / "second.err");
    EXPECT_EQ(read_text(data / "instance.lock"), lock);
    EXPECT_TRUE(first->running());
    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(START_MS), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(data / "instance.lock"));
}

// Without any home folder there is no user data folder: the game runs a new
// game, takes no lock and writes nothing anywhere (not in the working folder
// either), and says so once.
TEST(GameWithoutDisplay, WithoutAUserDataFolderNothingIsWritten) {
    qv::test::TempDir cwd;
    const fs::path log = cwd.path().parent_path() / (cwd.path().filename().string() + ".log");
    Process game({"sh", "-c", std::string("exec ") + QV_PROGRAM + " > " + log.string() + " 2>&1"},
                 {{"DISPLAY", std::nullopt},
                  {"WAYLAND_DISPLAY", std::nullopt},
                  {"QT_QPA_PLATFORM", std::nullopt},
                  {"HOME", std::nullopt},
                  {"XDG_DATA_HOME", std::nullopt}},
                 -1, cwd.path());
    EXPECT_TRUE(wait_text(log, std::regex("no user data folder"), START_MS)) << read_text(log);
    EXPECT_TRUE(game.running());
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(START_MS), std::optional<int>(0));
    EXPECT_TRUE(fs::is_empty(cwd.path()));
    const std::string out = read_text(log);
    fs::remove(log);
    EXPECT_EQ(out.find("no user data folder"), out.rfind("no user data folder")) << "said more than once:\n" << out;
}

}  // namespace
