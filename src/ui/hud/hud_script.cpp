/*
 * Builds the HUD widget over its parent window and runs it: child controls, toasts, update notice,
 * input and the per-frame work. The constructor calls build(), which creates the controls first,
 * then wires them, connects the game's signals and reports what happened while away; later steps
 * use pointers set by earlier ones. From then on signals, timers and events change state such as
 * the toast queue, the glows and the update latch, and frame(dt) ages that state and asks for
 * repaints. Keys and button presses come in through the application event filter, while mouse
 * events on the bare surface drive window dragging and are passed on to the arena.
 */
#include "ui/hud/hud_script.h"

#include <QApplication>
#include <QBackingStore>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "services/window_manager.h"
#include "ui/account/bug_report_client.h"
#include "ui/frame/click_feel.h"
#include "ui/hud/dock_button.h"
#include "ui/frame/draw_layer.h"
#include "ui/hud/hitbox_overlay.h"
#include "ui/frame/main_window.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/outlined_glyph.h"
#include "ui/hud/resize_grip.h"
#include "ui/frame/tr.h"
#include "ui/frame/palette.h"
#include "ui/hud/update_client.h"
#include "sim/json_read.h"
#include "view/bundled_font.h"
#include "view/qt_canvas.h"
#include "view/sim_port.h"

namespace qv::ui {

using K = services::SettingsKeys;
using view::Color;

namespace {

const Color C_GOLD = Color::hex(palette::GOLD);

}  // namespace

// Picks the two lines of the save-problem toast. The texts are English source strings, which
// raise_save_error_toast hands to the toast queue unchanged.
HudScript::SaveBand HudScript::save_band(services::SaveGame::Problem p) {
    using P = services::SaveGame::Problem;
    // WriteFailed and None leave the switch and share the general text below it. There is no
    // default label, so a compiler that checks enum switches can point out a new Problem value
    // that has no case yet.
    switch (p) {
        case P::TooNew: return {"Newer save", "Update game · not saving"};
        case P::RestartNeeded: return {"Restart needed", "Save readable again · restart"};
        case P::Locked: return {"Save locked", "Load failed · retrying"};
        case P::BackupFailed: return {"Backup failed", "Progress saved · backup outdated"};
        case P::WriteFailed:
        case P::None: break;
    }
    return {"Saving failed", "Check disk space and folder permissions."};
}

namespace {

// Any kind other than "blade" and "guard" is shown as "Charm", so a new kind needs its own line
// here or it appears under that name.
std::string kind_name(const std::string& kind) {
    if (kind == "blade") return "Blade";
    if (kind == "guard") return "Guard";
    return "Charm";
}

// A whole figure of the offline report: reals truncated, 0 when absent or
// beyond the bound of whole values.
int64_t report_whole(const sim::StateJson& report, const char* key) { return sim::jr::whole_or_9e15(report, key, 0); }

}  // namespace

HudScript::HudScript(Deps deps, QWidget* parent)
    : QWidget(parent),
      _toasts(queue_._toasts),
      _toasts_hidden(queue_._toasts_hidden),
      letzte_zeilen(text_.letzte_zeilen),
      d_(std::move(deps)) {
    setObjectName("HUD");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Motion without a button reaches the arena too (its hover marks).
    setMouseTracking(true);
    // Fallback clock for a caller that passes none. The lambda holds the timer through a
    // shared_ptr, so copies of the function keep it alive, and the + 1 keeps the first reading
    // above 0 even when it is taken in the same millisecond as the start.
    if (!d_.now_ms) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        d_.now_ms = [clock] { return clock->elapsed() + 1; };
    }
    dock_btn = d_.mobile ? 56 : DOCK_BTN;
    // Runs started with either capture flag stay quiet: build() and connect_signals() skip the
    // offline report, level, honour, achievement, wave and save-error messages when this is set.
    // It has to be known before build() runs.
    capture_ = has_arg("--screenshot") || has_arg("--ability-video");
    build();
    // The HUD's pass of unhandled keys comes after the window service's.
    if (auto* mw = qobject_cast<MainWindow*>(parent)) {
        // The main window holds this handler and may call it after the HUD is gone. The guarded
        // pointer then reads null and the key counts as not handled.
        QPointer<HudScript> guard(this);
        mw->add_unhandled_key_handler([guard](QKeyEvent* e) { return guard && guard->handle_unhandled_key(e); });
    }
}

HudScript::~HudScript() {
    // The application outlives this widget, so the filter is taken off it first. Clearing the
    // connections here, before the members are destroyed, keeps a late game signal from running a
    // handler on a half-destroyed HUD.
    qApp->removeEventFilter(this);
    conns_.clear();
}

RegistrationDialog* HudScript::open_account_dialog() { return RegistrationDialog::open(this, _registration_client); }

// Offers the account dialog at most once per settings store. A linked profile, an earlier prompt
// or a pending registration ends it with false; otherwise the result tells whether a dialog really
// opened.
bool HudScript::run_account_prompt() {
    account_prompt_pending = false;
    services::Settings& st = d_.settings;
    if (st.get_bool(services::SettingsKeys::PROFILE_LAUNCHER_LINKED, false) ||
        st.get_bool(services::SettingsKeys::PROFILE_LAUNCHER_PROMPTED, false) ||
        (_registration_client && _registration_client->has_pending()))
        return false;
    // The mark is written and flushed before the dialog opens, so a run that ends while the dialog
    // is up does not prompt again at the next start.
    st.set_value(services::SettingsKeys::PROFILE_LAUNCHER_PROMPTED, true);
    st.flush();
    return open_account_dialog() != nullptr;
}

// Matches a whole argument exactly; a form such as "--probe=1" is not found by asking for
// "--probe".
bool HudScript::has_arg(std::string_view flag) const {
    return std::find(d_.user_args.begin(), d_.user_args.end(), flag) != d_.user_args.end();
}

// ---- building -------------------------------------------------------------

