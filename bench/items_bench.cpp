// Benchmarks of the inventory's comparison, inspection overlay and material
// vault and of the equipment sets window over the real game loaded from the
// mid-game save: a refresh with the comparison of a free piece, opening the
// overlay, switching to the vault tab, opening the sets window and its
// refresh when nothing changed, the portrait frames cached after comparing
// every hero, and the CPU of a shown inventory whose portrait animates
// (QV_BENCH_PORTRAIT_SECONDS, 60 by default; run it under Xvfb with
// QT_QPA_PLATFORM=xcb). The figures go into bench/README.md.
#include <benchmark/benchmark.h>


#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <chrono>

#include "midgame_game.h"
#include "proc_stats.h"
#include "sim/sim_api.h"
#include "ui/frame/window_context.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"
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

int64_t first_free_piece() {
    for (const sim::LootView& l : game().sim->loot())
        if (l.held.empty()) return l.index;
    return -1;
}

QPushButton* live(QWidget* root, const char* name) {
    for (QPushButton* b : root->findChildren<QPushButton*>(name))
        if (!b->property("gone").toBool()) return b;
    return nullptr;
}

ui::InventoryWindow* inventory(QSize size = {1200, 780}) {
    auto* w = new ui::InventoryWindow(*game().port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(size);
    w->show();
    QApplication::processEvents();
    w->_vergleich_held = game().sim->party().front().hero_id;
    w->set_auswahl(first_free_piece());
    w->_auffrischen();
    QApplication::processEvents();
    return w;
}

// One refresh with a free piece selected: the grid, the detail card and the
// comparison built anew (range: 0 compact at 1200 x 780, 1 big view at 1500 x 850).
void BM_RefreshWithComparison(benchmark::State& state) {
    ui::InventoryWindow* w = inventory(state.range(0) ? QSize(1500, 850) : QSize(1200, 780));
    for (auto _ : state) {
        w->_auffrischen();
        state.PauseTiming();
        QApplication::processEvents();  // the retired controls go
        state.ResumeTiming();
    }
    delete w;
}

void BM_OpenOverlay(benchmark::State& state) {
    ui::InventoryWindow* w = inventory();
    for (auto _ : state) {
        live(w, "InventoryInspectItem")->click();
        state.PauseTiming();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &escape);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    delete w;
}

void BM_VaultTab(benchmark::State& state) {
    ui::InventoryWindow* w = inventory();
    for (auto _ : state) {
        w->_filter_setzen("materials");
        state.PauseTiming();
        w->_filter_setzen("all");
        QApplication::processEvents();
        state.ResumeTiming();
    }
    delete w;
}

void BM_OpenSetsWindow(benchmark::State& state) {
    const std::string hero = game().sim->party().front().hero_id;
    for (auto _ : state) {
        auto* w = new ui::EquipmentSetsWindow(*game().port, hero);
        w->resize(520, 480);
        w->show();
        QApplication::processEvents();
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_SetsRefreshUnchanged(benchmark::State& state) {
    auto* w = new ui::EquipmentSetsWindow(*game().port, game().sim->party().front().hero_id);
    w->resize(520, 480);
    w->show();
    QApplication::processEvents();
    const int before = w->rebuilds();
    for (auto _ : state) w->refresh();
    state.counters["rebuilds"] = double(w->rebuilds() - before);
    delete w;
}

// Every recipient picked in turn in the comparison: the frames the window keeps.
void BM_PortraitCacheEveryHero(benchmark::State& state) {
    size_t bytes = 0, heroes = 0;
    for (auto _ : state) {
        ui::InventoryWindow* w = inventory();
        QComboBox* picker = nullptr;
        for (QComboBox* c : w->findChildren<QComboBox*>("CompareHero"))
            if (!c->property("gone").toBool()) picker = c;
        heroes = picker ? size_t(picker->count()) : 0;
        for (int i = 0; picker && i < picker->count(); ++i) {
            picker->setCurrentIndex(i);
            Q_EMIT picker->activated(i);
        }
        bytes = w->portrait_cache_bytes();
        delete w;
    }
    state.counters["heroes"] = double(heroes);
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}

// The shown inventory left alone while its comparison portrait animates at
// seven frames a second: the process's CPU time over the wall time.
void BM_AnimatingPortraitCpu(benchmark::State& state) {
    const double seconds = qEnvironmentVariableIsSet("QV_BENCH_PORTRAIT_SECONDS")
                               ? qEnvironmentVariable("QV_BENCH_PORTRAIT_SECONDS").toDouble()
                               : 60.0;
    ui::InventoryWindow* w = inventory();
    double share = 0.0;
    for (auto _ : state) {
        const double cpu0 = qv::bench::own_cpu_seconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(int(seconds * 1000.0), &loop, &QEventLoop::quit);
        loop.exec();
        share = (qv::bench::own_cpu_seconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
    }
    state.counters["core_percent"] = share * 100.0;
    delete w;
}

}  // namespace

BENCHMARK(BM_RefreshWithComparison)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOverlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VaultTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSetsWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetsRefreshUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PortraitCacheEveryHero)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatingPortraitCpu)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
