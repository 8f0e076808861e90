#include "app/game_root.h"

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/restart.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "services/window_manager.h"
#include "sim/sim_api.h"
#include "sim/sim_core.h"
#include "tools/auto_rules.h"
#include "ui/frame/window_openers.h"
#include "ui/hud/dock_open_guard.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_openers.h"
#include "ui/market/market_port.h"
#include "ui/market/market_window.h"
#include "ui/market/player_name_dialog.h"
#include "ui/heroes/hero_windows.h"
#include "ui/items/workshop_window.h"
#include "ui/world/clan_view.h"
#include "ui/world/world_windows.h"
#include "ui/heroes/starter_window.h"
#include "audio/audio.h"
#include "ui/hud/defeat_notice.h"
#include "ui/hud/hud_script.h"
#include "ui/frame/frame_services.h"
#include "ui/frame/main_window.h"
#include "ui/frame/music_window.h"
#include "ui/frame/window_context.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/texts.h"
#include "ui/hud/update_client.h"
#include "view/bundled_font.h"
#include "view/arena_view.h"
#include "view/cosmetic_pet.h"
#include "view/live_sim_port.h"

namespace qv::app {

namespace fs = std::filesystem;
using services::WindowManager;
using services::SizePreset;

const std::vector<std::string_view> GameRoot::MARKETING_ARGS(services::Settings::MARKETING_ARGS.begin(),
                                                              services::Settings::MARKETING_ARGS.end());

GameRoot::GameRoot(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {
    setObjectName("GameRoot");
    if (!d_.quit) d_.quit = [](int status) { QCoreApplication::exit(status); };
}

GameRoot::~GameRoot() {
    // The windows reach the game through the port, which goes with the root;
    // the market window also reads the market port, so it goes first.
    if (ui::WindowContext::get().sim == port_.get()) {
        delete ui::AuxWindowLayout::find_open<ui::MarketWindow>();
        ui::WindowContext::set({});
    }
    // The view's connections end with it; it must go before its port.
    delete arena_.data();
    delete defeat_notice_.data();
}

bool GameRoot::debug_build() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

ui::HudScript* GameRoot::_build_view() {
    if (!port_) port_ = std::make_unique<view::LiveSimPort>(d_.sim);
    _set_window_context();
    ui::HeroWindows::register_openers();
    ui::WorldWindows::register_openers();
    ui::WindowOpeners::set_opener("market", [](QWidget* parent) -> QWidget* {
        return ui::MarketWindow::oeffnen(parent);
    });
    // The workshop reads the game through the window context at each call.
    ui::WindowOpeners::set_opener("workshop", [](QWidget* parent) -> QWidget* {
        return ui::Workshop::oeffnen(parent);
    });
    view::ArenaHooks hooks;
    if (audio::Audio* a = d_.audio) hooks.combat_cue = [a](std::string_view key, double gain) { a->play_combat_cue(key, gain); };
    services::Settings* settings = &d_.settings;
    hooks.setting = [settings](std::string_view key, bool fallback) { return settings->get_bool(key, fallback); };
    hooks.active_pet = [] { return view::cosmetic_pet(); };
    WindowManager* wm = d_.wm;
    if (wm) {
        hooks.join_click_group = [wm](QWidget* w) { wm->join_click_group(w); };
        hooks.refresh_passthrough = [wm] { wm->refresh_passthrough(); };
        hooks.background_rate = [wm] { return wm->fps_cap() <= WindowManager::FPS_HINTERGRUND; };
        hooks.mobile = wm->mobile();
        hooks.framed = [wm] { return wm->mode() == WindowManager::Mode::WINDOWED; };
        // The window drag is the HUD's: it sees every mouse event of the
        // window before it hands it to the arena.
    }
    // 1. The arena at the window origin; it enters the scene when placed.
    auto* arena = new view::ArenaView(*port_, hooks);
    d_.window.set_content(arena);
    arena->move(0, 0);
    arena->enter_scene();
    arena_ = arena;
    d_.window.add_unhandled_key_handler([arena_ptr = QPointer<view::ArenaView>(arena)](QKeyEvent* e) {
        if (!arena_ptr) return false;
        view::InputEvent ev;
        ev.type = view::InputEvent::Type::KeyPress;
        ev.key = e->key();
        ev.shift = (e->modifiers() & Qt::ShiftModifier) != 0;
        ev.auto_repeat = e->isAutoRepeat();
        return arena_ptr->unhandled_input(ev);
    });
    // 2. The HUD's layer over it; the revive layer stays above the HUD.
    ui::HudScript::Deps hd(*port_, d_.settings);
    hd.save = d_.save;
    hd.wm = d_.wm;
    hd.audio = d_.audio;
    hd.update = d_.update;
    if (d_.bug_report) hd.bug_report = d_.bug_report;
    hd.market = d_.market;
    hd.user_args = d_.args.list();
    for (const QString& a : QCoreApplication::arguments()) hd.command_line.push_back(a.toStdString());
    hd.mobile = d_.wm && d_.wm->mobile();
    hd.now_ms = [] { return view::ArenaView::now_ms(); };
    hd.read_strip = [] {
        ui::StripShare s;
        s.leiste_px = view::ArenaView::leiste_px;
        s.leiste_zeit = view::ArenaView::leiste_zeit;
        s.meldeband_px = view::ArenaView::meldeband_px;
        s.meldeband_zeit = view::ArenaView::meldeband_zeit;
        s.band_im_streifen_zeit = view::ArenaView::band_im_streifen_zeit;
        return s;
    };
    hd.write_strip = [](const ui::StripShare& s) {
        view::ArenaView::meldeband_px = s.meldeband_px;
        view::ArenaView::meldeband_zeit = s.meldeband_zeit;
        view::ArenaView::health_line_px = s.health_line_px;
        view::ArenaView::health_line_ms = s.health_line_ms;
        view::ArenaView::heal_row_px = s.heal_row_px;
        view::ArenaView::band_im_streifen_zeit = s.band_im_streifen_zeit;
    };
    if (audio::Audio* audio = d_.audio) {
        hd.ping = [audio](double gain) { audio->play_ping(gain); };
        hd.play = [audio](const std::string& key, double gain) { audio->play(key, gain); };
    }
    hd.log_toast = d_.log_info ? std::function<void(const std::string&)>(
                                     [log = d_.log_info](const std::string& name) { log("HUD: " + name); })
                               : std::function<void(const std::string&)>();
    // The clan crest over the HUD: the upgrades menu's row opens the plain
    // view, a rise of honour the ceremony.
    hd.clan_view = [this] {
        if (hud_) ui::ClanView::show_over(hud_, *port_);
    };
    hd.clan_ceremony = [this] {
        if (hud_) ui::ClanView::show_over(hud_, *port_, true);
    };
    hd.user_dir = d_.user_dir;
    hd.arena = arena;
    hd.account.user_dir = d_.user_dir;
    hd.account.to_save = [&sim = d_.sim] { return sim.to_save(); };
    hd.account.load_save = [&sim = d_.sim](const sim::StateJson& image) { return sim.from_save(image); };
    if (d_.save) hd.account.save_files = {d_.save->path(), d_.save->backup_path()};
    if (!d_.user_dir.empty()) hd.account.cosmetics_file = d_.user_dir / "kosmetik.cfg";
    // The restarted game of a debug test run keeps the market test options.
    std::vector<std::string> restart_args;
    if (online::TEST_OPTIONS) {
        const std::vector<std::string> user = d_.args.list();
        if (std::find(user.begin(), user.end(), "--market-test") != user.end())
            for (const std::string& a : user)
                if (a.rfind("--market-", 0) == 0) restart_args.push_back(a);
    }
    hd.account.restart = [restart_args] { return platform::start_account_restart(restart_args); };
    hd.account.stop_restart = [](int64_t pid) { platform::end_process(pid); };
    hd.account.quit_now = [] { std::_Exit(0); };
    auto* hud = new ui::HudScript(std::move(hd), &d_.window);
    d_.window.add_layer(hud);
    if (arena->revive_layer()) arena->revive_layer()->raise();
    // The sound service's notices (a new track) become the HUD's toasts.
    if (d_.audio) {
        QPointer<ui::HudScript> guard(hud);
        d_.audio->set_toast([guard](const std::string& name, const std::string& hint) {
            if (!guard) return false;
            guard->_add_toast(name, hint);
            return true;
        });
    }
    hud_ = hud;
    // One defeat notice for the run, built with the HUD (tool runs that build
    // the view get it too).
    if (!defeat_notice_) defeat_notice_ = new ui::DefeatNotice(*port_, this);
    return hud;
}

void GameRoot::normal_start() {
    // The dock's click log goes to the user data folder (none in a tool run).
    if (!d_.args.is_tool_run()) ui::DockOpenGuard::user_dir() = d_.user_dir;
    ui::HudScript* hud = _build_view();
    // 2. The market server's refusals of a name re-open the name dialog.
    if (d_.market && !name_connected_) {
        name_connected_ = true;
        connect(d_.market, &ui::MarketClient::name_response, this,
                [this](int code, const sim::StateJson& response, const std::string& error) {
                    _on_player_name_response(code, response, error);
                });
    }
    _open_first_run_windows(d_.args, hud);
    if (!d_.args.has("--screenshot")) return;
    const CaptureOptions o = capture_options(d_.args);
    if (d_.wm) d_.wm->set_mode(o.windowed ? WindowManager::Mode::WINDOWED : WindowManager::Mode::COMPANION, false);
    if (o.size) d_.window.resize(o.size->first, o.size->second);
    const double wait = o.wait;
    const std::string path = o.path;
    QTimer::singleShot(0, this, [this, wait, path, o] { _capture_after(wait, path, o.rich, o.clan); });
}

void GameRoot::_set_window_context() {
    ui::WindowContext context;
    if (audio::Audio* a = d_.audio) {
        // The sound service's part: the menu panel's rows and the music box,
        // with the header's badges and links (the game, not the tool runs).
        music_ = ui::add_frame_services(context, d_.settings, *a, port_.get());
        context.channel_enabled = [a](std::string_view c) { return a->channel_enabled(c); };
        context.set_channel_enabled = [a](std::string_view c, bool on) { a->set_channel_enabled(c, on); };
    }
    context.sim = port_.get();
    context.settings = &d_.settings;
    context.save = d_.save;
    context.update = d_.update;
    context.begin_usage_session = d_.begin_usage_session;
    context.open_settings = [this] {
        if (hud_) hud_->_open_settings_at_button();
    };
    // The market window and the player-name dialog reach the market client
    // through its port.
    if (!market_port_) market_port_ = std::make_unique<ui::LiveMarketPort>(d_.market);
    context.market = market_port_.get();
    ui::WindowContext::set(context);
}

// ---------------------------------------------------------------- first run

void GameRoot::_open_first_run_windows(const tools::ToolArgs& args, ui::HudScript* hud) {
    if (args.is_tool_run() && !args.has("--startup-probe")) return;
    if (!d_.sim.starter_selection_pending()) return;
    _first_run_hud = hud;
    if (hud && !start_connected_) {
        start_connected_ = true;
        connect(hud, &ui::HudScript::start_requested, this, &GameRoot::_begin_first_run);
    }
    if (hud) hud->show_start_prompt(true);
}

void GameRoot::_begin_first_run() {
    if (!d_.sim.starter_selection_pending()) return;
    if (_first_run_hud) _first_run_hud->show_start_prompt(true);
    if (_first_run_preset < 0 && d_.wm) _first_run_preset = static_cast<int>(d_.wm->size_preset());
    if (d_.window.height() < 320 && d_.wm) d_.wm->set_size_preset(SizePreset::MEDIUM, false);
    if (d_.settings.get_text(services::SettingsKeys::PROFILE_PLAYER_NAME).empty()) {
        if (_first_run_hud) _first_run_hud->set_start_step("name");
        ui::PlayerNameDialog* dialog = ui::PlayerNameDialog::open(&d_.window, true);
        if (dialog != name_dialog_) {
            name_dialog_ = dialog;
            connect(dialog, &ui::PlayerNameDialog::name_accepted, this,
                    [this](const QString& name) { _open_starter_selection(name.toStdString()); },
                    Qt::SingleShotConnection);
        }
        return;
    }
    _open_starter_selection();
}

void GameRoot::_open_starter_selection(const std::string&) {
    if (!d_.sim.starter_selection_pending()) return;
    if (_first_run_hud) {
        _first_run_hud->show_start_prompt(true);
        _first_run_hud->set_start_step("fighter");
    }
    if (starter_) {
        starter_->show();
        starter_->raise();
        starter_->activateWindow();
        return;
    }
    // Owned by the root (a top-level window, so no widget parent).
    if (!port_) port_ = std::make_unique<view::LiveSimPort>(d_.sim);
    auto* starter = new ui::StarterWindow(*port_);
    starter_ = starter;
    connect(starter, &QObject::destroyed, this, [this] { _finish_first_run(); }, Qt::SingleShotConnection);
    starter->adjustSize();
    const QPoint centre = d_.window.mapToGlobal(d_.window.rect().center());
    starter->move(centre - QPoint(starter->width() / 2, starter->height() / 2));
    starter->show();
}

void GameRoot::_finish_first_run() {
    if (d_.sim.starter_selection_pending()) return;
    if (_first_run_hud) _first_run_hud->show_start_prompt(false);
    if (_first_run_hud && _first_run_hud->_show_bug_report_hint(false)) {
        connect(_first_run_hud, &ui::HudScript::information_closed, this, &GameRoot::_restore_first_run_size,
                Qt::SingleShotConnection);
        return;
    }
    _restore_first_run_size();
}

void GameRoot::_restore_first_run_size() {
    if (_first_run_preset < 0) return;
    if (d_.wm) d_.wm->set_size_preset(static_cast<SizePreset>(_first_run_preset), false);
    _first_run_preset = -1;
}

void GameRoot::_on_player_name_response(int, const sim::StateJson&, const std::string& error) {
    if (error != "name_taken" && error != "name_invalid" && error != "name_blocked" && error != "name_cooldown") return;
    ui::PlayerNameDialog::open(&d_.window, d_.sim.starter_selection_pending(), error);
}

// ---------------------------------------------------------------- capture

std::optional<std::pair<int, int>> GameRoot::breite(const tools::ToolArgs& args) { return tools::capture_size(args); }

GameRoot::CaptureOptions GameRoot::capture_options(const tools::ToolArgs& args) {
    CaptureOptions o;
    const auto next = args.value("--screenshot");
    o.path = next && !next->starts_with("--") ? *next : "shot.png";
    if (const auto w = args.value("--warten")) {
        if (const auto secs = tools::parse_real(*w); secs && *secs >= 0) o.wait = *secs;
    }
    o.windowed = args.has("--fenster");
    o.size = breite(args);
    o.rich = args.has("--reich");
    o.clan = args.has("--klan");
    o.out_hero = args.has("--ausfall");
    o.band = args.has("--band");
    o.chronicle = args.has("--chronik");
    o.menu = args.has("--menu");
    if (const auto n = args.value("--seite")) o.page = tools::parse_whole(*n).value_or(0);
    return o;
}

fs::path GameRoot::absolute_capture_path(const std::string& path) const {
    const fs::path p(path);
    if (p.is_absolute()) return p;
    if (!d_.user_dir.empty() && !p.has_parent_path()) return d_.user_dir / p;
    return fs::absolute(p);
}

void GameRoot::_dump_rects(const QObject* node, int depth, std::ostream& out) {
    for (const QObject* child : node->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w) continue;
        out << std::string(std::size_t(depth) * 2, ' ') << (w->objectName().isEmpty() ? w->metaObject()->className()
                                                                                       : w->objectName().toStdString())
            << " pos=(" << w->x() << "," << w->y() << ") size=(" << w->width() << "x" << w->height() << ")"
            << (w->isVisible() ? " visible" : " hidden") << "\n";
        _dump_rects(w, depth + 1, out);
    }
}

void GameRoot::_capture_after(double seconds, const std::string& path, bool rich, bool clan) {
    // 1. No sound effects; the game runs.
    if (d_.audio) d_.audio->set_silent(true);
    d_.sim.set_paused(false);
    // 3. "--sprache" L for this run.
    if (const auto lang = d_.args.value("--sprache")) d_.settings.set_language(*lang);
    // 4. A fresh game in a debug build.
    std::ostream& err = d_.err ? *d_.err : std::cerr;
    if (d_.args.has("--neu")) {
        if (debug_build()) d_.sim.debug_reset(CAPTURE_SEED);
        else err << "quorvanth: --neu starts a fresh game only in a debug build; the capture shows the saved game.\n";
    }
    // A game that waits for its first fighter does not fight: say why the
    // picture shows no fight (and no gold).
    if (d_.sim.starter_selection_pending())
        err << "quorvanth: the game waits for the choice of the first fighter; the picture shows no fight.\n";
    // An offline catch-up still running finishes first (in its usual slices),
    // so the picture shows the game and not the catch-up bar. A slice that
    // makes no progress (processing stopped) ends the loop.
    for (double share = d_.sim.offline_anteil(); share < 1.0;) {
        d_.sim.frame_step(0.0);
        const double now = d_.sim.offline_anteil();
        if (!(now > share)) break;
        share = now;
    }
    // 5. The wait, fast-forwarded.
    if (rich) {
        for (int m = 0; m < int(seconds / 60); ++m) {
            d_.sim.debug_fast_forward(60);
            tools::autobuy(d_.sim);
        }
    } else if (seconds > 0) {
        d_.sim.debug_fast_forward(seconds);
    }
    // 6. Transient effects off the picture.
    for (QObject* child : d_.window.children()) {
        if (auto* v = qobject_cast<view::ArenaView*>(child)) v->clear_overlays();
    }
    // The HUD's notices of the start (a recruit notice, say) would cover the
    // status strip's league and wave; "--band" raises its own afterwards.
    if (hud_) {
        ui::ToastQueue& q = hud_->toast_queue();
        q._toasts.clear();
        q._toast_queue.clear();
        q._toasts_hidden = 0;
        q.sync();
        hud_->update();
    }
    // 7. to 10. over the HUD.
    CaptureOptions o = capture_options(d_.args);
    o.clan = clan;
    _capture_extras(o);
    // 11. One frame, then the picture.
    QTimer::singleShot(0, this, [this, path] {
        capture_now(path);
        d_.quit(0);
    });
}

std::pair<std::string, std::string> GameRoot::widest_achievement_texts() const {
    std::pair<std::string, std::string> widest;
    double name_w = -1, hint_w = -1;
    for (const sim::Json* a : d_.sim.core().d.achievement_list()) {
        const auto text = [&](const char* key) {
            const auto it = a->find(key);
            return it != a->end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const std::string name = text("name"), hint = text("hint");
        const double nw = view::BundledFont::text_width(ui::Texts::qtr_fill(name), ui::HudScript::TOAST_NAME_SIZE);
        const double hw = view::BundledFont::text_width(ui::Texts::qtr_fill(hint), ui::HudScript::TOAST_HINT_SIZE);
        if (!name.empty() && nw > name_w) name_w = nw, widest.first = name;
        if (!hint.empty() && hw > hint_w) hint_w = hw, widest.second = hint;
    }
    return widest;
}

QWidget* GameRoot::_capture_extras(const CaptureOptions& o) {
    ui::HudScript* hud = hud_;
    // 7. "--ausfall": the first hero of the party is out. The game holds
    //    still for the one frame that remains, so a party whose heroes are
    //    all out is not wiped and brought back before the picture.
    if (o.out_hero) {
        const auto party = d_.sim.party();
        if (!party.empty() && d_.sim.debug_mark_out(party.front().slot)) d_.sim.set_paused(true);
        if (hud) hud->_refresh();
    }
    if (!hud) return nullptr;
    // 8. "--band": the widest achievement toast, then a found piece.
    if (o.band) {
        const auto [name, hint] = widest_achievement_texts();
        hud->_add_toast(name, hint, 999.0, false, false);
        hud->_add_toast("Worn Blade", "new equipment found", 999.0, false, false);
    }
    // 9. The clan crest view over the HUD.
    if (o.clan) {
        ui::ClanView::show_over(hud, *port_);
    }
    // 10. An inline menu.
    if (o.chronicle) return ui::MenuPanel::open_inline(hud, ui::MenuKind::Menu, hud->_chronicle_rows(), 1);
    if (!o.menu) return nullptr;
    if (o.page == -1) return ui::MenuPanel::open_inline(hud, ui::MenuKind::Settings, hud->_settings_rows(), 3);
    if (o.page == -2) return ui::MenuPanel::open_inline(hud, ui::MenuKind::Menu, hud->_chronicle_rows(), 3);
    for (int64_t i = 0; i < o.page; ++i) hud->_next_page();
    return ui::MenuPanel::open_inline(hud, ui::MenuKind::Menu, hud->_menu_rows(), 3);
}

bool GameRoot::capture_now(const std::string& path) {
    std::ostream& out = d_.out ? *d_.out : std::cout;
    if (arena_) arena_->_on_sim(0.0);
    _dump_rects(&d_.window, 0, out);
    const bool companion = !d_.wm || d_.wm->mode() == WindowManager::Mode::COMPANION;
    // 2. Opaque with the clear colour unless the companion picture keeps its alpha.
    const bool keep_alpha = companion && d_.args.has("--alpha");
    QImage img(d_.window.size(), keep_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.fill(keep_alpha ? QColor(0, 0, 0, 0) : QColor::fromRgbF(0.05f, 0.06f, 0.05f));
    d_.window.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const fs::path file = absolute_capture_path(path);
    QImageWriter writer(QString::fromStdString(file.string()), "png");
    const bool ok = writer.write(img);
    char line[64] = "";
    if (!ok) std::snprintf(line, sizeof line, "  FEHLER %d", int(writer.error()) + 1);
    out << "[shot] " << file.string() << line << "\n";
    if (img.hasAlphaChannel()) {
        int64_t clear = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) clear += qAlpha(img.pixel(x, y)) < 128 ? 1 : 0;
        }
        const int64_t total = int64_t(img.width()) * img.height();
        char alpha[128];
        std::snprintf(alpha, sizeof alpha, "[alpha] %lld von %lld Bildpunkten durchsichtig (%.1f %%)", (long long)clear,
                      (long long)total, total > 0 ? 100.0 * double(clear) / double(total) : 0.0);
        out << alpha << "\n";
    } else {
        out << "[alpha] Bild ohne Alphakanal — 0 % durchsichtig\n";
    }
    out.flush();
    return ok;
}

}  // namespace qv::app