void HudScript::build() {
    // 1. The account client, a child for the whole run.
    RegistrationDeps account = d_.account;
    // The account client's own dependencies win; the HUD's market, settings and save are filled in
    // only where the caller left a gap. The save lambda keeps a plain pointer, so the save service
    // has to live as long as the client can call it.
    if (!account.market) account.market = d_.market;
    if (!account.settings) account.settings = &d_.settings;
    if (!account.write_save && d_.save) account.write_save = [save = d_.save] { return save->write_now(); };
    _registration_client = new RegistrationClient(std::move(account), this);
    if (d_.bug_report) {
        _bug_report_client = d_.bug_report;
    } else {
        // Without the program's client: one that keeps its picture in the
        // user folder and sends nothing.
        online::BugReportClient::Setup bug;
        bug.user_dir = d_.user_dir;
        _bug_report_client = new BugReportClient(std::move(bug), this);
    }
    // Only a failed log-out is told to the player. The message is passed as the hint and the toast
    // is marked important.
    connect(_registration_client, &RegistrationClient::logout_finished, this,
            [this](bool ok, const QString& message) {
                if (!ok) _add_toast("Log out failed", message.toStdString(), TOAST_TIME, true, true);
            });
    // 2. The whole surface takes the mouse; Space is taken before any control.
    qApp->installEventFilter(this);
    // 3. Fit to the window, and again at every resize of it.
    if (parentWidget()) parentWidget()->installEventFilter(this);
    // Most controls do not exist yet, which is why fit() and the place functions test their
    // pointers. This first call gives the HUD its size, and the second one further down places the
    // controls once they are built.
    fit();
    // 4. Title area, music toggle, update notice, start prompt, grip.
    _title = new QWidget(this);
    _title->setObjectName("TitleArea");
    // The title area only marks a region: with this attribute Qt delivers mouse events to the
    // widget beneath, so presses there still reach the HUD's own mouse handlers.
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    build_music_toggle();
    build_update_notice();
    _build_bottom_bar();
    build_start_prompt();
    _grip = new ResizeGrip([this] { return window() ? window()->size() : size(); },
                           [this](QSize s) {
                               if (d_.wm) d_.wm->resize_to(s);
                           },
                           this);
    _build_expanded_close();
    fit();
    // The clicks of the title area, the notice, the band and the dock.
    wire_controls();
    // 5. Stored pause and mute.
    d_.sim.set_paused(d_.settings.get_bool(K::SIM_PAUSED, false));
    // Pause and mute are restored from the settings before connect_signals() runs, so handlers
    // registered there do not see these two start-up changes.
    if (d_.master_mute) d_.master_mute(d_.settings.get_bool(K::AUDIO_MUTED, false));
    // 6. Buttons act on press, join the click group, refresh the band.
    wire_buttons();
    // The pass-through refresh waits for the next turn of the event loop, when the construction of
    // the HUD has finished. The guarded pointer covers a window service that is destroyed before
    // that turn comes.
    if (d_.wm) {
        QPointer<services::WindowManager> wm(d_.wm);
        QTimer::singleShot(0, this, [wm] {
            if (wm) wm->refresh_passthrough();
        });
    }
    // 7. Update notice and its 30-minute poll.
    if (d_.update) connect(d_.update, &UpdateClient::state_changed, this, &HudScript::_refresh_update_notice);
    update_poll_ = new QTimer(this);
    update_poll_->setObjectName("UpdatePoll");
    update_poll_->setInterval(UPDATE_POLL_MS);
    connect(update_poll_, &QTimer::timeout, this, [this] {
        if (d_.update) d_.update->check_for_updates(false);
    });
    update_poll_->start();
    // 8. Market status, once now.
    if (d_.market) {
        // The connection covers later changes only, so the status the client already holds is fed
        // through the same handler right after it.
        connect(d_.market, &MarketClient::status_changed, this, &HudScript::_on_market_status);
        _on_market_status(d_.market->status_message(), d_.market->status_detail());
    }
    // Deferred to the end of the frame: the information step and the account prompt.
    if (!capture_ && !has_arg("--probe") && !d_.sim.starter_selection_pending())
        QTimer::singleShot(0, this, [this] { _show_bug_report_hint(false); });
    // This flag is searched in command_line, while has_arg looks through user_args; the two lists
    // are separate members and a flag placed in the other one is not found.
    if (std::find(d_.command_line.begin(), d_.command_line.end(), "--account-switch") != d_.command_line.end())
        QTimer::singleShot(0, this, [this] {
            // A game restarted by an account log-out offers the account prompt.
            account_prompt_pending = true;
            _maybe_open_registration();
            account_prompt_pending = false;
        });
    // 9. The game's signals.
    connect_signals();
    // 10. Refresh and window mode.
    _refresh();
    // The signal reports later mode changes; the direct apply_mode() call below sets up the mode
    // that is already active.
    if (d_.wm) connect(d_.wm, &services::WindowManager::mode_changed, this, [this](int) { apply_mode(); });
    apply_mode();
    // 11. What happened while away.
    if (!capture_) {
        // A report finished before connect_signals() ran has sent its signal to nobody here, so
        // the stored one is read once. Its achievements and honour gain are announced from the
        // report for the same reason.
        const sim::StateJson report = d_.sim.last_offline_report();
        if (report.is_object() && !report.empty()) {
            _show_offline_report(report);
            for (const auto& id : sim::jr::list_or_empty(report, "achievements"))
                if (id.is_string()) _on_achievement(id.get<std::string>());
            // A report without "honor", or with 0, announces no title. The toast shows the present
            // total from economy(), not the amount gained while away.
            if (report_whole(report, "honor") > 0) {
                const auto eco = d_.sim.economy();
                _add_toast(eco.honor_title, "Honour %d — a new title", TOAST_TIME, false, true, {},
                           {int64_t(eco.honor)});
                if (d_.clan_ceremony) d_.clan_ceremony();
            }
        }
        if (d_.save && d_.save->aus_sicherung_geladen())
            _add_toast("Save restored from backup", "The main save file was damaged.", TOAST_TIME, true, true);
    }
}

