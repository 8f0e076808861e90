#include "app/desktop_run.h"

#include <QApplication>
#include <QIcon>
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
#include "app/platform_choice.h"
#include "app/sheet_capture.h"
#include "app/asset_checks.h"
#include "app/live_arena_checks.h"
#include "app/live_window_checks.h"
#include "app/animation_capture.h"
#include "app/selftest_view_probe.h"
#include "app/main_loop.h"
#include "app/release_services.h"
#include "audio/audio.h"
#include "audio/audio_engine.h"
#include "audio/qt_audio_backend.h"
#include "online/market_client.h"
#include "online/profile_session.h"
#include "platform/durable_file.h"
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
#include "tools/sound_checks.h"
#include "tools/source_scan.h"
#include "tools/frame_wait.h"
#include "tools/memory_report.h"
#include "view/tint_cache.h"
#include "platform/resident.h"
#include "view/arena_constants.h"
#include "view/fighter.h"
#include "ui/frame/main_window.h"
#include "view/bundled_font.h"
#include "view/click_feel.h"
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
#include "app/live_text_checks.h"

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

// ---- The toolkit and the pieces every run shares ------------------------------------------

// The application icon in the sizes the package holds (bake/app_icon.h).
QIcon app_icon(const fs::path& root) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const fs::path file = root / "assets" / "app" / ("icon_" + std::to_string(size) + ".png");
        if (std::error_code ec; fs::is_regular_file(file, ec)) icon.addFile(QString::fromStdString(file.string()), QSize(size, size));
    }
    return icon;
}

