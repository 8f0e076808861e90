// The HUD's menus: opening them at the dock's Menu and Settings buttons (a
// second press closes and hands back a closed marker), the submenus and the
// context menu, the dispatch of a picked row, the volume sliders, and the
// actions the HUD performs itself: screenshot, bug report, the beta
// information dialog, the account prompt, log-out and quitting.
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>

#include "audio/audio.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "services/window_manager.h"
#include "ui/account/bug_report_client.h"
#include "ui/account/bug_report_window.h"
#include "ui/hud/dock_button.h"
#include "ui/market/player_name_dialog.h"
#include "ui/hud/hud_script.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/hud/update_client.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"
#include "ui/world/cosmetics_window.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace fs = std::filesystem;
using K = services::SettingsKeys;
using services::SizePreset;

// ---- opening ------------------------------------------------------------------------

namespace {

// The QPointer turns null once the panel is destroyed, and a panel whose window is missing or
// hidden counts as closed too. The second-press checks rest on this, so a leftover pointer in
// _offenes_menu doesn't swallow the next press.
bool still_open(const QPointer<MenuPanel>& m) { return m && m->menu_window() && m->menu_window()->isVisible(); }

// The number after the id's prefix: whole, decimal, 0 or more; none for
// anything else ("buy:", "buy:2x", "loot:-1", "loot:-0").
std::optional<int> row_number(const std::string& id, size_t prefix) {
    // The caller must already have matched the prefix, so id is at least prefix characters long.
    // For "buy:12" with prefix 4, the range handed to from_chars is "12" and the result is 12.
    int n = 0;
    const char* first = id.data() + prefix;
    const char* last = id.data() + id.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    // The empty range is tested before *first is read. The digit test is needed because from_chars
    // accepts a minus sign and would turn "-0" into 0. A number too large for int arrives as an
    // error in ec, and "2x" fails because end stops at the x.
    if (first == last || *first < '0' || *first > '9' || ec != std::errc() || end != last) return std::nullopt;
    return n;
}

// A word-wrapped message with its buttons (text, object name) in the shared
// window style: not modal, centred over the parent's window, at the given
// size, deleted when closed; every button closes it.
QDialog* message_dialog(QWidget* parent, const char* name, const QString& title, const QString& text,
                        const std::vector<std::pair<QString, const char*>>& buttons, QSize size) {
    // Returns the box already shown. Callers may connect to it and its buttons right away, but
    // must not keep the plain pointer past the closing, since the box deletes itself then.
    auto* box = new QDialog(parent);
    box->setObjectName(name);
    // This deletion emits QObject::destroyed, which _show_bug_report_hint uses as its sign that
    // the box was closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowTitle(title);
    auto* column = new QVBoxLayout(box);
    auto* label = new QLabel(text, box);
    label->setObjectName("Text");
    label->setWordWrap(true);
    label->setMinimumHeight(72);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(label, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto& [caption, id] : buttons) {
        auto* b = new QPushButton(caption, box);
        b->setObjectName(id);
        // This connection is made before a caller's own on the same button, so close() runs first.
        // The deletion it starts is deferred to the event loop, so the caller's handler still runs
        // on a live button.
        QObject::connect(b, &QPushButton::clicked, box, &QDialog::close);
        row->addWidget(b);
    }
    column->addLayout(row);
    MenuStyle::apply_to(box);
    box->resize(size);
    box->show();
    if (QWidget* main = parent ? parent->window() : nullptr) {
        // With the window's centre at (960, 540) and a size of 520 by 230, the box starts at (700,
        // 425).
        QPoint at = main->mapToGlobal(main->rect().center()) - QPoint(size.width() / 2, size.height() / 2);
        // Over the small window in a corner of the screen it stays on the
        // screen's work area, its buttons with it.
        if (const QScreen* screen = main->screen()) {
            const QRect work = screen->availableGeometry();
            // The limits below use the outer frame, so that a title bar and borders count towards
            // the space needed.
            const QSize frame = box->frameGeometry().size();
            // QRect::right() is left + width - 1, hence the + 1: on a work area from 0 to 1919, a
            // frame 520 wide may start at 1400 at most. The std::max keeps the upper limit from
            // falling below the lower one, which std::clamp forbids; a box wider than the work
            // area then sits at its left edge.
            at.setX(std::clamp(at.x(), work.left(), std::max(work.left(), work.right() + 1 - frame.width())));
            at.setY(std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() + 1 - frame.height())));
        }
        box->move(at);
    }
    return box;
}

}  // namespace

