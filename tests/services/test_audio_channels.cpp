// The sound service's channels: channel switches and the master mute over
// the settings file (a service without an engine, as in a run without a
// display).
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "services/settings.h"
#include "temp_dir.h"

using qv::audio::Audio;
using qv::services::Settings;
using K = qv::services::SettingsKeys;

namespace {

// Member order matters here. The settings are built from the folder, clock and log, and the audio
// service from the settings, so each member must stand below what it uses. Destruction runs the
// other way round, so the folder is removed last.
class AudioChannels : public ::testing::Test {
protected:
    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    Settings settings{dir.path(), {}, clock, log};
    Audio audio{Audio::Deps{settings, dir.path()}};
};

// The mute is set straight in the settings, not through set_muted, so the answers must follow the
// stored value. An unknown name such as "voice" counts as switched off.
TEST_F(AudioChannels, ChannelsFollowTheirSwitchAndTheMute) {
    for (const char* c : {"music", "sfx", "ui"}) EXPECT_TRUE(audio.channel_enabled(c)) << c;
    EXPECT_FALSE(audio.channel_enabled("voice"));
    settings.set_value(K::AUDIO_MUTED, true);
    for (const char* c : {"music", "sfx", "ui"}) EXPECT_FALSE(audio.channel_enabled(c)) << c;
}

TEST_F(AudioChannels, SwitchingAChannelStoresItAndWritesTheSettingsAtOnce) {
    audio.set_channel_enabled("sfx", false);
    EXPECT_FALSE(audio.channel_enabled("sfx"));
    EXPECT_TRUE(audio.channel_enabled("music"));
    EXPECT_FALSE(settings.is_dirty());
    // A second Settings over the same folder takes its values from the disk, which shows that the
    // switch reached the file and not just memory.
    Settings reread(dir.path(), {}, clock, log);
    EXPECT_FALSE(reread.get_bool(K::AUDIO_SFX_ON));

    audio.set_channel_enabled("voice", false);  // not a channel: nothing
    EXPECT_TRUE(audio.channel_enabled("music"));
}

TEST_F(AudioChannels, WhileMutedSwitchingOneOnLeavesOnlyThatOneAndLiftsTheMute) {
    audio.set_muted(true);
    EXPECT_TRUE(audio.is_muted());
    EXPECT_TRUE(audio.master_muted());
    audio.set_channel_enabled("music", true);
    EXPECT_FALSE(audio.is_muted());
    EXPECT_FALSE(audio.master_muted());
    EXPECT_TRUE(audio.channel_enabled("music"));
    EXPECT_FALSE(audio.channel_enabled("sfx"));
    EXPECT_FALSE(audio.channel_enabled("ui"));
}

// Unmuting does not bring back the earlier mix: sfx and ui were off before the mute and are on
// after it.
TEST_F(AudioChannels, UnmutingSwitchesEveryChannelOn) {
    audio.set_channel_enabled("sfx", false);
    audio.set_channel_enabled("ui", false);
    audio.set_muted(true);
    audio.set_muted(false);
    for (const char* c : {"music", "sfx", "ui"}) EXPECT_TRUE(audio.channel_enabled(c)) << c;
    EXPECT_FALSE(settings.is_dirty());
}

}  // namespace