void HudScript::build_music_toggle() {
    GlyphLook note;
    note.size = 20;
    note.opacity = 0.95;
    _music_button = new OutlinedButton(QStringLiteral("♫"), note, this);
    _music_button->setObjectName(services::WindowManager::MUSIC_TOGGLE);
    _music_button->setToolTip(tr("Sound on/off"));
    _music_button->setCursor(Qt::PointingHandCursor);
    _music_button->setFixedSize(28, 28);
    GlyphLook slash = note;
    slash.size = 25;
    slash.opacity = 1.0;
    // The slash is a child of the button and covers its full 28 by 28 area, so fit() moves only
    // the button and the slash follows. Showing or hiding it is left to apply_music_slash().
    _music_slash = new OutlinedGlyph(QStringLiteral("╱"), slash, _music_button);
    _music_slash->setObjectName("MusicSlash");
    _music_slash->setGeometry(0, 0, 28, 28);
    apply_music_slash();
}

void HudScript::build_update_notice() {
    _update_notice = new QFrame(this);
    _update_notice->setObjectName("UpdateNotice");
    _update_notice->setStyleSheet(
        "#UpdateNotice { background: #164b2b; border: 1px solid #54d579; border-radius: 7px; }"
        " QPushButton { color: #d9ffe2; background: #1f6b3d; border: 1px solid #54d579; border-radius: 4px;"
        " padding: 1px 8px; }"
        " QPushButton:disabled { color: #8fb79a; }"
        " QPushButton#UpdateCollapse { background: transparent; border: none; padding: 0; }");
    auto* row = new QHBoxLayout(_update_notice);
    row->setContentsMargins(7, 7, 7, 7);
    row->setSpacing(6);
    _update_label = new QLabel(_update_notice);
    _update_label->setObjectName("UpdateLabel");
    _update_label->setFont(view::BundledFont::font(13));
    _update_label->setStyleSheet("color: #d9ffe2;");
    row->addWidget(_update_label, 1);
    _update_now = new QPushButton(tr("Update now"), _update_notice);
    _update_now->setObjectName("UpdateNow");
    row->addWidget(_update_now);
    _update_website = new QPushButton(tr("Website"), _update_notice);
    _update_website->setObjectName("UpdateWebsite");
    row->addWidget(_update_website);
    _update_collapse = new QPushButton(QStringLiteral("●"), _update_notice);
    _update_collapse->setObjectName("UpdateCollapse");
    _update_collapse->setFlat(true);
    _update_collapse->setToolTip(tr("Collapse update notice"));
    _update_collapse->setFixedSize(18, 22);
    row->addWidget(_update_collapse);
    // Fixed policies keep the two buttons at their text width, so spare room in the row goes to
    // the label, which has the stretch factor 1.
    for (QPushButton* b : {_update_now, _update_website}) b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The notice starts hidden and _refresh_update_notice() shows it once an update has been seen.
    _update_notice->hide();
}

void HudScript::on_music_toggle() {
    // The present audibility is the new mute value: sound that can be heard is muted, and silence
    // clears the mute. The slash is then set from the state the audio service reports, not from an
    // assumed result.
    if (d_.audio) d_.audio->set_muted(sound_audible());
    apply_music_slash();
}

void HudScript::on_update_now() {
    // When update_now() returns false the website opens instead, so the button still leads
    // somewhere if the client cannot start the update itself.
    if (d_.update && !d_.update->update_now()) d_.update->open_website();
}

void HudScript::on_update_website() {
    if (d_.update) d_.update->open_website();
}

void HudScript::on_update_collapse() {
    _update_collapsed = !_update_collapsed;
    _update_label->setVisible(!_update_collapsed);
    _update_now->setVisible(!_update_collapsed);
    _update_website->setVisible(!_update_collapsed);
    // Collapsing changes both the minimum width and the size hint, so the notice has to be placed
    // again to stay against its right edge.
    place_update_notice();
}

void HudScript::wire_buttons() {
    // findChildren sees only the buttons that exist at this moment. build() therefore calls this
    // after its controls are made; a button created later has to get its filter and its click
    // group where it is created.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        b->installEventFilter(this);
        if (d_.wm) d_.wm->join_click_group(b);
    }
    if (d_.wm) {
        d_.wm->join_click_group(_grip);
        d_.wm->join_click_group(_expanded_catcher);
    }
    _grip->installEventFilter(this);
}

void HudScript::connect_signals() {
    sim::SimSignals& s = d_.sim.sim_signals();
    // Keeps each scoped connection in conns_, which is what holds the handlers registered; the
    // destructor drops them together.
    auto add = [this](sim::ScopedConnection c) { conns_.push_back(std::move(c)); };
    add(s.hero_power_attack.connect_scoped(
        [this](int64_t, const std::string&, int64_t, int64_t, int64_t) { _on_power_attack(); }));
    if (!capture_) {
        add(s.offline_progress_ready.connect_scoped([this](const sim::StateJson& r) { _show_offline_report(r); }));
        add(s.hero_leveled.connect_scoped([this](int64_t slot, int64_t level) { _on_player_level_up(slot, level); }));
        if (d_.save) {
            add(d_.save->schreibfehler_gemeldet.connect_scoped([this] { _on_save_error(); }));
            // Write errors counted before this connection was made would go untold, so a count
            // above 0 raises the band at once.
            if (d_.save->schreibfehler() > 0) _on_save_error();
        }
        add(s.honor_gained.connect_scoped([this](int64_t total) {
            _add_toast(d_.sim.economy().honor_title, "Honour %d — a new title", TOAST_TIME, false, true, {},
                       {total});
            if (d_.clan_ceremony) d_.clan_ceremony();
        }));
        add(s.achievement_unlocked.connect_scoped([this](const std::string& id) { _on_achievement(id); }));
        add(s.wave_cleared.connect_scoped([this](const std::string&, int64_t wave, double seconds, bool record) {
            // Rounding a NaN or infinite duration to an integer has no defined result, so such a
            // value is shown as 0 s. A finite 12.6 becomes 13.
            const int64_t secs = std::isfinite(seconds) ? int64_t(std::llround(seconds)) : 0;
            _add_toast("Wave %d cleared in %d s", record ? "New record" : "", TOAST_TIME, false, true, {wave, secs});
        }));
    }
    add(s.hero_power_ready.connect_scoped([this](int64_t) {
        if (d_.ping) d_.ping(0.12);
    }));
    add(s.hero_card_ready.connect_scoped([this](int64_t slot, int64_t pending) {
        // The signal carries only the slot, so the hero's name is looked up in the party. If no
        // party member holds that slot, no toast appears.
        for (const auto& h : d_.sim.party()) {
            if (h.slot == slot) {
                _add_toast(h.name, "%d card(s) waiting", TOAST_TIME, false, true, {}, {pending});
                return;
            }
        }
    }));
    add(s.loot_found.connect_scoped([this](int64_t grade, const std::string& kind) {
        const auto grades = d_.sim.loot_grade_names();
        // A grade outside the list of names gives an empty text instead of reading past its end;
        // the toast then shows the kind alone.
        const std::string g = grade >= 0 && grade < int64_t(grades.size()) ? grades[size_t(grade)] : std::string();
        // The toast's own ping is switched off by the last flag before the arguments, because the
        // "honor" sound played next already announces the find.
        _add_toast("%s %s", "new equipment found", TOAST_TIME, false, false, {g, kind_name(kind)});
        if (d_.play) d_.play("honor", 0.3);
    }));
    add(s.save_written.connect_scoped([this] {
        // frame() lowers this by dt, so the glow fades from 1.0 to 0 over one second of frame
        // time.
        _saved_glow = 1.0;
        update();
    }));
    add(s.gold_changed.connect_scoped([this](int64_t gold, int64_t delta) { _on_gold(gold, delta); }));
    add(s.danger_changed.connect_scoped([this](bool danger, double left) { _on_danger(danger, left); }));
    _hole_gefahr_nach();
    for (sim::Signal<>* sig : {&s.formation_changed})
        add(sig->connect_scoped([this] { _refresh(); }));
    add(s.wave_started.connect_scoped([this](const std::string&, int64_t, bool, int64_t) { _refresh(); }));
    add(s.equipment_upgraded.connect_scoped([this](const std::string&, int64_t) { _refresh(); }));
    add(s.hero_recruited.connect_scoped([this](int64_t, const std::string&) { _refresh(); }));
    add(s.hero_downed.connect_scoped([this](int64_t, double) { _refresh(); }));
    add(s.hero_revived.connect_scoped([this](int64_t) { _refresh(); }));
}

