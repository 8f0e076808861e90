// Resident memory of the game with its battle view and HUD over 24 game
// hours, driven faster than real time on the offscreen platform: a fresh
// game (fixed seed), 30 frames a game second with the view's and the HUD's
// frame, a drawn picture of the window once a game second, every affordable
// upgrade bought once a game minute (so the game moves on through leagues,
// foes and effects). Prints the resident size at the start and after every
// game hour; reported, never judged (goal: <= 80 MB, flat after the first hour).
// After each hour a second line splits the heap (in use, free but kept,
// mapped blocks) and names what the battle view's picture caches hold.
// Usage: arena_memory [hours] [pictures per game second] [width height]
//        (run from the build tree; defaults 24, 1 and 480 x 220; 30 draws as
//        the live window does, far slower)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "../tests/services/temp_dir.h"
#include "proc_stats.h"
#include "app/game_root.h"
#include "platform/memory.h"
#include "platform/folder_data_source.h"
#include "platform/system.h"
#include "services/settings.h"
#include "sim/host.h"
#include "sim/sim_api.h"
#include "tools/auto_rules.h"
#include "ui/frame/click_feel.h"
#include "ui/hud/hud_script.h"
#include "ui/frame/main_window.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/fighter.h"
#include "view/qt_canvas.h"
#include "view/tint_cache.h"

namespace {

double mb(std::size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

void print_split() {
    const qv::platform::HeapFigures h = qv::platform::heap_figures();
    const auto f = qv::view::Fighter::picture_stats();
    using qv::view::QtCanvas;
    std::printf("  heap %.1f MB in use, %.1f MB free but kept, %.1f MB mapped\n", mb(h.in_use), mb(h.free_held),
                mb(h.mapped));
    std::printf("  kept pictures, MB (made so far): strips %.1f, halo %.1f, white %.1f, rim %.1f (%zu strips, %zu "
                "copies); scaled frames %.1f (%zu), tint %.1f (%zu), rings %.1f (%zu), texts %.1f (%zu kept)\n",
                mb(f.strip_bytes), mb(f.halo_bytes), mb(f.white_bytes), mb(f.rim_bytes), f.strips_made, f.copies_made,
                mb(QtCanvas::scaled_frame_bytes()), QtCanvas::scaled_frames_made(),
                mb(qv::view::TintCache::shared().bytes()), qv::view::TintCache::shared().made(),
                mb(QtCanvas::ring_bytes()), QtCanvas::rings_made(), mb(QtCanvas::cached_text_bytes()),
                QtCanvas::cached_text_count());
}

}  // namespace

int main(int argc, char** argv) {
    // A fraction of an hour runs that long and reports once.
    const double hours_asked = argc > 1 ? std::max(0.01, std::atof(argv[1])) : 24.0;
    const int hours = std::max(1, int(std::ceil(hours_asked - 1e-9)));
    const int seconds_per_report = hours_asked < 1 ? int(std::lround(hours_asked * 3600)) : 3600;
    const int draws = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 30) : 1;
    const int width = argc > 4 ? std::clamp(std::atoi(argv[3]), 200, 4000) : 480;
    const int height = argc > 4 ? std::clamp(std::atoi(argv[4]), 100, 3000) : 220;
    qv::platform::tune_allocator_for_pictures();  // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const auto root_dir = qv::platform::find_package_root(argv[0]);
    qv::view::BundledFont::register_fonts(root_dir);
    qv::view::Assets::set_root(root_dir);
    const double before_game = qv::bench::own_resident_mb();

    qv::test::TempDir dir;
    qv::platform::FolderDataSource data(root_dir);
    qv::sim::NullLogSink log;
    qv::sim::FakeClock clock;
    qv::sim::SimEnv env{data, log, clock};
    qv::services::Settings settings(dir.path(), {}, clock, log);
    qv::sim::SimAPI sim(env, {});
    sim.start();
    sim.debug_reset(20260809);
    sim.set_paused(false);
    qv::ui::MainWindow main;
    main.resize(width, height);
    qv::app::GameRoot root(
        qv::app::GameRoot::Deps{sim, settings, main, qv::tools::ToolArgs(), nullptr, nullptr, dir.path(), nullptr, {}});
    root.normal_start();
    main.show();
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    std::printf("resident: %.1f MB before the game, %.1f MB with the window built\n", before_game, qv::bench::own_resident_mb());
    std::fflush(stdout);

    const double dt = 1.0 / 30;
    QElapsedTimer wall;
    wall.start();
    double peak = 0, after_first = 0;
    for (int h = 1; h <= hours; ++h) {
        for (int second = 0; second < seconds_per_report; ++second) {
            for (int f = 0; f < 30; ++f) {
                clock.advance_ms(33);
                sim.frame_step(dt);
                if (qv::view::ArenaView* arena = root.arena()) arena->frame(dt);
                if (qv::ui::HudScript* hud = root.hud()) hud->frame(dt);
                qv::ui::ClickFeel::advance(dt);
                if ((f + 1) % (30 / draws) == 0) {
                    picture.fill(Qt::transparent);
                    main.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
                }
            }
            QCoreApplication::processEvents();
            if (second % 60 == 59) qv::tools::autobuy(sim);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double mb = qv::bench::own_resident_mb();
        peak = std::max(peak, mb);
        if (h == 1) after_first = mb;
        const auto w = sim.world();
        std::printf("game hour %2d: resident %.1f MB (league %lld, wave %lld; %.0f s of wall time)\n", h, mb,
                    (long long)w.league_index + 1, (long long)w.wave, wall.elapsed() / 1000.0);
        print_split();
        std::fflush(stdout);
    }
    std::printf("after %d game hours: resident %.1f MB, peak %.1f MB, %+.1f MB since the first hour (goal <= 80 MB, flat)\n",
                hours, qv::bench::own_resident_mb(), peak, qv::bench::own_resident_mb() - after_first);
    return 0;
}
