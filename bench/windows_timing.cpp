// The workshop, Home, the wardrobe and the journal as a player leaves them
// open during a fight: the mid-game save's game stepped at 30 frames a second
// (the fight goes on, its gold, loot and chronicle reach the windows through
// the live port) on its own Xvfb server (1920 x 1080, no window manager).
// First the fight alone, then each window shown at its default size on its
// own; for each the process's CPU over the given seconds, % of one core, and
// what the window adds over the fight alone. Reported, never judged (goal:
// each open window <= 1 % of one core).
// Usage: windows_timing [seconds]     (run from the build tree; default 60)
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "../tests/x11/x11_support.h"
#include "midgame_game.h"
#include "services/cosmetics.h"
#include "sim/sim_api.h"
#include "ui/frame/window_context.h"
#include "ui/items/workshop_window.h"
#include "ui/world/cosmetics_window.h"
#include "ui/world/home_window.h"
#include "ui/world/journal_window.h"
#include "view/live_sim_port.h"
#include "xvfb_timing.h"

namespace {

using namespace qv;

struct Case {
    const char* name;
    std::function<QWidget*()> open;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    bench_xvfb::XvfbApp app(argc, argv);
    if (!app.ok()) return 0;
    const auto& root = app.root();

    fixtures::MidgameGame fixture;
    sim::SimAPI& game = *fixture.sim;
    view::LiveSimPort& port = *fixture.port;
    ui::WindowContext context;
    context.sim = &port;
    ui::WindowContextScope scope(std::move(context));
    QTemporaryDir user;
    services::Cosmetics::setup({root, user.path().toStdString(),
                                [&game] {
                                    int64_t sum = 0;
                                    for (const auto& h : game.party()) sum += h.level;
                                    return sum;
                                },
                                [&game] { return game.economy().playtime; }});
    const std::string hero = game.party().empty() ? std::string() : game.party().front().hero_id;

    // The fight: one frame step every 33 ms, as the program's loop gives it.
    QTimer fight;
    fight.setInterval(33);
    QElapsedTimer frame;
    frame.start();
    QObject::connect(&fight, &QTimer::timeout, [&] { game.frame_step(double(frame.restart()) / 1000.0); });
    fight.start();

    const Case cases[] = {
        {"fight alone", [] { return static_cast<QWidget*>(nullptr); }},
        {"workshop (Upgrade) at 1100 x 740",
         [&] {
             auto* w = new ui::Workshop(port);
             w->resize(1100, 740);
             return static_cast<QWidget*>(w);
         }},
        {"Home at 1050 x 720",
         [&] {
             auto* w = new ui::HomeWindow(port);
             w->resize(1050, 720);
             return static_cast<QWidget*>(w);
         }},
        {"wardrobe at 980 x 820",
         [&] {
             auto* w = new ui::WardrobeWindow(hero);
             w->resize(980, 820);
             return static_cast<QWidget*>(w);
         }},
        {"journal at 920 x 700",
         [&] {
             auto* w = new ui::JournalWindow(port);
             w->resize(920, 700);
             return static_cast<QWidget*>(w);
         }},
    };
    double alone = 0.0;
    for (const Case& c : cases) {
        QWidget* w = c.open();
        if (w) w->show();
        // Settle: pictures decoded, first layouts and polls done.
        QTimer::singleShot(2000, qApp, [] { QCoreApplication::exit(0); });
        QApplication::exec();
        const int64_t kills0 = game.economy().kills_total;
        double secs = 0.0;
        const double percent = bench_xvfb::core_percent_over(seconds, &secs);
        const int64_t kills = game.economy().kills_total - kills0;
        if (!w) {
            alone = percent;
            std::printf("%s over %.0f s (%lld kills): %.2f %% of one core\n", c.name, secs, (long long)kills, percent);
        } else {
            std::printf("%s over %.0f s (%lld kills): %.2f %% of one core, %.2f %% over the fight alone (goal <= 1 %%)\n",
                        c.name, secs, (long long)kills, percent, percent - alone);
        }
        std::fflush(stdout);
        delete w;
        QApplication::processEvents();
    }
    return 0;
}
