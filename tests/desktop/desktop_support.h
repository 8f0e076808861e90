// Shared set-up of the window tests: the real settings, save service and
// simulation over a temporary folder and the packaged data, a main window
// with the window service on injected screens, and a sink that counts the
// regions handed to the window system.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "audio/audio.h"
#include "platform/folder_data_source.h"
#include "platform/qt_input_region.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "services/window_manager.h"
#include "ui/frame/window_frame_hooks.h"
#include "sim/sim_api.h"
#include "ui/frame/main_window.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/window_context.h"
#include "../services/temp_dir.h"

namespace desktop_test {

namespace fs = std::filesystem;
using qv::services::ScreenArea;
using qv::services::SizePreset;
using qv::services::WindowManager;
using K = qv::services::SettingsKeys;

struct CountingSink final : qv::platform::InputRegionSink {
    struct Call {
        WId window;
        std::vector<QRect> rects;
    };
    bool set_input_region(WId window, const std::vector<QRect>& rects) override {
        calls.push_back({window, rects});
        return true;
    }
    std::vector<Call> calls;
};

// A main window whose native window a test can make anew.
class TestMainWindow : public qv::ui::MainWindow {
public:
    void recreate_native_window() {
        destroy();
        create();
    }
};

inline std::vector<ScreenArea> one_screen(QRect rect, QRect work) { return {ScreenArea{rect, work}}; }

struct Rig {
    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    qv::platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    qv::sim::SimEnv env{data, log, clock};
    std::vector<std::string> args;
    std::unique_ptr<qv::services::Settings> settings;
    std::unique_ptr<qv::services::SaveGame> save;
    std::unique_ptr<qv::sim::SimAPI> sim;
    std::unique_ptr<qv::audio::Audio> audio;
    // The windows' context while the rig lives: the sound service.
    std::optional<qv::ui::WindowContextScope> context;
    std::unique_ptr<TestMainWindow> main;
    WindowManager* wm = nullptr;
    CountingSink sink;
    std::vector<ScreenArea> screens = one_screen(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
    int quits = 0;

    // Services in the program's order; `before` may write settings first.
    void start(bool mobile = false) {
        settings = std::make_unique<qv::services::Settings>(dir.path(), args, clock, log);
        save = std::make_unique<qv::services::SaveGame>(dir.path(), args, clock, log);
        qv::sim::SimOptions options;
        options.tool_run = !args.empty();
        options.save_loader = save.get();
        sim = std::make_unique<qv::sim::SimAPI>(env, options);
        sim->start();
        audio = std::make_unique<qv::audio::Audio>(qv::audio::Audio::Deps(*settings, dir.path()));
        qv::ui::WindowContext services;
        services.audio = audio.get();
        context.emplace(std::move(services));
        make_window(mobile);
    }

    void make_window(bool mobile = false) {
        main = std::make_unique<TestMainWindow>();
        WindowManager::Deps deps{*settings, save.get(), sim.get(), audio.get(), &sink, false, mobile,
                                 [this] { return screens; }, [this] { ++quits; }, qv::ui::window_frame_hooks()};
        wm = new WindowManager(main.get(), deps);
        main->add_unhandled_key_handler([this](QKeyEvent* e) { return wm->handle_unhandled_key(e); });
    }

    ~Rig() {
        main.reset();
        if (save) save->forget_core();
        context.reset();
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets()) left.emplace_back(w);
        for (QPointer<QWidget>& w : left) delete w.data();
    }

    QRect geometry() const { return QRect(main->pos(), main->size()); }
};

}  // namespace desktop_test
