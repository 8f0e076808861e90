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
#include "ui/frame/window_openers.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace fs = std::filesystem;
using K = services::SettingsKeys;
using services::SizePreset;

// ---- opening ------------------------------------------------------------------------

namespace {

bool still_open(const QPointer<MenuPanel>& m) { return m && m->menu_window() && m->menu_window()->isVisible(); }

// The number after the id's prefix: whole, decimal, 0 or more; none for
// anything else ("buy:", "buy:2x", "loot:-1", "loot:-0").
std::optional<int> row_number(const std::string& id, size_t prefix) {
    int n = 0;
    const char* first = id.data() + prefix;
    const char* last = id.data() + id.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    if (first == last || *first < '0' || *first > '9' || ec != std::errc() || end != last) return std::nullopt;
    return n;
}

// A word-wrapped message with its buttons (text, object name) in the shared
// window style: not modal, centred over the parent's window, at the given
// size, deleted when closed; every button closes it.
QDialog* message_dialog(QWidget* parent, const char* name, const QString& title, const QString& text,
                        const std::vector<std::pair<QString, const char*>>& buttons, QSize size) {
    auto* box = new QDialog(parent);
    box->setObjectName(name);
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
        QObject::connect(b, &QPushButton::clicked, box, &QDialog::close);
        row->addWidget(b);
    }
    column->addLayout(row);
    MenuStyle::apply_to(box);
    box->resize(size);
    box->show();
    if (QWidget* main = parent ? parent->window() : nullptr) {
        QPoint at = main->mapToGlobal(main->rect().center()) - QPoint(size.width() / 2, size.height() / 2);
        // Over the small window in a corner of the screen it stays on the
        // screen's work area, its buttons with it.
        if (const QScreen* screen = main->screen()) {
            const QRect work = screen->availableGeometry();
            const QSize frame = box->frameGeometry().size();
            at.setX(std::clamp(at.x(), work.left(), std::max(work.left(), work.right() + 1 - frame.width())));
            at.setY(std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() + 1 - frame.height())));
        }
        box->move(at);
    }
    return box;
}

}  // namespace

QWidget* HudScript::_open_menu_at_button() {
    if (!_more_button) return nullptr;
    if (_offenes_menu_von == "more" && still_open(_offenes_menu)) {
        _offenes_menu->_close();
        _offenes_menu = nullptr;
        _offenes_menu_von.clear();
        return closed_marker();
    }
    MenuPanel* panel = MenuPanel::open(this, _hub_rows(), QRectF(anchor_of(_more_button)),
                                       [this](const std::string& id) { _on_menu_pick(id); });
    if (!panel) return nullptr;
    if (panel->property(MenuPanel::TAG_CLOSED).toBool()) return panel;
    panel->_refresh_checks = [this] { return _hub_rows(); };
    _offenes_menu = panel;
    _offenes_menu_von = "more";
    return panel;
}

QWidget* HudScript::_open_settings_at_button() {
    if (!_gear_button) return nullptr;
    if (_offenes_menu_von == "gear" && still_open(_offenes_menu)) {
        _offenes_menu->_close();
        _offenes_menu = nullptr;
        _offenes_menu_von.clear();
        return closed_marker();
    }
    MenuPanel* panel = MenuPanel::open(
        this, _settings_rows(), QRectF(anchor_of(_gear_button)), [this](const std::string& id) { _on_menu_pick(id); },
        [this](const std::string& id, double v, bool commit) { _on_volume_adjust(id, v, commit); });
    if (!panel) return nullptr;
    if (panel->property(MenuPanel::TAG_CLOSED).toBool()) return panel;
    panel->_refresh_checks = [this] { return _settings_rows(); };
    _offenes_menu = panel;
    _offenes_menu_von = "gear";
    return panel;
}

