/*
 * Tests the cases in order and takes the first that fits, so a later line relies on the earlier
 * ones having failed.
 */
#include "app/platform_choice.h"

namespace qv::app {

PlatformChoice choose_platform(const DisplayEnv& env) {
    if (env.platform_named) return {};
    if (env.wayland_display && env.display) return {"xcb", false, {}};
    if (env.wayland_display) {
        return {{}, false,
                "quorvanth: Wayland without XWayland: the window cannot be placed in its corner, kept on top or let "
                "clicks through (these need XWayland, DISPLAY)"};
    }
    // Without WAYLAND_DISPLAY here, so the toolkit's choice stands.
    if (env.display) return {};
    if (env.draws_offscreen) return {"offscreen", false, {}};
    return {"minimal", true, {}};
}

}  // namespace qv::app
