// Shared pieces of the benchmarks that time the real program under Xvfb: the
// process's CPU time, and the median time from a start to the first moment a
// condition on the display holds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/x11/x11_support.h"
#include "proc_stats.h"

#ifdef QT_CORE_LIB
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#endif
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QThreadPool>

#include <filesystem>
#include <memory>

#include "platform/package_root.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#endif

namespace bench_xvfb {

#ifdef QT_CORE_LIB
// Runs the application's event loop for `seconds` and returns the process's
// CPU time over them as % of one core (the wall time measured, not assumed).
inline double core_percent_over(int seconds, double* wall_seconds = nullptr) {
    const double cpu0 = qv::bench::own_cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const double secs = std::max(0.001, wall.elapsed() / 1000.0);
    if (wall_seconds) *wall_seconds = secs;
    return 100.0 * (qv::bench::own_cpu_seconds() - cpu0) / secs;
}
#endif

#ifdef QT_WIDGETS_LIB
// The start of a benchmark that shows the game's windows in its own process:
// its own Xvfb server, the application set up as the program sets it up (one
// pool thread), and the package's fonts and pictures. `ok()` is false (and a
// line said) when Xvfb did not start.
class XvfbApp {
public:
    XvfbApp(int& argc, char** argv) {
        if (!server_.ok()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return;
        }
        qputenv("DISPLAY", QByteArray::fromStdString(server_.display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        app_ = std::make_unique<QApplication>(argc, argv);
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        root_ = qv::platform::find_package_root(argv[0]);
        qv::view::BundledFont::register_fonts(root_);
        qv::view::Assets::set_root(root_);
    }
    bool ok() const { return app_ != nullptr; }
    const std::filesystem::path& root() const { return root_; }

private:
    x11_test::Server server_;
    std::unique_ptr<QApplication> app_;
    std::filesystem::path root_;
};
#endif

// Five starts of the game in fresh data folders; prints "start to <what>:
// median …" over the starts in which `ready` (polled) came true within 20 s,
// else "start to <what>: <none>". `prepare` gets each data folder before its
// start (a save put there, say).
template <class Ready, class Prepare>
void print_start_times(const x11_test::Server& server, const char* what, const char* none, Ready ready,
                       Prepare prepare) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        qv::test::TempDir home;
        prepare(home.path());
        const auto t0 = Clock::now();
        auto game = x11_test::Game::start(server, home.path());
        const bool seen = x11_test::wait_for([&] { return ready(server); }, 20000);
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (seen) ms.push_back(elapsed);
        game->signal(SIGTERM);
        game->wait(10000);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("start to %s: %s\n", what, none);
        return;
    }
    std::printf("start to %s: median %.0f ms (min %.0f, max %.0f, %zu starts; goal <= 300 ms)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

template <class Ready>
void print_start_times(const x11_test::Server& server, const char* what, const char* none, Ready ready) {
    print_start_times(server, what, none, ready, [](const auto&) {});
}

}  // namespace bench_xvfb