// There are three kinds of result: null when there is no button or no panel, the closed marker
// when this press closed the menu, or the panel that MenuPanel::open returned.
QWidget* HudScript::_open_menu_at_button() {
    if (!_more_button) return nullptr;
    // Both dock buttons share _offenes_menu, so the name tells whose menu it is. With the settings
    // menu open, a press here isn't a second press and goes on to open the hub menu.
    if (_offenes_menu_von == "more" && still_open(_offenes_menu)) {
        _offenes_menu->_close();
        _offenes_menu = nullptr;
        _offenes_menu_von.clear();
        return closed_marker();
    }
    MenuPanel* panel = MenuPanel::open(this, MenuKind::Menu, _hub_rows(), QRectF(anchor_of(_more_button)),
                                       [this](const std::string& id) { _on_menu_pick(id); });
    if (!panel) return nullptr;
    // A panel tagged as closed is handed back as it is, without becoming the open menu; recording
    // it would make the next press look at a menu that didn't open.
    if (panel->property(MenuPanel::TAG_CLOSED).toBool()) return panel;
    // The rows are built anew from menu_state() on each call, so a refresh shows the values after
    // a toggle and not those from the moment of opening.
    panel->_refresh_checks = [this] { return _hub_rows(); };
    _offenes_menu = panel;
    _offenes_menu_von = "more";
    return panel;
}

// Follows the same steps as _open_menu_at_button under the name "gear", with the volume callback
// added because the settings rows include sliders.
QWidget* HudScript::_open_settings_at_button() {
    if (!_gear_button) return nullptr;
    if (_offenes_menu_von == "gear" && still_open(_offenes_menu)) {
        _offenes_menu->_close();
        _offenes_menu = nullptr;
        _offenes_menu_von.clear();
        return closed_marker();
    }
    MenuPanel* panel = MenuPanel::open(
        this, MenuKind::Settings, _settings_rows(), QRectF(anchor_of(_gear_button)),
        [this](const std::string& id) { _on_menu_pick(id); },
        [this](const std::string& id, double v, bool commit) { _on_volume_adjust(id, v, commit); });
    if (!panel) return nullptr;
    if (panel->property(MenuPanel::TAG_CLOSED).toBool()) return panel;
    panel->_refresh_checks = [this] { return _settings_rows(); };
    _offenes_menu = panel;
    _offenes_menu_von = "gear";
    return panel;
}

// Opens the settings rows or the upgrade rows, both anchored at the Menu button, even when the
// settings were asked for. The panel isn't stored in _offenes_menu, so that field still refers to
// the last menu a dock button opened.
void HudScript::_open_submenu(bool settings) {
    if (!_more_button) return;
    const QRectF anchor(anchor_of(_more_button));
    const auto pick = [this](const std::string& id) { _on_menu_pick(id); };
    MenuPanel* panel = settings ? MenuPanel::open(this, MenuKind::Settings, _settings_rows(), anchor, pick,
                                                  [this](const std::string& id, double v, bool commit) {
                                                      _on_volume_adjust(id, v, commit);
                                                  })
                                : MenuPanel::open(this, MenuKind::Menu, _menu_rows(), anchor, pick);
    if (!panel || panel->property(MenuPanel::TAG_CLOSED).toBool()) return;
    if (settings)
        panel->_refresh_checks = [this] { return _settings_rows(); };
    else
        panel->_refresh_checks = [this] { return _menu_rows(); };
}

