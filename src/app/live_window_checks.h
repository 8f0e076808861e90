// The live window checks of the window self-check: they open the game's
// windows the way a player does (the HUD's dock buttons and menu, or the
// window's own opener) and judge what the windows show and what their
// controls do: the arena's record line, the roster window and its details
// view, the inventory with its tooltips and the unseen-items badge, the
// wave-time toast and the map's best time, the dojo, the world map, the HUD
// buttons' symbols, and (headless) the starter window. Windows they open are
// destroyed before they end; live fields they change are put back.
#pragma once

#include <string_view>

#include "tools/frame_wait.h"
#include "tools/selftest.h"
#include "tools/tool_dispatch.h"

class QWidget;

namespace qv::sim {
class SimCore;
struct LootItem;
}

namespace qv::app {

// Whether the view's list of drawn text lines has a line containing the
// word; false for a view without such a list.
bool _zeile_enthaelt(const QWidget* view, std::string_view word);

// The number of windows with "Clan" in their title.
int _kaderfenster_zaehlen();

// Registers the live checks under their names in the context's table.
void add_live_window_checks(tools::ToolContext& c);
// Registers the starter-window check in the self-check's environment.
void add_window_view_checks(tools::SelftestEnv& env);

// Checks that wait for frames.
tools::WaitingCheck _check_rekord_sichtbar(tools::ToolContext& c, tools::FrameSource& frames);
tools::WaitingCheck _check_kader_auswahl(tools::ToolContext& c, tools::FrameSource& frames);
tools::WaitingCheck _check_beute_tooltip(tools::ToolContext& c, tools::FrameSource& frames);
// Checks that run to their end within the call.
void _check_kaderfenster_geht_auf(tools::ToolContext& c);
void _check_karte_zeigt_stufen(tools::ToolContext& c);
void _check_beutefenster_geht_auf(tools::ToolContext& c);
void _check_dojofenster(tools::ToolContext& c);
void _check_kiri_marke(tools::ToolContext& c);
void _check_stufenzeit_anzeige(tools::ToolContext& c);
void _check_grossansicht_blaettert(tools::ToolContext& c);
void _check_knoepfe_haben_symbole(tools::ToolContext& c);
void _check_startfenster(tools::ToolContext& c);

// Removes the last piece of the core's list equal to the one a check added
// (by contents, from the end): a drop that came in meanwhile stays, and a
// piece that moved on (to the stash) takes nothing else with it.
void remove_piece(sim::SimCore& k, const sim::LootItem& piece);

// A map label's kind: a stage ("%d-%d" or "BOSS"), a league title ("%d. %s",
// longer than 3, not ending ". —"), or neither.
bool is_stage_label(std::string_view text);
bool is_league_title(std::string_view text);

}  // namespace qv::app
