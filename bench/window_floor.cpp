// The companion window against the toolkit's own floor, in one run under one
// Xvfb server (1920 × 1080, no window manager): the game (no arguments, over
// the committed mid-game save in a fresh user data folder, so it opens its
// companion window at 480 × 220) and floor_window (a minimal translucent
// borderless 480 × 220 Qt window repainted in full at 30 fps) run side by
// side. Each round lets both settle for SETTLE seconds, then reads their CPU
// time from /proc over SECONDS, once with the game's window focused and once
// with the floor's; three rounds, the medians, and the ratio game / floor.
// Resident memory (VmRSS) of both is printed after every round, and the
// main thread's voluntary context switches a second in the focused round
// (each wait for the toolkit's thread pool is one; so is each idle wait for
// the next frame, about 30 a second in both). Reported, never judged.
// Usage: window_floor [seconds] [settle] [rounds] [game]     (defaults 60 10 3)
// `game` runs another build of the program in place of this build's (a kept
// copy of the commit before, beside a share/quorvanth link to a package).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/x11/x11_support.h"
#include "bench_support.h"
#include "proc_stats.h"

using namespace x11_test;

namespace {

using qv::bench::cpu_seconds;
using qv::bench::resident_mb;

// Voluntary context switches of a process's main thread, from
// /proc/<pid>/task/<pid>/status.
double main_thread_waits(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stod(line.substr(24));
    }
    return 0.0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

struct Pair {
    double game = 0.0;
    double floor = 0.0;
    double game_waits = 0.0;  // the main threads' voluntary switches a second
    double floor_waits = 0.0;
};

// % of one core of both processes over `seconds`, after `settle` seconds.
Pair measure(pid_t game, pid_t floor, double settle, double seconds) {
    sleep_s(settle);
    const double g0 = cpu_seconds(game), f0 = cpu_seconds(floor);
    const double gw0 = main_thread_waits(game), fw0 = main_thread_waits(floor);
    const auto t0 = std::chrono::steady_clock::now();
    sleep_s(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {100.0 * (cpu_seconds(game) - g0) / wall, 100.0 * (cpu_seconds(floor) - f0) / wall,
            (main_thread_waits(game) - gw0) / wall, (main_thread_waits(floor) - fw0) / wall};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const double settle = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    Server server;
    if (!server.ok()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 0;
    }
    qv::test::TempDir home;
    const fs::path user = home.path() / "quorvanth";
    fs::create_directories(user);
    std::ofstream(user / "save.json") << qv::bench::fixture_text();

    std::unique_ptr<Process> game;
    if (argc > 4) {
        game = std::make_unique<Process>(std::vector<std::string>{argv[4]},
                                         std::map<std::string, std::optional<std::string>>{
                                             {"DISPLAY", server.display()},
                                             {"XDG_DATA_HOME", home.path().string()},
                                             {"QT_QPA_PLATFORM", std::nullopt},
                                             {"WAYLAND_DISPLAY", std::nullopt}});
    } else {
        game = Game::start(server, home.path());
    }
    const xcb_window_t game_window = wait_window(server, "Quorvanth", 20000);
    Process floor({QV_FLOOR_PROGRAM, "480", "220"}, {{"DISPLAY", server.display()},
                                                    {"QT_QPA_PLATFORM", std::nullopt},
                                                    {"WAYLAND_DISPLAY", std::nullopt}});
    const xcb_window_t floor_window = wait_window(server, "Floor", 20000);
    if (game_window == 0 || floor_window == 0) {
        std::fprintf(stderr, "window_floor: %s did not show its window\n", game_window == 0 ? "the game" : "floor_window");
        return 0;
    }
    const Rect g = server.geometry(game_window);
    std::printf("game %s\n", argc > 4 ? argv[4] : QV_PROGRAM);
    std::printf("game window %d x %d, floor window 480 x 220; %d rounds of %.0f s after %.0f s\n", g.w, g.h, rounds,
                seconds, settle);
    std::vector<double> game_focused, floor_focused, game_unfocused, floor_unfocused, game_waits, floor_waits;
    for (int r = 0; r < rounds; ++r) {
        xdo(server, "windowfocus --sync " + std::to_string(game_window));
        const Pair focused = measure(game->pid(), floor.pid(), settle, seconds);
        xdo(server, "windowfocus --sync " + std::to_string(floor_window));
        const Pair unfocused = measure(game->pid(), floor.pid(), settle, seconds);
        game_focused.push_back(focused.game);
        floor_focused.push_back(focused.floor);
        game_unfocused.push_back(unfocused.game);
        floor_unfocused.push_back(unfocused.floor);
        game_waits.push_back(focused.game_waits);
        floor_waits.push_back(focused.floor_waits);
        std::printf("round %d: game focused %.2f %%, unfocused %.2f %%; floor %.2f %% / %.2f %%; resident game %.1f MB, "
                    "floor %.1f MB; main thread waits %.0f /s, floor %.0f /s\n",
                    r + 1, focused.game, unfocused.game, focused.floor, unfocused.floor, resident_mb(game->pid()),
                    resident_mb(floor.pid()), focused.game_waits, focused.floor_waits);
        std::fflush(stdout);
    }
    const double gf = median(game_focused), ff = median(floor_focused);
    const double gu = median(game_unfocused), fu = median(floor_unfocused);
    std::printf("median focused:   game %.2f %%, floor %.2f %% of one core: ratio %.2f (goal <= 2)\n", gf, ff,
                ff > 0 ? gf / ff : 0.0);
    std::printf("median unfocused: game %.2f %%, floor %.2f %% of one core: ratio %.2f\n", gu, fu,
                fu > 0 ? gu / fu : 0.0);
    std::printf("median main thread waits (focused): game %.0f /s, floor %.0f /s\n", median(game_waits),
                median(floor_waits));
    game->signal(SIGTERM);
    game->wait(10000);
    floor.signal(SIGTERM);
    floor.wait(5000);
    return 0;
}