// ---- layout -----------------------------------------------------------------

void HudScript::fit() {
    // The HUD covers its parent exactly, and the positions below count from the resulting width
    // and height. Without a parent it keeps its own size.
    if (QWidget* p = parentWidget()) setGeometry(p->rect());
    const int w = width(), h = height();
    if (_title) {
        // The title area runs from 45 % of the height down to the control strip. With a height of
        // 400 it starts at y = 180; in a window too low for both, the max gives it height 0
        // instead of a negative one.
        const int top = int(std::lround(h * 0.45));
        _title->setGeometry(0, top, w, std::max(0, h - CTRL_H - top));
    }
    if (_music_button) _music_button->move(w - 20 - 28, h - 82 - 28);
    if (_grip) _grip->move(w - ResizeGrip::SIZE, h - ResizeGrip::SIZE);
    place_start_prompt();
    place_band();
    place_update_notice();
    // The hitbox overlay stays anchored to the window's four edges.
    if (_hitbox_ebene && window()) {
        // The overlay layer is a child of the window and not of the HUD, so it does not follow the
        // HUD's geometry and is resized here by hand, together with the overlay inside it.
        _hitbox_ebene->setGeometry(window()->rect());
        for (auto* o : _hitbox_ebene->findChildren<HitboxOverlay*>()) o->setGeometry(_hitbox_ebene->rect());
    }
    update();
}

void HudScript::place_update_notice() {
    if (!_update_notice) return;
    const bool wide = width() >= WIDE_MIN;
    const int left_off = _update_collapsed ? 36 : (wide ? 330 : 200);
    const int right = width() - 56;
    const int bottom = height() - (dock_btn + 34);
    const int need = _update_notice->sizeHint().width();
    // The notice ends 56 px from the right edge and grows to the left. The minimum is 330 - 56 =
    // 274 px in a wide window and 144 px in a narrow one; collapsed it is 36 - 56 = -20, so the
    // size hint alone decides. A longer translation widens the notice instead of being cut.
    const int w = std::max(left_off - 56, need);
    _update_notice->setGeometry(right - w, bottom - 40, w, 40);
}

void HudScript::apply_mode() {
    if (_title) _title->setVisible(true);
    const bool windowed = d_.wm && d_.wm->mode() == services::WindowManager::Mode::WINDOWED;
    // The grip is hidden in WINDOWED mode and on mobile. Without a window service the mode counts
    // as not windowed, so a desktop HUD then shows it.
    if (_grip) _grip->setVisible(!windowed && !d_.mobile);
    _shift_arena(0);
}

void HudScript::_shift_arena(int top_y) {
    QWidget* root = parentWidget();
    if (!root) return;
    // Arenas are found by object name, so a view named otherwise is not moved. Only y changes; x
    // stays as it was.
    for (QWidget* w : root->findChildren<QWidget*>("ArenaView")) w->move(w->x(), top_y);
}

// ---- start prompt, information step -------------------------------------------

