// The player name's local rules, without widgets: composing decomposed
// umlauts, the length, the characters, the default-name form and the
// reserved parts (BLOCKED_PARTS, read once from data/player_names.json).
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace qv::ui::player_name {

inline constexpr int MIN_LENGTH = 3;
inline constexpr int MAX_LENGTH = 16;  // composed code points
inline constexpr const char* DATA_FILE = "data/player_names.json";

// a, o, u, A, O, U followed by U+0308 become ä, ö, ü, Ä, Ö, Ü; nothing else changes.
QString normalize_name(const QString& text);
// "" for a valid name, else "name_invalid" or "name_blocked".
std::string validate_name(const QString& text);
// Lower case, umlauts and ß folded to plain letters, "_", "-" and spaces removed.
QString identity_fold(const QString& text);
// The identity fold with 0 -> o, 1 -> i, 3 -> e, 4 -> a, 5 -> s.
QString digit_fold(const QString& identity);
// The text cut to `limit` code points.
QString cut_to(const QString& text, int limit);

// The reserved parts in file order, read on first use. When the data file
// cannot be read, the six role and maker words stay in force (a name is
// never let through because a file is missing).
const std::vector<QString>& blocked_parts();
// The list of the file's text, or an empty list when it is not one.
std::vector<QString> parse_blocked_parts(const std::string& json_text);

}  // namespace qv::ui::player_name
