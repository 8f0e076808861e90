// The hero details overlay as a player leaves it open: the clan window at
// 1200 x 780 on its own Xvfb server (1920 x 1080, no window manager) with the
// overlay shown on the first hero of the mid-game save, its animation and its
// live refresh running; the process's CPU over the given seconds, % of one
// core. Reported, never judged (goal: <= 1 %).
// Usage: details_timing [seconds]     (run from the build tree; default 60)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../tests/x11/x11_support.h"
#include "midgame_game.h"
#include "xvfb_timing.h"
#include "sim/sim_api.h"
#include "ui/heroes/roster_window.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    bench_xvfb::XvfbApp app(argc, argv);
    if (!app.ok()) return 0;

    fixtures::MidgameGame fixture;
    sim::SimAPI& game = *fixture.sim;
    view::LiveSimPort& port = *fixture.port;

    ui::RosterWindow window(port);
    window.resize(1200, 780);
    window.show();
    window._details_oeffnen(game.roster().front().hero_id);
    // Settle: the strips are decoded and cut on the first frames.
    QTimer::singleShot(2000, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    double secs = 0.0;
    const double percent = bench_xvfb::core_percent_over(seconds, &secs);
    std::printf("details overlay shown at 1200 x 780 over %.0f s: %.2f %% of one core (goal <= 1 %%)\n", secs,
                percent);
    return 0;
}
