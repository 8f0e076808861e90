#include "app/desktop_run.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string_view>
#include <system_error>

#include "ui/frame/catalogue_translator.h"
#include "app/sheet_capture.h"
#include "app/selftest_view_probe.h"
#include "app/main_loop.h"
#include "app/release_services.h"
#include "audio/audio.h"
#include "audio/audio_engine.h"
#include "audio/qt_audio_backend.h"
#include "online/market_client.h"
#include "online/profile_session.h"
#include "platform/memory.h"
#include "platform/folder_data_source.h"
#include "platform/process.h"
#include "platform/restart.h"
#include "platform/source_tree.h"
#include "platform/system.h"
#include "platform/termination.h"
#include "platform/user_data_dir.h"
#include "platform/x11_input_shape.h"
#include "services/cosmetics.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "services/single_instance.h"
#include "services/translations.h"
#include "services/window_manager.h"
#include "ui/frame/window_frame_hooks.h"
#include "sim/sim_api.h"
#include "tools/tool_args.h"
#include "tools/tool_dispatch.h"
#include "tools/tool_mode.h"
#include "tools/selftest.h"
#include "tools/frame_wait.h"
#include "tools/memory_report.h"
#include "view/tint_cache.h"
#include "platform/resident.h"
#include "view/arena_constants.h"
#include "view/fighter.h"
#include "ui/frame/frame_services.h"
#include "ui/frame/main_window.h"
#include "view/bundled_font.h"
#include "view/click_feel.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/click_feel.h"
#include "ui/hud/hud_script.h"
#include "ui/frame/texts.h"
#include "ui/hud/update_client.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/live_sim_port.h"
#include "view/mon.h"
#include "view/vfx_sheet.h"
#include "view/spell_vfx_catalog.h"
#include "app/game_root.h"
#include "app/griptest_window.h"
#include "tools/griptest_runner.h"

namespace qv::app {

namespace fs = std::filesystem;

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

QString qstr(const std::string& s) { return QString::fromStdString(s); }

// The memory report's wait: six seconds of game, then the report.
tools::WaitingCheck memory_run(tools::FrameSource& frames, std::function<void()> report) {
    co_await tools::wait_for(frames, 6.0);
    report();
}

}  // namespace

bool no_display(int argc, const char* const* argv) {
    if (env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM")) return false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a == "-platform" || a == "--platform" || a.starts_with("-platform=")) return false;
    }
    return true;
}

