// The settings file's values and its textual form.
//
// The file is INI-style: "[section]" lines, then one "key=value" line per key
// (keys are slash paths). Lines starting with ';' or '#' are comments. The
// value notation tells the five kinds apart:
//   bool    true | false                        (read case-insensitively)
//   whole   -42                                 (64-bit)
//   real    0.33  2.0  1e+20  inf  -inf  nan    (written in the shortest form
//                                                that reads back to the same
//                                                double, always with '.', 'e'
//                                                or a word so it stays a real)
//   text    "a \"quoted\" text\n"               (escapes \" \\ \n \r \t \/ \b
//                                                \f and \uXXXX; other bytes
//                                                raw UTF-8)
//   point   (3, -4)                             (two 32-bit whole numbers; read
//                                                also as Vector2i(3, -4) or 3,-4)
// A value in none of these notations (written by some other build) is kept
// verbatim as a RawValue and written back unchanged.
//
// Files this program writes begin with the line HEADER and end with the line
// END, so a file cut short anywhere (even at a line end) is told from a whole
// one. A file without the header is read without that test. A file with bytes
// below 0x20 other than tab, CR and LF (a zero-filled file, say), with a line
// that is none of the above, with an unterminated text, or that is empty does
// not load.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace qv::services {

struct Point2i {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point2i&, const Point2i&) = default;
};

// A value this build cannot read; it survives a load and a write unchanged
// and reads as the key's default.
struct RawValue {
    std::string text;
    friend bool operator==(const RawValue&, const RawValue&) = default;
};

using SettingValue = std::variant<bool, int64_t, double, std::string, Point2i, RawValue>;

using SettingsSection = std::map<std::string, SettingValue, std::less<>>;

struct SettingsDocument {
    std::map<std::string, SettingsSection, std::less<>> sections;
    friend bool operator==(const SettingsDocument&, const SettingsDocument&) = default;
};

struct SettingsParse {
    bool ok = false;
    std::string error;  // line number and what is wrong, when !ok
    SettingsDocument doc;
};

inline constexpr std::string_view SETTINGS_HEADER = "; Quorvanth settings";
inline constexpr std::string_view SETTINGS_END = "; end";

SettingsParse parse_settings(std::string_view text);
std::string print_settings(const SettingsDocument& doc);

// One value's notation. parse_setting_value yields a RawValue for anything it
// does not know; it fails (nullopt-like: ok false) only for a broken text.
struct ValueParse {
    bool ok = false;
    SettingValue value;
};
ValueParse parse_setting_value(std::string_view text);
std::string print_setting_value(const SettingValue& value);

// A key that can be written as one line: not empty, no '=', no control
// characters, no surrounding spaces, not starting like a comment or section.
bool is_valid_setting_key(std::string_view key);

}  // namespace qv::services
