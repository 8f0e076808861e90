// Benchmarks of the battle view's backdrop over the baked package: one
// scenery frame at the companion size and the large preset (a league map
// scene with its decor, and a world picture with grass and props), loading
// and adjusting the nine world pictures, and the resident memory with the
// pictures and two map scenes loaded and after cycling every league and wave.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <fstream>
#include <string>
#include <unistd.h>

#include "fake_sim_port.h"
#include "proc_stats.h"
#include "services/cosmetics.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/qt_canvas.h"
#include "view/scenery.h"

namespace qv::view {

namespace {

SceneryFrame frame_for(int w, double s) {
    SceneryFrame f;
    const double ox = (w - 480 * s) / 2;
    f.left = std::min(-ox / s, 0.0);
    f.right = std::max((w - ox) / s, 480.0);
    f.foot = 136 - 205 * 94.0 / 724;
    f.league_index = 1;
    f.region_fraction = 0.2;
    f.wave = 3;
    return f;
}

void BM_SceneryFrame(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool map = state.range(2) == 1;  // 0: world picture, grass, props; 2: the picture alone
    Scenery scenery;
    scenery.load();
    const double s = std::min(w / 480.0, h / 180.0);
    const double oy = std::max(0.0, h - 146 * s);
    SceneryFrame f = frame_for(w, s);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&img);
        QtCanvas canvas(painter);
        canvas.set_transform({{(w - 480 * s) / 2, oy}, {s, s}});
        if (map) {
            scenery.draw(canvas, f);
        } else {
            // The world-picture source (what shows when no map scene exists).
            const int v = Scenery::world_variant(f.league_index, f.honour);
            scenery.draw_ground(canvas, f, v);
            scenery.draw_bg_layer(canvas, f, scenery.world(1 + v), 0.75, Scenery::PAINTED_H,
                                  0.8, Scenery::DAEMPFUNG_NAH);
            if (state.range(2) == 0) {
                scenery.draw_grass_strip(canvas, f, v);
                scenery.draw_feste_requisiten(canvas, f);
            }
        }
        painter.end();
        f.scroll += 63.0 / 30;  // marching at full speed
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["scaled_frames_MB"] = double(QtCanvas::scaled_frame_bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SceneryFrame)
    ->ArgNames({"w", "h", "map"})
    ->Args({480, 220, 1})
    ->Args({1200, 700, 1})
    ->Args({480, 220, 0})
    ->Args({1200, 700, 0})
    ->Args({480, 220, 2})
    ->Unit(benchmark::kMicrosecond);

void BM_LoadWorldPictures(benchmark::State& state) {
    for (auto _ : state) {
        Assets::forget();
        Scenery scenery;
        scenery.load();
        benchmark::DoNotOptimize(scenery.painted_backdrop_loaded());
    }
}
BENCHMARK(BM_LoadWorldPictures)->Unit(benchmark::kMillisecond);

// Resident memory (counters; the time means nothing): before, with the world
// pictures and two map scenes drawn, and after drawing every league and wave
// (boss waves included) with their fades run out.
void BM_SceneryMemory(benchmark::State& state) {
    for (auto _ : state) {
        const double before = qv::bench::own_resident_mb();
        double loaded = 0, cycled = 0;
        {
            Scenery scenery;
            scenery.load();
            QImage img(1200, 700, QImage::Format_ARGB32_Premultiplied);
            const double s = 1200 / 480.0;
            SceneryFrame f = frame_for(1200, s);
            const auto draw = [&] {
                QPainter painter(&img);
                QtCanvas canvas(painter);
                canvas.set_transform({{0, 700 - 146 * s}, {s, s}});
                scenery.draw(canvas, f);
            };
            f.wave = 1;
            draw();
            f.wave = 2;
            draw();  // two scenes, one fading out
            loaded = qv::bench::own_resident_mb();
            for (int round = 0; round < 2; ++round) {
                for (int league = 0; league < 5; ++league) {
                    for (int wave = 1; wave <= 9; ++wave) {
                        f.league_index = league;
                        f.wave = wave;
                        f.boss_wave = wave == 9;
                        draw();
                        scenery.step(1.0, f.boss_wave);
                        draw();
                    }
                }
            }
            cycled = qv::bench::own_resident_mb();
        }
        state.counters["rss_before_MB"] = before;
        state.counters["rss_loaded_MB"] = loaded;
        state.counters["rss_cycled_MB"] = cycled;
    }
}
BENCHMARK(BM_SceneryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the same in the live battle view: the view's start-up loads the
// pictures, its pass hands its league, wave and scroll to the scenery, and
// its per-tick step runs the fades.

struct LiveView {
    testing::FakeSimPort port;
    QWidget window;
    ArenaView* view = nullptr;
    LiveView(int w, int h) {
        const char* heroes[][2] = {{"crimson_ronin", "klinge"}, {"dust_scout", "speer"}, {"azure_knight", "waechter"}};
        for (int i = 0; i < 3; ++i) port.add_hero(i, heroes[i][0], heroes[i][1], 40 - 8 * i);
        port.add_foe(0, 60, "foe_ashigaru", "klinge");
        port.world_rec.league_id = "eisen";
        port.world_rec.league_index = 1;
        port.world_rec.league_count = 5;
        port.world_rec.wave = 3;
        port.world_rec.waves_per_league = 8;
        window.resize(w, h);
        view = new ArenaView(port, {}, &window);
        view->setGeometry(0, 0, w, h);
        view->enter_scene();
        view->_region_fraction = 0.2;
    }
};

void BM_LiveSceneryFrame(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    LiveView live(w, h);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&img);
        QtCanvas canvas(painter);
        canvas.set_transform(live.view->state().compute_stage().as_transform());
        live.view->_draw_scenery(canvas);
        painter.end();
        live.view->_scroll += 63.0 / 30;  // marching at full speed
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_LiveSceneryFrame)->ArgNames({"w", "h"})->Args({480, 220})->Args({1200, 700})->Unit(benchmark::kMicrosecond);

void BM_LiveLoadScenery(benchmark::State& state) {
    LiveView live(480, 220);
    for (auto _ : state) {
        Assets::forget();
        live.view->_load_scenery();
        benchmark::DoNotOptimize(live.view->state().foot_y());
    }
}
BENCHMARK(BM_LiveLoadScenery)->Unit(benchmark::kMillisecond);

void BM_LiveSceneryMemory(benchmark::State& state) {
    for (auto _ : state) {
        const double before = qv::bench::own_resident_mb();
        double loaded = 0, cycled = 0;
        {
            LiveView live(1200, 700);
            QImage img(1200, 700, QImage::Format_ARGB32_Premultiplied);
            // The backdrop alone: the fighters' strips and the effect
            // sheets of a whole pass are the other benchmarks' figures.
            const auto draw = [&] {
                QPainter painter(&img);
                QtCanvas canvas(painter);
                canvas.set_transform(live.view->state().compute_stage().as_transform());
                live.view->_draw_scenery(canvas);
            };
            draw();
            live.port.world_rec.wave = 4;
            draw();  // two scenes, one fading out
            loaded = qv::bench::own_resident_mb();
            for (int round = 0; round < 2; ++round) {
                for (int league = 0; league < 5; ++league) {
                    live.view->_league_index = league;
                    for (int wave = 1; wave <= 9; ++wave) {
                        live.port.world_rec.wave = wave;
                        live.view->_boss_wave = wave == 9;
                        draw();
                        live.view->_on_sim(1.0);
                        draw();
                    }
                }
            }
            cycled = qv::bench::own_resident_mb();
            state.counters["layers_MB"] = double(live.view->scenery()->layer_bytes()) / (1024.0 * 1024.0);
        }
        state.counters["rss_before_MB"] = before;
        state.counters["rss_loaded_MB"] = loaded;
        state.counters["rss_cycled_MB"] = cycled;
    }
}
BENCHMARK(BM_LiveSceneryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::view

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    qv::services::Cosmetics::setup({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