void HudScript::_open_submenu(bool settings) {
    if (!_more_button) return;
    const QRectF anchor(anchor_of(_more_button));
    const auto pick = [this](const std::string& id) { _on_menu_pick(id); };
    MenuPanel* panel = settings ? MenuPanel::open(this, _settings_rows(), anchor, pick,
                                                  [this](const std::string& id, double v, bool commit) {
                                                      _on_volume_adjust(id, v, commit);
                                                  })
                                : MenuPanel::open(this, _menu_rows(), anchor, pick);
    if (!panel || panel->property(MenuPanel::TAG_CLOSED).toBool()) return;
    if (settings)
        panel->_refresh_checks = [this] { return _settings_rows(); };
    else
        panel->_refresh_checks = [this] { return _menu_rows(); };
}

MenuPanel* HudScript::_open_context_menu(QPoint position) {
    MenuPanel* panel = MenuPanel::open(this, _context_rows(), QRectF(position, QSizeF(0, 0)),
                                       [this](const std::string& id) { _on_menu_pick(id); });
    if (panel && !panel->property(MenuPanel::TAG_CLOSED).toBool())
        panel->_refresh_checks = [this] { return _context_rows(); };
    return panel;
}

// ---- rows -------------------------------------------------------------------------------

MenuState HudScript::menu_state() const {
    MenuState s;
    s.mobile = d_.mobile;
    const sim::StateJson report = d_.sim.last_offline_report();
    s.away_report = report.is_object() && !report.empty();
    s.language = d_.settings.language();
    s.player_name = d_.settings.get_text(K::PROFILE_PLAYER_NAME, std::string());
    s.linked = d_.market && d_.market->is_launcher_linked();
    s.registration_pending = _registration_client && _registration_client->has_pending();
    s.muted = d_.audio ? d_.audio->is_muted() : d_.settings.get_bool(K::AUDIO_MUTED, false);
    s.master = d_.settings.get_real(K::AUDIO_MASTER, 0.8);
    s.music = d_.settings.get_real(K::AUDIO_MUSIC, 0.6);
    s.sfx = d_.settings.get_real(K::AUDIO_SFX, 0.8);
    s.glow = d_.settings.get_bool(K::UI_GLOW, true);
    s.fx = d_.settings.get_bool(K::UI_FX, true);
    s.paused = d_.settings.get_bool(K::SIM_PAUSED, false);
    if (d_.update) {
        s.update_label = ui::tr(d_.update->settings_label().toStdString()).toStdString();
        s.update_value = ui::tr(d_.update->settings_value().toStdString()).toStdString();
    }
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
MenuRows HudScript::_menu_rows() {
    return HudMenus::menu_rows(_page, _page_entries(), d_.sim.economy().gold, _menu_loot);
}

// ---- dispatch ---------------------------------------------------------------------------

void HudScript::_on_menu_pick(const std::string& id) {
    QPointer<HudScript> self(this);
    const auto later = [this, self](std::function<void()> fn) {
        QTimer::singleShot(0, this, [self, fn] {
            if (self) fn();
        });
    };
    // The first table: windows and submenus.
    if (id.rfind("open:", 0) == 0) {
        if (id == "open:overview") {
            _set_expanded(true);
        } else if (id == "open:heroes") {
            WindowOpeners::oeffnen("roster", this);
        } else if (id == "open:gear") {
            d_.sim.mark_loot_seen();
            WindowOpeners::oeffnen("inventory", this);
        } else if (id == "open:skills") {
            WindowOpeners::oeffnen("skills", this);
        } else if (id == "open:world") {
            WindowOpeners::oeffnen("map", this);
        } else if (id == "open:dojo") {
            WindowOpeners::oeffnen("dojo", this);
        } else if (id == "open:leaderboard") {
            if (QWidget* w = WindowOpeners::oeffnen("market", this))
                if (WindowDestination* d = WindowDestination::of(w)) d->_select(QStringLiteral("Leaderboard"));
        } else if (id == "open:cosmetics") {
            const auto party = d_.sim.party();
            if (!party.empty())
                if (QWidget* w = WindowOpeners::oeffnen("cosmetics", this))
                    w->setProperty("hero_id", QString::fromStdString(party.front().hero_id));
        } else if (id == "open:settings") {
            later([this] { _open_submenu(true); });
        } else if (id == "open:hub") {
            later([this] { _open_menu_at_button(); });
        } else if (id == "open:upgrades") {
            later([this] { _open_submenu(false); });
        }
        return;
    }
    if (id.rfind("buy:", 0) == 0) {
        if (const auto i = row_number(id, 4)) _on_slot(*i);
        else _refresh();
        return;
    }
    if (id.rfind("loot:", 0) == 0) {
        const auto i = row_number(id, 5);
        if (i && *i < int(_menu_loot.size())) _on_loot_entry(_menu_loot[size_t(*i)]);
        _refresh();
        return;
    }
    // The second table: everything else.
    if (id == "beta_info" || id == "bug_report") {
        _open_bug_report();
    } else if (id == "registration") {
        _open_registration();
    } else if (id == "logout") {
        _confirm_logout();
    } else if (id == "page") {
        _next_page();
    } else if (id == "clan") {
        if (d_.clan_view) d_.clan_view();
    } else if (id == "chronicle") {
        WindowOpeners::oeffnen("journal", this);
    } else if (id == "away_report") {
        const sim::StateJson report = d_.sim.last_offline_report();
        if (report.is_object() && !report.empty()) _show_offline_report(report);
    } else if (id == "shot") {
        _save_screenshot();
    } else if (id == "update_check") {
        if (d_.update && !d_.update->update_now()) d_.update->check_for_updates(true);
    } else if (id == "update_website") {
        if (d_.update) d_.update->open_website();
    } else if (id == "language") {
        switch_language();
    } else if (id == "player_name") {
        PlayerNameDialog::open(this, false);
    } else if (id == "sound" || id == "mute") {
        if (d_.audio) d_.audio->set_muted(!d_.audio->is_muted());
        apply_music_slash();
    } else if (id == "music" || id == "sfx") {
        if (d_.audio) d_.audio->set_channel_enabled(id, !d_.audio->channel_enabled(id));
        apply_music_slash();
    } else if (id == "hitboxes") {
        toggle_hitboxen();
    } else if (id == "glow") {
        const bool on = !d_.settings.get_bool(K::UI_GLOW, true);
        d_.settings.set_value(K::UI_GLOW, on);
        if (!on) _power_glow = 0.0;
        update();
    } else if (id == "fx") {
        d_.settings.set_value(K::UI_FX, !d_.settings.get_bool(K::UI_FX, true));
    } else if (id == "pause") {
        const bool paused = !d_.settings.get_bool(K::SIM_PAUSED, false);
        d_.settings.set_value(K::SIM_PAUSED, paused);
        d_.sim.set_paused(paused);
    } else if (id == "pin") {
        if (d_.wm) d_.wm->toggle_always_on_top();
    } else if (id == "reset_pos") {
        if (d_.wm) d_.wm->reset_position();
    } else if (id == "through") {
        if (d_.wm) d_.wm->toggle_click_through();
    } else if (id == "small" || id == "medium" || id == "large" || id == "fill") {
        const SizePreset p = id == "small"    ? SizePreset::SMALL
                             : id == "medium" ? SizePreset::MEDIUM
                             : id == "large"  ? SizePreset::LARGE
                                              : SizePreset::FILL;
        if (d_.wm) d_.wm->set_size_preset(p);
    } else if (id == "minimize") {
        if (d_.wm) d_.wm->minimize_to_taskbar();
    } else if (id == "quit") {
        _quit();
    }
}

void HudScript::_on_volume_adjust(const std::string& id, double value, bool commit) {
    const std::string key = HudMenus::volume_key(id);
    if (key.empty()) return;
    d_.settings.set_value(key, HudMenus::volume_step(value));
    if (commit) d_.settings.flush();
}

void HudScript::switch_language() {
    // The settings hold the language the catalogue shows.
    const std::string next = d_.settings.language().rfind("de", 0) == 0 ? "en" : "de";
    d_.settings.set_value(K::LOCALE, next);
    d_.settings.flush();
    // The catalogue follows the settings' language hook (which also tells the
    // texts); the widgets get their change event and set their texts anew.
    d_.settings.set_language(next);
    if (Texts::language() != next) Texts::switch_language(next);
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

// ---- screenshot and bug report ----------------------------------------------------------

void HudScript::_save_screenshot() {
    QPointer<HudScript> self(this);
    QWidget* main = window();
    QPointer<QWidget> m(main);
    update();
    // After the next drawn frame.
    QTimer::singleShot(0, this, [self, m] {
        if (!self || !m) return;
        fs::path folder = self->d_.pictures_dir;
        if (folder.empty()) {
            const QString pics = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            folder = pics.isEmpty() ? self->d_.user_dir : fs::path(pics.toStdString());
        }
        std::error_code ec;
        if (!folder.empty()) fs::create_directories(folder, ec);
        const fs::path file = HudMenus::screenshot_path(folder, QDateTime::currentDateTime());
        const QImage img = m->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const bool ok = !folder.empty() && !img.isNull() && img.save(QString::fromStdString(file.string()), "png");
        if (ok)
            self->_add_toast("Screenshot saved", file.filename().string(), TOAST_TIME, false, true);
        else
            self->_add_toast("Could not save the screenshot", folder.string(), TOAST_TIME, false, true);
        if (self->on_screenshot) self->on_screenshot(ok ? file.string() : std::string());
    });
}

void HudScript::_open_bug_report() {
    QPointer<HudScript> self(this);
    QPointer<QWidget> main(window());
    auto grab = [main] { return main ? main->grab().toImage() : QImage(); };
    _bug_report_client->capture_last_frame(grab, [self](const std::string& path) {
        if (!self) return;
        BugReportWindow::open(self, path, self->_bug_report_client);
    });
}

bool HudScript::_show_bug_report_hint(bool exit_after) {
    if (!has_arg("--beta-hint")) return false;
    if (!_bug_report_client->take_session_hint()) return false;
    QSize size(520, 230);
    if (QWidget* main = window(); main && (main->width() < 520 || main->height() < 230))
        size = QSize(std::max(1, main->width() - 32), std::max(1, main->height() - 32));
    QDialog* box = message_dialog(this, "BugReportHint", qv::ui::tr("Open Beta · Information"),
                                  qv::ui::tr("Open Beta: bugs and unfinished parts may occur — please use Report a Bug "
                                             "so we can fix them.") +
                                      "\n\n" + qv::ui::tr("This is just information, not a bug."),
                                  {{qv::ui::tr("Dismiss"), "Dismiss"}}, size);
    QPointer<HudScript> self(this);
    connect(box, &QObject::destroyed, this, [self, exit_after] {
        if (!self) return;
        if (exit_after) {
            self->_finish_quit();
            return;
        }
        Q_EMIT self->information_closed();
        QTimer::singleShot(0, self, [self] {
            if (self) self->_maybe_open_registration();
        });
    });
    _hint_box = box;
    return true;
}

// ---- account ----------------------------------------------------------------------------

void HudScript::_maybe_open_registration() {
    if (d_.settings.get_bool(K::PROFILE_LAUNCHER_LINKED, false) ||
        d_.settings.get_bool(K::PROFILE_LAUNCHER_PROMPTED, false) ||
        (_registration_client && _registration_client->has_pending()))
        return;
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
    QPointer<RegistrationClient> client(_registration_client);
    connect(box->findChild<QPushButton*>("Confirm"), &QPushButton::clicked, this, [client] {
        if (client) client->log_out();
    });
}

// ---- quitting ---------------------------------------------------------------------------

void HudScript::_quit() {
    // A beta hint not yet seen comes first; dismissing it ends the game.
    if (_show_bug_report_hint(true)) return;
    _finish_quit();
}

void HudScript::_finish_quit() {
    // A linked account gets the game as it stands now: a forced upload is
    // kept as the pending write, so it is sent even when the game ends at once.
    if (d_.market && d_.account.to_save) d_.market->queue_cloud_save(d_.account.to_save(), true);
    // The window manager's close path: position, settings, replay segment
    // and save written, or the quit-anyway question when the save fails.
    if (QWidget* main = window()) main->close();
}

}  // namespace qv::ui
