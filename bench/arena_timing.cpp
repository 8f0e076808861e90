// Figures of the live battle window under its own Xvfb server (1920 × 1080,
// no window manager); reported, never judged:
//   start: milliseconds from starting the program (a fresh user data folder)
//          to the first drawn arena frame on the screen, median of 5 starts;
//   cpu:   % of one core of the window as the program builds it (battle view,
//          HUD, window service in companion mode, main loop at 30 frames a
//          second; no sound), over the given seconds at 480 × 220 and at
//          1200 × 700, split by where the main thread spent it: the frame
//          step (simulation steps with the view's reactions, the view's step,
//          the HUD's frame), the view's drawing pass, the effect layer, the
//          HUD's drawing, and the flush (composing the window's backing store
//          and handing it to the X server; what the repaint costs beyond the
//          drawing of the layers). The game is the committed mid-game save.
// Usage: arena_timing [seconds]     (run from the build tree; default 60)
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../tests/x11/x11_support.h"
#include "xvfb_timing.h"
#include "app/game_root.h"
#include "app/main_loop.h"
#include "bench_support.h"
#include "platform/folder_data_source.h"
#include "platform/system.h"
#include "platform/x11_input_shape.h"
#include "services/settings.h"
#include "services/window_manager.h"
#include "ui/frame/window_frame_hooks.h"
#include "sim/sim_api.h"
#include "ui/frame/click_feel.h"
#include "ui/hud/hud_script.h"
#include "ui/frame/main_window.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/fx_layer.h"

using namespace x11_test;
namespace fs = std::filesystem;

namespace {


int64_t thread_cpu_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// ---- start to the first drawn arena frame

// What the window shows: `painted` when any of it is visible and not black,
// `drawn` when it shows a drawn stage: most of it opaque and not one flat
// colour (the backdrop and the status strip).
struct Shown {
    bool painted = false;
    bool drawn = false;
};

Shown window_shows(const Server& server, xcb_window_t w) {
    const Rect g = server.geometry(w);
    if (g.w < 100 || g.h < 60) return {};
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        server.conn(),
        xcb_get_image(server.conn(), XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, uint16_t(g.w), uint16_t(g.h), ~0u), nullptr);
    if (!img) return {};
    const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
    const int n = xcb_get_image_data_length(img) / 4;
    int opaque = 0, distinct = 0, visible = 0;
    uint32_t last = 0;
    for (int i = 0; i < n; i += 7) {
        if ((px[i] >> 24) > 0xf0 || img->depth == 24) ++opaque;
        // An unpainted window can read as opaque black (the server's fill):
        // a painted pixel has some colour.
        if (((px[i] >> 24) != 0 || img->depth == 24) && (px[i] & 0xffffff) != 0) ++visible;
        if ((px[i] & 0xffffff) != (last & 0xffffff)) ++distinct;
        last = px[i];
    }
    std::free(img);
    return {visible > 0, n > 0 && opaque * 7 > n / 2 && distinct > 200};
}

bool window_drawn(const Server& server, xcb_window_t w) { return window_shows(server, w).drawn; }

