// HudScript: the interface object over the battle view in the main window.
// It covers the whole window on the HUD's drawing layer, takes the mouse
// events of its surface (a drag past ZIEH_SCHWELLE moves the companion
// window, a right press opens the context menu) and hands each on to the
// battle view, eats every Space event of the main window (releasing the
// charged power strikes), serves F8, F9 and Esc after the window service,
// raises the toasts of the game, the save and the online services, and
// carries the title area, the music toggle, the update notice, the resize
// grip and the hitbox overlay switch.
//
// Every HUD keeps its own state, so several can exist at once (the
// self-checks make their own). Its connections to the game are scoped and
// end with it.
#pragma once

#include "ui/account/registration_client.h"
#include "ui/account/registration_dialog.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>
#include <span>
#include <string_view>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "services/save_game.h"
#include "sim/signal.h"
#include "sim/snapshot_records.h"
#include "view/canvas.h"
#include "ui/hud/hud_menus.h"
#include "ui/hud/kept_look.h"
#include "ui/frame/menu_row.h"
#include "ui/hud/upgrades_pages.h"
#include "ui/frame/texts.h"
#include "ui/frame/palette.h"
#include "ui/hud/toast_drawing.h"
#include "ui/hud/toast_queue.h"
#include "view/drawn_text.h"

namespace qv::audio {
class Audio;
}
namespace qv::services {
class Settings;
class WindowManager;
}  // namespace qv::services
namespace qv::view {
class SimPort;
}
namespace qv::online {
class BugReportClient;
class MarketClient;
}
namespace qv::online {
class UpdateClient;
}

namespace qv::ui {

class DockButton;
class HitboxOverlay;
using MarketClient = online::MarketClient;
class MenuPanel;
struct DockOpenResult;
class OutlinedGlyph;
class ResizeGrip;
using BugReportClient = online::BugReportClient;
using UpdateClient = online::UpdateClient;

class HudScript : public QWidget {
    Q_OBJECT
    friend struct HudScriptProbe;

public:
    // ---- layout constants (px)
    static constexpr int CTRL_H = 22;
    static constexpr int EDGE_PAD = 6;
    static constexpr int SLOT_W = 44;
    static constexpr int MENU_BTN = 32;
    static constexpr int DOCK_BTN = 36;
    static constexpr int ZIEH_SCHWELLE = 6;
    static constexpr int UPDATE_POLL_MS = 1'800'000;
    static constexpr int WIDE_MIN = 700;
    // ---- toasts
    static constexpr int TOAST_NAME_SIZE = ToastDrawing::TOAST_NAME_SIZE;
    static constexpr int TOAST_HINT_SIZE = ToastDrawing::TOAST_HINT_SIZE;
    static constexpr double TOAST_W_MIN = ToastDrawing::TOAST_W_MIN;
    static constexpr double TOAST_TIME = ToastQueue::TOAST_TIME;
    static constexpr double POWER_GLOW_TIME = 0.65;
    static constexpr double PERFORMANCE_SAMPLE = 0.25;

    struct Deps {
        Deps(view::SimPort& port, services::Settings& store) : sim(port), settings(store) {}
        view::SimPort& sim;
        services::Settings& settings;
        services::SaveGame* save = nullptr;
        services::WindowManager* wm = nullptr;
        audio::Audio* audio = nullptr;
        UpdateClient* update = nullptr;
        MarketClient* market = nullptr;
        std::vector<std::string> user_args;     // the run's user arguments
        std::vector<std::string> command_line;  // the whole command line (the restart marker)
        bool mobile = false;
        // Milliseconds since program start, the clock of the shared strip values.
        std::function<int64_t()> now_ms;
        // The shared values of the battle view's status strip and the toast.
        std::function<StripShare()> read_strip;
        std::function<void(const StripShare&)> write_strip;
        // Sounds of the sound service: the notice ping (gain) and a keyed sound.
        std::function<void(double)> ping;
        std::function<void(const std::string&, double)> play;
        // Applies the stored mute to the master output.
        std::function<void(bool)> master_mute;
        // The clan crest ceremony over the HUD's window.
        std::function<void()> clan_ceremony;
        // The clan crest view without the ceremony (the upgrades menu's row).
        std::function<void()> clan_view;
        // The beta hint and bug-report picture; the HUD makes a stand-in without one.
        BugReportClient* bug_report = nullptr;
        // Opens the launcher account dialog (the account prompt and its row).
        std::function<void()> open_account;
        // The user data folder (bug-report picture; screenshots without a
        // Pictures folder) and the Pictures folder ("": the system's).
        std::filesystem::path user_dir;
        std::filesystem::path pictures_dir;
        // Told the name of every toast raised anew (the program's info log).
        std::function<void(const std::string&)> log_toast;
        // The battle view, which receives every mouse event of the HUD surface.
        QPointer<QWidget> arena;
        // What the account client needs beyond the HUD's own services (its
        // market client, settings and save are taken from above when unset).
        RegistrationDeps account;
    };

