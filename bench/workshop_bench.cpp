// Benchmarks of the workshop over the real game loaded from the mid-game save
// (offscreen): opening it, a refresh over an unchanged loot view (what every
// kill's gold change costs), a mode switch, an unchanged decoration poll,
// salvaging ten pieces in one batch, and opening the engraving codex. The
// figures go into bench/README.md; nothing here fails on a time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/items/engraving_codex_window.h"
#include "ui/items/item_tip.h"
#include "ui/items/workshop_window.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

using Game = fixtures::MidgameGame;

// Built on the first call rather than at program start, so the QApplication made in main already
// exists. The benchmarks share this one game, except the salvage one, which uses up its pieces.
Game& game() {
    static Game g(int64_t{5'000'000});
    return g;
}

ui::Workshop* open_workshop(view::SimPort& port) {
    auto* w = new ui::Workshop(port);
    // The callers delete the window themselves; if closing it deleted it too, their pointer would
    // dangle.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 740);
    w->show();
    // Handles the events that show() has queued, so the first layout and painting belong to the
    // cost of opening.
    QApplication::processEvents();
    return w;
}

void BM_OpenWorkshop(benchmark::State& state) {
    for (auto _ : state) {
        ui::Workshop* w = open_workshop(*game().port);
        // Closing down is kept out of the figure, along with the events it leaves behind.
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_UnchangedRefresh(benchmark::State& state) {
    ui::Workshop* w = open_workshop(*game().port);
    w->_select(0);
    // Taken after the selection, so a rebuild caused by opening or selecting is not counted. The
    // counter is the growth over the whole loop, and 0 means that no refresh rebuilt anything.
    const int before = w->rebuilds();
    for (auto _ : state) w->refresh();
    state.counters["rebuilds"] = double(w->rebuilds() - before);
    delete w;
}

void BM_ModeSwitch(benchmark::State& state) {
    ui::Workshop* w = open_workshop(*game().port);
    bool flip = false;
    for (auto _ : state) {
        // Reforge first, then Upgrade, in turn: each pass asks for another mode than the pass
        // before, so none after the first repeats the current one.
        w->_mode(flip ? "Upgrade" : "Reforge");
        flip = !flip;
    }
    delete w;
}

void BM_UnchangedDecorationPoll(benchmark::State& state) {
    ui::Workshop* w = open_workshop(*game().port);
    w->_mode("Decoration");
    // One poll ahead of the count takes in the current hero, so the timed polls find nothing new.
    w->poll_decoration_hero();
    const int before = w->hero_panel_builds();
    for (auto _ : state) w->poll_decoration_hero();
    state.counters["rebuilds"] = double(w->hero_panel_builds() - before);
    delete w;
}

// A fresh game each round (the batch removes the pieces).
void BM_SalvageTenInOneBatch(benchmark::State& state) {
    int64_t salvaged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Game>(int64_t{5'000'000});
        ui::Workshop* w = open_workshop(*g->port);
        w->_mode("Salvage");
        int picked = 0;
        // Walks the rows from the top and selects up to ten whose preview exists and gives no
        // reason against salvaging. Fewer may qualify, which is why the pieces really removed are
        // counted below.
        for (int r = 0; r < w->_list->count() && picked < 10; ++r) {
            const auto p = g->sim->salvage_preview(w->_list->item(r)->data(Qt::UserRole).toLongLong());
            if (p && p->reason.empty()) {
                w->_list->item(r)->setSelected(true);
                ++picked;
            }
        }
        const size_t before = g->sim->loot().size();
        state.ResumeTiming();
        // The only step of the batch between resuming and pausing the clock; click() runs the
        // directly connected handlers before it returns.
        w->action_button()->click();
        state.PauseTiming();
        // Loot going from 40 to 30 pieces adds 10.
        salvaged += int64_t(before - g->sim->loot().size());
        // The window goes before g, whose port it was built on.
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Divides the sum by the number of rounds: 30 pieces over 3 rounds are reported as 10.
    state.counters["pieces"] = benchmark::Counter(double(salvaged), benchmark::Counter::kAvgIterations);
}

void BM_OpenCodex(benchmark::State& state) {
    for (auto _ : state) {
        auto* w = new ui::EngravingCodexWindow(*game().port);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 780);
        w->show();
        // Still timed, so the codex's first layout and painting count; only the deletion below is
        // left out.
        QApplication::processEvents();
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_OpenWorkshop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedDecorationPoll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SalvageTenInOneBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCodex)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fonts and pictures are set up before the first benchmark opens a window.
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
