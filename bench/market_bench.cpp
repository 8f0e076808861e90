// Benchmarks of the market window over the real game loaded from the
// mid-game save (offscreen, no market server: the window's client is
// offline): opening it, opening it again while it is open, the merchant's
// stock refresh with the inventory unchanged and changed, 100 gold changes
// in one frame, and the memory the open window adds. The figures go into
// bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <fstream>
#include <string>

#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_window.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

struct Game : fixtures::MidgameGame {
    Game() {
        ui::WindowContext c;
        c.sim = port.get();
        ui::WindowContext::set(std::move(c));
    }
};

Game& game() {
    static Game g;
    return g;
}

ui::MarketWindow* open_market() {
    game();  // the window context names the game
    ui::MarketWindow* w = ui::MarketWindow::oeffnen();
    QApplication::processEvents();
    return w;
}

void close_market(ui::MarketWindow* w) {
    delete w;
    QApplication::processEvents();
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// A first opening: building, placing, the first refreshes and the first pass.
void BM_OpenMarketWindow(benchmark::State& state) {
    close_market(open_market());  // the style's and fonts' first use is not the window's
    for (auto _ : state) {
        ui::MarketWindow* w = open_market();
        state.PauseTiming();
        close_market(w);
        state.ResumeTiming();
    }
}

// Opening while it is open: the open one brought to the front.
void BM_OpenMarketWindowAgain(benchmark::State& state) {
    ui::MarketWindow* w = open_market();
    for (auto _ : state) benchmark::DoNotOptimize(open_market());
    close_market(w);
}

// Range 0: the inventory unchanged (the list stays); 1: a piece's lock
// toggled before each refresh, so the list is rebuilt.
void BM_RefreshStock(benchmark::State& state) {
    ui::MarketWindow* w = open_market();
    view::SimPort& port = *game().port;
    const bool changed = state.range(0) != 0;
    const auto loot = port.loot();
    const int64_t piece = loot.empty() ? -1 : loot.front().index;
    const bool was_locked = !loot.empty() && loot.front().locked;
    bool locked = was_locked;
    for (auto _ : state) {
        if (changed && piece >= 0) {
            state.PauseTiming();
            locked = !locked;
            port.set_loot_locked(piece, locked);
            state.ResumeTiming();
        }
        w->_refresh_stock();
    }
    state.counters["pieces"] = double(loot.size());
    if (locked != was_locked) port.set_loot_locked(piece, was_locked);
    close_market(w);
}

// 100 gold changes as inside one frame's steps, then the frame's end, which
// runs the one deferred stock refresh.
void BM_HundredGoldChangesInAFrame(benchmark::State& state) {
    ui::MarketWindow* w = open_market();
    sim::SimSignals& signals = game().port->sim_signals();
    const int64_t gold = game().port->economy().gold;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) signals.gold_changed.emit(gold, 0);
        game().sim->frame_step(0.0);
    }
    close_market(w);
}

// The resident memory the first open window adds over the loaded game (the
// process's figure; it runs first, before any window was built).
void BM_MemoryAdded(benchmark::State& state) {
    game();
    QApplication::processEvents();
    for (auto _ : state) {
        const long before = resident_kb();
        ui::MarketWindow* w = open_market();
        state.counters["added_MB"] = double(resident_kb() - before) / 1024.0;
        close_market(w);
    }
}

}  // namespace

BENCHMARK(BM_MemoryAdded)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMarketWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMarketWindowAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshStock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredGoldChangesInAFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
