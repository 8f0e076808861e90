// Audio, the sound service. This is its channel half: the three channel
// switches ("music", "sfx", "ui") and the master mute over the settings.
// Nothing plays yet; the master output is a flag the mixer will follow.
#pragma once

#include <array>
#include <string_view>

#include "services/settings.h"

namespace qv::audio {

class Audio {
public:
    static constexpr std::array<std::string_view, 3> CHANNELS = {"music", "sfx", "ui"};

    // The stored mute does not touch the master output at start: it silences
    // through the channel checks alone.
    explicit Audio(services::Settings& settings) : settings_(settings) {}

    // Sound is not muted and the channel's switch is on.
    bool channel_enabled(std::string_view channel) const;
    // Other names do nothing. While muted, first switches all three channels
    // off and lifts the mute, so the chosen channel is the only one on. Then
    // stores the switch, unmutes the master output and writes the settings.
    void set_channel_enabled(std::string_view channel, bool enabled);

    bool is_muted() const;
    // Stores the mute, mutes or unmutes the master output and writes the
    // settings; unmuting also switches all three channels on.
    void set_muted(bool muted);

    bool master_muted() const { return master_muted_; }
    // Every settings key of a channel's switch ("audio/music_on" ...); empty
    // for an unknown channel.
    static std::string_view channel_key(std::string_view channel);

private:
    services::Settings& settings_;
    bool master_muted_ = false;
};

}  // namespace qv::audio
