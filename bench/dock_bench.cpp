// Benchmarks of the dock and the HUD's upgrades pages: a full HUD pass with
// the dock, the heal row in danger, the Party & goals view, a toast and the
// border glows at the companion size and the large preset; the open-badge
// walk with ten windows open; the Finds page over 200 pieces; the starter
// window built and shown over a new game. Offscreen over the tests' scripted
// game (the starter window over the real one); the figures go into
// bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>

#include "../tests/ui/hud/hud_fake_port.h"
#include "bench_support.h"
#include "services/settings.h"
#include "sim/host.h"
#include "sim/sim_api.h"
#include "ui/hud/hud_script.h"
#include "ui/heroes/starter_window.h"
#include "ui/hud/upgrades_pages.h"
#include "ui/frame/window_openers.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"
#include "hud_probe.h"

using qv::ui::HudScriptProbe;

namespace {

// A name with a number (built with += : gcc 12 warns falsely on "x" + string).
std::string numbered(const char* prefix, int64_t n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

struct Bench {
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    qv::services::Settings settings{{}, {}, clock, log};
    hud_test::HudPort port;
    QWidget window;
    std::unique_ptr<qv::ui::HudScript> hud;
    QImage target;

    Bench(int w, int h) : target(w, h, QImage::Format_ARGB32_Premultiplied) {
        for (int i = 0; i < 4; ++i) {
            auto& hero = port.add_hero(i, numbered("hero", i), "klinge", 20 + 8 * i);
            hero.hp = i == 0 ? 15 : 70;
            hero.level = 9 + i;
            hero.damage = 1200 + 100 * i;
            hero.cards = i == 1 ? 2 : 0;
        }
        for (int i = 0; i < 6; ++i) {
            qv::sim::GoalEntry g;
            g.name = "Reach wave " + std::to_string(10 + i);
            g.have = 3 + i;
            g.target = 10 + i;
            g.progress = double(g.have) / double(g.target);
            port.goal_list.push_back(g);
        }
        port.economy_rec.gold = 5000;
        port.economy_rec.heal_wave_cost = 1500;
        port.danger = true;
        window.resize(w, h);
        qv::ui::HudScript::Deps d{port, settings};
        hud = std::make_unique<qv::ui::HudScript>(std::move(d), &window);
        hud->setGeometry(0, 0, w, h);
        window.show();
        HudScriptProbe::on_danger(*hud, true, 20.0);
        HudScriptProbe::set_expanded(*hud, true);
        hud->_add_toast("Wave %d cleared in %d s", "New record", 5.05, false, false, {int64_t{4}, int64_t{37}});
    }
    void pass(benchmark::State& state) {
        state.PauseTiming();
        target.fill(Qt::transparent);
        HudScriptProbe::power_glow(*hud) = 0.5;  // keep the power glow running
        state.ResumeTiming();
        hud->frame(1.0 / 30);
        hud->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

void BM_DockFullPass(benchmark::State& state) {
    Bench b(int(state.range(0)), int(state.range(1)));
    // Third argument 0: out of danger (no heal row, no danger glow).
    if (state.range(2) == 0) {
        b.port.danger = false;
        HudScriptProbe::on_danger(*b.hud, false, 0.0);
    }
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 60 == 0 && !b.hud->toast_queue()._toasts.empty()) b.hud->toast_queue()._toasts.front().age = 2.0;
        b.pass(state);
    }
}

void BM_DockBadgeWalkTenWindows(benchmark::State& state) {
    Bench b(480, 220);
    const char* kinds[] = {"home", "inventory", "skills", "progression", "map",
                           "journal", "market", "workshop", "cosmetics", "bug_report"};
    for (const char* k : kinds) qv::ui::WindowOpeners::oeffnen(k, b.hud.get());
    for (auto _ : state) HudScriptProbe::refresh_dock_open_state(*b.hud);
}

void BM_FindsPageWith200Pieces(benchmark::State& state) {
    hud_test::HudPort port;
    for (int i = 0; i < 200; ++i) {
        qv::sim::LootView p;
        p.uid = numbered("u", i);
        p.art = i % 3 == 0 ? "blade" : i % 3 == 1 ? "guard" : "ki";
        p.grad = i % 7;
        p.bonus = 0.05 * (i % 5);
        p.wert = 100 + i;
        p.name = "Rare";
        p.locked = i % 11 == 0;
        p.held = i < 4 ? numbered("hero", i) : "";
        p.traeger = p.held;
        port.loot_list.push_back(p);
    }
    for (auto _ : state) {
        auto entries = qv::ui::UpgradesPages::entries(qv::ui::UpgradesPages::FUNDE, port);
        benchmark::DoNotOptimize(entries);
    }
}

// A new game's starter window: built (portraits read from the package),
// shown and its first frame drawn.
void BM_StarterWindowShown(benchmark::State& state) {
    qv::bench::Env env;
    qv::sim::SimAPI sim(env.env, qv::sim::SimOptions{});
    sim.start();
    qv::view::LiveSimPort port(sim);
    QImage target(qv::ui::StarterWindow::BREITE, qv::ui::StarterWindow::HOEHE, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto* w = new qv::ui::StarterWindow(port);
        w->show();
        w->render(&target);
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_DockFullPass)
    ->Args({480, 220, 1})
    ->Args({1200, 700, 1})
    ->Args({480, 220, 0})
    ->Args({1200, 700, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DockBadgeWalkTenWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindsPageWith200Pieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StarterWindowShown)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
