/*
 * Builds the callbacks through which the window service reaches the main window's canvas, the
 * scroll wrapper and the speaker menu.
 */
#include "ui/frame/window_frame_hooks.h"

#include <QAbstractButton>

#include "ui/frame/main_window.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/window_scroll.h"

namespace qv::ui {

namespace {

using SpeakerRows = std::vector<services::WindowManager::SpeakerRow>;

MenuRows speaker_menu_rows(const SpeakerRows& switches) {
    MenuRows rows;
    for (const auto& s : switches) {
        MenuRow row;
        row.id = s.id;
        row.icon = "sound";
        row.label = s.label;
        row.hint = s.hint;
        row.checked = s.checked;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

services::WindowManager::FrameHooks window_frame_hooks() {
    services::WindowManager::FrameHooks hooks;
    hooks.use_canvas = [](QWidget* main, QSize canvas, QColor background) {
        // A main widget of another class is left alone.
        if (auto* window = qobject_cast<MainWindow*>(main)) window->use_canvas(canvas, background);
    };
    hooks.install_scroll = [](QWidget* window) { W2WindowScroll::install(window); };
    hooks.open_speaker_menu = [](QAbstractButton* button, std::function<SpeakerRows()> rows) {
        QWidget* parent = button->parentWidget();
        // The panel opens in the button's parent, and geometry() is given in that parent's
        // coordinates, so a button without one opens nothing.
        if (parent == nullptr) return;
        MenuPanel* panel =
            MenuPanel::open(parent, MenuKind::Menu, speaker_menu_rows(rows()), button->geometry(), [](const std::string&) {});
        // The panel keeps its own copy of `rows` and calls it again on each refresh, so the checks
        // follow the current switches rather than those at opening.
        if (panel != nullptr) panel->_refresh_checks = [rows] { return speaker_menu_rows(rows()); };
    };
    return hooks;
}

}  // namespace qv::ui