// The mid-game save's first painted frame, five starts: the window is
// looked at every 2 ms from its creation, and the first look that finds
// anything painted tells whether that is a drawn stage (or, say, only the
// catch-up bar over an empty stage). A frame lasts 33 ms, so the first look
// that sees paint sees the first frame unless a look itself took longer.
template <class Prepare>
void print_first_frames(const Server& server, Prepare prepare) {
    int starts = 0, stage = 0;
    for (int i = 0; i < 5; ++i) {
        qv::test::TempDir home;
        prepare(home.path());
        auto game = x11_test::Game::start(server, home.path());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            const auto windows = server.windows_named("Quorvanth");
            const Shown shown = windows.empty() ? Shown{} : window_shows(server, windows.back());
            if (shown.painted) {
                // QV_FIRST_FRAMES=<folder> keeps what the look saw (over the black screen).
                if (const char* dir = std::getenv("QV_FIRST_FRAMES"); dir && *dir) {
                    x11_test::shoot(server, server.geometry(windows.back()),
                                    fs::path(dir) / ("first_frame_" + std::to_string(i + 1) + ".png"));
                }
                ++starts;
                if (shown.drawn) ++stage;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        game->signal(SIGTERM);
        game->wait(10000);
    }
    std::printf("first painted frame (mid-game save, 8 h away): a drawn stage in %d of %d starts\n", stage, starts);
}

void start_times(const Server& server) {
    const auto drawn = [](const Server& sv) {
        const auto windows = sv.windows_named("Quorvanth");
        return !windows.empty() && window_drawn(sv, windows.back());
    };
    bench_xvfb::print_start_times(server, "the first drawn arena frame", "none seen", drawn);
    // The mid-game save, its last save long ago: the window opens with the
    // offline catch-up ahead of it. A frame with only the catch-up bar over an
    // empty (transparent) stage does not count as drawn.
    const auto with_save = [](const fs::path& home) {
        const fs::path user = home / "quorvanth";
        fs::create_directories(user);
        std::ofstream(user / "save.json") << qv::bench::fixture_text();
    };
    bench_xvfb::print_start_times(server, "the window (mid-game save, 8 h away)", "none seen",
                                  [](const Server& sv) { return !sv.windows_named("Quorvanth").empty(); }, with_save);
    bench_xvfb::print_start_times(server, "the first drawn stage (mid-game save, 8 h away)", "none seen", drawn,
                                  with_save);
    print_first_frames(server, with_save);
}

// ---- CPU of the live window, split

struct Split {
    int64_t frame = 0, view_step = 0, pass = 0, fx = 0, hud = 0, repaint = 0;
    int64_t frames = 0, passes = 0, fx_paints = 0, hud_paints = 0, repaints = 0;
};

// Counts the main thread's CPU per kind of event: the main loop's timer (the
// frame step), paints of the view, the effect layer and the HUD, and the
// window's repaint requests (which hold those paints and the flush).
class TimingApp : public QApplication {
public:
    using QApplication::QApplication;
    Split split;
    qv::app::MainLoop* loop = nullptr;
    QWidget* window = nullptr;

    // The main loop's timer is a member without a parent: it is the timer
    // that lies inside the loop object.
    bool is_loop_timer(const QObject* receiver) const {
        const auto at = reinterpret_cast<std::uintptr_t>(receiver);
        const auto begin = reinterpret_cast<std::uintptr_t>(loop);
        return at > begin && at < begin + sizeof(qv::app::MainLoop);
    }

    bool notify(QObject* receiver, QEvent* event) override {
        int64_t* slot = nullptr;
        int64_t* count = nullptr;
        const QEvent::Type t = event->type();
        if (t == QEvent::Timer && loop && is_loop_timer(receiver)) {
            slot = &split.frame, count = &split.frames;
        } else if (t == QEvent::Paint) {
            if (qobject_cast<qv::view::ArenaView*>(receiver)) slot = &split.pass, count = &split.passes;
            else if (qobject_cast<qv::view::FxLayer*>(receiver)) slot = &split.fx, count = &split.fx_paints;
            else if (qobject_cast<qv::ui::HudScript*>(receiver)) slot = &split.hud, count = &split.hud_paints;
        } else if (t == QEvent::UpdateRequest && receiver == window) {
            slot = &split.repaint, count = &split.repaints;
        }
        if (!slot) return QApplication::notify(receiver, event);
        const int64_t t0 = thread_cpu_ns();
        const bool r = QApplication::notify(receiver, event);
        *slot += thread_cpu_ns() - t0;
        ++*count;
        return r;
    }
};

void loop_cpu(TimingApp& app, const char* argv0, int seconds, QSize size) {
    qv::test::TempDir dir;
    qv::platform::FolderDataSource data(qv::platform::find_package_root(argv0));
    qv::sim::NullLogSink log;
    qv::platform::SystemClock clock;
    qv::sim::SimEnv env{data, log, clock};
    qv::services::Settings settings(dir.path(), {}, clock, log);
    qv::sim::SimAPI sim(env, {});
    sim.start();
    if (const auto image = qv::bench::fixture_image()) sim.from_save(*image);
    sim.set_paused(false);
    qv::view::Assets::set_root(qv::platform::find_package_root(argv0));

    qv::platform::X11InputShape shape;
    qv::ui::MainWindow main;
    qv::services::WindowManager::Deps deps{settings, nullptr, nullptr, nullptr, nullptr, false, false, {}, {}, qv::ui::window_frame_hooks()};
    deps.sim = &sim;
    deps.input_region = shape.available() ? &shape : nullptr;
    auto* wm = new qv::services::WindowManager(&main, deps);
    qv::app::GameRoot root(qv::app::GameRoot::Deps{sim, settings, main, qv::tools::ToolArgs(), wm, nullptr,
                                                   dir.path(), nullptr, {}});
    // The view's step: every `simulated` handler between a probe connected
    // before the view and one connected after it.
    int64_t step_t0 = 0;
    auto first = sim.simulated.connect_scoped([&](double) { step_t0 = thread_cpu_ns(); });
    root.normal_start();
    auto last = sim.simulated.connect_scoped([&](double) { app.split.view_step += thread_cpu_ns() - step_t0; });
    wm->set_mode(qv::services::WindowManager::Mode::COMPANION, false);
    main.setGeometry(1920 - size.width() - 12, 1080 - size.height() - 12, size.width(), size.height());

    qv::app::MainLoop loop(sim, settings, nullptr);
    QObject::connect(&loop, &qv::app::MainLoop::frame, &main, [&root](double dt) {
        if (qv::view::ArenaView* arena = root.arena()) arena->frame(dt);
        if (qv::ui::HudScript* hud = root.hud()) hud->frame(dt);
        qv::ui::ClickFeel::advance(dt);
    });
    main.show();
    app.loop = &loop;
    app.window = &main;
    loop.start();
    // Settle: the first frames load and scale the pictures.
    QTimer::singleShot(3000, &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    app.split = {};
    const int64_t frames0 = loop.frames();
    const double cpu0 = qv::bench::own_cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    loop.stop();
    const double secs = wall.elapsed() / 1000.0;
    const double cpu = qv::bench::own_cpu_seconds() - cpu0;
    const Split& s = app.split;
    const auto pct = [&](int64_t ns) { return 100.0 * double(ns) / 1e9 / secs; };
    const auto per = [](int64_t ns, int64_t n) { return n > 0 ? double(ns) / 1e3 / double(n) : 0.0; };
    const int64_t flush = std::max<int64_t>(0, s.repaint - s.pass - s.fx - s.hud);
    std::printf("%d x %d at 30 fps over %.0f s (%.1f frames/s, %.1f repaints/s): %.2f %% of one core (goal <= 1 %%)\n",
                size.width(), size.height(), secs, (loop.frames() - frames0) / secs, s.repaints / secs,
                100.0 * cpu / secs);
    std::printf("  frame step %.2f %% (%.0f us a frame; the view's step %.0f us of it)\n", pct(s.frame),
                per(s.frame, s.frames), per(s.view_step, s.frames));
    std::printf("  pass       %.2f %% (%.0f us a pass)\n", pct(s.pass), per(s.pass, s.passes));
    std::printf("  FxLayer    %.2f %% (%.0f us a paint, %lld paints)\n", pct(s.fx), per(s.fx, s.fx_paints),
                (long long)s.fx_paints);
    std::printf("  HUD        %.2f %% (%.0f us a paint)\n", pct(s.hud), per(s.hud, s.hud_paints));
    std::printf("  flush      %.2f %% (%.0f us a repaint)\n", pct(flush), per(flush, s.repaints));
    std::printf("  rest       %.2f %% (event loop, timers, other threads)\n",
                std::max(0.0, 100.0 * cpu / secs - pct(s.frame) - pct(s.repaint)));
    app.loop = nullptr;
    app.window = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    Server server;
    if (!server.ok()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 0;
    }
    if (!std::getenv("QV_SKIP_START")) start_times(server);
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    TimingApp app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // As the program does: the raster engine's pool at one thread, the bundled font.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    qv::view::BundledFont::register_fonts(qv::platform::find_package_root(argv[0]));
    loop_cpu(app, argv[0], seconds, QSize(480, 220));
    loop_cpu(app, argv[0], seconds, QSize(1200, 700));
    return 0;
}
