// The row lists of the HUD's menus as pure functions of what they show: the
// hub menu at the dock's Menu button, the settings menu at its Settings
// button, the upgrades submenu over the current page's entries, the
// right-click context menu and the chronicle list; with the small texts and
// numbers the menus use (chronicle lines, play-time stamps, slider steps,
// screenshot names).
#pragma once

#include <QDateTime>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/records.h"
#include "ui/frame/menu_row.h"
#include "ui/hud/upgrades_pages.h"

namespace qv::ui {

// What the rows show, read by the HUD from the game and the services.
struct MenuState {
    bool mobile = false;
    bool away_report = false;
    std::string language = "en";
    std::string player_name;
    bool linked = false;
    bool registration_pending = false;
    bool muted = false;
    double master = 0.8, music = 0.6, sfx = 0.8;
    bool glow = true, fx = true, paused = false;
    std::string update_label = "Check for updates", update_value;
    std::string release_host = "release.quorvanth.invalid";
    bool on_top = true, click_through = true;
    bool music_on = true, sfx_on = true;
    bool hitboxes = false;
};

class HudMenus {
public:
    static constexpr int CHRONIK_ZEILEN = 24;

    static MenuRows hub_rows(const MenuState& s);
    static MenuRows settings_rows(const MenuState& s);
    static MenuRows context_rows(const MenuState& s);
    // The page's name row, one row per entry ("buy:%d", or "loot:%d" for
    // finds and sells, whose entries go to `menu_loot`), then the tail rows.
    static MenuRows menu_rows(int page, const std::vector<PageEntry>& entries, int64_t gold,
                              std::vector<PageEntry>& menu_loot);
    static MenuRows chronicle_rows(const std::vector<sim::ChronicleEntry>& chronicle);

    static std::string chronicle_text(const sim::ChronicleEntry& entry);
    static std::string hms(double seconds);
    // A slider value on the 0.05 grid, within 0..1.
    static double volume_step(double value);
    // The settings key of a volume slider row, "" for another id.
    static std::string volume_key(const std::string& id);
    // "Orvellin_YYYY-MM-DDTHH-MM-SS.png" in the folder; a name already there
    // gets "-2", "-3" ... before ".png", so two shots in a second keep both.
    static std::filesystem::path screenshot_path(const std::filesystem::path& folder, const QDateTime& at);
};

}  // namespace qv::ui
