// The market window as a player leaves it open during a fight: the game of
// the mid-game save stepped at 30 frames a second on its own Xvfb server
// (1920 x 1080, no window manager), first for the given seconds without the
// window, then as long with the market window shown on "Sell gear" (its
// client offline), so that the fight's gold and loot reach it. The process's
// CPU from /proc in both phases, % of one core, and their difference, the
// window's share. Reported, never judged (goal: <= 1 %).
// Usage: market_timing [seconds]     (run from the build tree; default 60)

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../tests/x11/x11_support.h"
#include "bench_support.h"
#include "proc_stats.h"
#include "xvfb_timing.h"
#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_window.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

struct Phase {
    double core_percent = 0;
    int64_t gold_gained = 0;
    int64_t kills = 0;
};

// Runs the main loop for `seconds` with the game stepped every 33 ms by the
// real time between frames, as the program's frame does.
Phase run_fight(sim::SimAPI& game, int seconds) {
    QElapsedTimer frame;
    frame.start();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { game.frame_step(frame.restart() / 1000.0); });
    ticks.start(33);
    const int64_t gold0 = game.economy().gold;
    const int64_t kills0 = game.heartbeat_progress().value("kills", int64_t(0));
    Phase p;
    p.core_percent = bench_xvfb::core_percent_over(seconds);
    p.gold_gained = game.economy().gold - gold0;
    p.kills = game.heartbeat_progress().value("kills", int64_t(0)) - kills0;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    bench_xvfb::XvfbApp app(argc, argv);
    if (!app.ok()) return 0;

    fixtures::MidgameGame fixture;
    sim::SimAPI& game = *fixture.sim;
    ui::WindowContext c;
    c.sim = fixture.port.get();
    ui::WindowContext::set(std::move(c));

    // Settle the fight's first frames, then the fight alone.
    run_fight(game, 2);
    const Phase alone = run_fight(game, seconds);

    ui::MarketWindow* w = ui::MarketWindow::oeffnen();
    w->_select(QStringLiteral("Sell gear"));
    run_fight(game, 2);  // its first passes and refreshes
    const Phase open = run_fight(game, seconds);
    const double rss = bench::own_resident_mb();
    delete w;

    std::printf("fight alone over %d s: %.2f %% of one core (%lld kills, %lld gold)\n", seconds, alone.core_percent,
                static_cast<long long>(alone.kills), static_cast<long long>(alone.gold_gained));
    std::printf("fight with the market window on \"Sell gear\" over %d s: %.2f %% of one core (%lld kills, %lld gold)\n",
                seconds, open.core_percent, static_cast<long long>(open.kills),
                static_cast<long long>(open.gold_gained));
    std::printf("the open market window: %.2f %% of one core (goal <= 1 %%); resident %.1f MB\n",
                open.core_percent - alone.core_percent, rss);
    return 0;
}
