// CPU of the real program under its own Xvfb server (1920 × 1080, no window
// manager) over the committed mid-game save, while the party fights: first
// with only the companion window, then with the map open (the dock's Menu →
// "World map"), then with the inventory at 1500 × 850, whose comparison
// column steps its hero portrait. Each phase settles for SETTLE seconds and
// then reads the process's CPU time from /proc over SECONDS of wall time.
// Reported, never judged.
// Usage: game_windows_cpu [seconds] [settle]     (defaults 60 10)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "../tests/x11/x11_support.h"
#include "bench_support.h"
#include "proc_stats.h"

using namespace x11_test;

namespace {

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// The dock's buttons stand 39 px apart, the rightmost (Settings) 18 px in
// from the companion window's right edge; `from_right` 0 is Settings.
void press_dock(const Server& s, const Rect& g, int from_right) {
    s.click(g.x + g.w - 18 - 18 - 39 * from_right, g.y + g.h - 18);
}

// Menu → "World map": the menu opens above the dock, "World map" its sixth
// row, or its seventh where the build adds the beta row. The catch-up of the
// save may swallow the first presses, so it is tried a few times.
xcb_window_t open_map(const Server& s, const Rect& g) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        press_dock(s, g, 1);
        sleep_s(0.7);
        s.click(1428, attempt % 2 == 0 ? 665 : 698);
        if (const xcb_window_t map = wait_window(s, "Quorvanth — Map", 4000)) return map;
        s.key("Escape");
    }
    return 0;
}

double phase(const char* what, pid_t pid, double settle, double seconds) {
    sleep_s(settle);
    const double percent = qv::bench::core_percent_over(pid, seconds);
    std::printf("%s: %.2f %% of one core over %.0f s\n", what, percent, seconds);
    std::fflush(stdout);
    return percent;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const double settle = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;
    Server server;
    if (!server.ok()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 0;
    }
    qv::test::TempDir home;
    const fs::path user = home.path() / "quorvanth";
    fs::create_directories(user);
    std::ofstream(user / "save.json") << qv::bench::fixture_text();
    auto game = Game::start(server, home.path());
    const xcb_window_t companion = wait_window(server, "Quorvanth", 20000);
    if (companion == 0) {
        std::fprintf(stderr, "game_windows_cpu: the game showed no window\n");
        return 0;
    }
    const Rect g = server.geometry(companion);
    phase("fight, companion window only", game->pid(), settle, seconds);

    const xcb_window_t map = open_map(server, g);
    if (map == 0) {
        std::printf("fight with the map open: <the map did not open>\n");
    } else {
        phase("fight with the map open (1100 x 820)", game->pid(), settle, seconds);
        server.request_close(map);
        wait_for([&] { return server.windows_named("Quorvanth — Map").empty(); }, 3000);
    }

    press_dock(server, g, 3);  // Inventory
    const xcb_window_t inventory = wait_window(server, "Quorvanth — Inventory", 5000);
    if (inventory == 0) {
        std::printf("fight with the inventory open: <the inventory did not open>\n");
    } else {
        const std::string id = std::to_string(inventory);
        xdo(server, "windowmove " + id + " 20 20");
        xdo(server, "windowsize " + id + " 1500 850");
        phase("fight with the inventory at 1500 x 850, the comparison portrait stepping", game->pid(), settle,
              seconds);
    }
    game->signal(SIGTERM);
    game->wait(10000);
    return 0;
}
