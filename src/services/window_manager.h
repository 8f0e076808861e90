// WindowManager, the service that shapes the game's main window: companion
// mode (borderless, transparent, always on top unless switched off, dragged
// by its body, its upper band letting clicks through) or windowed mode, the
// size presets, the restore from the settings, the frame cap by focus, the
// safe quit at the close button, and the auxiliary windows (non-modal,
// stacked, closed from the top with Esc, the speaker menu of every
// "MusicToggle" button). The mobile layout replaces all of the window shaping
// with one 800 × 400 canvas.
//
// It is a QObject named "WindowManager", a child of the main window. Its
// geometry rules are pure functions (window_geometry.h); screens come through
// an injectable source.
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/window_geometry.h"
#include "ui/frame/menu_row.h"

class QAbstractButton;
class QKeyEvent;
class QMessageBox;
class QTimer;

namespace qv::audio {
class Audio;
}
namespace qv::platform {
class InputRegionSink;
}
namespace qv::sim {
class SimAPI;
}

namespace qv::services {

class SaveGame;
class Settings;

class WindowManager : public QObject {
    Q_OBJECT

public:
    enum class Mode { COMPANION = 0, WINDOWED = 1 };

    static constexpr QSize MIN_SIZE = window_geometry::MIN_SIZE;
    static constexpr int EDGE_MARGIN = window_geometry::EDGE_MARGIN;
    static constexpr int FPS_VORDERGRUND = 30;
    static constexpr int FPS_HINTERGRUND = 20;
    static constexpr int MOBILE_HOEHE = 400;
    static constexpr QSize MOBILE_DESKTOP_SIZE = QSize(1200, 540);
    // The mobile layout's canvas, drawn scaled to the window.
    static constexpr QSize MOBILE_CANVAS = QSize(2 * MOBILE_HOEHE, MOBILE_HOEHE);
    static constexpr double CLICKABLE_FROM = click_band::CLICKABLE_FROM;
    static constexpr double KLICK_RAND = click_band::KLICK_RAND;
    static constexpr const char* KLICK_GRUPPE = "klickflaeche";
    static constexpr int REFRESH_MS = 500;
    static constexpr const char* MUSIC_TOGGLE = "MusicToggle";
    static constexpr const char* SPEAKER_MARK = "w2_speaker_menu";

    // A row of the speaker menu: a sound channel's switch.
    struct SpeakerRow {
        std::string id;     // "w2:channel:<channel>"
        std::string label;  // English; translated when shown
        std::string hint;
        bool checked = false;
    };
    // What the service asks of the window frame above it; the start-up
    // hands in the frame's own (ui::window_frame_hooks()). An unset hook
    // does nothing.
    struct FrameHooks {
        // The mobile layout: the main window draws its content on a fixed canvas.
        std::function<void(QWidget* main, QSize canvas, QColor background)> use_canvas;
        // The scroll wrapper around an auxiliary window's main column.
        std::function<void(QWidget* window)> install_scroll;
        // The speaker menu under the button; `rows` gives the current switches.
        std::function<void(QAbstractButton* button, std::function<std::vector<SpeakerRow>()> rows)> open_speaker_menu;
    };

    struct Deps {
        Settings& settings;
        SaveGame* save = nullptr;         // none: no user data folder
        sim::SimAPI* sim = nullptr;
        audio::Audio* audio = nullptr;
        platform::InputRegionSink* input_region = nullptr;  // none: regions go nowhere
        bool headless = false;
        bool mobile = false;
        // The screens of the desktop; default: the toolkit's.
        std::function<std::vector<ScreenArea>()> screens;
        // Ends the program; default: QCoreApplication::exit(0).
        std::function<void()> quit;
        FrameHooks frame;
    };

    // Prepares the service over the main window (its parent).
    WindowManager(QWidget* main_window, Deps deps);
    ~WindowManager() override;

    // ---- Mode, presets, placement
    Mode mode() const { return mode_; }
    SizePreset size_preset() const { return size_preset_; }
    bool always_on_top() const { return always_on_top_; }
    bool is_mobile() const { return mobile_; }
    bool mobile() const { return mobile_; }