void HudScript::place_start_prompt() {
    if (!_start_button) return;
    const QSize size = _start_button->size();
    _start_button->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void HudScript::show_start_prompt(bool show) {
    if (!_start_button) return;
    _start_button->setVisible(show);
    if (!show) return;
    _start_button->raise();
    QPointer<QPushButton> b(_start_button);
    // Focus is asked for in the next turn of the event loop, after the button has been shown. The
    // prompt may be hidden or destroyed by then, hence the guarded pointer and the visibility
    // test.
    QTimer::singleShot(0, this, [b] {
        if (b && b->isVisible()) b->setFocus();
    });
}

void HudScript::set_start_step(const std::string& step) {
    // The step is kept so that a language change can build the same prompt again. It is stored
    // even when the button does not exist.
    step_ = step;
    if (!_start_button) return;
    QStringList lines;
    QString tip;
    QSize size;
    if (step == "name") {
        lines = {tr("Please enter your name to start"), tr("Click here to open it")};
        tip = tr("Open the player name window");
        size = {320, 58};
    } else if (step == "fighter") {
        lines = {tr("Choose your first fighter to start"), tr("Click here to open it")};
        tip = tr("Open the fighter choice window");
        size = {320, 58};
    } else {
        lines = {tr("START NOW")};
        tip = tr("Enter a name and choose your fighter to start");
        size = {176, 48};
    }
    // 22 px where it fits; a longer line (a translation, the two-line steps)
    // steps the font down so that nothing is cut.
    int px = 22;
    const int room_w = size.width() - 20;
    const int room_h = size.height() - 6;
    // Both limits must hold: the widest line within the width and all lines together within the
    // height. For the 320 by 58 prompt that is 300 by 52, so two lines may each take 26 px of line
    // spacing. The loop ends at 10 px, which is then used even if the text is still too large.
    for (; px > 10; --px) {
        const QFontMetrics fm(view::BundledFont::font(px));
        int widest = 0;
        for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
        if (widest <= room_w && fm.lineSpacing() * int(lines.size()) <= room_h) break;
    }
    _start_button->setFont(view::BundledFont::font(px));
    _start_button->setText(lines.join('\n'));
    _start_button->setToolTip(tip);
    _start_button->setFixedSize(size);
    place_start_prompt();
}

// ---- toasts -------------------------------------------------------------------

void HudScript::_add_toast(const std::string& name_text, const std::string& hint, double, bool wichtig, bool ton,
                           TextArgs name_args, TextArgs hint_args) {
    const bool notifications = d_.settings.get_bool(K::UI_NOTIFICATIONS, true);
    // The log gets the English text with its numbers filled in.
    const std::string shown = d_.log_toast ? Texts::fill(name_text, name_args).value_or(name_text) : std::string();
    // The arguments are moved into the queue here, which is why the log text had to be filled in
    // before this call. name_args and hint_args must not be read after it.
    const auto result = queue_.add(name_text, hint, wichtig, notifications, std::move(name_args), std::move(hint_args));
    // A dropped toast changes nothing on screen and stays silent. A refreshed one, already in the
    // queue, only repaints; sound and log entry belong to the remaining results, so a repeated
    // message does not ping or fill the log each time.
    if (result == ToastQueue::Result::Dropped) return;
    if (result != ToastQueue::Result::Refreshed) {
        if (ton && d_.ping) d_.ping(0.2);
        if (d_.log_toast) d_.log_toast(shown);
    }
    update();
}

void HudScript::_add_notice(const QString& name, const QString& hint) {
    // The hint goes in as an argument: an address may hold a '%'.
    _add_toast(name.toStdString(), hint.isEmpty() ? std::string() : "%s", TOAST_TIME, false, true, {},
               {hint.toStdString()});
}

std::string HudScript::_toast_text(const HudToast& toast, const std::string& field) const {
    return ToastDrawing::_toast_text(toast, field == "hint");
}

void HudScript::_show_offline_report(const sim::StateJson& report) {
    // Reached from the signal and from build(). An absent or empty report shows nothing, and a
    // self-test run shows nothing either.
    if (!report.is_object() || report.empty() || has_arg("--selftest")) return;
    _refresh();
    // Counted seconds are split with whole division: 7384 s gives 7384 / 3600 = 2 h, and the
    // remaining 184 s give 3 min. Seconds left over are not shown.
    const int64_t secs = report_whole(report, "seconds_counted");
    // The yield as the name and the time away as the hint: the band's two
    // lines each fit the smallest window with the longest numbers.
    _add_toast("+%s Gold · %s foes", "While you were away: %dh %dmin", TOAST_TIME, false, false,
               {_thousands(report_whole(report, "gold")), _thousands(report_whole(report, "kills"))},
               {secs / 3600, (secs % 3600) / 60});
}

void HudScript::_on_player_level_up(int64_t, int64_t) {
    // The signal's slot and level are not used. The player level is the sum of the levels of all
    // equipment recipients, and each time it lands on a multiple of ten the toast is marked
    // important: 30 is, 31 is not. The test for sum > 0 keeps an empty list from counting as such
    // a multiple.
    int64_t sum = 0;
    for (const auto& h : d_.sim.equipment_recipients()) sum += h.level;
    _add_toast(tr("Level up").toStdString(), Texts::tr_fill("Player level %d", {sum}), TOAST_TIME,
               sum > 0 && sum % 10 == 0, false);
}

void HudScript::_on_achievement(const std::string& id) {
    const sim::Json rec = d_.sim.achievement(id);
    const sim::RewardRecord reward = d_.sim.reward_of(rec);
    std::string parts;
    // Adds one reward to the hint and skips amounts of 0 or less. Two spaces separate rewards, and
    // the first one gets no separator in front.
    auto part = [&](int64_t n, const char* what) {
        if (n <= 0) return;
        if (!parts.empty()) parts += "  ";
        parts += Texts::fill("+%s %s", {_compact(n), tr(what).toStdString()}).value_or("");
    };
    part(reward.gold, "Gold");
    part(reward.tamahagane, "Tamahagane");
    std::string hint = tr("Unlocked").toStdString();
    if (!parts.empty()) hint += "  ·  " + parts;
    std::string name = sim::jr::text_or(rec, "name", "");
    // An achievement whose record has no name is shown under its id, so the toast is not left
    // without a title.
    if (name.empty()) name = id;
    _add_toast(name, hint, TOAST_TIME, false, true);
}

void HudScript::_on_power_attack() {
    if (!d_.settings.get_bool(K::UI_GLOW, true)) return;
    _power_glow = POWER_GLOW_TIME;
    update();
}

void HudScript::_on_save_error() { raise_save_error_toast(); }

void HudScript::raise_save_error_toast() {
    if (!d_.save) return;
    // The problem is read when the toast is raised, so the text fits the save's present state and
    // not the one at the time of the first error.
    const SaveBand band = save_band(d_.save->problem());
    _add_toast(band.name, band.hint, TOAST_TIME * 2, true, true);
}

// ---- refresh and update notice ----------------------------------------------------

void HudScript::_on_market_status(const QString& message, const QString&) {
    // The comparison is with the untranslated English text, so the market client's message must
    // stay in that form; a translated or reworded message would no longer set the flag.
    if (d_.update) d_.update->set_ranking_update_required(message == QLatin1String("Update required"));
    _refresh_update_notice();
}

void HudScript::_refresh_update_notice() {
    if (!_update_notice || !d_.update) return;
    // The latch is only ever set here: once an update has been seen, the notice stays up even if a
    // later check reports none.
    if (d_.update->is_update_available()) _update_latched = true;
    _update_notice->setVisible(_update_latched);
    if (!_update_latched) return;
    const bool wide = width() >= WIDE_MIN;
    // In a window narrower than WIDE_MIN the label and the website button give way and only the
    // update button and the collapse dot remain. This is why a resize has to call this method as
    // well as fit().
    _update_label->setVisible(wide && !_update_collapsed);
    _update_website->setVisible(wide && !_update_collapsed);
    _update_now->setVisible(!_update_collapsed);
    std::string build;
    {
        const std::string v = d_.update->available_version();
        std::size_t a = v.find('.');
        std::size_t b = a == std::string::npos ? a : v.find('.', a + 1);
        if (b != std::string::npos) build = v.substr(b + 1, v.find('.', b + 1) - (b + 1));
    }
    _update_label->setText(QString::fromStdString(
        Texts::tr_fill("UPDATE %s · Build %s available", {std::string(UpdateClient::PUBLIC_VERSION), build})));
    const bool downloading = d_.update->state() == UpdateClient::State::downloading;
    _update_now->setText(downloading ? tr("Downloading update…") : tr("Update now"));
    // The button is locked while the download runs, so a second press cannot start another one,
    // and it is released when the state changes again.
    _update_now->setEnabled(!downloading);
    _update_notice->setToolTip(QString::fromLatin1(UpdateClient::WEBSITE_URL));
    place_update_notice();
}

// ---- per frame ------------------------------------------------------------------

bool HudScript::sound_audible() const {
    // Without an audio service the sound counts as audible, so no slash is drawn over the button.
    if (!d_.audio) return true;
    return !d_.audio->is_muted() && (d_.audio->channel_enabled("music") || d_.audio->channel_enabled("sfx"));
}

void HudScript::apply_music_slash() {
    if (_music_slash) _music_slash->setVisible(!sound_audible());
}

void HudScript::frame(double dt) {
    // A negative or NaN step would spoil the timers and glows that add or subtract it, and a NaN
    // would stay in them for good. Such a frame counts as taking no time.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // The account client's resend of a pending profile.
    if (_registration_client) _registration_client->frame(dt);
    // 1. The sound button.
    apply_music_slash();
    // 2. The performance readout.
    _update_performance(dt);
    // 3.-4. Dock badges every 0.18 s, the add-fighter pulse.
    dock_badge_tick(dt);
    step_add_fighter_pulse(dt);
    // 5. The shown toast.
    if (queue_.age(dt)) update();
    // 6.-7. Save glow and power glow.
    if (_saved_glow > 0) {
        _saved_glow = std::max(0.0, _saved_glow - dt);
        update();
    }
    if (_power_glow > 0) {
        _power_glow = std::max(0.0, _power_glow - dt);
        update();
    }
    // 8. The danger pulse.
    if (_danger && d_.settings.get_bool(K::UI_GLOW, true)) {
        // The phase simply grows while danger lasts and the glow setting is on; the setting is
        // read each frame, so switching it off stops the pulse at once.
        _danger_pulse += dt * 3.4;
        update();
    }
    if (auto* overlay = _hitbox_ebene ? _hitbox_ebene->findChild<HitboxOverlay*>() : nullptr) overlay->tick(dt);
}

namespace {

// Counts the paint events the application delivers; installed while the
// readout shows (Qt has no draw-call counter).
class PaintCounter : public QObject {
public:
    using QObject::QObject;
    int64_t count = 0;

protected:
    // Returning false leaves every event to its receiver; the counter only watches.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

}  // namespace

void HudScript::_update_performance(double dt) {
    const bool mode = d_.settings.get_bool(K::UI_PERFORMANCE_MODE, false);
    // The setting is polled each frame, but the costly part runs only when it differs from the
    // applied state. A change made anywhere in the program therefore takes effect at the next
    // frame without a signal.
    if (mode != _performance_mode) {
        _performance_mode = mode;
        text_.performance_mode = mode;
        // Performance mode caps the frame rate at 20 and drops outlines and shadows; leaving it
        // restores the default cap and the values 6 and {1, 2}. Those values have to match the
        // look the glyphs normally have.
        if (frame_cap_hook_) frame_cap_hook_(mode ? 20 : default_frame_cap_);
        if (auto* b = dynamic_cast<OutlinedButton*>(_music_button)) {
            b->look.outline = mode ? 0 : 6;
            b->look.shadow = mode ? view::Vec2{0, 0} : view::Vec2{1, 2};
            b->update();
        }
        if (_music_slash) {
            _music_slash->look.outline = mode ? 0 : 6;
            _music_slash->look.shadow = mode ? view::Vec2{0, 0} : view::Vec2{1, 2};
            _music_slash->update();
        }
        update();
    }
    // The paint events since the last frame, counted only while the readout shows.
    if (_performance_visible && !paint_counter_ && qApp) {
        paint_counter_ = new PaintCounter(this);
        qApp->installEventFilter(paint_counter_);
        // A new counter starts at 0, so the remembered total must start there too; an old total
        // would make the first difference negative.
        paints_seen_ = 0;
    } else if (!_performance_visible && paint_counter_) {
        if (qApp) qApp->removeEventFilter(paint_counter_);
        delete paint_counter_;
        paint_counter_ = nullptr;
    }
    if (auto* counter = static_cast<PaintCounter*>(paint_counter_)) {
        // The counter only grows, so one frame's paints are the difference of two readings: 130
        // now and 118 before give 12.
        last_frame_paints_ = counter->count - paints_seen_;
        paints_seen_ = counter->count;
    }
    perf_time_ += dt;
    ++perf_frames_;
    perf_left_ -= dt;
    if (perf_left_ > 0) return;
    perf_left_ = PERFORMANCE_SAMPLE;
    // The rate is an average over the whole sample, not the speed of the last frame: 10 frames in
    // 0.5 s give 20 FPS and 50 ms. The floor of 1 keeps the division below finite, so the readout
    // never shows more than 1000 ms.
    const double fps = std::max(1.0, perf_time_ > 0 ? perf_frames_ / perf_time_ : 1.0);
    perf_time_ = 0;
    perf_frames_ = 0;
    const double ms = 1000.0 / fps;
    double store_mib = 0.0;
    if (QWidget* main = window(); main && main->backingStore()) {
        // The backing store reports its size in logical pixels, so the device ratio is applied
        // before counting 4 bytes per pixel. A 960 by 540 window at ratio 2 has 1920 by 1080
        // pixels, about 7.9 MiB.
        const QSize px = main->backingStore()->size() * main->devicePixelRatioF();
        store_mib = double(px.width()) * double(px.height()) * 4.0 / 1048576.0;
    }
    _performance_text = Texts::fill("FPS %d  %.1f ms", {int64_t(std::llround(fps)), ms}).value_or("") + "\n" +
                        Texts::fill("Paints %d  Store %.1f MiB", {last_frame_paints_, store_mib}).value_or("");
    // Each sample slower than 50 ms adds 0.25 and a single faster one resets the sum, so 40 slow
    // samples in a row are needed to reach 10. Performance mode is left out because its cap of 20
    // frames sits at that very limit.
    slow_time_ = (!_performance_mode && ms > 50) ? slow_time_ + 0.25 : 0.0;
    if (slow_time_ >= 10 && !d_.settings.get_bool(K::UI_PERFORMANCE_HINT_SEEN, false)) {
        // The hint is marked as seen and flushed before it is shown, so it appears once per
        // settings store.
        d_.settings.set_value(K::UI_PERFORMANCE_HINT_SEEN, true);
        d_.settings.flush();
        _add_toast("Performance mode?", "Enable it in Settings; F8 shows details", 7.0, true, false);
    }
    if (_performance_visible) update();
}

// ---- drawing ----------------------------------------------------------------------

namespace {
namespace panel {
double _txt(view::Canvas& canvas, view::Vec2 pos, const std::string& line, const view::TextStyle& style);
}

// The performance panel's one text routine: one line in the panel's look;
// returns the line's measured width.
double panel::_txt(view::Canvas& canvas, view::Vec2 pos, const std::string& line, const view::TextStyle& style) {
    canvas.text(pos, line, style);
    return canvas.text_width(line, style.size);
}
}  // namespace

void HudScript::draw_performance(view::Canvas& canvas) {
    if (!_performance_visible) return;
    // One text call per line (a canvas text is a single line), the panel as
    // wide as the longer line needs, so nothing is cut at its edge.
    constexpr double SIZE = 13;
    constexpr double LINE = 16;
    std::vector<std::string> lines;
    // Splits at line breaks; the piece after the last break is added before the loop ends, so an
    // empty text still gives one empty line.
    for (size_t at = 0;;) {
        const size_t end = _performance_text.find('\n', at);
        lines.push_back(_performance_text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    double widest = 162;
    for (const std::string& l : lines) widest = std::max(widest, std::ceil(canvas.text_width(l, SIZE)));
    // Text starts at x = 15, which leaves 7 px on both sides and explains the + 14. Two lines need
    // 15 + 32 - 7 = 40 px, just the minimum height; a third would make it 56.
    const view::Rect panel{8, 8, widest + 14, std::max(40.0, 15 + LINE * double(lines.size()) - 7)};
    canvas.rect(panel, Color{0.025, 0.02, 0.018, 0.92});
    canvas.rect_outline(panel, C_GOLD.scaled(0.75), 1);
    view::TextStyle st;
    st.size = SIZE;
    st.color = C_GOLD;
    st.width = widest;
    // The local rectangle is also called panel. Before "::" C++ looks only for namespaces and
    // types, so the call still reaches panel::_txt.
    for (size_t i = 0; i < lines.size(); ++i) panel::_txt(canvas, {15, 23 + LINE * double(i)}, lines[i], st);
}

// ---- input ------------------------------------------------------------------------

bool HudScript::event(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        if (_music_button) _music_button->setToolTip(tr("Sound on/off"));
        if (_update_website) _update_website->setText(tr("Website"));
        if (_update_collapse) _update_collapse->setToolTip(tr("Collapse update notice"));
        // The method gets step_ itself by reference; assigning it to itself changes nothing, and
        // the prompt is written again in the new language. The update button and label are renewed
        // by _refresh_update_notice() below, which is why they are not set here.
        set_start_step(step_);
        retranslate_dock();
        _refresh();
        _refresh_update_notice();
    }
    return QWidget::event(e);
}

bool HudScript::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    // Space never reaches a control of the main window.
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(watched);
        // The key is seen at the native window object first; that is no QWidget, so the cast gives
        // null and the event goes on. Dialogs with a window of their own keep their Space key, so
        // text can be typed there.
        if (k->key() == Qt::Key_Space && w && w->window() == window()) {
            // Held down, the key repeats its press events; only the first one releases the powers,
            // but the repeats are swallowed too.
            if (t == QEvent::KeyPress && !k->isAutoRepeat()) d_.sim.release_all_power();
            // Both steps are needed. Qt offers a key that was not accepted to the parent widget
            // next, which would bring the same press through this filter again and release the
            // powers once per level.
            e->accept();
            return true;
        }
        return false;
    }
    // The filter sees every event of the application; beyond the keys only
    // these concern it, and the many others (paints, timers, posted calls)
    // pass at once.
    switch (t) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        break;
    default:
        return false;
    }
    if (watched == parentWidget() && t == QEvent::Resize) {
        fit();
        // Crossing WIDE_MIN changes which parts of the notice are visible, and fit() only moves
        // it.
        _refresh_update_notice();
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    // Events of widgets outside the HUD end here. The grip is named separately so that it passes
    // the test even where isAncestorOf does not cover it.
    if (!w || (w != _grip && !isAncestorOf(w))) return false;
    if ((t == QEvent::Show || t == QEvent::Hide) && d_.wm) d_.wm->refresh_passthrough();
    if (watched == _add_fighter_layer && t == QEvent::Resize) {
        _layout_add_fighter_slots();
        return false;
    }
    // The Party & goals catcher: a left press anywhere closes the view.
    if (watched == _expanded_catcher && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) _set_expanded(false);
        e->accept();
        return true;
    }
    // Focus in and out of the dock's icon buttons drive the focus hint.
    if ((t == QEvent::FocusIn || t == QEvent::FocusOut) && w->property(DockButton::TAG_FOCUS_HINT).toBool()) {
        if (t == QEvent::FocusIn) _dock_focus_show(qobject_cast<QAbstractButton*>(w));
        if (t == QEvent::FocusOut) {
            QPointer<HudScript> self(this);
            // At FocusOut the next focus owner is not settled. Asking one turn later lets the
            // focus move from one dock button to another without the hint being hidden in between.
            QTimer::singleShot(0, this, [self] {
                if (!self) return;
                QWidget* f = QApplication::focusWidget();
                if (!f || !f->property(DockButton::TAG_FOCUS_HINT).toBool()) self->_dock_focus_hide();
            });
        }
    }
    // The HUD's buttons act when the button goes down.
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        auto* m = static_cast<QMouseEvent*>(e);
        if (b && m->button() == Qt::LeftButton) {
            _dock_mouse_focus_clear(m, b);
            // Swallowing the press keeps Qt's own button handling from starting, so no second
            // action follows on release. A double click is treated the same way, so two quick
            // presses count as two.
            return true;
        }
    }
    return false;
}