    explicit HudScript(Deps deps, QWidget* parent = nullptr);
    ~HudScript() override;

    // ---- the launcher account
    RegistrationClient* registration_client() const { return _registration_client; }
    // The account dialog (the settings row "Connect account"): the open one
    // raised, or a new one.
    RegistrationDialog* open_account_dialog();
    // The automatic prompt: opens the dialog only when the account is neither
    // linked nor prompted and no profile waits; marks it prompted (written)
    // first, so it comes once. Whether it opened.
    bool run_account_prompt();
    bool account_prompt_requested() const { return account_prompt_pending; }

    // ---- start prompt and information step (the start-up's contract)
    void show_start_prompt(bool show);
    void set_start_step(const std::string& step);
    const std::string& start_step() const { return step_; }
    QPushButton* start_prompt() const { return _start_button; }
    bool _show_bug_report_hint(bool exit_after);

    // ---- bottom band: dock, heal row, add-fighter slots (hud_dock.cpp)
    static constexpr double EXPANDED_MIN_H = 260.0;
    static constexpr double DOCK_BADGE_SECONDS = 0.18;
    static constexpr int BAND_H = 118;
    static constexpr const char* C_GOLD_HEX = palette::GOLD;
    static constexpr const char* C_DIM_HEX = palette::DIM;
    struct Symbol {
        const char* button;
        const char* icon;
    };
    static constexpr Symbol KNOPF_SYMBOLE[] = {{"_heal", "heal"}, {"_heal1", "hero"}, {"_revive", "recruit"}};
    // A dock label's window lookup word ("Heroes" -> "roster_window").
    static std::string dock_search_word(const std::string& label);
    // A dock icon id's label ("formation" -> "Menu").
    static std::string dock_label_of_icon(const std::string& icon_id);
    // The add-fighter slot size and left edges for a band width.
    static int add_slot_size(int band_width) { return band_width < 650 ? 32 : 44; }
    static int add_slot_x(int band_width, int i) { return 16 + i * (add_slot_size(band_width) + 8); }
    // The slots' top, measured from the band's top: 34 px, or higher where the
    // grown stage's status text would lie under them (negative: above the band).
    static int add_slot_y(int hud_w, int hud_h, int band_h, bool mobile);

    using Opener = std::function<QWidget*()>;
    void _refresh_buttons(int64_t gold);
    // The badge of an icon button, or null.
    QWidget* dock_badge(const std::string& key) const;

    // ---- drawing (hud_drawing.cpp)
    static constexpr int KIRI_FONT_SIZE = 13;
    static constexpr double KIRI_H = 20.0;
    // Where the frame cap goes when the performance mode changes: 20 with it
    // on, else `default_cap` (the main loop's timer).
    void set_frame_cap_hook(std::function<void(int)> hook, int default_cap = 30) {
        frame_cap_hook_ = std::move(hook);
        default_frame_cap_ = default_cap;
    }
    // The readout's second line: paint events of the last frame and the
    // main window's backing store in MiB.
    int64_t last_frame_paints() const { return last_frame_paints_; }
    static std::string loot_badge_text(int64_t count) { return count > 9 ? "9+" : std::to_string(count); }
    // The width of a text of figures (digits, separators, spaces, "/") as
    // `canvas` measures it whole, from the widths of its characters.
    static double figures_width(view::Canvas& canvas, const std::string& text, double size);
    QRect kiri_marke_rect() const;

    // ---- menus (hud_menus.cpp)
    QWidget* _open_menu_at_button();
    // Invokable: the header's System button reaches the HUD by name only.
    Q_INVOKABLE QWidget* _open_settings_at_button();
    // A toast raised from outside the HUD (the windows' header): the name is a
    // catalogue text, the hint is shown as given.
    Q_INVOKABLE void _add_notice(const QString& name, const QString& hint);
    BugReportClient* bug_report_client() const { return _bug_report_client; }

