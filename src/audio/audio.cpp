#include "audio/audio.h"

namespace qv::audio {

using services::SettingsKeys;

std::string_view Audio::channel_key(std::string_view channel) {
    if (channel == "music") return SettingsKeys::AUDIO_MUSIC_ON;
    if (channel == "sfx") return SettingsKeys::AUDIO_SFX_ON;
    if (channel == "ui") return SettingsKeys::AUDIO_UI_ON;
    return {};
}

bool Audio::channel_enabled(std::string_view channel) const {
    const std::string_view key = channel_key(channel);
    if (key.empty()) return false;
    return !is_muted() && settings_.get_bool(key);
}

void Audio::set_channel_enabled(std::string_view channel, bool enabled) {
    const std::string_view key = channel_key(channel);
    if (key.empty()) return;
    if (is_muted()) {
        for (std::string_view c : CHANNELS) settings_.set_value(channel_key(c), false);
        settings_.set_value(SettingsKeys::AUDIO_MUTED, false);
    }
    settings_.set_value(key, enabled);
    master_muted_ = false;
    settings_.flush();
}

bool Audio::is_muted() const { return settings_.get_bool(SettingsKeys::AUDIO_MUTED); }

void Audio::set_muted(bool muted) {
    settings_.set_value(SettingsKeys::AUDIO_MUTED, muted);
    if (!muted) {
        for (std::string_view c : CHANNELS) settings_.set_value(channel_key(c), true);
    }
    master_muted_ = muted;
    settings_.flush();
}

}  // namespace qv::audio
