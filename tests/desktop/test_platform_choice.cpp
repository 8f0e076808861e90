// The platform a start runs on, for every mix of what the environment names.
#include <gtest/gtest.h>

#include "app/platform_choice.h"

namespace qv::app {
namespace {

TEST(PlatformChoice, FollowsWhatTheEnvironmentNames) {
    struct Case {
        const char* what;
        // The four flags are filled by position, so two swapped values would still compile and
        // silently test another environment.
        DisplayEnv env;  // display, wayland_display, platform_named, draws_offscreen
        const char* platform;
        bool headless;
        bool note;
    };
    // An empty platform means that nothing is forced. With neither display nor named platform,
    // draws_offscreen decides: false gives "minimal" and headless, true gives "offscreen" and not
    // headless.
    const Case cases[] = {
        {"an X session", {true, false, false, false}, "", false, false},
        {"Wayland with XWayland runs through XWayland", {true, true, false, false}, "xcb", false, false},
        {"the same for a capture", {true, true, false, true}, "xcb", false, false},
        {"Wayland alone: the toolkit's choice, with the note", {false, true, false, false}, "", false, true},
        {"the user's platform stands under Wayland", {true, true, true, false}, "", false, false},
        {"the user's platform stands without a display", {false, false, true, false}, "", false, false},
        {"no display: headless", {false, false, false, false}, "minimal", true, false},
        {"no display, a capture or check: offscreen", {false, false, false, true}, "offscreen", false, false},
        {"an X session's capture stays on it", {true, false, false, true}, "", false, false},
    };
    for (const Case& c : cases) {
        const PlatformChoice got = choose_platform(c.env);
        EXPECT_EQ(got.platform, c.platform) << c.what;
        EXPECT_EQ(got.headless, c.headless) << c.what;
        // The table checks just whether a note is present; the wording is checked once, after the
        // loop.
        EXPECT_EQ(!got.note.empty(), c.note) << c.what;
    }
    // Wayland alone is the one row with a note, and that note has to mention XWayland.
    EXPECT_NE(choose_platform({false, true, false, false}).note.find("XWayland"), std::string::npos);
}

}  // namespace
}  // namespace qv::app
