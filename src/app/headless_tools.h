// The tool modes that never start the toolkit (balance runs, the offline-yield
// comparison): they run without a display, before any window exists.
#pragma once

#include "tools/tool_args.h"
#include "tools/tool_mode.h"

namespace qv::app {

// The command line, checked before anything starts: --help and --version
// print to stdout and give 0, a refused line prints why to stderr and gives
// 2; -1 lets the run go on.
int answer_command_line(int argc, const char* const* argv);

// True for the modes run_headless_tool serves.
bool is_headless_tool(tools::ToolMode mode);

// Loads the player's save read-only (or starts a new game without a user
// data folder), runs the mode and returns the exit status; 1 when no game
// package is found (the message says where it looked).
int run_headless_tool(tools::ToolMode mode, const tools::ToolArgs& args, const char* argv0);

}  // namespace qv::app
