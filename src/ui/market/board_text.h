// The number and name texts of the ranking tabs (leaderboard, profile,
// season, world boss): free of window state, so every table formats alike.
// Server numbers are clamped to ±10^18 before they are written, so a huge
// or infinite value gives a short text.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace qv::ui::board_text {

inline constexpr double NUMBER_LIMIT = 1e18;

// The own row of every ranking table.
inline const QColor OWN_ROW_BACKGROUND{0x5a, 0x45, 0x24};
inline const QColor OWN_ROW_TEXT{0xf1, 0xd3, 0x9a};

// "—" for a non-number or a negative one; from 10^9 "%.1fB", from 10^6
// "%.1fM", from 10^4 "%.1fk"; below that the whole part.
QString _stat_text(const nlohmann::json& value);
// "—" for a non-number or a negative one; else hours and whole minutes,
// "%d:%02d", hours uncapped.
QString _playtime_text(const nlohmann::json& value);
// "%02d:%02d.%03d" (minutes uncapped, seconds, milliseconds).
QString _format_boss_time(int64_t milliseconds);
// The league's name cut before its first blank and translated, or
// league_index + 1 when it has none; then "%s %d" with the stage.
QString _league_stage_text(const std::string& league_name, int64_t league_index, int64_t stage);
// The stored player name; "You" (translated) when none is stored.
QString _own_player_name(const std::string& stored_name);
// "Time left: %d d %02d:%02d:%02d" (translated) for whole seconds left,
// never negative.
QString time_left_text(int64_t seconds);
// Seconds left until `ends_ms`, rounded up, never negative.
int64_t seconds_left(int64_t ends_ms, int64_t now_ms);

// The player name stored in the settings of the window context ("" none).
std::string stored_player_name();
// A JSON number as a whole number within ±10^18 (fallback otherwise).
int64_t whole(const nlohmann::json& value, int64_t fallback);

}  // namespace qv::ui::board_text
