// The tool modes that never start the toolkit (balance runs, the offline-yield
// comparison): they run without a display, before any window exists.
#pragma once

#include "tools/tool_args.h"
#include "tools/tool_mode.h"

namespace qv::app {

// True for the modes run_headless_tool serves.
bool is_headless_tool(tools::ToolMode mode);

// Loads the player's save read-only (or starts a new game without a user
// data folder), runs the mode and returns the exit status.
int run_headless_tool(tools::ToolMode mode, const tools::ToolArgs& args, const char* argv0);

}  // namespace qv::app
