// Two minutes of the real game through the battle view (its step, reactions
// and drawing pass), drawn offscreen at the companion size: eight frames go to renders/fx_run_*.png
// (arrows and bolts in flight, merged damage numbers, deaths with "+gold",
// a loot box, the chest bubble), and the marks stay within their caps.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <filesystem>

#include "platform/folder_data_source.h"
#include "sim/host.h"
#include "sim/sim_api.h"
#include "view/arena_fx.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/fighter.h"
#include "view/live_sim_port.h"
#include "view/qt_canvas.h"

namespace fs = std::filesystem;

namespace qv::view {

namespace {

// The effects layer goes onto the same canvas after the scene, so its marks lie on top. A new
// QImage holds undefined pixels, hence the fill, and the painter has to end before its image is
// handed out.
QImage draw(ArenaView& view) {
    QImage img(480, 220, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(24, 30, 28));
    QPainter painter(&img);
    QtCanvas canvas(painter);
    view.paint_pass(canvas);
    view.draw_fx_layer(canvas);
    painter.end();
    return img;
}

}  // namespace

TEST(FxLiveRun, TwoMinutesOfTheRealGameThroughTheArena) {
    Assets::set_root(QV_PACKAGE_DIR);
    Fighter::forget_caches();
    platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    sim::FakeClock clock;
    sim::MemoryLogSink log;
    sim::SimEnv env{data, log, clock};
    sim::SimAPI sim(env);
    sim.start();
    sim.debug_reset(20240);
    sim.set_paused(false);
    LiveSimPort port(sim);
    QWidget window;
    window.resize(480, 220);
    // The window owns the view through the parent pointer, so there is no delete. Declared after
    // sim and port, the window is destroyed before them, and the view does not outlive the port it
    // reads.
    auto* view = new ArenaView(port, {}, &window);
    view->setGeometry(0, 0, 480, 220);
    view->enter_scene();
    ArenaFx& fx = view->fx();

    const fs::path dir = fs::path(QV_RENDER_DIR);
    fs::create_directories(dir);
    // N stays last: it sizes the three arrays indexed by these values, and names must keep the
    // same order.
    enum Seen { Flight, Merged, Gold, Box, Bubble, N };
    const char* names[N] = {"flight", "merged", "gold", "box", "bubble"};
    bool seen[N] = {};
    int saved = 0;
    size_t most_flights = 0, most_vfx = 0, most_pops = 0, most_particles = 0;
    const double dt = 1.0 / 30;
    // 3600 frames of 1/30 s make 120 s of game time, while the fake clock gains 33 ms a frame,
    // 118.8 s in all.
    for (int frame = 0; frame < 120 * 30; ++frame) {
        clock.advance_ms(33);
        sim.frame_step(dt);
        // Sizes are read once a frame, after the step, so a peak is the largest count a step
        // leaves behind.
        most_flights = std::max(most_flights, fx.flug.size());
        most_vfx = std::max(most_vfx, fx.vfx.size());
        most_pops = std::max(most_pops, fx.pops.size());
        most_particles = std::max(most_particles, fx.teilchen.size());
        bool now[N] = {};
        for (const auto& f : fx.flug) now[Flight] = now[Flight] || (!f.is_melee() && f.delay <= 0);
        for (const auto& p : fx.pops) {
            // A merge restarts the life but not the age.
            now[Merged] = now[Merged] || (p.ziel >= 0 && p.life + p.age > 0.8 + 1e-6);
            now[Gold] = now[Gold] || (!p.text.empty() && p.text[0] == '+');
        }
        for (const auto& k : fx.kiri) now[Box] = now[Box] || k.age >= 0.2;
        now[Bubble] = fx.blase.has_value() && fx.blase->age > 0.2;
        for (int s = 0; s < N; ++s) {
            // A kind is marked as seen only when its picture is saved, so the limit of eight also
            // governs the flags checked at the end.
            if (now[s] && !seen[s] && saved < 8) {
                seen[s] = true;
                draw(*view).save(QString::fromStdString((dir / ("fx_run_" + std::to_string(saved++) + "_" + names[s] + ".png")).string()));
            }
        }
        // Frames 450, 1350, 2250 and 3150 match, giving files marked t15, t45, t75 and t105 while
        // fewer than eight pictures exist.
        if (frame % 900 == 450 && saved < 8)
            draw(*view).save(QString::fromStdString((dir / ("fx_run_" + std::to_string(saved++) + "_t" + std::to_string(frame / 30) + ".png")).string()));
    }
    std::printf("  flights %zu, effects %zu, texts %zu, particles %zu at most; seen flight %d merged %d gold %d box %d bubble %d\n",
                most_flights, most_vfx, most_pops, most_particles, seen[Flight], seen[Merged], seen[Gold], seen[Box], seen[Bubble]);
    EXPECT_EQ(sim.core().eingaben_im_takt, 0);
    // The local reference fx does not hide the namespace here, because name lookup before :: skips
    // variables.
    EXPECT_LE(most_flights, size_t(fx::FLUG_MAX));
    EXPECT_LE(most_vfx, 28u);
    EXPECT_LE(most_pops, 5u);
    EXPECT_LE(most_particles, 90u);
    EXPECT_TRUE(seen[Flight]);
    EXPECT_TRUE(seen[Gold]);
    EXPECT_TRUE(seen[Merged]);
    EXPECT_TRUE(seen[Box]);
    EXPECT_TRUE(seen[Bubble]);
}

}  // namespace qv::view
