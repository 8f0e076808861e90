// Benchmarks of the hero details overlay, the hero panel and the element
// tree over the real game loaded from the mid-game save (offscreen): the
// overlay opening, one browse step, the live refresh with nothing changed,
// a rebuild of the loose-piece grid, one element refresh and one drawing of
// the tree. They report figures and never fail.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "sim/sim_api.h"
#include "ui/heroes/hero_panel.h"
#include "ui/heroes/progression_window.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/sprite_strip.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "details_probe.h"
#include "hero_panel_probe.h"
#include "progression_probe.h"
#include "midgame_game.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;
using ui::HeroPanelProbe;
using ui::ProgressionWindowProbe;

using Game = fixtures::MidgameGame;

Game& game() {
    static Game g;
    return g;
}

ui::RosterWindow* open_clan() {
    auto* w = new ui::RosterWindow(*game().port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 780);
    w->show();
    QApplication::processEvents();
    return w;
}

// The overlay opened on the first hero (strips decoded and cut already).
void BM_OverlayOpen(benchmark::State& state) {
    ui::RosterWindow* w = open_clan();
    const std::string hero = game().sim->roster().front().hero_id;
    w->_details_oeffnen(hero);
    ui::HeroDetailsProbe::of(w)->_details_schliessen();
    for (auto _ : state) {
        w->_details_oeffnen(hero);
        state.PauseTiming();
        ui::HeroDetailsProbe::of(w)->_details_schliessen();
        state.ResumeTiming();
    }
    delete w;
}

// One browse step (every hero's strips cut once before).
void BM_BrowseStep(benchmark::State& state) {
    ui::RosterWindow* w = open_clan();
    w->_details_oeffnen(game().sim->roster().front().hero_id);
    for (size_t i = 0; i < game().sim->roster().size(); ++i) w->_details_blaettern(1);
    for (auto _ : state) w->_details_blaettern(1);
    delete w;
}

// The 0.25 s live refresh with nothing changed since the last one.
void BM_LiveRefreshUnchanged(benchmark::State& state) {
    ui::RosterWindow* w = open_clan();
    w->_details_oeffnen(game().sim->roster().front().hero_id);
    ui::HeroDetailsProbe::of(w)->_details_gear_auffrischen();
    for (auto _ : state) ui::HeroDetailsProbe::of(w)->_details_gear_auffrischen();
    delete w;
}

// Rebuilding the loose-piece grid of the 24 pieces of the mid-game save.
void BM_LootGridRebuild(benchmark::State& state) {
    ui::RosterWindow* w = open_clan();
    const std::string hero = game().sim->roster().front().hero_id;
    w->_details_oeffnen(hero);
    ui::HeroPanel* p = ui::HeroDetailsProbe::hero_panel(w);
    for (auto _ : state) {
        HeroPanelProbe::loot_sig(p).clear();
        HeroPanelProbe::loot_auffrischen(p, hero);
    }
    state.counters["pieces"] = double(game().sim->loot().size());
    delete w;
}

ui::ProgressionWindow* open_runes() {
    auto* w = new ui::ProgressionWindow(*game().port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->_select("Runes");
    QApplication::processEvents();
    return w;
}

void BM_ElementRefresh(benchmark::State& state) {
    ui::ProgressionWindow* w = open_runes();
    for (auto _ : state) ProgressionWindowProbe::refresh_elements(w);
    delete w;
}

void BM_TreePaint(benchmark::State& state) {
    ui::ProgressionWindow* w = open_runes();
    QImage target(ProgressionWindowProbe::tree(w)->size().expandedTo(QSize(600, 300)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) ProgressionWindowProbe::tree(w)->render(&target);
    delete w;
}

}  // namespace

BENCHMARK(BM_OverlayOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveRefreshUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LootGridRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreePaint)->Unit(benchmark::kMicrosecond);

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
