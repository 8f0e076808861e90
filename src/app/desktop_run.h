// The program's start with the toolkit: QApplication first (it takes its own
// options from the command line), then the user arguments, then the services
// in order (Settings, SingleInstance, SaveGame, Sim, WindowManager), the main
// window and the main loop.
#pragma once

namespace qv::app {

// True when no display is named (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM
// unset and no "-platform" option): the toolkit then runs on its "minimal"
// platform and the run counts as headless.
bool no_display(int argc, const char* const* argv);

// Runs the program until it quits; the exit status.
int run_desktop(int& argc, char** argv);

}  // namespace qv::app
