// Benchmarks of Home and the wardrobe over the real game loaded from the
// mid-game save (offscreen): opening Home and one rebuild of its body,
// opening the wardrobe and one unchanged unlock poll. The figures go into
// bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "midgame_game.h"
#include "services/cosmetics.h"
#include "sim/sim_api.h"
#include "ui/world/cosmetics_window.h"
#include "ui/world/home_window.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

// Times opening, rebuilding and polling two windows against one loaded game that all the
// benchmarks share. The game is built on the first call and lives until the program exits, so
// whatever a window changes in it is there for the next. Windows are made through shown() and
// deleted by the benchmark that asked for them.
fixtures::MidgameGame& game() {
    static fixtures::MidgameGame g;
    return g;
}

// An empty party gives an empty id, since front() on an empty vector is undefined.
std::string first_hero() {
    const auto party = game().sim->party();
    return party.empty() ? std::string() : party.front().hero_id;
}

template <class W>
W* shown(W* w, QSize size) {
    // The benchmarks delete the window themselves; deletion on close as well could free it twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(size);
    w->show();
    // show() leaves layout and painting to pending events, so running them here makes the first
    // picture part of the opening time.
    QApplication::processEvents();
    return w;
}

void BM_OpenHome(benchmark::State& state) {
    for (auto _ : state) {
        auto* w = shown(new ui::HomeWindow(*game().port), {1050, 720});
        // Destroying the window is not timed, and it is gone before the next one opens.
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}

void BM_HomeRebuild(benchmark::State& state) {
    auto* w = shown(new ui::HomeWindow(*game().port), {1050, 720});
    for (auto _ : state) {
        w->refresh();
        // Carries out the layout and painting the refresh has queued, so they count towards its
        // own pass.
        QApplication::processEvents();
    }
    delete w;
}

void BM_OpenWardrobe(benchmark::State& state) {
    for (auto _ : state) {
        auto* w = shown(new ui::WardrobeWindow(first_hero()), {980, 820});
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}

void BM_WardrobeUnchangedPoll(benchmark::State& state) {
    auto* w = shown(new ui::WardrobeWindow(first_hero()), {980, 820});
    // Opening may already have rebuilt, so only the difference is reported; 0 means no poll
    // rebuilt anything.
    const int before = w->_rebuilds;
    for (auto _ : state) w->poll();
    state.counters["rebuilds"] = double(w->_rebuilds - before);
    delete w;
}

}  // namespace

BENCHMARK(BM_OpenHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWardrobe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WardrobeUnchangedPoll)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    // Choices go to a folder of the run; play time and level from the game.
    QTemporaryDir user;
    services::Cosmetics::setup({QV_PACKAGE_DIR, user.path().toStdString(),
                                [] {
                                    int64_t sum = 0;
                                    // Levels 10, 12 and 9 give 31; an empty party gives 0.
                                    for (const auto& h : game().sim->party()) sum += h.level;
                                    return sum;
                                },
                                [] { return game().sim->economy().playtime; }});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