// The anchor is a rectangle of zero size at the given point. The result can be null or a panel
// tagged as closed, so a caller has to check before using it as an open menu.
MenuPanel* HudScript::_open_context_menu(QPoint position) {
    MenuPanel* panel = MenuPanel::open(this, MenuKind::Context, _context_rows(), QRectF(position, QSizeF(0, 0)),
                                       [this](const std::string& id) { _on_menu_pick(id); });
    if (panel && !panel->property(MenuPanel::TAG_CLOSED).toBool())
        panel->_refresh_checks = [this] { return _context_rows(); };
    return panel;
}

// ---- rows -------------------------------------------------------------------------------

MenuState HudScript::menu_state() const {
    // A snapshot taken afresh on each call. The defaults given here must agree with those in the
    // menu actions: with UI_GLOW unset the menu shows it on, and the first pick stores false.
    MenuState s;
    s.mobile = d_.mobile;
    const sim::StateJson report = d_.sim.last_offline_report();
    // An empty object counts as no report. The "away_report" action makes the same test.
    s.away_report = report.is_object() && !report.empty();
    s.language = d_.settings.language();
    s.player_name = d_.settings.get_text(K::PROFILE_PLAYER_NAME, std::string());
    s.linked = d_.market && d_.market->is_launcher_linked();
    s.registration_pending = _registration_client && _registration_client->has_pending();
    // The running audio knows the current mute state, so it goes before the stored setting, which
    // is read just when there is no audio.
    s.muted = d_.audio ? d_.audio->is_muted() : d_.settings.get_bool(K::AUDIO_MUTED, false);
    s.master = d_.settings.get_real(K::AUDIO_MASTER, 0.8);
    s.music = d_.settings.get_real(K::AUDIO_MUSIC, 0.6);
    s.sfx = d_.settings.get_real(K::AUDIO_SFX, 0.8);
    s.glow = d_.settings.get_bool(K::UI_GLOW, true);
    s.fx = d_.settings.get_bool(K::UI_FX, true);
    s.paused = d_.settings.get_bool(K::SIM_PAUSED, false);
    // Without an update client both texts keep the values a fresh MenuState has.
    if (d_.update) {
        s.update_label = ui::tr(d_.update->settings_label().toStdString()).toStdString();
        s.update_value = ui::tr(d_.update->settings_value().toStdString()).toStdString();
    }
    // Without a window manager the window is reported as on top; in the same way, both sound
    // channels below are reported as on without audio.
    s.on_top = !d_.wm || d_.wm->always_on_top();
    s.click_through = d_.settings.get_bool(K::WINDOW_CLICK_THROUGH, true);
    s.music_on = d_.audio ? d_.audio->channel_enabled("music") : true;
    s.sfx_on = d_.audio ? d_.audio->channel_enabled("sfx") : true;
    s.hitboxes = hitboxen_an();
    return s;
}

MenuRows HudScript::_hub_rows() const { return HudMenus::hub_rows(menu_state()); }
MenuRows HudScript::_settings_rows() const { return HudMenus::settings_rows(menu_state()); }
MenuRows HudScript::_context_rows() const { return HudMenus::context_rows(menu_state()); }
MenuRows HudScript::_chronicle_rows() const { return HudMenus::chronicle_rows(d_.sim.chronicle()); }
// _menu_loot is the list that a "loot:" pick indexes later, so the rows and that list have to stay
// in the same order.
MenuRows HudScript::_menu_rows() {
    return HudMenus::menu_rows(_page, _page_entries(), d_.sim.economy().gold, _menu_loot);
}

// ---- dispatch ---------------------------------------------------------------------------

void HudScript::_run_later(std::function<void()> fn) {
    // A delay of 0 runs fn from the event loop, after the current handler has returned. The menu
    // actions capture the HUD by plain reference, so the check of self must come before fn is
    // called.
    QTimer::singleShot(0, this, [self = QPointer<HudScript>(this), fn = std::move(fn)] {
        if (self) fn();
    });
}

void HudScript::_open_window(const char* kind) { WindowOpeners::oeffnen(kind, this); }

