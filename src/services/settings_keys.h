// Every settings key the program knows, with its default and its valid range.
#pragma once

#include <span>
#include <string_view>

#include "services/settings_file.h"

namespace qv::services {

// A key of the defaults table. `valid` (when set) tells whether a value of the
// default's type is usable; an unusable one reads as the default.
struct SettingDefault {
    std::string_view key;
    SettingValue value;
    bool (*valid)(const SettingValue&) = nullptr;
};

struct SettingsKeys {
    // Keys with a default in the table.
    static constexpr std::string_view WINDOW_MODE = "window/mode";                  // 0 companion, 1 windowed
    static constexpr std::string_view WINDOW_PRESET = "window/preset";              // 0 small .. 3 fill
    static constexpr std::string_view WINDOW_ALWAYS_ON_TOP = "window/always_on_top";
    static constexpr std::string_view WINDOW_CLICK_THROUGH = "window/click_through";
    static constexpr std::string_view WINDOW_POSITION = "window/position";          // (-1, -1): none stored
    static constexpr std::string_view AUDIO_MASTER = "audio/master";                // 0 .. 1
    static constexpr std::string_view AUDIO_MUSIC = "audio/music";                  // 0 .. 1
    static constexpr std::string_view AUDIO_SFX = "audio/sfx";                      // 0 .. 1
    static constexpr std::string_view AUDIO_MUTED = "audio/muted";
    static constexpr std::string_view AUDIO_MUSIC_ON = "audio/music_on";
    static constexpr std::string_view AUDIO_SFX_ON = "audio/sfx_on";
    static constexpr std::string_view AUDIO_UI_ON = "audio/ui_on";
    static constexpr std::string_view AUDIO_MUSIC_VOCALS = "audio/music_vocals";
    static constexpr std::string_view AUDIO_MUSIC_SHUFFLE = "audio/music_shuffle";
    static constexpr std::string_view AUDIO_MUSIC_REPEAT = "audio/music_repeat";
    static constexpr std::string_view AUDIO_DEFAULT_ON_MIGRATED = "audio/default_on_migrated";
    static constexpr std::string_view PRIVACY_USAGE_STATS = "privacy/usage_stats";
    static constexpr std::string_view UI_FX = "ui/fx";
    static constexpr std::string_view UI_NOTIFICATIONS = "ui/notifications";
    static constexpr std::string_view UI_PERFORMANCE_MODE = "ui/performance_mode";
    static constexpr std::string_view UI_BERSERKER_AURA = "ui/berserker_aura";
    static constexpr std::string_view UI_SHOW_ADD_SLOTS = "ui/show_add_slots";
    static constexpr std::string_view SIM_PAUSED = "sim/paused";
    static constexpr std::string_view PROFILE_PLAYER_NAME = "profile/player_name";
    static constexpr std::string_view PROFILE_PLAYER_NAME_SYNCED = "profile/player_name_synced";
    static constexpr std::string_view LOCALE = "locale";                            // "en" or "de"

    // Keys that callers read with a fallback of their own (not in the table).
    static constexpr std::string_view UI_GLOW = "ui/glow";                                   // true
    static constexpr std::string_view UI_PERFORMANCE_HINT_SEEN = "ui/performance_hint_seen"; // false
    static constexpr std::string_view PROFILE_LAUNCHER_LINKED = "profile/launcher_linked";   // false
    static constexpr std::string_view PROFILE_LAUNCHER_PROMPTED = "profile/launcher_prompted";  // false
    static constexpr std::string_view PROFILE_ACCOUNT_PROFILE_COMPLETE = "profile/account_profile_complete";  // false
    static constexpr std::string_view PROFILE_COUNTRY = "profile/country";                   // ""
    static constexpr std::string_view NET_RELEASE_SERVER = "net/release_server";             // MenuStyle::DEFAULT_RELEASE_SERVER

    // The table DEFAULTS, in the order above.
    static std::span<const SettingDefault> defaults();
    // The table's entry for a key, or null for a key outside it.
    static const SettingDefault* find(std::string_view key);
};

}  // namespace qv::services
