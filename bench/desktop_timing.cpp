// Figures of the desktop program under its own Xvfb server (1920 × 1080, no
// window manager); reported, never judged:
//   start: milliseconds from starting the program to its window being shown
//          (median of 5 starts);
//   loop:  CPU of the main loop with the battle view at 30 and at 20 frames a
//          second, in % of one core over the given seconds (default 60).
// Usage: desktop_timing [seconds]     (run from the build tree)

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../tests/x11/x11_support.h"
#include "xvfb_timing.h"
#include "app/main_loop.h"
#include "platform/folder_data_source.h"
#include "platform/system.h"
#include "services/settings.h"
#include "sim/sim_api.h"
#include "ui/frame/main_window.h"
#include "view/arena_view.h"
#include "view/live_sim_port.h"

using namespace x11_test;

namespace {


void start_times(const Server& server) {
    bench_xvfb::print_start_times(server, "first shown window", "no window", [](const Server& sv) {
        const auto windows = sv.windows_named("Quorvanth");
        return !windows.empty() && sv.geometry(windows.back()).w > 10;
    });
}

void loop_cpu(const Server& server, int seconds, int argc, char** argv) {
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    qv::test::TempDir dir;
    qv::platform::FolderDataSource data(qv::platform::find_package_root(argv[0]));
    qv::sim::NullLogSink log;
    qv::platform::SystemClock clock;
    qv::sim::SimEnv env{data, log, clock};
    qv::services::Settings settings(dir.path(), {}, clock, log);
    qv::sim::SimAPI sim(env, {});
    sim.start();
    qv::ui::MainWindow main;
    qv::view::LiveSimPort port(sim);
    auto* arena = new qv::view::ArenaView(port);
    main.set_content(arena);
    main.setAttribute(Qt::WA_TranslucentBackground);
    main.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    main.setGeometry(1428, 848, 480, 220);
    main.show();
    qv::app::MainLoop loop(sim, settings, nullptr);
    QObject::connect(&loop, &qv::app::MainLoop::frame, arena, &qv::view::ArenaView::frame);
    for (int fps : {30, 20}) {
        loop.set_fps_cap(fps);
        loop.start();
        const int64_t frames0 = loop.frames();
        const double cpu0 = qv::bench::own_cpu_seconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
        QApplication::exec();
        loop.stop();
        const double cpu = qv::bench::own_cpu_seconds() - cpu0;
        const double secs = wall.elapsed() / 1000.0;
        std::printf("loop at %d fps with the battle view: %.2f %% of one core over %.0f s (%.1f frames/s)\n", fps,
                    100.0 * cpu / secs, secs, (loop.frames() - frames0) / secs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    Server server;
    if (!server.ok()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 0;
    }
    start_times(server);
    loop_cpu(server, seconds, argc, argv);
    return 0;
}