void HudScript::_set_size_preset(const std::string& id) {
    // "fill" has no test of its own: it and any unknown id end at FILL.
    const SizePreset p = id == "small"    ? SizePreset::SMALL
                         : id == "medium" ? SizePreset::MEDIUM
                         : id == "large"  ? SizePreset::LARGE
                                          : SizePreset::FILL;
    if (d_.wm) d_.wm->set_size_preset(p);
}

// The lambdas capture nothing and get the HUD as an argument, so one static table serves every
// instance and the returned span stays valid. A trailing true marks an entry whose id is a prefix
// followed by a number; the others must match whole.
std::span<const HudScript::MenuAction> HudScript::menu_actions() {
    using H = HudScript;
    using Id = const std::string&;
    // Windows and submenus; the submenus open after the pick's menu closed.
    static const MenuAction TABLE[] = {
        {"open:overview", [](H& h, Id) { h._set_expanded(true); }},
        {"open:heroes", [](H& h, Id) { h._open_window("roster"); }},
        {"open:gear", [](H& h, Id) {
             // The loot is marked as seen before the inventory is opened.
             h.d_.sim.mark_loot_seen();
             h._open_window("inventory");
         }},
        {"open:skills", [](H& h, Id) { h._open_window("skills"); }},
        {"open:world", [](H& h, Id) { h._open_window("map"); }},
        {"open:dojo", [](H& h, Id) { h._open_window("dojo"); }},
        {"open:leaderboard", [](H& h, Id) {
             // The market may fail to open or have no WindowDestination; the page is then not
             // selected.
             if (WindowDestination* market = WindowDestination::of(WindowOpeners::oeffnen("market", &h)))
                 market->_select(QStringLiteral("Leaderboard"));
         }},
        {"open:cosmetics", [](H& h, Id) {
             const auto party = h.d_.sim.party();
             // The wardrobe opens for the first hero of the party, and front() on an empty party
             // would be undefined.
             if (!party.empty()) WardrobeWindow::oeffnen(&h, party.front().hero_id);
         }},
        {"open:settings", [](H& h, Id) { h._run_later([&h] { h._open_submenu(true); }); }},
        {"open:hub", [](H& h, Id) { h._run_later([&h] { h._open_menu_at_button(); }); }},
        {"open:upgrades", [](H& h, Id) { h._run_later([&h] { h._open_submenu(false); }); }},
        // The upgrade slots and the loot entries, by their number.
        {"buy:", [](H& h, Id id) {
             // A valid number goes to _on_slot without a refresh here; a malformed one just
             // redraws the HUD's state through _refresh().
             if (const auto i = row_number(id, 4)) h._on_slot(*i);
             else h._refresh();
         }, true},
        {"loot:", [](H& h, Id id) {
             const auto i = row_number(id, 5);
             // row_number gives no negative numbers, so the upper bound is enough: with three
             // entries "loot:2" is the last valid one and "loot:3" is ignored. The refresh follows
             // in both cases.
             if (i && *i < int(h._menu_loot.size())) h._on_loot_entry(h._menu_loot[size_t(*i)]);
             h._refresh();
         }, true},
        // Account, pages, reports and services.
        {"beta_info", [](H& h, Id) { h._open_bug_report(); }},
        {"bug_report", [](H& h, Id) { h._open_bug_report(); }},
        {"registration", [](H& h, Id) { h._open_registration(); }},
        {"logout", [](H& h, Id) { h._confirm_logout(); }},
        {"page", [](H& h, Id) { h._next_page(); }},
        {"clan", [](H& h, Id) {
             if (h.d_.clan_view) h.d_.clan_view();
         }},
        {"chronicle", [](H& h, Id) { h._open_window("journal"); }},
        {"away_report", [](H& h, Id) {
             // The report is read again at the pick, since the menu's rows come from an earlier
             // snapshot.
             const sim::StateJson report = h.d_.sim.last_offline_report();
             if (report.is_object() && !report.empty()) h._show_offline_report(report);
         }},
        {"shot", [](H& h, Id) { h._save_screenshot(); }},
        {"update_check", [](H& h, Id) {
             // update_now() is tried first, and a check for updates starts if it returns false.
             if (h.d_.update && !h.d_.update->update_now()) h.d_.update->check_for_updates(true);
         }},
        {"update_website", [](H& h, Id) {
             if (h.d_.update) h.d_.update->open_website();
         }},
        {"language", [](H& h, Id) { h.switch_language(); }},
        {"player_name", [](H& h, Id) { PlayerNameDialog::open(&h, false); }},
        // Sound.
        {"sound", [](H& h, Id) { h._toggle_mute(); }},
        {"mute", [](H& h, Id) { h._toggle_mute(); }},
        {"music", [](H& h, Id id) { h._toggle_channel(id); }},
        {"sfx", [](H& h, Id id) { h._toggle_channel(id); }},
        // Display and the game.
        {"hitboxes", [](H& h, Id) { h.toggle_hitboxen(); }},
        {"glow", [](H& h, Id) {
             const bool on = !h.d_.settings.get_bool(K::UI_GLOW, true);
             h.d_.settings.set_value(K::UI_GLOW, on);
             // Turning the glow off also clears the strength it had, so no remainder is left when
             // it is turned on again.
             if (!on) h._power_glow = 0.0;
             h.update();
         }},
        {"fx", [](H& h, Id) { h.d_.settings.set_value(K::UI_FX, !h.d_.settings.get_bool(K::UI_FX, true)); }},
        {"pause", [](H& h, Id) {
             const bool paused = !h.d_.settings.get_bool(K::SIM_PAUSED, false);
             // Both steps are needed: the setting feeds the menu's check mark through
             // menu_state(), and set_paused() tells the simulation itself.
             h.d_.settings.set_value(K::SIM_PAUSED, paused);
             h.d_.sim.set_paused(paused);
         }},
        // The window.
        {"pin", [](H& h, Id) {
             if (h.d_.wm) h.d_.wm->toggle_always_on_top();
         }},
        {"reset_pos", [](H& h, Id) {
             if (h.d_.wm) h.d_.wm->reset_position();
         }},
        {"through", [](H& h, Id) {
             if (h.d_.wm) h.d_.wm->toggle_click_through();
         }},
        {"small", [](H& h, Id id) { h._set_size_preset(id); }},
        {"medium", [](H& h, Id id) { h._set_size_preset(id); }},
        {"large", [](H& h, Id id) { h._set_size_preset(id); }},
        {"fill", [](H& h, Id id) { h._set_size_preset(id); }},
        {"minimize", [](H& h, Id) {
             if (h.d_.wm) h.d_.wm->minimize_to_taskbar();
         }},
        {"quit", [](H& h, Id) { h._quit(); }},
    };
    return TABLE;
}

