// Runs the tool mode a run's arguments select and gives the exit status.
// The headless modes run to their end here; modes that need the game window
// are not built yet and say so.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "sim/sim_api.h"
#include "tools/tool_args.h"
#include "tools/tool_mode.h"

namespace qv::tools {

struct ToolContext {
    sim::SimAPI& sim;  // the live facade, started
    std::ostream& out;
    std::ostream& err;
    std::filesystem::path package_root;
    // The player's save files: no tool ever writes them.
    std::vector<std::filesystem::path> protected_files;
};

// The exit status of the run in `mode` (never ToolMode::Normal).
int run_tool_mode(ToolMode mode, const ToolArgs& args, ToolContext& context);

}  // namespace qv::tools
