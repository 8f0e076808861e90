// Runs the tool mode a run's arguments select and gives the exit status.
// The headless modes run to their end here; the self-checks and captures
// call the operations of the self-check and authoring tools, which the
// program hands in (ToolOps). An operation that is not built yet stays
// empty: its mode says so and ends with status 1, so a check that did not
// run never passes for one that did.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "sim/sim_api.h"
#include "tools/frame_wait.h"
#include "tools/tool_args.h"
#include "tools/tool_mode.h"

namespace qv::tools {

struct ToolContext;

// Operations on the context; each failed check raises context.fails.
struct ToolOps {
    using Op = std::function<void(ToolContext&)>;
    using FolderOp = std::function<void(ToolContext&, const std::filesystem::path& folder)>;
    Op check_spell_vfx;      // asset check of the spell-effect catalogue
    Op check_pixelfx;        // asset check of the pixel-effect catalogue
    Op check_sounds;         // the sound scan over the live bank, with its banner
    Op run_selftest;         // the self-check suite
    Op report_memory;        // the memory report
    Op sammle_klanzeilen;    // the interface's text lines in both languages (waits)
    Op run_grip_test;        // resize-grip and window checks (waits)
    // Runs a live text-fit or translation check by its name (returns within a frame).
    std::function<void(ToolContext&, const char* check)> live_text_check;
    FolderOp render_trailer, render_ability_video, render_capsules;  // (wait)
    Op render_spielgefuehl_video;                                     // (waits)
    Op build_mon_sheet, build_vfx_sheet;
    // The live checks of the running game by check name (a check may wait
    // for frames of the source); a name without an entry is a pending row.
    std::map<std::string, std::function<WaitingCheck(FrameSource&)>, std::less<>> live_checks;
    // Builds the battle view and the HUD in the main window (window modes).
    std::function<bool()> build_view;
    // Runs the main loop for the seconds (0: one frame) and returns.
    std::function<void(double seconds)> wait;
    // Captures the window at once to the path and prints its lines.
    std::function<void(const std::string& path)> capture;
    // The build flavours, for the asset self-check's build line.
    bool steam = false;
    bool web3 = false;
    bool mobile = false;
};

struct ToolContext {
    sim::SimAPI& sim;  // the live facade, started
    std::ostream& out;
    std::ostream& err;
    std::filesystem::path package_root;
    // The player's save files: no tool ever writes them.
    std::vector<std::filesystem::path> protected_files;
    ToolOps ops = {};
    // The user data folder (default folder of the captures).
    std::filesystem::path user_dir = {};
    int fails = 0;  // failed checks of this run
};

// The exit status of the run in `mode` (never ToolMode::Normal).
int run_tool_mode(ToolMode mode, const ToolArgs& args, ToolContext& context);

// The check that no command arrived while a tick ran; a failure raises fails.
void check_keine_eingabe_im_takt(ToolContext& context);

}  // namespace qv::tools
