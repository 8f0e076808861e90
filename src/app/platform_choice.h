// Which toolkit platform a start runs on, from what the environment and the
// command line name. A pure function, so every case is a row of a table test.
//
// - The user's own choice (QT_QPA_PLATFORM, or -platform on the command
//   line) stands.
// - On a Wayland desktop with XWayland (WAYLAND_DISPLAY and DISPLAY both
//   set) the window runs through XWayland ("xcb"): a Wayland client can
//   neither place its window, keep it above the others nor let clicks
//   through its upper band.
// - Wayland alone: the toolkit's own choice, with one note that placement,
//   always-on-top and click-through need XWayland.
// - No display at all: the captures and self-checks draw on "offscreen"
//   (real text and pictures, no screen); every other start runs headless on
//   "minimal" (no window).
#pragma once

#include <string>

namespace qv::app {

struct DisplayEnv {
    bool display = false;          // DISPLAY is set
    bool wayland_display = false;  // WAYLAND_DISPLAY is set
    bool platform_named = false;   // QT_QPA_PLATFORM is set, or -platform is given
    bool draws_offscreen = false;  // a capture or a self-check (it draws without a screen)
};

struct PlatformChoice {
    std::string platform;  // the platform to set; empty: leave the choice to the toolkit
    bool headless = false; // no window at all
    std::string note;      // one line for stderr; empty: nothing to say
};

PlatformChoice choose_platform(const DisplayEnv& env);

}  // namespace qv::app
