// Benchmarks of the hero windows over the real game loaded from the mid-game
// save (offscreen): opening the clan window with every hero of the packaged
// list (35) with the strips decoded already and, apart, the strip decoding
// itself; the full refresh that runs on every kill, also with the tray
// unchanged; one timer tick; a formation presets refresh; one drawing of the
// dojo picture; and the memory added after previewing every hero. The
// figures go into bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <fstream>
#include <sstream>

#include "sim/sim_api.h"
#include "ui/heroes/dojo_window.h"
#include "ui/heroes/formation_presets_window.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/sprite_strip.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "dojo_probe.h"
#include "roster_probe.h"
#include "midgame_game.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;
using ui::RosterWindowProbe;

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

void BM_DecodeStrips(benchmark::State& state) {
    for (auto _ : state) {
        ui::SpriteStrip::forget();
        for (const auto& e : game().sim->roster()) benchmark::DoNotOptimize(ui::SpriteStrip::strip(e.hero_id, "idle"));
    }
    state.counters["strips"] = double(ui::SpriteStrip::cached_strips());
}

void BM_OpenClanWindow(benchmark::State& state) {
    for (const auto& e : game().sim->roster()) ui::SpriteStrip::strip(e.hero_id, "idle");
    for (auto _ : state) {
        ui::RosterWindow* w = open_clan();
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    state.counters["heroes"] = double(game().sim->roster().size());
}

void BM_Refresh(benchmark::State& state) {
    ui::RosterWindow* w = open_clan();
    const bool tray_changes = state.range(0) != 0;
    for (auto _ : state) {
        if (tray_changes) RosterWindowProbe::equipment_tray_signature(w).clear();
        w->_auffrischen();
    }
    delete w;
}

void BM_TimerTick(benchmark::State& state) {
    ui::RosterWindow* w = open_clan();
    for (auto _ : state) RosterWindowProbe::tick(w);
    delete w;
}

void BM_PresetsRefresh(benchmark::State& state) {
    game().sim->save_formation(0);
    auto* p = new ui::FormationPresetsWindow(*game().port);
    p->show();
    for (auto _ : state) p->refresh();
    delete p;
}

void BM_DojoRedraw(benchmark::State& state) {
    auto* d = new ui::DojoWindowScript(*game().port);
    d->show();
    QApplication::processEvents();
    ui::DojoWindowProbe::set_hover(d, 2);
    QImage target(ui::DojoWindowProbe::path(d)->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        ui::DojoWindowProbe::draw(d, p, QSizeF(target.size()));
    }
    delete d;
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The memory added by previewing every hero in turn (frames and portraits kept).
void BM_PreviewEveryHero(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ui::SpriteStrip::forget();
        const long before = resident_kb();
        state.ResumeTiming();
        ui::RosterWindow* w = open_clan();
        for (const auto& e : game().sim->roster()) RosterWindowProbe::vorschau_zeigen(w, e.hero_id);
        state.PauseTiming();
        state.counters["added_MB"] = double(resident_kb() - before) / 1024.0;
        delete w;
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_DecodeStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenClanWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresetsRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DojoRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewEveryHero)->Iterations(1)->Unit(benchmark::kMillisecond);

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
