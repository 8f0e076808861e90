// The live arena and input checks of the window self-check: input reaches
// the simulation, the revive controls and the auto-revive entry work, every
// signal has a listener, the arena's effect, projectile and spark lists
// fill and empty, a fresh HUD takes over a running danger, the window-drag
// area leaves the foes clickable, damage numbers keep apart and a right
// click opens the quick menu. Also the two headless checks that need the
// battle view itself (damage-number placement, overlay fields). They find
// the HUD and the arena in the window tree, act through the handlers a
// player's input reaches and put back what they change.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/selftest.h"
#include "tools/tool_dispatch.h"

class QWidget;

namespace qv::services {
class Settings;
}

namespace qv::view {
class ArenaView;
}
namespace qv::ui {
class HudScript;
}

namespace qv::app {

// The first HUD and the first arena view of the whole window tree, in tree
// order; null when there is none.
ui::HudScript* find_hud();
view::ArenaView* find_arena();

// Registers the live checks under their names in the context's table.
void add_live_arena_checks(tools::ToolContext& c, services::Settings& settings);

// Registers the battle view's headless checks in the self-check's
// environment; `arena_header` is the view's header in the source tree (none
// in a packaged build, where the declared-member scan cannot run).
void add_arena_view_checks(tools::SelftestEnv& env, std::optional<std::filesystem::path> arena_header);

// The live checks themselves (none waits for a frame).
void _check_input_wiring(tools::ToolContext& c);
void _check_wiederbelebung_verdrahtet(tools::ToolContext& c);
void _check_signale_haben_zuhoerer(tools::ToolContext& c);
void _check_effekte_sind_viele(tools::ToolContext& c);
void _check_fernkampf_fliegt(tools::ToolContext& c);
void _check_gefahr_wird_nachgeholt(tools::ToolContext& c, services::Settings& settings);
void _check_ziehflaeche_frisst_keine_ziele(tools::ToolContext& c);
void _check_schadenszahlen_ueberlappen_nicht(tools::ToolContext& c);
void _check_rechtsklick(tools::ToolContext& c);

// The headless ones: the static placement functions, and a fresh view that
// never enters the window tree.
void _check_schadenszahlen_im_bild(tools::ToolContext& c);
void _check_overlays_werden_geloescht(tools::ToolContext& c, const std::optional<std::string>& header_text);

// The ids of the menu rows a shown quick menu must offer: "pause",
// "open:settings" and one sound switch ("music", "sfx" or "mute").
bool quick_menu_complete(const std::vector<std::string>& ids);

}  // namespace qv::app