void HudScript::_toggle_mute() {
    if (d_.audio) d_.audio->set_muted(!d_.audio->is_muted());
    // Comes after the change so that the mark is worked out from the new mute state;
    // _toggle_channel keeps the same order.
    apply_music_slash();
}

void HudScript::_toggle_channel(const std::string& channel) {
    // The row's id is also the channel's name, so "music" and "sfx" must stay the same in the
    // menu, in the action table and in menu_state().
    if (d_.audio) d_.audio->set_channel_enabled(channel, !d_.audio->channel_enabled(channel));
    apply_music_slash();
}

// The single entry point for picks from the hub, settings, upgrade and context menus. The first
// matching entry runs, and an id without an entry does nothing.
void HudScript::_on_menu_pick(const std::string& id) {
    for (const MenuAction& action : menu_actions()) {
        // rfind with position 0 can match at the start alone, so it tests for a prefix: "buy:3"
        // matches "buy:", while "xbuy:3" doesn't.
        const bool match = action.prefix ? id.rfind(action.id, 0) == 0 : id == action.id;
        if (!match) continue;
        action.run(*this, id);
        return;
    }
}

void HudScript::_on_volume_adjust(const std::string& id, double value, bool commit) {
    const std::string key = HudMenus::volume_key(id);
    // An empty key means that the id belongs to no volume slider.
    if (key.empty()) return;
    // Each movement of a slider stores the stepped value, but the flush waits for the commit, so
    // dragging doesn't cause one flush per step.
    d_.settings.set_value(key, HudMenus::volume_step(value));
    if (commit) d_.settings.flush();
}