    // ---- upgrades pages (hud_pages.cpp)
    static constexpr int PAGE_COUNT = UpgradesPages::PAGE_COUNT;
    static constexpr auto PAGE_NAMES = UpgradesPages::PAGE_NAMES;
    std::vector<PageEntry> _page_entries() const { return UpgradesPages::entries(_page, d_.sim); }
    void _on_slot(int index);

    // ---- toasts and number texts
    void _add_toast(const std::string& name_text, const std::string& hint, double life = TOAST_TIME,
                    bool wichtig = false, bool ton = true, TextArgs name_args = {}, TextArgs hint_args = {});
    std::string _toast_text(const HudToast& toast, const std::string& field) const;
    static double toast_breite(view::Canvas& canvas, const std::string& name, const std::string& hint) {
        return ToastDrawing::toast_breite(canvas, name, hint);
    }
    static std::string tausender(int64_t n, std::string_view sep = "") { return Texts::tausender(n, sep); }
    static std::string _sep() { return Texts::_sep(); }
    static std::string prozent(double fraction) { return Texts::prozent(fraction); }
    ToastQueue& toast_queue() { return queue_; }
    // The save-problem toast of a problem.
    struct SaveBand {
        const char* name;
        const char* hint;
    };
    static SaveBand save_band(services::SaveGame::Problem problem);

    // ---- refresh, pages and menus
    void _refresh();
    void _next_page();
    MenuRows _hub_rows() const;
    MenuRows _menu_rows();
    MenuRows _settings_rows() const;
    MenuRows _chronicle_rows() const;
    void _on_menu_pick(const std::string& id);
    void _hole_gefahr_nach();

    // ---- frame
    // The per-frame update with the frame time.
    void frame(double dt);
    bool hitboxen_an() const { return _hitbox_ebene != nullptr; }
    void toggle_hitboxen();
    // The keys no control took (after the window service's pass); true when used.
    bool handle_unhandled_key(QKeyEvent* event);
    // A mouse event of the HUD surface: the HUD's own handling, then the arena.
    void handle_mouse(QMouseEvent* event);
    bool sound_audible() const;
    bool capture_run() const { return capture_; }

    // ---- hooks
    // Called with every click-log line the dock writes (tests, info log).
    std::function<void(const std::string& label, const DockOpenResult&)> on_dock_logged;
    // Called with each screenshot written (its path; "" for a failure).
    std::function<void(const std::string& path)> on_screenshot;

    // ---- state the program's self-checks read and set
    std::map<std::string, QAbstractButton*> _buttons;
    QWidget* _title = nullptr;
    QWidget* _bar = nullptr;
    QLabel* _gold = nullptr;
    int _page = 0;
    bool _danger = false;
    std::vector<HudToast>& _toasts;
    int& _toasts_hidden;
    std::vector<view::DrawnTextLine>& letzte_zeilen;

Q_SIGNALS:
    void start_requested();
    void information_closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // ---- bottom band: dock, heal row, add-fighter slots (hud_dock.cpp)
    void _dock_open(const std::string& label, Opener opener);
    QWidget* _open_dock_window(const std::string& label) const;
    // A shown window (or a window-like child of the main window) with its
    // kind, object name and title in lower case, as the dock's lookup reads them.
    struct ShownWindow {
        QWidget* widget;
        QString kind, name, title;
    };
    std::vector<ShownWindow> _shown_windows() const;
    static QWidget* _open_dock_window(const std::string& label, const std::vector<ShownWindow>& shown);
    void _refresh_dock_open_state();
    QWidget* _open_inventory_from_dock();
    int64_t _erster_ausgefallener() const;
    // The heal row's icons over its buttons, each kept as the pictures of
    // its strokes while its place and enabling stay.
    void _draw_slot_icons(QPainter& p, view::Canvas& canvas);
    struct SlotIcon {
        double x = 0, y = 0;
        bool enabled = false;
        qreal ratio = 1.0;
        bool operator==(const SlotIcon&) const = default;
    };
    std::array<KeptLook, std::size(KNOPF_SYMBOLE)> _slot_icons_kept;
    std::array<std::optional<SlotIcon>, std::size(KNOPF_SYMBOLE)> _slot_icons_drawn;
    int64_t _next_recruit_cost() const;
    void _refresh_add_fighter_slots(int64_t gold);
    void _layout_add_fighter_slots();
    void _hide_add_slots();
    void _open_add_fighter();
    void _set_expanded(bool opened);
    bool _ausgeklappt() const;
    void _draw_dock_fade(view::Canvas& canvas);
    QRect dock_safe_rect_screen() const;
    void _dock_focus_show(QAbstractButton* button);
    void _dock_focus_hide();
    // The hover recovery of every HUD button at a left press; true when it fired the press.
    bool _dock_mouse_focus_clear(QMouseEvent* event, QAbstractButton* button);