void configure_application(const fs::path& root) {
    QApplication::setApplicationName("Quorvanth");
    // The desktop entry's name (org.quorvanth.Quorvanth.desktop), which
    // desktops match the window to, and the icon of every window.
    QApplication::setDesktopFileName("org.quorvanth.Quorvanth");
    QApplication::setWindowIcon(app_icon(root));
    QApplication::setQuitOnLastWindowClosed(false);
    // The raster engine splits image work over the global thread pool; for
    // the small pictures of a frame the hand-offs cost more than they save
    // (a 480 x 220 frame: about 1.4 ms with the pool, 0.3 ms without).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

// The arguments, the package, the host's clock and log, the catalogue and the
// user data folder, made in this order (and ended in reverse).
struct Basics {
    const tools::ToolArgs args;
    const tools::ToolMode mode;
    const fs::path root;
    platform::FolderDataSource data;
    platform::StdLogSink log;
    platform::SystemClock clock;
    services::Translations catalogue;
    ui::CatalogueTranslator translator;
    fs::path user_dir;

    Basics(int argc, char** argv, fs::path package_root)
        : args(tools::ToolArgs::from_main(argc, argv)),
          mode(tools::pick_tool_mode(args)),
          root(std::move(package_root)),
          data(root),
          translator(catalogue) {
        view::BundledFont::register_fonts(root);
        catalogue.load(data, log);
        QApplication::installTranslator(&translator);
        user_dir = prepare_user_dir();
    }

    std::function<std::string(std::string_view)> translate() {
        return [this](std::string_view key) { return catalogue.translate(key); };
    }

private:
    fs::path prepare_user_dir() {
        fs::path dir = platform::user_data_dir();
        if (dir.empty()) {
            log.info("quorvanth: no user data folder — no instance lock, a new game, nothing is written");
        } else if (platform::FileResult made = platform::create_private_dir(dir); !made) {
            log.error("quorvanth: cannot create the user data folder: " + made.reason);
        }
        return dir;
    }
};

// The settings' language switch: the catalogue's column and the texts' number forms.
std::function<void(std::string_view)> language_switch(services::Translations& catalogue) {
    return [&catalogue](std::string_view language) {
        catalogue.set_language(language);
        ui::Texts::switch_language(language);
    };
}

// The self-checks and the capsule capture keep the player's settings in memory.
bool keeps_settings_in_memory(tools::ToolMode mode) {
    return mode == tools::ToolMode::Selftest || mode == tools::ToolMode::Griptest ||
           mode == tools::ToolMode::AssetSelftest || mode == tools::ToolMode::Kapsel ||
           mode == tools::ToolMode::Trailer || mode == tools::ToolMode::AbilityVideo ||
           mode == tools::ToolMode::SpielgefuehlVideo;
}

// Without a window the refusal of a second start goes to stderr.
services::SingleInstance::Hooks instance_hooks(Basics& b, bool headless) {
    services::SingleInstance::Hooks hooks;
    hooks.translate = b.translate();
    hooks.alert = [headless](const std::string& title, const std::string& text) {
        if (headless) {
            // The first line: the rest speaks of a window this start does not have.
            std::cerr << "quorvanth: " << title << ": " << text.substr(0, text.find('\n')) << "\n";
            return;
        }
        QMessageBox::warning(nullptr, qstr(title), qstr(text));
    };
    return hooks;
}

// The cosmetics service over the package, the user folder and the game's counts.
void setup_cosmetics(const Basics& b, sim::SimAPI& sim) {
    services::Cosmetics::setup({b.root, b.user_dir,
                                [&sim] {
                                    int64_t sum = 0;
                                    for (const auto& h : sim.equipment_recipients()) sum += h.level;
                                    return sum;
                                },
                                [&sim] { return sim.economy().playtime; }});
}

// What a run works with once the simulation has started.
struct Started {
    Basics& b;
    services::Settings& settings;
    services::SaveGame* save;  // none: no user data folder
    sim::SimAPI& sim;
    bool headless;
};

// ---- Tool runs ------------------------------------------------------------------------------

// The window modes build the view in a main window of their own.
struct ToolWindow {
    Started& s;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<GameRoot> root;
    std::unique_ptr<MainLoop> loop;
    // The live window self-check drives the window through the window
    // service (a child of the window); no save is written through it.
    services::WindowManager* wm = nullptr;
    bool view_built = false;

    // The window and the root object; the sheet modes build no view in it.
    void make_root() {
        if (root) return;
        view::Assets::set_root(s.b.root);
        window = std::make_unique<ui::MainWindow>();
        window->resize(480, 220);
        if (s.b.mode == tools::ToolMode::Griptest) {
            services::WindowManager::Deps wm_deps{s.settings, nullptr, &s.sim, nullptr, nullptr, s.headless, false, {}, {},
                                                  ui::window_frame_hooks()};
            wm = new services::WindowManager(window.get(), wm_deps);
        }
        root = std::make_unique<GameRoot>(
            GameRoot::Deps{s.sim, s.settings, *window, s.b.args, wm, s.save, s.b.user_dir, &std::cout, {}});
    }

    bool build_view() {
        if (view_built) return true;
        view_built = true;
        make_root();
        root->_build_view();
        window->show();
        start_loop();
        return true;
    }

    // The main loop over the window, started once; it drives the battle
    // view when one is built (the capsule capture runs it without).
    void start_loop() {
        make_root();
        if (loop) return;
        loop = std::make_unique<MainLoop>(s.sim, s.settings, s.save);
        QObject::connect(loop.get(), &MainLoop::frame, window.get(), [this](double dt) {
            if (view::ArenaView* arena = root->arena()) arena->frame(dt);
        });
        loop->start();
    }

    // The window service over the tool window (made on first use when the
    // mode has none), for the focus check of the headless self-check.
    services::WindowManager* window_service() {
        make_root();
        if (wm == nullptr) {
            services::WindowManager::Deps wm_deps{s.settings, s.save, &s.sim, nullptr, nullptr, s.headless, false, {}, {},
                                                  ui::window_frame_hooks()};
            wm = new services::WindowManager(window.get(), wm_deps);
        }
        return wm;
    }

    // The main loop's frames, for a check that waits on them.
    void feed(tools::FrameSource& frames) {
        QObject::connect(loop.get(), &MainLoop::frame, window.get(), [&frames](double dt) { frames.fire(dt); });
    }
};

// A capture that waits on the main loop's frames (a film, the capsules):
// `capture` gets the frames to wait on and starts the loop when it needs
// it; the loop runs until the capture's body ends.
void run_waiting(ToolWindow& tw, const std::function<tools::WaitingCheck(tools::FrameSource&)>& capture) {
    tw.make_root();
    tools::FrameSource frames;
    tools::WaitingCheck check = capture(frames);
    bool done = false;
    check.on_done([&done] {
        done = true;
        QCoreApplication::exit(0);
    });
    if (!done) QApplication::exec();
    if (tw.loop) tw.loop->stop();  // no frame reaches `frames` after this
}

// A film on the main loop: the renderer builds the view through the tool
// window (which starts the loop) and waits on its frames; the loop runs
// until the last frame is written.
// With `hud_frames` the HUD's own timers (the danger frame's pulse, its
// toasts) move as in a normal run; the ability video's HUD stands still as
// in any tool run.
void run_film(ToolWindow& tw, bool hud_frames, const std::function<tools::WaitingCheck(GameRoot::FilmRun)>& film) {
    run_waiting(tw, [&tw, hud_frames, &film](tools::FrameSource& frames) {
        GameRoot::FilmRun run{frames, [&tw, &frames, hud_frames] {
                                  tw.build_view();
                                  if (hud_frames)
                                      QObject::connect(tw.loop.get(), &MainLoop::frame, tw.window.get(), [&tw](double dt) {
                                          if (ui::HudScript* hud = tw.root->hud()) hud->frame(dt);
                                      });
                                  tw.feed(frames);
                              }};
        return film(run);
    });
}

// The window, sheet and capture operations of the tool modes.
void add_window_ops(tools::ToolContext& context, ToolWindow& tw) {
    context.ops.build_view = [&tw] { return tw.build_view(); };
    // The contact sheets fill the window alone, at their own size.
    context.ops.build_mon_sheet = [&tw](tools::ToolContext&) {
        tw.make_root();
        app::show_sheet(*tw.window, view::MonSheet::WIDTH, view::MonSheet::HEIGHT, app::mon_sheet_paint(tw.s.sim.clan_seed()));
    };
    // The store capsules in the window alone, the player's crest on them;
    // each waits on the main loop's frames (no view is built).
    context.ops.render_capsules = [&tw](tools::ToolContext& c, const fs::path& folder) {
        run_waiting(tw, [&tw, &c, &folder](tools::FrameSource& frames) {
            tw.start_loop();
            tw.feed(frames);
            return app::render_capsules(*tw.window, folder, tw.s.sim.clan_seed(), frames, c.out, c.err);
        });
    };
    // The films run on the main loop and return when their last frame is written.
    context.ops.render_trailer = [&tw](tools::ToolContext&, const fs::path& folder) {
        run_film(tw, true, [&tw, folder](GameRoot::FilmRun run) { return tw.root->_render_trailer(run, folder); });
    };
    context.ops.render_ability_video = [&tw](tools::ToolContext&, const fs::path& folder) {
        run_film(tw, false, [&tw, folder](GameRoot::FilmRun run) { return tw.root->_render_ability_video(run, folder); });
    };
    context.ops.render_spielgefuehl_video = [&tw](tools::ToolContext&) {
        run_film(tw, true, [&tw](GameRoot::FilmRun run) { return tw.root->_render_spielgefuehl_video(run); });
    };
    context.ops.build_vfx_sheet = [&tw](tools::ToolContext&) {
        tw.make_root();
        app::show_sheet(*tw.window, view::VfxSheet::WIDTH, view::VfxSheet::HEIGHT, app::vfx_sheet_paint());
    };
    // No nested event loop waits here: a mode that waits for frames
    // awaits them on the main loop (tools/frame_wait.h), as --mem does.
    context.ops.capture = [&tw, &context](const std::string& path) {
        if (tw.root || context.ops.build_view()) tw.root->capture_now(path);
    };
}

// The headless self-check: its own save files, the view's effect classes and
// power kinds, and the source tree when it runs from one.
tools::SelftestEnv selftest_env(Started& s, const char* argv0) {
    tools::SelftestEnv env;
    env.save = s.save;
    env.settings = &s.settings;
    env.weapon_colours = selftest_weapon_colours();
    env.user_dir = s.b.user_dir;
    env.source_root = platform::source_tree_root(argv0);
    env.pid = platform::current_pid();
    // A caster class draws its attack as one of the ranged kinds.
    env.fx_classes.emplace(view::Fighter::FX_CLASSES.begin(), view::Fighter::FX_CLASSES.end());
    env.fx_classes->insert(env.fx_classes->end(), view::arena::RANGED_ATTACK_KINDS.begin(),
                           view::arena::RANGED_ATTACK_KINDS.end());
    env.power_kinds.emplace(view::arena::POWER_KINDS.begin(), view::arena::POWER_KINDS.end());
    services::Settings& settings = s.settings;
    env.battle_view = [&settings](sim::SimAPI& live) { return make_selftest_view(live, settings); };
    // The art checks read the package the view draws from.
    const bool from_source = env.source_root.has_value();
    const fs::path root = s.b.root;
    sim::SimAPI& sim = s.sim;
    env.figure_checks = [root, from_source, &sim](tools::ToolContext& c) {
        const ArtSetup art = art_setup(root, from_source, sim.core());
        _check_jede_figur_laeuft_seitlich(c, art);
        _check_kulissenbilder(c, art);
        _check_gegner_kampfarten(c, art);
    };
    env.fallback_and_outline_checks = [root, from_source, &sim](tools::ToolContext& c) {
        const ArtSetup art = art_setup(root, from_source, sim.core());
        _check_sprite_fallback(c, art);
        _check_kontur(c);
    };
    env.foe_sprite_check = [root, from_source, &sim](tools::ToolContext& c) {
        _check_foe_sprites(c, art_setup(root, from_source, sim.core()));
    };
    env.title_music_check = [root](tools::ToolContext& c) { tools::_check_titelmusik(c, root); };
    env.foot_line_check = [root, from_source, &sim](tools::ToolContext& c) {
        _check_bilder_normiert(c, art_setup(root, from_source, sim.core()));
    };
    // The translation and number checks over the run's catalogue and the HUD's routines.
    services::Translations& catalogue = s.b.catalogue;
    env.catalogue = &catalogue;
    env.numbers.tausender = [](int64_t n, std::string_view sep) { return ui::Texts::tausender(n, sep); };
    env.numbers.prozent = [](double share) { return ui::Texts::prozent(share); };
    env.numbers.language = [] { return ui::Texts::language(); };
    env.numbers.set_language = language_switch(catalogue);
    const std::optional<fs::path> tree = env.source_root;
    env.toast_source_check = [&catalogue, root, tree](tools::ToolContext& c) {
        check_toast_quellen_fit(c, catalogue, root, tree);
    };
    return env;
}

static_assert(tools::FPS_FOREGROUND == services::WindowManager::FPS_VORDERGRUND &&
              tools::FPS_BACKGROUND == services::WindowManager::FPS_HINTERGRUND);

// The focus check's probe over the tool window's window service.
tools::FocusProbe focus_probe(ToolWindow& tw) {
    tools::FocusProbe p;
    p.cap = [&tw] { return tw.window_service()->fps_cap(); };
    p.lose_focus = [&tw] { tw.window_service()->on_focus_lost(); };
    p.regain_focus = [&tw] { tw.window_service()->on_focus_gained(); };
    p.put_back = [&tw](int fps) { tw.window_service()->put_fps_cap_back(fps); };
    return p;
}

// The sound scan over a bank built as the game builds it (a silent output:
// the check plays nothing).
void check_sounds(tools::ToolContext& c, Started& s, const char* argv0) {
    audio::AudioEngine engine(nullptr);
    audio::Audio::Deps deps{s.settings, s.b.root};
    deps.engine = &engine;
    deps.spell_sounds = view::SpellVfxCatalog::sounds();
    audio::Audio sounds(deps);
    sounds.set_silent(true);
    tools::SoundScanInput in;
    for (const auto& [key, clips] : sounds.bank()) in.bank_keys.push_back(key);
    const std::optional<fs::path> tree = platform::source_tree_root(argv0);
    if (tree) in.source = tools::source_text(*tree, "audio");
    in.spell_ids = view::SpellVfxCatalog::ids();
    in.sabotage_guard = s.b.args.has("--sabotage-audio-guard");
    tools::_check_jeder_ton_wird_gespielt(c, in, tree.has_value());
}

// Six seconds of running game on the main loop itself (no nested loop: the
// frame's own work runs as in a normal run), then the report.
int run_memory_report(tools::ToolContext& context, ToolWindow& tw) {
    context.ops.build_view();
    tools::FrameSource frames;
    tw.feed(frames);
    tools::WaitingCheck run = memory_run(frames, [&tw] {
        tools::MemoryFigures f;
        f.resident_bytes = platform::resident_bytes();
        f.objects = static_cast<int64_t>(tw.window->findChildren<QObject*>().size()) + 1;
        f.nodes = static_cast<int64_t>(QApplication::allWidgets().size());
        f.resources = static_cast<int64_t>(view::Assets::known_count());
        f.texture_bytes = static_cast<int64_t>(view::TintCache::shared().bytes());
        tools::_report_memory(std::cout, f);
    });
    run.on_done([] { QCoreApplication::exit(0); });
    QApplication::exec();
    return 0;
}

// The live window self-check on the main loop: one frame, the harvest, the
// runner and the replay check, then the status.
int run_grip_check(tools::ToolContext& context, ToolWindow& tw, const std::optional<fs::path>& source_root) {
    // The sound director hears the game as in a normal run, silent: the live
    // checks judge the listeners the player's game has.
    audio::AudioEngine engine(nullptr);
    audio::Audio::Deps sound_deps{tw.s.settings, tw.s.b.root};
    sound_deps.engine = &engine;
    sound_deps.spell_sounds = view::SpellVfxCatalog::sounds();
    audio::Audio::connect_sim(sound_deps, tw.s.sim);
    audio::Audio sounds(sound_deps);
    sounds.set_silent(true);
    context.ops.build_view();
    tools::FrameSource frames;
    tw.feed(frames);
    GripTestWindow grip_window(tw.window.get(), tw.wm);
    tools::GripRun grip_run{context, grip_window, frames};
    // The text-fit and translation checks over the window; their harvest
    // leaves the window at its smallest size.
    LiveTextChecks::Deps text_deps;
    text_deps.window = tw.window.get();
    text_deps.wm = tw.wm;
    text_deps.sim = &tw.s.sim;
    text_deps.settings = &tw.s.settings;
    text_deps.port = tw.root->port();
    text_deps.catalogue = &tw.s.b.catalogue;
    text_deps.set_language = language_switch(tw.s.b.catalogue);
    text_deps.package_root = tw.s.b.root;
    text_deps.source_root = source_root;
    LiveTextChecks texts(text_deps);
    std::optional<tools::WaitingCheck> harvest_run;
    context.ops.sammle_klanzeilen = [&texts, &frames, &harvest_run](tools::ToolContext&) {
        harvest_run.emplace(texts._sammle_klanzeilen(frames));
    };
    context.ops.live_text_check = [&texts](tools::ToolContext& c, const char* check) { texts.run(c, check); };
    const auto harvest = [&texts, &frames] { return texts._sammle_klanzeilen(frames); };
    tools::WaitingCheck run = tools::run_griptest_mode(grip_run, harvest);
    run.on_done([&context] { QCoreApplication::exit(context.fails > 0 ? 1 : 0); });
    return QApplication::exec();
}

int run_tool(Started& s, const char* argv0) {
    std::vector<fs::path> protected_files;
    if (s.save) protected_files = {s.save->path(), s.save->backup_path(), s.save->tmp_path(), s.save->backup_tmp_path()};
    tools::ToolContext context{s.sim, std::cout, std::cerr, s.b.root, protected_files};
    context.user_dir = s.b.user_dir;
    ToolWindow tw{s, {}, {}, {}};
    add_window_ops(context, tw);
    context.ops.mobile = s.b.args.has("--mobile");
    context.ops.web3 = online::WEB3_BUILD;
    tools::SelftestEnv env = selftest_env(s, argv0);
    env.focus = focus_probe(tw);
    const std::optional<fs::path> tree = platform::source_tree_root(argv0);
    add_arena_view_checks(env, tree ? std::optional<fs::path>(*tree / "src/view/arena_view.h") : std::nullopt);
    add_window_view_checks(env);
    add_live_arena_checks(context, s.settings);
    add_live_window_checks(context);
    context.ops.run_selftest = [&env](tools::ToolContext& c) { tools::run_selftest(c, env); };
    // The effect catalogues' checks, in every self-check mode.
    view::Assets::set_root(s.b.root);
    const bool sabotage = s.b.args.has("--sabotage-assets");
    context.ops.check_spell_vfx = [sabotage](tools::ToolContext& c) { _check_g498_spell_vfx(c, sabotage); };
    context.ops.check_pixelfx = [sabotage](tools::ToolContext& c) { _check_g500_pixelfx(c, sabotage); };
    context.ops.check_sounds = [&s, argv0](tools::ToolContext& c) { check_sounds(c, s, argv0); };
    int status = 0;
    if (s.b.mode == tools::ToolMode::Mem) {
        status = run_memory_report(context, tw);
    } else if (s.b.mode == tools::ToolMode::Griptest) {
        status = run_grip_check(context, tw, env.source_root);
    } else {
        status = tools::run_tool_mode(s.b.mode, s.b.args, context);
    }
    std::cout.flush();
    if (tw.loop) tw.loop->stop();
    tw.root.reset();
    if (s.save) s.save->forget_core();
    return status;
}

// ---- The game -------------------------------------------------------------------------------

// The sound service's links to the host and the simulation.
audio::Audio::Deps audio_deps(Started& s, audio::AudioEngine* engine) {
    audio::Audio::Deps deps{s.settings, s.b.root};
    deps.engine = engine;
    deps.spell_sounds = view::SpellVfxCatalog::sounds();
    deps.spell_for_power = &view::SpellVfxCatalog::effect_for_power;
    deps.headless = s.headless;
    audio::Audio::connect_sim(deps, s.sim);
    platform::SystemClock& clock = s.b.clock;
    platform::StdLogSink& log = s.b.log;
    deps.now_ms = [&clock] { return clock.monotonic_ms(); };
    deps.log_info = [&log](const std::string& line) { log.info(line); };
    deps.log_error = [&log](const std::string& line) { log.error(line); };
    deps.seed = (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    return deps;
}

services::WindowManager::Deps window_deps(Started& s, audio::Audio& audio, platform::X11InputShape* shape) {
    services::WindowManager::Deps deps{s.settings, nullptr, nullptr, nullptr, nullptr, false, false, {}, {}, ui::window_frame_hooks()};
    deps.save = s.save;
    deps.sim = &s.sim;
    deps.audio = &audio;
    deps.input_region = shape && shape->available() ? shape : nullptr;
    deps.headless = s.headless;
    deps.mobile = s.b.args.has("--mobile");
    return deps;
}

// The launcher's play session: with an access token the close path ends the
// session and the program quits on the end answer (or its 10-s limit).
online::ProfileSession::Setup profile_setup() {
    online::ProfileSession::Setup setup = online::ProfileSession::from_environment();
    setup.debug_build = online::TEST_OPTIONS;
    setup.quit = [] { QCoreApplication::exit(0); };
    setup.quit_dialog_open = [] {
        const QString name = QString::fromUtf8(services::SaveGame::QUIT_DIALOG_NAME.data(),
                                               qsizetype(services::SaveGame::QUIT_DIALOG_NAME.size()));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return true;
        return false;
    };
    return setup;
}

// The release server's clients (updates, usage), after the save and the
// simulation they read.
ReleaseServices::Setup release_setup(Started& s) {
    ReleaseServices::Setup setup;
    setup.user_args = s.b.args.list();
    setup.tool_run = s.b.args.is_tool_run();
    setup.headless = s.headless;
    setup.user_dir = s.b.user_dir;
    setup.settings = &s.settings;
    setup.opener = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    setup.quit = [] { QCoreApplication::exit(0); };
    return setup;
}

online::MarketSetup market_setup(Started& s) {
    online::MarketSetup setup;
    setup.user_args = s.b.args.list();
    setup.headless = s.headless;
    setup.user_dir = s.b.user_dir;
    setup.data = &s.b.data;
    setup.clock = &s.b.clock;
    setup.log = &s.b.log;
    setup.settings = &s.settings;
    setup.game = online::market_game(s.sim, s.save);
    setup.open_url = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    return setup;
}

// What each frame of the main loop drives besides the simulation.
void connect_frame(MainLoop& loop, services::WindowManager* wm, GameRoot& game_root, ui::MainWindow& main_window,
                   audio::Audio& audio, online::MarketClient& market_client, ReleaseServices& release,
                   online::ProfileSession& profile_session) {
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
}

// SIGTERM takes the close path without the question (the end of the desktop
// session is the window service's own).
std::unique_ptr<QSocketNotifier> connect_termination(int fd, services::WindowManager* wm) {
    if (fd < 0) return nullptr;
    auto term = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(term.get(), &QSocketNotifier::activated, wm, [wm, fd] {
        platform::drain_termination_pipe(fd);
        wm->close_without_question();
    });
    return term;
}

int run_game(Started& s) {
    // SIGTERM, SIGINT and SIGHUP become bytes in a pipe from here on, so one
    // that arrives while the start-up still loads its pictures and sounds is
    // handled by the main loop once it runs instead of killing the game.
    const int term_fd = platform::termination_pipe();

    // The sound service after the simulation: without a display it stays
    // silent; without a sound device the engine plays into a silent output.
    std::unique_ptr<audio::QtAudioBackend> sound_device;
    std::unique_ptr<audio::AudioEngine> sound_engine;
    if (!s.headless) {
        sound_device = std::make_unique<audio::QtAudioBackend>();
        platform::StdLogSink& log = s.b.log;
        sound_engine = std::make_unique<audio::AudioEngine>(sound_device.get(), [&log](const std::string& line) { log.info(line); });
    }
    audio::Audio audio(audio_deps(s, sound_engine.get()));
    view::ClickFeel::set_click_sound([&audio] { audio.play_ui_click(); });
    struct ClickSoundEnds {
        ~ClickSoundEnds() { view::ClickFeel::set_click_sound({}); }
    } click_sound_ends;

    std::unique_ptr<platform::X11InputShape> shape;
    if (!s.headless) shape = std::make_unique<platform::X11InputShape>();

    ui::MainWindow main_window;

    services::WindowManager::Deps deps = window_deps(s, audio, shape.get());
    online::ProfileSession profile_session(profile_setup());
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
    view::Assets::set_root(s.b.root);
    ReleaseServices release(release_setup(s));
    ui::UpdateClient& update_client = release.update();
    online::MarketClient market_client(market_setup(s));
    // The save service offers each written save for the account's cloud
    // copy, and lets go of the client before it ends.
    struct CloudSaveLink {
        services::SaveGame* save;
        ~CloudSaveLink() {
            if (save) save->set_cloud_save(nullptr);
        }
    } cloud_save_link{s.save};
    if (s.save) s.save->set_cloud_save(&market_client);
    GameRoot::Deps root_deps{s.sim, s.settings, main_window, s.b.args, wm, s.save, s.b.user_dir, &std::cout, {}};
    root_deps.audio = &audio;
    root_deps.update = &update_client;
    root_deps.bug_report = &release.add_bug_reports(&market_client, &s.sim);
    before_quit = [&release] {
        if (online::BugReportClient* bugs = release.bug_reports()) bugs->note_hint_pending();
    };
    struct BeforeQuitLink {
        std::function<void()>& hook;
        ~BeforeQuitLink() { hook = {}; }
    } before_quit_link{before_quit};
    root_deps.market = &market_client;
    platform::StdLogSink& log = s.b.log;
    root_deps.log_info = [&log](const std::string& line) { log.info(line); };
    // The menu row "Anonymous usage statistics" starts a session after its flip.
    root_deps.begin_usage_session = [&release] { release.usage().begin_session(); };
    GameRoot game_root(std::move(root_deps));
    game_root.normal_start();
    release.start();
    if (s.headless) {
        std::cerr << "quorvanth: running without a window; end it with Ctrl-C or SIGTERM\n";
        if (s.sim.starter_selection_pending())
            std::cerr << "quorvanth: this new game waits for its first fighter, which is chosen in the window\n";
    }

    MainLoop loop(s.sim, s.settings, s.save);
    connect_frame(loop, wm, game_root, main_window, audio, market_client, release, profile_session);
    // The press feel of the controls sounds the interface click.
    ui::ClickFeel::set_click_sound([&audio] { audio.play_ui_click(); });
    std::unique_ptr<QSocketNotifier> term = connect_termination(term_fd, wm);

    main_window.show();
    loop.start();
    const int status = QApplication::exec();
    loop.stop();
    ui::ClickFeel::set_click_sound({});
    audio.set_toast({});
    if (s.save) s.save->forget_core();
    return status;
}

}  // namespace

DisplayEnv display_env(int argc, const char* const* argv) {
    DisplayEnv env;
    env.display = env_set("DISPLAY");
    env.wayland_display = env_set("WAYLAND_DISPLAY");
    env.platform_named = env_set("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a == "-platform" || a == "--platform" || a.starts_with("-platform=")) env.platform_named = true;
    }
    const tools::ToolArgs args = tools::ToolArgs::from_main(argc, argv);
    env.draws_offscreen = tools::pick_tool_mode(args) != tools::ToolMode::Normal || args.has("--screenshot");
    return env;
}

int run_desktop(int& argc, char** argv) {
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    platform::PackageSearch package = platform::search_package(argv0);
    if (package.root.empty()) {
        std::cerr << platform::package_missing_message(package) << "\n";
        return 1;
    }
    platform::tune_allocator_for_pictures();
    const PlatformChoice choice = choose_platform(display_env(argc, argv));
    if (!choice.note.empty()) std::cerr << choice.note << "\n";
    const bool headless = choice.headless;
    // The choice reaches the toolkit through its variable, which is taken
    // back at once so that programs started from the game choose for themselves.
    if (!choice.platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
    QApplication app(argc, argv);
    if (!choice.platform.empty()) qunsetenv("QT_QPA_PLATFORM");
    configure_application(package.root);
    Basics b(argc, argv, std::move(package.root));

    services::Settings settings(b.user_dir, b.args.list(), b.clock, b.log, language_switch(b.catalogue),
                                keeps_settings_in_memory(b.mode));

    // A game restarted after an account log-out waits for the old one to end
    // before it takes the lock. A start without a window holds it as well:
    // two games over one save would each write it.
    platform::wait_for_previous_instance();
    services::SingleInstance guard(b.user_dir, b.clock, b.log, instance_hooks(b, headless));
    if (!b.user_dir.empty() &&
        guard.prepare(false, b.args.list(), platform::current_pid()) == services::SingleInstance::State::Refused)
        return 0;
    std::unique_ptr<services::SaveGame> save;
    if (!b.user_dir.empty()) save = std::make_unique<services::SaveGame>(b.user_dir, b.args.list(), b.clock, b.log);
    sim::SimEnv env{b.data, b.log, b.clock, b.translate()};
    sim::SimOptions options;
    options.tool_run = b.args.is_tool_run();
    options.save_loader = save.get();
    sim::SimAPI sim(env, options);
    sim.start();
    setup_cosmetics(b, sim);

    Started started{b, settings, save.get(), sim, headless};
    return b.mode == tools::ToolMode::Normal ? run_game(started) : run_tool(started, argv0);
}

int run_animation_capture(int& argc, char** argv) {
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    platform::PackageSearch package = platform::search_package(argv0);
    if (package.root.empty()) {
        std::cerr << platform::package_missing_message(package) << "\n";
        return 1;
    }
    DisplayEnv display = display_env(argc, argv);
    display.draws_offscreen = true;
    const PlatformChoice choice = choose_platform(display);
    if (!choice.note.empty()) std::cerr << choice.note << "\n";
    if (!choice.platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
    QApplication app(argc, argv);
    if (!choice.platform.empty()) qunsetenv("QT_QPA_PLATFORM");
    configure_application(package.root);
    Basics b(argc, argv, std::move(package.root));
    // A tool run whatever its arguments: the staged game (1,000,000-hp
    // heroes) must never reach the player's save or settings. No save
    // service is made, so nothing is loaded or written; the settings stay
    // in memory.
    services::Settings settings(b.user_dir, b.args.list(), b.clock, b.log, language_switch(b.catalogue), true);
    sim::SimEnv env{b.data, b.log, b.clock, b.translate()};
    sim::SimOptions options;
    options.tool_run = true;
    sim::SimAPI sim(env, options);
    sim.start();
    setup_cosmetics(b, sim);
    stage_animation_capture(sim);

    view::Assets::set_root(b.root);
    ui::MainWindow window;
    std::unique_ptr<GameRoot> root;
    root = std::make_unique<GameRoot>(
        GameRoot::Deps{sim, settings, window, b.args, nullptr, nullptr, b.user_dir, &std::cout, {}});
    root->_build_view();
    if (root->arena() == nullptr && root->hud() == nullptr) return 2;
    window.setAttribute(Qt::WA_TranslucentBackground, false);
    window.setFixedSize(ANIMCAP_W, ANIMCAP_H);
    window.show();
    MainLoop loop(sim, settings, nullptr);
    tools::FrameSource frames;
    QObject::connect(&loop, &MainLoop::frame, &window, [&root, &frames](double dt) {
        if (view::ArenaView* arena = root->arena()) arena->frame(dt);
        frames.fire(dt);
    });
    loop.start();
    AnimcapHooks hooks;
    GameRoot* game_root = root.get();
    hooks.find_arena = [game_root] { return game_root->arena(); };
    hooks.quit = [](int status) { QCoreApplication::exit(status); };
    hooks.quit_when_done = std::string_view(std::getenv("QV_ANIMCAP_QUIT") ? std::getenv("QV_ANIMCAP_QUIT") : "") == "1";
    tools::WaitingCheck run = animation_capture_run(frames, std::cout, std::cerr, std::move(hooks));
    const int status = QApplication::exec();
    loop.stop();
    root.reset();
    return status;
}

}  // namespace qv::app