// Switches between two languages by prefix: "de" or "de_AT" leads to "en", and everything else,
// such as "fr", leads to "de".
void HudScript::switch_language() {
    // The settings hold the language the catalogue shows.
    const std::string next = d_.settings.language().rfind("de", 0) == 0 ? "en" : "de";
    d_.settings.set_value(K::LOCALE, next);
    d_.settings.flush();
    // The catalogue follows the settings' language hook (which also tells the
    // texts); the widgets get their change event and set their texts anew.
    d_.settings.set_language(next);
    // If the hook has already switched the catalogue, a second switch is skipped, and with it a
    // second round of change events.
    if (Texts::language() != next) Texts::switch_language(next);
    // Widgets that paint their texts themselves may not react to a changed label, so all of them
    // are repainted.
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

// ---- screenshot and bug report ----------------------------------------------------------

void HudScript::_save_screenshot() {
    QPointer<HudScript> self(this);
    QWidget* main = window();
    QPointer<QWidget> m(main);
    // Asks for a repaint first; the picture is taken from the event loop afterwards, when this
    // handler has returned.
    update();
    // After the next drawn frame.
    QTimer::singleShot(0, this, [self, m] {
        // The HUD and its window are watched separately, as either may be gone by the time the
        // timer fires.
        if (!self || !m) return;
        fs::path folder = self->d_.pictures_dir;
        // The configured folder goes first, then the system's pictures folder, then the user
        // directory. If all three are empty, saving is skipped below and the failure toast
        // appears.
        if (folder.empty()) {
            const QString pics = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            folder = pics.isEmpty() ? self->d_.user_dir : fs::path(pics.toStdString());
        }
        // With the error code, create_directories reports a failure without throwing. The code
        // isn't read: if the folder is missing, img.save() fails and leads to the failure toast.
        std::error_code ec;
        if (!folder.empty()) fs::create_directories(folder, ec);
        const fs::path file = HudMenus::screenshot_path(folder, QDateTime::currentDateTime());
        // RGB32 has no alpha channel, so the saved picture is opaque even where the window is
        // see-through.
        const QImage img = m->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const bool ok = !folder.empty() && !img.isNull() && img.save(QString::fromStdString(file.string()), "png");
        if (ok)
            self->_add_toast("Screenshot saved", file.filename().string(), TOAST_TIME, false, true);
        else
            self->_add_toast("Could not save the screenshot", folder.string(), TOAST_TIME, false, true);
        // The listener is called in both cases: with the file's path on success, with an empty
        // string on failure.
        if (self->on_screenshot) self->on_screenshot(ok ? file.string() : std::string());
    });
}

void HudScript::_open_bug_report() {
    QPointer<HudScript> self(this);
    QPointer<QWidget> main(window());
    // The client decides when to call this. If the window is gone by then, it gets a null image.
    auto grab = [main] { return main ? main->grab().toImage() : QImage(); };
    _bug_report_client->capture_last_frame(grab, [self](const std::string& path) {
        // The path may arrive after the HUD has been destroyed; no report window is opened then.
        if (!self) return;
        BugReportWindow::open(self, path, self->_bug_report_client);
    });
}

// Returns true if the box was shown. A caller that is quitting must then stop, because the box's
// closing carries on with _finish_quit().
bool HudScript::_show_bug_report_hint(bool exit_after) {
    // Tested first, so that without the argument the session's hint isn't asked for.
    if (!has_arg("--beta-hint")) return false;
    if (!_bug_report_client->take_session_hint()) return false;
    QSize size(520, 230);
    // If either side of the window is too small, both are derived from it with a margin of 32: a
    // 400 by 200 window gives 368 by 168. The lower limit of 1 keeps the size positive for tiny
    // windows.
    if (QWidget* main = window(); main && (main->width() < 520 || main->height() < 230))
        size = QSize(std::max(1, main->width() - 32), std::max(1, main->height() - 32));
    QDialog* box = message_dialog(this, "BugReportHint", qv::ui::tr("Open Beta · Information"),
                                  qv::ui::tr("Open Beta: bugs and unfinished parts may occur — please use Report a Bug "
                                             "so we can fix them.") +
                                      "\n\n" + qv::ui::tr("This is just information, not a bug."),
                                  {{qv::ui::tr("Dismiss"), "Dismiss"}}, size);
    QPointer<HudScript> self(this);
    // Listening to destroyed covers closing by the title bar as well as by the Dismiss button. The
    // HUD is the box's parent, so its own destruction also takes the box along; the self check is
    // for that case.
    connect(box, &QObject::destroyed, this, [self, exit_after] {
        if (!self) return;
        if (exit_after) {
            self->_finish_quit();
            return;
        }
        Q_EMIT self->information_closed();
        // The account prompt waits for the next pass of the event loop, so it doesn't open in the
        // middle of the box's destruction.
        QTimer::singleShot(0, self, [self] {
            if (self) self->_maybe_open_registration();
        });
    });
    _hint_box = box;
    return true;
}

// ---- account ----------------------------------------------------------------------------

void HudScript::_maybe_open_registration() {
    // The automatic prompt is left out for an account that is linked, was already asked about, or
    // has a registration pending. The menu's "registration" row calls _open_registration()
    // directly and skips these tests.
    if (d_.settings.get_bool(K::PROFILE_LAUNCHER_LINKED, false) ||
        d_.settings.get_bool(K::PROFILE_LAUNCHER_PROMPTED, false) ||
        (_registration_client && _registration_client->has_pending()))
        return;
    // Stored and flushed before the dialog opens, so the prompt doesn't come back at the next
    // start even if the game ends while it is open.
    d_.settings.set_value(K::PROFILE_LAUNCHER_PROMPTED, true);
    d_.settings.flush();
    _open_registration();
}

void HudScript::_open_registration() {
    // The account dialog over the HUD's registration client; a test or an
    // embedding program may open its own instead.
    if (d_.open_account) d_.open_account();
    else open_account_dialog();
}

void HudScript::_confirm_logout() {
    QDialog* box = message_dialog(this, "LogoutConfirmation", qv::ui::tr("Log out"),
                                  qv::ui::tr("Save this account and restart to sign in with another account? Your "
                                             "current save stays with this account."),
                                  {{qv::ui::tr("Save and log out"), "Confirm"}, {qv::ui::tr("Cancel"), "Cancel"}},
                                  QSize(520, 230));
    // The box can outlast the client, hence the guarded pointer.
    QPointer<RegistrationClient> client(_registration_client);
    // The button is found by its object name, which must match the "Confirm" given in the list
    // above. Cancel has no handler here, so it just closes the box.
    connect(box->findChild<QPushButton*>("Confirm"), &QPushButton::clicked, this, [client] {
        if (client) client->log_out();
    });
}

// ---- quitting ---------------------------------------------------------------------------

void HudScript::_quit() {
    // A beta hint not yet seen comes first; dismissing it ends the game.
    if (_show_bug_report_hint(true)) return;
    // Reached at once when no hint is shown; otherwise the closing of the hint box calls the same
    // method.
    _finish_quit();
}

// The upload is queued before close(), because closing may end the game. Without a market or a
// to_save function, the window is simply closed.
void HudScript::_finish_quit() {
    // A linked account gets the game as it stands now: a forced upload is
    // kept as the pending write, so it is sent even when the game ends at once.
    if (d_.market && d_.account.to_save) d_.market->queue_cloud_save(d_.account.to_save(), true);
    // The window manager's close path: position, settings, replay segment
    // and save written, or the quit-anyway question when the save fails.
    if (QWidget* main = window()) main->close();
}

}  // namespace qv::ui
