// The program's start with the toolkit: QApplication first (it takes its own
// options from the command line), then the user arguments, then the services
// in order (Settings, SingleInstance, SaveGame, Sim, WindowManager), the main
// window and the main loop.
#pragma once

#include "app/platform_choice.h"

namespace qv::app {

// What the environment and the command line name: DISPLAY, WAYLAND_DISPLAY,
// QT_QPA_PLATFORM or "-platform", and whether the run draws without a screen
// (a capture or self-check); see platform_choice.h.
DisplayEnv display_env(int argc, const char* const* argv);

// Runs the program until it quits; the exit status (1 without a game package).
int run_desktop(int& argc, char** argv);

}  // namespace qv::app