bool HudScript::handle_unhandled_key(QKeyEvent* k) {
    if (k->type() != QEvent::KeyPress) return false;
    // Auto-repeat is excluded so that holding F8 or F9 does not flip the display on and off.
    if (k->key() == Qt::Key_F8 && !k->isAutoRepeat()) {
        _performance_visible = !_performance_visible;
        update();
        return true;
    }
    if (k->key() == Qt::Key_F9 && !k->isAutoRepeat()) {
        toggle_hitboxen();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        // Escape first closes the expanded view; only when that is shut does it shrink the window
        // to the small preset. The key counts as handled in both cases.
        if (_expanded_open) {
            _set_expanded(false);
        } else if (d_.wm) {
            d_.wm->set_size_preset(services::SizePreset::SMALL);
        }
        return true;
    }
    // A navigation key with nothing focused gives the Heroes button the focus.
    static constexpr int NAV[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Tab, Qt::Key_Backtab};
    // Once something has the focus, these keys are left to Qt's own navigation. If the "_roster"
    // button is absent or hidden, the key is reported as unhandled.
    if (std::find(std::begin(NAV), std::end(NAV), k->key()) != std::end(NAV) && !window()->focusWidget()) {
        const auto it = _buttons.find("_roster");
        if (it != _buttons.end() && it->second && it->second->isVisible()) {
            it->second->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void HudScript::toggle_hitboxen() {
    if (_hitbox_ebene) {
        // The layer is deleted, not hidden. The pointer is not reset by hand, so it must be one
        // that empties itself when its object dies, as QPointer does; a raw pointer would dangle
        // and break the next toggle and fit().
        delete _hitbox_ebene.data();
        update();
        return;
    }
    QWidget* main = window();
    auto* layer = new QWidget(main);
    layer->setObjectName("HitboxOverlay");
    DrawLayer::mark(layer, DrawLayer::HITBOX_OVERLAY);
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    layer->setAttribute(Qt::WA_NoSystemBackground);
    layer->setGeometry(main->rect());
    auto* overlay = new HitboxOverlay(main, layer);
    overlay->setGeometry(layer->rect());
    // As a child of the main window the layer would outlive the HUD, so the HUD's end deletes it.
    // The layer is also the context of the connection: if it dies first, the connection goes with
    // it and nothing is deleted twice.
    connect(this, &QObject::destroyed, layer, [layer] { delete layer; });
    layer->show();
    overlay->show();
    layer->raise();
    _hitbox_ebene = layer;
}

void HudScript::handle_mouse(QMouseEvent* m) {
    const QPoint screen = m->globalPosition().toPoint();
    switch (m->type()) {
        case QEvent::MouseButtonPress:
            if (m->button() == Qt::LeftButton) {
                // A press only remembers the point in screen coordinates. Window coordinates would
                // not do, since the window itself moves under the mouse during a drag.
                _zieh_start = screen;
                _zieht = false;
                _maus_unten = true;
            } else if (m->button() == Qt::RightButton) {
                ++context_menus_opened;
                _open_context_menu(mapTo(window(), m->position().toPoint()));
            }
            break;
        case QEvent::MouseMove:
            if (_maus_unten && (m->buttons() & Qt::LeftButton)) {
                const QPoint d = screen - _zieh_start;
                // Small movements within the threshold still count as a click. Once the threshold
                // is passed, the drag begins from the point of the press, so the distance already
                // covered is not lost.
                if (!_zieht && std::hypot(double(d.x()), double(d.y())) > ZIEH_SCHWELLE) {
                    _zieht = true;
                    if (d_.wm) d_.wm->begin_drag(_zieh_start);
                }
                if (_zieht && d_.wm) d_.wm->update_drag(screen);
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m->button() == Qt::LeftButton) {
                // end_drag() is called only if a drag really began; a plain click just clears the
                // state.
                if (_zieht && d_.wm) d_.wm->end_drag();
                _zieh_start = QPoint(-1, -1);
                _zieht = false;
                _maus_unten = false;
            }
            break;
        default: break;
    }
    // The arena gets the event in every case, also during a drag or after a right click, since the
    // HUD lies on top and receives the mouse in its place.
    forward_to_arena(m);
}

void HudScript::forward_to_arena(QMouseEvent* m) {
    QWidget* arena = d_.arena;
    if (!arena) return;
    const QPointF local = arena->mapFromGlobal(m->globalPosition());
    // The copy carries the position in the arena's own coordinates. sendEvent delivers it before
    // returning, so an object on the stack is enough; whether the arena accepts the copy has no
    // effect on the original.
    QMouseEvent copy(m->type(), local, m->scenePosition(), m->globalPosition(), m->button(), m->buttons(),
                     m->modifiers(), m->pointingDevice());
    QCoreApplication::sendEvent(arena, &copy);
}

void HudScript::mousePressEvent(QMouseEvent* e) {
    handle_mouse(e);
    e->accept();
}
void HudScript::mouseMoveEvent(QMouseEvent* e) {
    handle_mouse(e);
    e->accept();
}
void HudScript::mouseReleaseEvent(QMouseEvent* e) {
    handle_mouse(e);
    e->accept();
}
void HudScript::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends a double click in place of the second press. It goes to the arena only, so it
    // starts no drag and opens no second context menu.
    forward_to_arena(e);
    e->accept();
}

}  // namespace qv::ui
