/*
 * Holds the table of default settings and the checks that decide whether a stored value is usable.
 * SettingsKeys::defaults() hands out the whole table and find() a single row, both from one static
 * array, so spans and pointers stay valid for the rest of the run. Each check wants one exact
 * alternative of the variant and then tests its range.
 */
#include "services/settings_keys.h"

#include <array>
#include <string>

namespace qv::services {

namespace {

// The kind counts as well as the range: 1.0 passes, but a whole 1 is an int64_t and fails.
bool volume(const SettingValue& v) {
    const double* d = std::get_if<double>(&v);
    return d != nullptr && *d >= 0.0 && *d <= 1.0;  // false for NaN too
}

bool window_mode(const SettingValue& v) {
    const int64_t* i = std::get_if<int64_t>(&v);
    return i != nullptr && *i >= 0 && *i <= 1;
}

bool window_preset(const SettingValue& v) {
    const int64_t* i = std::get_if<int64_t>(&v);
    return i != nullptr && *i >= 0 && *i <= 3;
}

bool locale(const SettingValue& v) {
    const std::string* s = std::get_if<std::string>(&v);
    return s != nullptr && (*s == "en" || *s == "de");
}

using K = SettingsKeys;

// The row count is part of the type, so adding or dropping a key means changing both 26s.
const std::array<SettingDefault, 26>& table() {
    static const std::array<SettingDefault, 26> t{{
        {K::WINDOW_MODE, int64_t{0}, window_mode},
        {K::WINDOW_PRESET, int64_t{0}, window_preset},
        {K::WINDOW_ALWAYS_ON_TOP, true},
        {K::WINDOW_CLICK_THROUGH, true},
        {K::WINDOW_POSITION, Point2i{-1, -1}},
        {K::AUDIO_MASTER, 0.8, volume},
        {K::AUDIO_MUSIC, 0.6, volume},
        {K::AUDIO_SFX, 0.8, volume},
        {K::AUDIO_MUTED, false},
        {K::AUDIO_MUSIC_ON, true},
        {K::AUDIO_SFX_ON, true},
        {K::AUDIO_UI_ON, true},
        {K::AUDIO_MUSIC_VOCALS, true},
        {K::AUDIO_MUSIC_SHUFFLE, true},
        {K::AUDIO_MUSIC_REPEAT, false},
        {K::AUDIO_DEFAULT_ON_MIGRATED, false},
        {K::PRIVACY_USAGE_STATS, true},
        {K::UI_FX, true},
        {K::UI_NOTIFICATIONS, true},
        {K::UI_PERFORMANCE_MODE, false},
        {K::UI_BERSERKER_AURA, true},
        {K::UI_SHOW_ADD_SLOTS, true},
        {K::SIM_PAUSED, false},
        {K::PROFILE_PLAYER_NAME, std::string()},
        {K::PROFILE_PLAYER_NAME_SYNCED, false},
        {K::LOCALE, std::string("en"), locale},
    }};
    return t;
}

}  // namespace

std::span<const SettingDefault> SettingsKeys::defaults() { return table(); }

// Compares the full key exactly, including case; null also covers the keys that callers read with
// their own fallback.
const SettingDefault* SettingsKeys::find(std::string_view key) {
    for (const SettingDefault& d : table())
        if (d.key == key) return &d;
    return nullptr;
}

}  // namespace qv::services
