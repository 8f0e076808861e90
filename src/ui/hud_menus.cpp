// The HUD's menus at the dock's Menu and Settings buttons: opening, the
// closed marker of a second press, and the row lists.
#include <QPointer>

#include "ui/dock_button.h"
#include "ui/hud_script.h"
#include "ui/menu_panel.h"

namespace qv::ui {

// Works as a toggle. If this button's menu is still on screen, it is closed and closed_marker()
// returned, so the caller can tell a deliberate close from null, which means that there is no
// button or no panel was opened. The stored "more" or "gear" says which button the open menu
// belongs to.
QWidget* HudScript::_open_menu_at_button() {
    if (!_more_button) return nullptr;
    if (_offenes_menu && _offenes_menu_von == "more" && _offenes_menu->menu_window() &&
        _offenes_menu->menu_window()->isVisible()) {
        _offenes_menu->_close();
        // The pointer and the button name form a pair: set together on opening and cleared
        // together here.
        _offenes_menu = nullptr;
        _offenes_menu_von.clear();
        return closed_marker();
    }
    MenuPanel* panel = MenuPanel::open(this, _hub_rows(), QRectF(anchor_of(_more_button)),
                                       [this](const std::string& id) { _on_menu_pick(id); });
    if (!panel) return nullptr;
    // A panel tagged as closed is handed back without being remembered, so the next press does not
    // take it for an open menu.
    if (panel->property(MenuPanel::TAG_CLOSED).toBool()) return panel;
    // Gives the panel a way to fetch its rows anew instead of keeping the list from the moment of
    // opening.
    panel->_refresh_checks = [this] { return _hub_rows(); };
    _offenes_menu = panel;
    _offenes_menu_von = "more";
    return panel;
}

// Same course as _open_menu_at_button(), under the name "gear". An open "more" menu fails the name
// test and so is not closed by this branch.
QWidget* HudScript::_open_settings_at_button() {
    if (!_gear_button) return nullptr;
    if (_offenes_menu && _offenes_menu_von == "gear" && _offenes_menu->menu_window() &&
        _offenes_menu->menu_window()->isVisible()) {
        _offenes_menu->_close();
        _offenes_menu = nullptr;
        _offenes_menu_von.clear();
        return closed_marker();
    }
    MenuPanel* panel = MenuPanel::open(
        this, _settings_rows(), QRectF(anchor_of(_gear_button)), [this](const std::string& id) { _on_menu_pick(id); },
        [](const std::string&, double, bool) {});
    if (!panel) return nullptr;
    if (panel->property(MenuPanel::TAG_CLOSED).toBool()) return panel;
    panel->_refresh_checks = [this] { return _settings_rows(); };
    _offenes_menu = panel;
    _offenes_menu_von = "gear";
    return panel;
}

MenuRows HudScript::_hub_rows() const {
    auto row = [](const char* id, const char* icon, const char* label, const char* hint) {
        MenuRow r;
        r.id = id;
        r.icon = icon;
        r.label = label;
        r.hint = hint;
        return r;
    };
    MenuRows rows;
    // The overview row exists only off mobile; the other two are present everywhere.
    if (!d_.mobile) rows.push_back(row("open:overview", "goal", "Party & goals", "Show party and next goals"));
    rows.push_back(row("open:heroes", "hero", "Heroes", "Recruit fighters and choose who they replace"));
    rows.push_back(row("open:settings", "menu", "Settings & exit", "Window size, sound, pause and quit"));
    return rows;
}

MenuRows HudScript::_settings_rows() const {
    MenuRow r;
    r.id = "volume:master";
    r.icon = "sound";
    r.label = "Master volume";
    r.range = true;
    r.number = 0.8;
    r.hint = "Controls all music and sound effects";
    MenuRow q;
    q.id = "quit";
    q.icon = "quit";
    q.label = "Quit";
    q.hint = "Saves first — progress is never lost on exit";
    return {r, q};
}

// Both menus report the picked row's id here, so ids have to match those set in the row lists.
void HudScript::_on_menu_pick(const std::string& id) {
    if (id == "open:overview") _set_expanded(true);
}

}  // namespace qv::ui
