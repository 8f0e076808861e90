// The window service's focus-loss handler (end a drag, cap the frame rate,
// write the settings, write the save) with the mid-game fixture loaded, on
// the toolkit's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench_support.h"
#include "platform/folder_data_source.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "services/window_manager.h"
#include "ui/frame/window_frame_hooks.h"
#include "sim/sim_api.h"
#include "ui/frame/main_window.h"

namespace fs = std::filesystem;

namespace {

// A window service wired to a real save, settings and game in a temporary folder of its own.
// Members are destroyed in reverse order, so the clock and log in env outlive the services built
// on them.
struct Shell {
    fs::path dir;
    qv::bench::Env env;
    std::unique_ptr<qv::services::Settings> settings;
    std::unique_ptr<qv::services::SaveGame> save;
    std::unique_ptr<qv::sim::SimAPI> sim;
    std::unique_ptr<qv::ui::MainWindow> main;
    qv::services::WindowManager* wm = nullptr;

    Shell() {
        std::string pattern = (fs::temp_directory_path() / "qv-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, hence the mutable string.
        dir = ::mkdtemp(pattern.data());
        // The temporary stream closes at the end of this statement, so the fixture is complete on
        // disk before the game loads it.
        std::ofstream(dir / "save.json") << qv::bench::fixture_text();
        settings = std::make_unique<qv::services::Settings>(dir, std::vector<std::string>{}, env.clock, env.log);
        save = std::make_unique<qv::services::SaveGame>(dir, std::vector<std::string>{}, env.clock, env.log);
        qv::sim::SimOptions options;
        options.save_loader = save.get();
        sim = std::make_unique<qv::sim::SimAPI>(env.env, options);
        sim->start();
        main = std::make_unique<qv::ui::MainWindow>();
        // The deps carry a reference and raw pointers into this struct, which therefore has to
        // outlive the window manager.
        qv::services::WindowManager::Deps deps{*settings, save.get(), sim.get(), nullptr, nullptr, false, false, {}, {}, qv::ui::window_frame_hooks()};
        wm = new qv::services::WindowManager(main.get(), deps);
    }
    ~Shell() {
        main.reset();
        // Runs while sim still exists, since members are destroyed only after this body.
        save->forget_core();
        std::error_code ec;
        // With an error code, a folder that can't be removed doesn't throw out of the destructor.
        fs::remove_all(dir, ec);
    }
};

void BM_FocusLossHandler(benchmark::State& state) {
    Shell shell;
    int64_t i = 0;
    for (auto _ : state) {
        // A changed setting each time, as a real loss of focus usually finds.
        shell.settings->set_value(qv::services::SettingsKeys::WINDOW_POSITION, qv::services::Point2i{int32_t(i++ % 100), 0});
        shell.wm->on_focus_lost();
    }
    // Measured after the loop, so it is the size of the save as the last pass left it.
    state.counters["save_bytes"] = static_cast<double>(fs::file_size(shell.dir / "save.json"));
}
BENCHMARK(BM_FocusLossHandler)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