    // ---- drawing (hud_drawing.cpp)
    void _build_loot_badge();
    void _refresh_loot_badge();
    // One frame of dt seconds: the performance setting, the frame-rate
    // sample every 0.25 s and the slow-frame hint.
    void _update_performance(double dt);
    QLabel* _loot_badge = nullptr;
    // The count and the bag button's width the badge was last set for (it
    // is refreshed in every paint; these are all its text and place read).
    std::pair<int64_t, int> _loot_badge_for{-1, -1};
    double _party_hp_y(double bar_h) const;
    // The party health readout: where it stands and what it shows (none
    // while it has no room), and its drawing steps.
    struct HealthLine {
        std::string text;
        double tw = 0, x = 0, y = 0, frac = 0, outline = 0;
        bool operator==(const HealthLine&) const = default;
        std::vector<std::function<void(view::Canvas&)>> steps() const;
    };
    // `pass`: in the HUD's drawing pass (a QtCanvas), whose measures are kept.
    std::optional<HealthLine> _health_line(view::Canvas& canvas, bool pass);
    void _draw_party_hp(view::Canvas& canvas);
    // The readout in the HUD's pass, from kept pictures while it stays.
    void _paint_party_hp(QPainter& p);
    // The figures mostly hold for 1 to 8 frames (3 most often): their
    // pictures are made only once they have held for four, since drawing
    // them from the canvas's kept numbers costs little more than copying
    // and far less than making the pictures.
    KeptLook _health_kept{4};
    std::optional<HealthLine> _health_kept_line;
    std::pair<std::string, double> _health_measured;  // the last figures and their width
    void _draw_expanded(view::Canvas& canvas);
    void _draw_party_row(view::Canvas& canvas, const view::Rect& rect, const sim::PartySnapshot& hero);
    void _draw_goal_row(view::Canvas& canvas, const view::Rect& rect, const sim::GoalEntry& goal);
    void _draw_glows(view::Canvas& canvas);
    std::string _kopf_stufe(const sim::WorldSnapshot& world) const;

    // ---- menus (hud_menus.cpp)
    // The start prompt at the HUD's middle.
    void place_start_prompt();
    // The F8 readout, one line under the other in a panel that fits them.
    void draw_performance(view::Canvas& canvas);
    void _open_submenu(bool settings);
    MenuPanel* _open_context_menu(QPoint position);
    QPointer<MenuPanel> _offenes_menu;
    std::string _offenes_menu_von;
    std::vector<PageEntry> _menu_loot;
    MenuState menu_state() const;
    MenuRows _context_rows() const;
    void _on_volume_adjust(const std::string& id, double value, bool commit);
    void _save_screenshot();
    void _open_bug_report();
    void _maybe_open_registration();
    void _open_registration();
    void _confirm_logout();
    void _quit();
    void _finish_quit();
    void switch_language();

    // ---- upgrades pages (hud_pages.cpp)
    void _on_loot_entry(const PageEntry& entry);
    int64_t _loot_index_of(const std::string& uid) const;
    void _reiche_fundstueck_weiter(int64_t index);
    void _cycle_party_slot(int64_t slot);

    // ---- toasts and number texts
    std::string _thousands(int64_t n) const { return Texts::tausender(n); }
    std::string _compact(int64_t n) const { return Texts::compact(n); }
    void _show_offline_report(const sim::StateJson& report);
    void _on_player_level_up(int64_t slot, int64_t level);
    void _on_achievement(const std::string& id);
    void _on_power_attack();
    void _on_save_error();

    // ---- refresh, pages and menus
    // What a menu row's pick does, by its id (or, with `prefix`, the start of
    // its id): one handler per row, in _on_menu_pick's order of search.
    struct MenuAction {
        std::string_view id;
        void (*run)(HudScript& hud, const std::string& id);
        bool prefix = false;
    };
    static std::span<const MenuAction> menu_actions();
    void _run_later(std::function<void()> fn);
    void _open_window(const char* kind);
    void _set_size_preset(const std::string& id);
    void _toggle_mute();
    void _toggle_channel(const std::string& channel);
    void _on_gold(int64_t gold, int64_t delta);
    void _on_danger(bool active, double seconds_left);

    // ---- frame
    void _shift_arena(int top_y);
    void _refresh_update_notice();
    void _on_market_status(const QString& message, const QString& detail);