int run_desktop(int& argc, char** argv) {
    platform::tune_allocator_for_pictures();
    const bool headless = no_display(argc, argv);
    // A plain QApplication aborts without a display; "minimal" runs anywhere.
    if (headless) qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvanth");
    QApplication::setQuitOnLastWindowClosed(false);
    // The raster engine splits image work over the global thread pool; for
    // the small pictures of a frame the hand-offs cost more than they save
    // (a 480 x 220 frame: about 1.4 ms with the pool, 0.3 ms without).
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    const tools::ToolArgs args = tools::ToolArgs::from_main(argc, argv);
    const tools::ToolMode mode = tools::pick_tool_mode(args);

    const fs::path root = platform::find_package_root(argc > 0 ? argv[0] : nullptr);
    platform::FolderDataSource data(root);
    platform::StdLogSink log;
    platform::SystemClock clock;

    view::BundledFont::register_fonts(root);

    services::Translations catalogue;
    catalogue.load(data, log);
    ui::CatalogueTranslator translator(catalogue);
    QApplication::installTranslator(&translator);

    fs::path user_dir = platform::user_data_dir();
    if (user_dir.empty()) {
        log.info("quorvanth: no user data folder — no instance lock, a new game, nothing is written");
    } else if (std::error_code ec; !fs::create_directories(user_dir, ec) && ec) {
        log.error("quorvanth: cannot create the user data folder " + user_dir.string() + ": " + ec.message());
    }

    services::Settings settings(user_dir, args.list(), clock, log,
                                [&catalogue](std::string_view language) {
                                    // The catalogue's column and the texts' number forms.
                                    catalogue.set_language(language);
                                    ui::Texts::switch_language(language);
                                },
                                // The self-checks keep the player's settings in memory.
                                mode == tools::ToolMode::Selftest || mode == tools::ToolMode::Griptest ||
                                    mode == tools::ToolMode::AssetSelftest);

    services::SingleInstance::Hooks guard_hooks;
    guard_hooks.translate = [&catalogue](std::string_view key) { return catalogue.translate(key); };
    guard_hooks.alert = [](const std::string& title, const std::string& text) {
        QMessageBox::warning(nullptr, qstr(title), qstr(text));
    };
    // A game restarted after an account log-out waits for the old one to end
    // before it takes the lock.
    platform::wait_for_previous_instance();
    services::SingleInstance guard(user_dir, clock, log, guard_hooks);
    if (!user_dir.empty() &&
        guard.prepare(headless, args.list(), platform::current_pid()) == services::SingleInstance::State::Refused)
        return 0;

    std::unique_ptr<services::SaveGame> save;
    if (!user_dir.empty()) save = std::make_unique<services::SaveGame>(user_dir, args.list(), clock, log);
    sim::SimEnv env{data, log, clock, [&catalogue](std::string_view key) { return catalogue.translate(key); }};
    sim::SimOptions options;
    options.tool_run = args.is_tool_run();
    options.save_loader = save.get();
    sim::SimAPI sim(env, options);
    sim.start();
    services::Cosmetics::setup({root, user_dir,
                                [&sim] {
                                    int64_t sum = 0;
                                    for (const auto& h : sim.equipment_recipients()) sum += h.level;
                                    return sum;
                                },
                                [&sim] { return sim.economy().playtime; }});

    if (mode != tools::ToolMode::Normal) {
        std::vector<fs::path> protected_files;
        if (save) protected_files = {save->path(), save->backup_path(), save->tmp_path(), save->backup_tmp_path()};
        tools::ToolContext context{sim, std::cout, std::cerr, root, protected_files};
        context.user_dir = user_dir;
        // The window modes build the view in a main window of their own.
        std::unique_ptr<ui::MainWindow> tool_window;
        std::unique_ptr<GameRoot> tool_root;
        std::unique_ptr<MainLoop> tool_loop;
        // The live window self-check drives the window through the window
        // service (a child of the window); no save is written through it.
        services::WindowManager* tool_wm = nullptr;
        // The window and the root object; the sheet modes build no view in it.
        const auto make_root = [&] {
            if (tool_root) return;
            view::Assets::set_root(root);
            tool_window = std::make_unique<ui::MainWindow>();
            tool_window->resize(480, 220);
            if (mode == tools::ToolMode::Griptest) {
                services::WindowManager::Deps wm_deps{settings, nullptr, &sim, nullptr, nullptr, headless, false, {}, {}, ui::window_frame_hooks()};
                tool_wm = new services::WindowManager(tool_window.get(), wm_deps);
            }
            tool_root = std::make_unique<GameRoot>(
                GameRoot::Deps{sim, settings, *tool_window, args, tool_wm, save.get(), user_dir, &std::cout, {}});
        };
        bool view_built = false;
        context.ops.build_view = [&] {
            if (view_built) return true;
            view_built = true;
            make_root();
            tool_root->_build_view();
            tool_window->show();
            tool_loop = std::make_unique<MainLoop>(sim, settings, save.get());
            QObject::connect(tool_loop.get(), &MainLoop::frame, tool_window.get(), [&tool_root](double dt) {
                if (view::ArenaView* arena = tool_root->arena()) arena->frame(dt);
            });
            tool_loop->start();
            return true;
        };
        // The contact sheets fill the window alone, at their own size.
        context.ops.build_mon_sheet = [&](tools::ToolContext&) {
            make_root();
            app::show_sheet(*tool_window, view::MonSheet::WIDTH, view::MonSheet::HEIGHT,
                            app::mon_sheet_paint(sim.clan_seed()));
        };
        context.ops.build_vfx_sheet = [&](tools::ToolContext&) {
            make_root();
            app::show_sheet(*tool_window, view::VfxSheet::WIDTH, view::VfxSheet::HEIGHT, app::vfx_sheet_paint());
        };
        // No nested event loop waits here: a mode that waits for frames
        // awaits them on the main loop (tools/frame_wait.h), as --mem does.
        context.ops.capture = [&](const std::string& path) {
            if (tool_root || context.ops.build_view()) tool_root->capture_now(path);
        };
        context.ops.mobile = args.has("--mobile");
        // The headless self-check: its own save files, the view's effect
        // classes and power kinds, and the source tree when it runs from one.
        tools::SelftestEnv selftest_env;
        selftest_env.save = save.get();
        selftest_env.settings = &settings;
        selftest_env.weapon_colours = selftest_weapon_colours();
        selftest_env.user_dir = user_dir;
        selftest_env.source_root = platform::source_tree_root(argc > 0 ? argv[0] : nullptr);
        selftest_env.pid = platform::current_pid();
        // A caster class draws its attack as one of the ranged kinds.
        selftest_env.fx_classes.emplace(view::Fighter::FX_CLASSES.begin(), view::Fighter::FX_CLASSES.end());
        selftest_env.fx_classes->insert(selftest_env.fx_classes->end(), view::arena::RANGED_ATTACK_KINDS.begin(),
                                        view::arena::RANGED_ATTACK_KINDS.end());
        selftest_env.power_kinds.emplace(view::arena::POWER_KINDS.begin(), view::arena::POWER_KINDS.end());
        selftest_env.battle_view = [&settings](sim::SimAPI& live) { return make_selftest_view(live, settings); };
        context.ops.run_selftest = [&selftest_env](tools::ToolContext& c) { tools::run_selftest(c, selftest_env); };
        int status = 0;
        if (mode == tools::ToolMode::Mem) {
            // Six seconds of running game on the main loop itself (no nested
            // loop: the frame's own work runs as in a normal run), then the report.
            context.ops.build_view();
            tools::FrameSource frames;
            QObject::connect(tool_loop.get(), &MainLoop::frame, tool_window.get(),
                             [&frames](double dt) { frames.fire(dt); });
            tools::WaitingCheck run = memory_run(frames, [&] {
                tools::MemoryFigures f;
                f.resident_bytes = platform::resident_bytes();
                f.objects = static_cast<int64_t>(tool_window->findChildren<QObject*>().size()) + 1;
                f.nodes = static_cast<int64_t>(QApplication::allWidgets().size());
                f.resources = static_cast<int64_t>(view::Assets::known_count());
                f.texture_bytes = static_cast<int64_t>(view::TintCache::shared().bytes());
                tools::_report_memory(std::cout, f);
            });
            run.on_done([] { QCoreApplication::exit(0); });
            QApplication::exec();
        } else if (mode == tools::ToolMode::Griptest) {
            // The live window self-check on the main loop: one frame, the
            // harvest, the runner and the replay check, then the status.
            context.ops.build_view();
            tools::FrameSource frames;
            QObject::connect(tool_loop.get(), &MainLoop::frame, tool_window.get(),
                             [&frames](double dt) { frames.fire(dt); });
            GripTestWindow grip_window(tool_window.get(), tool_wm);
            tools::GripRun grip_run{context, grip_window, frames};
            // The clan-text harvest leaves the window at its smallest size;
            // until it is built, the window is set to that size here.
            const auto harvest = [&tool_wm](tools::ToolContext&) {
                if (tool_wm) tool_wm->resize_to(services::WindowManager::MIN_SIZE);
            };
            tools::WaitingCheck run = tools::run_griptest_mode(grip_run, harvest);
            run.on_done([&context] { QCoreApplication::exit(context.fails > 0 ? 1 : 0); });
            status = QApplication::exec();
        } else {
            status = tools::run_tool_mode(mode, args, context);
        }
        std::cout.flush();
        if (tool_loop) tool_loop->stop();
        tool_root.reset();
        if (save) save->forget_core();
        return status;
    }

    // SIGTERM, SIGINT and SIGHUP become bytes in a pipe from here on, so one
    // that arrives while the start-up still loads its pictures and sounds is
    // handled by the main loop once it runs instead of killing the game.
    const int term_fd = platform::termination_pipe();

    // The sound service after the simulation: without a display it stays
    // silent; without a sound device the engine plays into a silent output.
    std::unique_ptr<audio::QtAudioBackend> sound_device;
    std::unique_ptr<audio::AudioEngine> sound_engine;
    if (!headless) {
        sound_device = std::make_unique<audio::QtAudioBackend>();
        sound_engine = std::make_unique<audio::AudioEngine>(sound_device.get(), [&log](const std::string& line) { log.info(line); });
    }
    audio::Audio::Deps audio_deps{settings, root};
    audio_deps.engine = sound_engine.get();
    audio_deps.spell_sounds = view::SpellVfxCatalog::sounds();
    audio_deps.spell_for_power = &view::SpellVfxCatalog::effect_for_power;
    audio_deps.headless = headless;
    audio::Audio::connect_sim(audio_deps, sim);
    audio_deps.now_ms = [&clock] { return clock.monotonic_ms(); };
    audio_deps.log_info = [&log](const std::string& line) { log.info(line); };
    audio_deps.log_error = [&log](const std::string& line) { log.error(line); };
    audio_deps.seed = (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    audio::Audio audio(audio_deps);
    // The header's badges read the game through a port of their own (the
    // root's port is made with the view).
    view::LiveSimPort frame_port(sim);
    ui::connect_frame_services(settings, audio, &frame_port);
    view::ClickFeel::set_click_sound([&audio] { audio.play_ui_click(); });
    struct ClickSoundEnds {
        ~ClickSoundEnds() { view::ClickFeel::set_click_sound({}); }
    } click_sound_ends;

    std::unique_ptr<platform::X11InputShape> shape;
    if (!headless) shape = std::make_unique<platform::X11InputShape>();

    ui::MainWindow main_window;

    services::WindowManager::Deps deps{settings, nullptr, nullptr, nullptr, nullptr, false, false, {}, {}, ui::window_frame_hooks()};
    deps.save = save.get();
    deps.sim = &sim;
    deps.audio = &audio;
    deps.input_region = shape && shape->available() ? shape.get() : nullptr;
    deps.headless = headless;
    deps.mobile = args.has("--mobile");
    // The launcher's play session: with an access token the close path ends
    // the session and the program quits on the end answer (or its 10-s limit).
    online::ProfileSession::Setup session_setup = online::ProfileSession::from_environment();
    session_setup.debug_build = online::DEBUG_BUILD;
    session_setup.quit = [] { QCoreApplication::exit(0); };
    session_setup.quit_dialog_open = [] {
        const QString name = QString::fromUtf8(services::SaveGame::QUIT_DIALOG_NAME.data(),
                                               qsizetype(services::SaveGame::QUIT_DIALOG_NAME.size()));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return true;
        return false;
    };
    online::ProfileSession profile_session(std::move(session_setup));
    // Set once the bug-report client exists: its hint marker on the way out.
    std::function<void()> before_quit;
    deps.quit = [&profile_session, &before_quit] {
        if (before_quit) before_quit();
        if (!profile_session.take_close_request()) QCoreApplication::exit(0);
    };
    auto* wm = new services::WindowManager(&main_window, deps);
    main_window.add_unhandled_key_handler([wm](QKeyEvent* e) { return wm->handle_unhandled_key(e); });

    // The root of the scene: the battle view, the HUD's layer, the first run
    // and the screenshot capture.
    view::Assets::set_root(root);
    // The online clients: the release server's (updates, usage) and the
    // market client start here, after the save and the simulation they read.
    ReleaseServices::Setup release_setup;
    release_setup.user_args = args.list();
    release_setup.tool_run = args.is_tool_run();
    release_setup.headless = headless;
    release_setup.user_dir = user_dir;
    release_setup.settings = &settings;
    release_setup.opener = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    release_setup.quit = [] { QCoreApplication::exit(0); };
    ReleaseServices release(std::move(release_setup));
    ui::UpdateClient& update_client = release.update();
    // The menu row "Anonymous usage statistics" starts a session after its flip.
    ui::MenuPanel::services().begin_usage_session = [&release] { release.usage().begin_session(); };
    struct UsageRowLink {
        ~UsageRowLink() { ui::MenuPanel::services().begin_usage_session = {}; }
    } usage_row_link;
    online::MarketSetup market_setup;
    market_setup.user_args = args.list();
    market_setup.headless = headless;
    market_setup.user_dir = user_dir;
    market_setup.data = &data;
    market_setup.clock = &clock;
    market_setup.log = &log;
    market_setup.settings = &settings;
    market_setup.game = online::market_game(sim, save.get());
    market_setup.open_url = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    online::MarketClient market_client(std::move(market_setup));
    // The save service offers each written save for the account's cloud
    // copy, and lets go of the client before it ends.
    struct CloudSaveLink {
        services::SaveGame* save;
        ~CloudSaveLink() {
            if (save) save->set_cloud_save(nullptr);
        }
    } cloud_save_link{save.get()};
    if (save) save->set_cloud_save(&market_client);
    GameRoot::Deps root_deps{sim, settings, main_window, args, wm, save.get(), user_dir, &std::cout, {}};
    root_deps.audio = &audio;
    root_deps.update = &update_client;
    root_deps.bug_report = &release.add_bug_reports(&market_client, &sim);
    before_quit = [&release] {
        if (online::BugReportClient* bugs = release.bug_reports()) bugs->note_hint_pending();
    };
    struct BeforeQuitLink {
        std::function<void()>& hook;
        ~BeforeQuitLink() { hook = {}; }
    } before_quit_link{before_quit};
    root_deps.market = &market_client;
    root_deps.log_info = [&log](const std::string& line) { log.info(line); };
    GameRoot game_root(std::move(root_deps));
    game_root.normal_start();
    release.start();

    MainLoop loop(sim, settings, save.get());
    QObject::connect(wm, &services::WindowManager::fps_cap_changed, &loop, &MainLoop::set_fps_cap);
    // The performance mode's frame cap reaches the same timer.
    if (ui::HudScript* hud = game_root.hud()) hud->set_frame_cap_hook([&loop](int fps) { loop.set_fps_cap(fps); });
    QObject::connect(&loop, &MainLoop::frame, &loop, [&audio](double dt) { audio.frame(dt); });
    QObject::connect(&loop, &MainLoop::frame, &market_client, [&market_client](double dt) { market_client.step(dt); });
    QObject::connect(&loop, &MainLoop::frame, &loop, [&release, &profile_session](double dt) {
        release.frame(dt);
        profile_session.step(dt);
    });
    // The view redraws itself when a step asks for it; the frame drives its
    // click animations and the HUD's toasts.
    QObject::connect(&loop, &MainLoop::frame, &main_window, [&game_root](double dt) {
        if (view::ArenaView* arena = game_root.arena()) arena->frame(dt);
        if (ui::HudScript* hud = game_root.hud()) hud->frame(dt);
        ui::ClickFeel::advance(dt);
    });
    // The press feel of the controls sounds the interface click.
    ui::ClickFeel::set_click_sound([&audio] { audio.play_ui_click(); });

    // SIGTERM takes the close path without the question (the end of the
    // desktop session is the window service's own).
    std::unique_ptr<QSocketNotifier> term;
    if (const int fd = term_fd; fd >= 0) {
        term = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(term.get(), &QSocketNotifier::activated, wm, [wm, fd] {
            platform::drain_termination_pipe(fd);
            wm->close_without_question();
        });
    }

    main_window.show();
    loop.start();
    const int status = QApplication::exec();
    loop.stop();
    ui::ClickFeel::set_click_sound({});
    audio.set_toast({});
    if (save) save->forget_core();
    return status;
}

}  // namespace qv::app