    void set_mode(Mode mode, bool persist = true);
    void toggle_mode();
    void set_always_on_top(bool on);
    void toggle_always_on_top();
    void set_size_preset(SizePreset preset, bool persist = true);
    void cycle_size();
    void bigger();
    void smaller();
    void maximize();
    void restore();
    void resize_to(QSize size);
    void minimize_to_taskbar();
    void reset_position();
    void begin_drag(QPoint mouse_on_desktop);
    void update_drag(QPoint mouse_on_desktop);
    void end_drag();
    bool dragging() const { return dragging_; }
    static int screen_index_at(QPoint point, const std::vector<QRect>& rects) {
        return window_geometry::screen_index_at(point, rects);
    }
    // The quit-anyway question; the open one when there is one.
    QMessageBox* frage_trotzdem_beenden();

    // ---- Frame cap
    int fps_cap() const { return fps_cap_; }
    // Sets the cap back to one noted before (a check that moved it).
    void put_fps_cap_back(int fps) { set_fps_cap(fps); }

    // ---- Click-through band
    int klickbare_oberkante() const;
    std::vector<QPoint> klick_polygon() const;
    void refresh_passthrough();
    void toggle_click_through();
    // Puts a control into KLICK_GRUPPE; it leaves with its destruction.
    void join_click_group(QWidget* control);

    // ---- Auxiliary windows
    bool close_top_window();
    std::vector<QWidget*> w2_window_stack() const;
    // An unhandled key press in the main window; true when it was used (Esc
    // closing an auxiliary window).
    bool handle_unhandled_key(QKeyEvent* event);
    // The rows of the speaker menu.
    std::vector<SpeakerRow> speaker_rows() const;

    // ---- Focus and close
    void on_application_state(Qt::ApplicationState state);
    void on_focus_lost();
    void on_focus_gained();
    // The close button (and the HUD's quit): position, settings, replay
    // segment, save; quit, or ask when the save failed.
    void on_close_requested();
    // Session end and SIGTERM: the same without the question.
    void close_without_question();
    // The close path's saving steps without quitting.
    bool store_everything();
    // The desktop session ends (the toolkit's commit-data request): the
    // saving steps now, no question and no quit; the session manager ends
    // the program, or the session goes on.
    void on_session_end();

    QWidget* main_window() const { return main_; }
    // The usable area of the screen the main window is on; empty without screens.
    QRect work_area() const { return current_work(); }
    // The work area of the screen that holds the window (the same area).
    QRect _usable_rect() const { return current_work(); }
    // The position moved into the work area of the screen that holds the
    // window's centre at that position (the current screen's when none does).
    QPoint _clamp_to_screen(QSize size, QPoint position) const;

Q_SIGNALS:
    void mode_changed(int mode);
    void size_preset_changed(int preset);
    void always_on_top_changed(bool on);
    void fps_cap_changed(int fps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<ScreenArea> screens() const;
    int current_screen(const std::vector<ScreenArea>& list) const;
    QRect current_work() const;
    void apply_flags();
    void restore_from_settings();
    void setup_mobile();
    void store_position();
    void set_fps_cap(int fps);
    void place(QPoint position, QSize size);
    void node_added(QWidget* widget);
    void raise_w2(QWidget* window);
    void wire_speaker(QAbstractButton* button);
    void open_speaker_menu(QAbstractButton* button);
    bool is_aux_window(QWidget* widget) const;

    QWidget* main_;
    Deps deps_;
    Mode mode_ = Mode::COMPANION;
    SizePreset size_preset_ = SizePreset::SMALL;
    bool always_on_top_ = true;
    bool mobile_ = false;
    bool dragging_ = false;
    QPoint drag_offset_;
    int fps_cap_ = FPS_VORDERGRUND;
    Qt::ApplicationState last_state_;

    std::vector<QPoint> _klick_polygon{QPoint(-1, -1)};
    WId handed_to_ = 0;
    std::vector<QPointer<QWidget>> click_group_;
    std::vector<QPointer<QWidget>> _w2_window_stack;
    QTimer* refresh_timer_ = nullptr;
};

}  // namespace qv::services
