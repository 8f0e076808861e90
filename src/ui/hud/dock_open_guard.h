// DockOpenGuard: makes sure a window opened from the dock really shows. One
// frame after the dock opened it, the guard checks the window (visible, with
// a size, inside the work area); a window that fails is pulled into the main
// window as an embedded window, and when even that fails a small error
// panel "DockOpenFallback" shows over the HUD for 4 s. A second check of a
// window the guard has confirmed open hides it (a press on an open window's
// button closes it). Every dock press is written as one line to the click
// log logs/ui_clicks.log in the user data folder, rotated to
// logs/ui_clicks.log.1 before it would pass 200 KiB.
//
// Static operations only; the one state is the list of windows confirmed
// open, held weakly. Answers come by callback on a later frame: nothing here
// runs a nested event loop.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class QDateTime;
class QObject;
class QWidget;

namespace qv::ui {

struct DockOpenResult {
    bool opened = false;  // what the answer describes is visible
    QPoint position;      // screen position (a native window), else in the main window or the HUD
    QSize size{0, 0};
    std::string error;  // "", "open_failed", "not_visible", "zero_size", "outside_usable_rect"[":embed_failed"]
    bool fallback = false;
};

class DockOpenGuard {
public:
    static constexpr const char* LOG_PATH = "logs/ui_clicks.log";
    static constexpr const char* ROTATED_LOG_PATH = "logs/ui_clicks.log.1";
    static constexpr int64_t MAX_LOG_BYTES = 200 * 1024;
    static constexpr double ERROR_SECONDS = 4.0;
    static constexpr const char* TAG_TRACKED = "w2_dock_tracked";
    static constexpr const char* PANEL_NAME = "DockOpenFallback";
    static constexpr QSize PANEL_SIZE{300, 92};

    using Answer = std::function<void(const DockOpenResult&)>;

    // Checks the target on the next frame and answers; the target may be a
    // window, a control inside one, the menu panel's closed marker or null.
    // The host (the HUD) carries the error panel and leads to the main
    // window. An empty usable area means the main window's screen's work area.
    static void ensure_visible(QWidget* target, QWidget* host, Answer answer, QRect usable = {});

    // The pure check, first match wins.
    static std::string validation_error(bool visible, QRect window, QRect usable);

    // Appends one line to the click log in the user data folder.
    static void log_click(const std::string& label, QPoint mouse, const DockOpenResult& answer);
    static std::string log_line(const std::string& label, QPoint mouse, const DockOpenResult& answer,
                                const QDateTime& now);
    // The folder the click log goes to (the program sets the user data
    // folder at start); empty: no log is written.
    static std::filesystem::path& user_dir();
    // Runs the function on the next frame; a single-shot timer by default.
    static std::function<void(QObject* context, std::function<void()>)>& next_frame();

    // The window of a target; null for none.
    static QWidget* _target_window(QWidget* target);
    // Embeds the window into the main window; done(true) once it shows.
    static void _embed(QWidget* window, QWidget* host, std::function<void(bool)> done);
    static QWidget* _error_panel(QWidget* host, const std::string& error);
    static void _remember(QWidget* window);
    static bool _is_remembered(const QWidget* window);
    static DockOpenResult _result(QWidget* what, bool fallback, const std::string& error);
    // The number of windows confirmed open and still alive.
    static int remembered_count();
};

}  // namespace qv::ui
