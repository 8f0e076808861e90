// The window frame on a real X server of its own (Xvfb picks the display):
// the probe opens the settings panel above the HUD's corner, the music box
// from it and the speaker menu, checks where each lands and saves
// screenshots into the build folder.
#include <gtest/gtest.h>

#include "../../x11/x11_support.h"

using namespace x11_test;

TEST(FrameXvfb, SettingsPanelMusicBoxAndSpeakerMenu) {
    Server server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    qv::test::TempDir data;
    const fs::path out = fs::path(QV_RENDER_DIR);
    std::map<std::string, std::optional<std::string>> env{
        {"DISPLAY", server.display()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_DATA_HOME", data.path().string()},
        {"LSAN_OPTIONS", std::string("suppressions=") + QV_LSAN_SUPPRESSIONS},
    };
    Process probe({QV_PROBE, QV_PACKAGE_DIR, data.path().string(), out.string()}, env);
    const std::optional<int> status = probe.wait(60000);
    ASSERT_TRUE(status.has_value()) << "the probe did not finish";
    EXPECT_EQ(*status, 0) << "a check of the probe failed (its lines are above)";
    for (const char* name : {"xvfb_1_settings_panel.png", "xvfb_2_music_box.png", "xvfb_3_speaker_menu.png"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
}
