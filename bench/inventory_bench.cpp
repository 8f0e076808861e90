// Benchmarks of the inventory window over the real game loaded from the
// mid-game save (offscreen, full inventory and stash): the memory the window
// adds after every tab was shown, opening it, one full rebuild, an unchanged
// item card refill, and an item tooltip built and shown. The figures go into
// bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>

#include <fstream>
#include <string>

#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/items/inventory_rules.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_card.h"
#include "ui/items/item_tip.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

fixtures::MidgameGame& game() {
    static fixtures::MidgameGame g;
    return g;
}

ui::InventoryWindow* open_inventory() {
    auto* w = new ui::InventoryWindow(*game().port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 780);
    w->show();
    QApplication::processEvents();
    return w;
}

void close_inventory(ui::InventoryWindow* w) {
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

// Runs first, before any window was built: the resident memory the window
// adds over the loaded game once each of its tabs has been shown.
void BM_MemoryAfterEveryTab(benchmark::State& state) {
    game();
    QApplication::processEvents();
    auto every_tab = [] {
        const long before = resident_kb();
        ui::InventoryWindow* w = open_inventory();
        for (const char* tab : ui::inventory::TABS) {
            w->_filter_setzen(tab);
            QApplication::processEvents();
        }
        const long added = resident_kb() - before;
        close_inventory(w);
        return double(added) / 1024.0;
    };
    for (auto _ : state) {
        // The first window pays for the first use of the style, fonts and
        // icons; the second opening shows what the window itself holds.
        state.counters["added_MB"] = every_tab();
        state.counters["again_MB"] = every_tab();
    }
}

void BM_OpenInventory(benchmark::State& state) {
    close_inventory(open_inventory());  // the style's and fonts' first use is not the window's
    for (auto _ : state) {
        ui::InventoryWindow* w = open_inventory();
        state.PauseTiming();
        close_inventory(w);
        state.ResumeTiming();
    }
    state.counters["pieces"] = double(game().port->loot().size());
}

// One rebuild of the listing, as a change of the game's loot makes it.
void BM_Rebuild(benchmark::State& state) {
    ui::InventoryWindow* w = open_inventory();
    for (auto _ : state) w->_auffrischen();
    close_inventory(w);
}

// The detail card asked to show the piece it already shows.
void BM_ShowItemUnchanged(benchmark::State& state) {
    const std::vector<sim::LootView> loot = game().port->loot();
    if (loot.empty()) {
        state.SkipWithError("the fixture holds no piece");
        return;
    }
    ui::ItemCard card(nullptr, game().port.get());
    card.show_item(loot.front(), QStringLiteral("Hero"), true);
    for (auto _ : state) card.show_item(loot.front(), QStringLiteral("Hero"), true);
}

// Hovering a piece: its tooltip card built with the comparison lines and shown.
void BM_TooltipShown(benchmark::State& state) {
    const std::vector<sim::LootView> loot = game().port->loot();
    if (loot.empty()) {
        state.SkipWithError("the fixture holds no piece");
        return;
    }
    ui::InventoryWindow* w = open_inventory();
    const std::string key = ui::ItemCard::key(loot.front());
    for (auto _ : state) {
        ui::ItemCard* card = ui::ItemTip::build(*game().port, key, std::string());
        ui::ItemTip::show_popup(card, QPoint(400, 300), w);
        QApplication::processEvents();
        state.PauseTiming();
        ui::ItemTip::hide_popup();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    close_inventory(w);
}

}  // namespace

BENCHMARK(BM_MemoryAfterEveryTab)->Iterations(1);
BENCHMARK(BM_OpenInventory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowItemUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TooltipShown)->Unit(benchmark::kMillisecond);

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