    // ---- controls and state
    ResizeGrip* _grip = nullptr;
    QPushButton* _music_button = nullptr;
    OutlinedGlyph* _music_slash = nullptr;
    QFrame* _update_notice = nullptr;
    QLabel* _update_label = nullptr;
    QPushButton* _update_now = nullptr;
    QPushButton* _update_website = nullptr;
    QPushButton* _update_collapse = nullptr;
    bool _update_collapsed = false;
    bool _update_latched = false;
    QPushButton* _start_button = nullptr;
    QWidget* _band = nullptr;
    QWidget* _heal_row = nullptr;
    QWidget* _dock_row = nullptr;
    DockButton* _roster_button = nullptr;
    DockButton* _bag_button = nullptr;
    DockButton* _skills_button = nullptr;
    DockButton* _more_button = nullptr;
    DockButton* _gear_button = nullptr;
    DockButton* _map_button = nullptr;
    DockButton* _dojo_button = nullptr;
    std::map<QAbstractButton*, QWidget*> _dock_badges;
    double _dock_refresh_left = DOCK_BADGE_SECONDS;
    QLabel* _dock_focus_hint = nullptr;
    QWidget* _add_fighter_layer = nullptr;
    std::vector<DockButton*> _add_fighter_buttons;
    bool _add_fighter_pulse = false;
    double _add_fighter_pulse_time = 0.0;
    bool _recruit_was_affordable = false;
    int64_t _known_unlocked = -1;
    bool _expanded_open = false;
    QWidget* _expanded_catcher = nullptr;
    QPushButton* _expanded_close = nullptr;
    view::Texture _dock_fade_tex;
    RegistrationClient* _registration_client = nullptr;
    BugReportClient* _bug_report_client = nullptr;
    QPointer<QWidget> _hint_box;
    QPoint _zieh_start{-1, -1};
    bool _zieht = false;
    bool _maus_unten = false;
    QPointer<QWidget> _hitbox_ebene;
    double _saved_glow = 0.0;
    view::Rect _health_line_px;  // the party health readout, main-window pixels
    double _power_glow = 0.0;
    double _danger_pulse = 0.0;
    bool _performance_mode = false;
    bool _performance_visible = false;
    std::string _performance_text;
    int dock_btn = DOCK_BTN;
    // The account prompt was asked for at start (the restart marker).
    bool account_prompt_pending = false;
    int context_menus_opened = 0;

    void build();
    void build_music_toggle();
    void build_update_notice();
    void build_start_prompt();
    void _build_bottom_bar();
    void _build_expanded_close();
    DockButton* make_icon_button(const std::string& key, const char* tooltip, const char* icon, QWidget* parent);
    void place_band();
    void place_badges();
    void apply_expanded_visibility();
    void step_add_fighter_pulse(double dt);
    void dock_badge_tick(double dt);
    void retranslate_dock();
    QRect anchor_of(const QWidget* button) const;
    QWidget* closed_marker();
    // All clicks of the title area, the update notice, the heal row, the
    // dock and the expanded view, to the named handlers below.
    void wire_controls();
    void on_music_toggle();
    void on_update_now();
    void on_update_website();
    void on_update_collapse();
    void on_heal_wave();
    void on_heal_focus();
    void on_revive();
    void on_dock_heroes();
    void on_dock_inventory();
    void on_dock_skills();
    void on_dock_menu();
    void on_dock_settings();
    void on_map();
    void on_dojo();
    void on_expanded_close();
    void wire_buttons();
    void connect_signals();
    void fit();
    void place_update_notice();
    void apply_mode();
    void apply_music_slash();
    void forward_to_arena(QMouseEvent* event);
    void raise_save_error_toast();
    bool has_arg(std::string_view flag) const;

    Deps d_;
    ToastQueue queue_;
    view::TextRecorder text_;
    std::vector<sim::ScopedConnection> conns_;
    std::string step_ = "start";
    bool capture_ = false;
    QTimer* update_poll_ = nullptr;
    double perf_left_ = 0.0;
    double perf_time_ = 0.0;
    int perf_frames_ = 0;
    std::function<void(int)> frame_cap_hook_;
    int default_frame_cap_ = 30;
    QObject* paint_counter_ = nullptr;
    int64_t paints_seen_ = 0;
    int64_t last_frame_paints_ = 0;
    double slow_time_ = 0.0;
    // The heal buttons' width: 35.2 px, or their cost's width.
    void fit_heal_widths();
};

}  // namespace qv::ui
