// Benchmarks of the skills and training window, the mastery view and the
// defeat notice's offer check over the real game loaded from the mid-game
// save (offscreen): opening the window with the party (and with the reserve
// listed), one refresh of all pages as the 0.2 s timer runs it, one mastery
// refresh, one offer check. The figures go into bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include "sim/sim_api.h"
#include "ui/hud/defeat_notice.h"
#include "ui/heroes/hero_windows.h"
#include "ui/heroes/mastery_reference_view.h"
#include "ui/frame/window_context.h"
#include "ui/heroes/skills_window.h"
#include "ui/items/sprite_strip.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "midgame_game.h"
#include "skills_probe.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

struct Game : fixtures::MidgameGame {
    Game() {
        ui::WindowContext c;
        c.sim = port.get();
        ui::WindowContext::set(std::move(c));
        ui::HeroWindows::register_openers();
    }
};

Game& game() {
    static Game g;
    return g;
}

ui::SkillsWindow* open_skills(bool reserve) {
    auto* w = new ui::SkillsWindow(*game().port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 760);
    if (reserve) ui::SkillsWindowProbe::include_reserve(w)->setChecked(true);
    w->show();
    QApplication::processEvents();
    return w;
}

// Range 0: the party only; 1: the reserve listed too.
void BM_OpenSkillsWindow(benchmark::State& state) {
    for (const auto& f : game().sim->training_fighters()) ui::SpriteStrip::strip(f.hero_id, "idle");
    size_t pages = 0;
    for (auto _ : state) {
        ui::SkillsWindow* w = open_skills(state.range(0) != 0);
        state.PauseTiming();
        pages = ui::SkillsWindowProbe::rows(w).size();
        delete w;
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
}

void BM_RefreshAllPages(benchmark::State& state) {
    ui::SkillsWindow* w = open_skills(state.range(0) != 0);
    for (auto _ : state) w->refresh();
    state.counters["pages"] = double(ui::SkillsWindowProbe::rows(w).size());
    delete w;
}

void BM_MasteryRefresh(benchmark::State& state) {
    auto* v = new ui::MasteryReferenceView(*game().port);
    v->show();
    QApplication::processEvents();
    for (auto _ : state) v->refresh();
    delete v;
}

void BM_OfferCheck(benchmark::State& state) {
    ui::DefeatNotice node(*game().port);
    for (auto _ : state) node._offer_upgrades();
}

}  // namespace

BENCHMARK(BM_OpenSkillsWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAllPages)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MasteryRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OfferCheck)->Unit(benchmark::kMicrosecond);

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
