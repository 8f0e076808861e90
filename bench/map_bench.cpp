// Benchmarks of the map window over the real game loaded from the mid-game
// save (offscreen, five leagues): opening the window, one full refresh, the
// per-step work the 20 Hz step runs (enemy count and hero panel), one paint
// of the shown province track, and the decoded backdrop and scenery. The
// figures go into bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "sim/sim_api.h"
#include "ui/world/map_widgets.h"
#include "ui/world/map_window.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "midgame_game.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

fixtures::MidgameGame& game() {
    static fixtures::MidgameGame g;
    return g;
}

ui::MapWindow* open_map(QSize size) {
    auto* w = new ui::MapWindow(*game().port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(size);
    w->show();
    QApplication::processEvents();
    return w;
}

void BM_OpenMapWindow(benchmark::State& state) {
    size_t stations = 0;
    for (auto _ : state) {
        ui::MapWindow* w = open_map({1500, 900});
        state.PauseTiming();
        stations = w->_karten.size();
        delete w;
        state.ResumeTiming();
    }
    state.counters["leagues"] = double(game().sim->world().league_count);
    state.counters["stations"] = double(stations);
}

void BM_FullRefresh(benchmark::State& state) {
    ui::MapWindow* w = open_map({1500, 900});
    for (auto _ : state) w->_auffrischen();
    delete w;
}

// What one `simulated` costs the open map: the signal's handlers.
void BM_PerStepWork(benchmark::State& state) {
    ui::MapWindow* w = open_map({1500, 900});
    for (auto _ : state) game().sim->simulated.emit(game().sim->tick_dt());
    delete w;
}

void BM_TrackPaint(benchmark::State& state) {
    ui::MapWindow* w = open_map({1100, 820});
    ui::Kartenpfad* shown = nullptr;
    for (ui::Kartenpfad* p : w->findChildren<ui::Kartenpfad*>())
        if (p->isVisible()) shown = p;
    QImage target(shown ? shown->size() : QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (shown) shown->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    delete w;
}

void BM_PictureMemory(benchmark::State& state) {
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const char* path : {ui::MapWindow::BACKDROP, ui::MapWindow::SCENERY})
            if (const view::Texture t = view::Assets::load(path)) bytes += t->sizeInBytes();
    }
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_OpenMapWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerStepWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureMemory)->Iterations(1);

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
