// Benchmarks of the HUD: its per-frame update plus one drawing pass of the
// HUD (its own picture and controls) at the companion size and the large
// preset, idle and with a toast showing, and _add_toast with 500 toasts
// waiting. Offscreen; the figures go into bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <string>

#include "../tests/view/fake_sim_port.h"
#include "services/settings.h"
#include "sim/host.h"
#include "ui/hud/hud_script.h"
#include "view/bundled_font.h"

namespace {

struct Bench {
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    qv::services::Settings settings{{}, {}, clock, log};
    qv::view::testing::FakeSimPort port;
    QWidget window;
    std::unique_ptr<qv::ui::HudScript> hud;
    QImage target;

    Bench(int w, int h) : target(w, h, QImage::Format_ARGB32_Premultiplied) {
        window.resize(w, h);
        qv::ui::HudScript::Deps d{port, settings};
        hud = std::make_unique<qv::ui::HudScript>(std::move(d), &window);
        hud->setGeometry(0, 0, w, h);
    }
    // The update and the HUD's drawing; clearing the target picture (a
    // window's backing store is cleared by the toolkit) is left out.
    void pass(benchmark::State& state) {
        state.PauseTiming();
        target.fill(Qt::transparent);
        state.ResumeTiming();
        hud->frame(1.0 / 30);
        hud->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

void BM_HudIdle(benchmark::State& state) {
    Bench b(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) b.pass(state);
}

void BM_HudWithToast(benchmark::State& state) {
    Bench b(int(state.range(0)), int(state.range(1)));
    b.hud->_add_toast("Wave %d cleared in %d s", "New record", 5.05, false, false, {int64_t{4}, int64_t{37}});
    int frames = 0;
    for (auto _ : state) {
        // Keep the toast in its steady phase.
        if (++frames % 60 == 0) b.hud->toast_queue()._toasts.front().age = 2.0;
        b.pass(state);
    }
}

// Four heroes whose health total changes on every third frame, as the
// figures of the party health readout mostly do in the mid-game save.
void BM_HudHealthEveryThirdFrame(benchmark::State& state) {
    Bench b(480, 220);
    for (int i = 0; i < 4; ++i) {
        qv::sim::PartySnapshot h;
        h.slot = i;
        h.hero_id = "h" + std::to_string(i);
        h.name = "Hero " + std::to_string(i);
        h.hp = 9000 + 700 * i;
        h.hp_max = 12000;
        b.port.party_list.push_back(h);
    }
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 3 == 0) {
            auto& h = b.port.party_list[size_t(frames / 3 % 4)];
            h.hp = h.hp > 200 ? h.hp - 37 : 11000;
        }
        b.pass(state);
    }
}

void BM_AddToastWith500Waiting(benchmark::State& state) {
    Bench b(480, 220);
    for (int i = 0; i < 500; ++i) b.hud->_add_toast("Waiting toast " + std::to_string(i), "", 5.05, false, false);
    int64_t n = 0;
    for (auto _ : state) {
        // A name already waiting: the refresh walks the queue.
        b.hud->_add_toast("Waiting toast 499", "again", 5.05, false, false, {n++});
    }
}

}  // namespace

BENCHMARK(BM_HudIdle)->Args({480, 220})->Args({1200, 700})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudWithToast)->Args({480, 220})->Args({1200, 700})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudHealthEveryThirdFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddToastWith500Waiting)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
