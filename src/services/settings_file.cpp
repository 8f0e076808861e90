/*
 * Converts settings text into sections of typed values and back, with the printing side shaped so
 * that the parser recovers the same types. The parser goes line by line, splits each entry at its
 * first '=' and tries the value notations in a fixed order; text that fits none is carried along
 * raw instead of failing the file. The printer frames the document with a header and an end line,
 * and the parser uses that pair to notice a file that was cut short. The functions share no state,
 * and the inner helpers pass views into the caller's text, which must outlive them.
 */
#include "services/settings_file.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace qv::services {

namespace {

constexpr std::string_view kSpaces = " \t";

// Removes spaces and tabs only; line breaks stay. The result is a view into s.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(kSpaces);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(kSpaces);
    return s.substr(b, e - b + 1);
}

// Only a is lowered, so b must be given in lower case. Letters beyond ASCII are compared as they
// are.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// std::from_chars accepts a minus sign but no plus sign, so a leading plus is taken off first.
std::string_view without_plus(std::string_view s) {
    return !s.empty() && s.front() == '+' ? s.substr(1) : s;
}

std::optional<int64_t> parse_whole(std::string_view s) {
    s = without_plus(s);
    std::string_view digits = !s.empty() && s.front() == '-' ? s.substr(1) : s;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too large for 64 bits is refused here and then taken by parse_real():
    // 9223372036854775808 becomes a real.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// std::from_chars also reads "inf" and "nan", with or without a minus sign, which is how
// print_real() writes them.
std::optional<double> parse_real(std::string_view s) {
    s = without_plus(s);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Out of range means beyond the largest double: that is an infinity.
    if (ec == std::errc::result_out_of_range && end == s.data() + s.size())
        return s.front() == '-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int32_t> parse_coord(std::string_view s) {
    std::optional<int64_t> v = parse_whole(trim(s));
    // The limits are tested before the cast, which would otherwise change the number silently. A
    // coordinate of 2147483648 makes the whole text no point.
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

// Takes "(3, 4)", a name in front as in "Name(3, 4)", and the bare "3, 4". It follows that "1,5"
// is a point and not a real.
std::optional<Point2i> parse_point(std::string_view s) {
    std::string_view inner = s;
    if (!s.empty() && s.back() == ')') {
        size_t open = s.find('(');
        if (open == std::string_view::npos) return std::nullopt;
        std::string_view prefix = trim(s.substr(0, open));
        for (char c : prefix)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                return std::nullopt;
        // Leaves out both brackets: in "(3, 4)" the size is 6 and open is 0, so 4 characters from
        // position 1 remain, "3, 4".
        inner = s.substr(open + 1, s.size() - open - 2);
    }
    size_t comma = inner.find(',');
    if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    std::optional<int32_t> x = parse_coord(inner.substr(0, comma));
    std::optional<int32_t> y = parse_coord(inner.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point2i{*x, *y};
}

// Expects a code point up to 0x10FFFF that is no surrogate; parse_quoted() sees to both. For 0xE4
// the two-byte branch gives 0xC3 (0xC0 | 3) and 0xA4 (0x80 | 0x24).
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<uint32_t> hex4(std::string_view s, size_t at) {
    // std::from_chars gets bare pointers, so the length must be checked before they are formed.
    if (at + 4 > s.size()) return std::nullopt;
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data() + at, s.data() + at + 4, v, 16);
    // Fewer than four hex digits, as in "12G4", stop the reader early and are refused.
    if (ec != std::errc() || end != s.data() + at + 4) return std::nullopt;
    return v;
}

// The two failures are kept apart because they weigh differently: an unterminated text fails the
// whole file, while a closed one that is not plain is kept raw.
enum class Quoted { Text, Unterminated, NotPlain };

// Reads a quoted text starting at s[0] == '"'. NotPlain: closed, but with
// something after the closing quote or an escape this notation lacks.
Quoted parse_quoted(std::string_view s, std::string& out) {
    // On any result but Text, out may hold the part read so far and must not be used.
    out.clear();
    size_t i = 1;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') return trim(s.substr(i + 1)).empty() ? Quoted::Text : Quoted::NotPlain;
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // A backslash as the last character has nothing to escape; without this test the next read
        // would pass the end.
        if (i + 1 >= s.size()) return Quoted::Unterminated;
        char e = s[i + 1];
        i += 2;
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                std::optional<uint32_t> cp = hex4(s, i);
                if (!cp) return Quoted::NotPlain;
                i += 4;
                if (*cp >= 0xD800 && *cp < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                    std::optional<uint32_t> lo = hex4(s, i + 2);
                    if (lo && *lo >= 0xDC00 && *lo < 0xE000) {
                        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*lo - 0xDC00);
                        i += 6;
                    }
                }
                if (*cp >= 0xD800 && *cp < 0xE000) *cp = 0xFFFD;  // a lone surrogate
                append_utf8(out, *cp);
                break;
            }
            default: return Quoted::NotPlain;
        }
    }
    return Quoted::Unterminated;
}

// Writes only escapes that parse_quoted() knows, so a text comes back byte for byte. A line break
// becomes two ordinary characters, which keeps the value on one line.
std::string quote(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be
                // negative, count as below 0x20 and be escaped.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
                    out += kHex[static_cast<unsigned char>(c) & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string print_real(double v) {
    // The sign of a NaN is kept, so a value read back is the same bits.
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    // Infinities leave before the ".0" step below, which would turn "inf" into "inf.0".
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    // Without a precision, std::to_chars gives the shortest text that reads back as the same
    // double; 64 bytes are ample for it.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc() ? end : buf);
    // Keep it a real on the way back: "2" would read as a whole number.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Stricter than the line check in parse_settings(): a tab counts here as well.
bool has_control_bytes(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The result has at least one line, even for an empty text, so a caller may use front(). A text
// ending in a line break yields an empty last line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The document stays empty, so sections read before the fault do not reach the caller.
SettingsParse fail_at(size_t line, std::string_view what) {
    SettingsParse p;
    p.error = "line ";
    p.error += std::to_string(line);
    p.error += ": ";
    p.error += what;
    return p;
}

}  // namespace

// Each refusal matches a way the parser would misread the line: a key "a=b" with value 1 would
// come back as key "a" with value "b=1", and one starting with '[' as a section.
bool is_valid_setting_key(std::string_view key) {
    if (key.empty() || key != trim(key) || has_control_bytes(key)) return false;
    if (key.find('=') != std::string_view::npos) return false;
    return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

ValueParse parse_setting_value(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '"') {
        std::string s;
        switch (parse_quoted(text, s)) {
            case Quoted::Text: return {true, std::move(s)};
            case Quoted::Unterminated: return {false, RawValue{std::string(text)}};
            case Quoted::NotPlain: return {true, RawValue{std::string(text)}};
        }
    }
    if (equals_ignoring_case(text, "true")) return {true, true};
    if (equals_ignoring_case(text, "false")) return {true, false};
    // Whole numbers are tried before reals, because parse_real() would accept "5" too and the type
    // would be lost.
    if (std::optional<int64_t> w = parse_whole(text)) return {true, *w};
    if (std::optional<double> r = parse_real(text)) return {true, *r};
    if (std::optional<Point2i> p = parse_point(text)) return {true, *p};
    // An empty value ends here as well: "key=" gives an empty raw value, not an error.
    return {true, RawValue{std::string(text)}};
}

namespace {
// True when the line "key=" + r.text reads back as r itself.
bool reads_back_raw(const RawValue& r) {
    for (char c : r.text) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;  // a line cannot hold it
    }
    // A raw "5" made in code would come back as a whole number, and a raw text with outer spaces
    // would lose them; both compare unequal here and are quoted instead.
    const ValueParse back = parse_setting_value(r.text);
    return back.ok && back.value == SettingValue(r);
}
}  // namespace

// A further alternative in SettingValue needs an overload here and a matching notation in
// parse_setting_value(), or it will not survive a write and a load.
std::string print_setting_value(const SettingValue& value) {
    struct Printer {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return print_real(d); }
        std::string operator()(const std::string& s) const { return quote(s); }
        std::string operator()(const Point2i& p) const {
            std::string s = "(";
            s += std::to_string(p.x);
            s += ", ";
            s += std::to_string(p.y);
            s += ')';
            return s;
        }
        std::string operator()(const RawValue& r) const {
            // Raw values come from a file line and go back as they stood (a
            // line may hold tabs and DEL bytes). One that would not read back
            // as itself from a line (made in code: a line break, say) is
            // kept as a text so the file stays readable.
            return reads_back_raw(r) ? r.text : quote(r.text);
        }
    };
    return std::visit(Printer{}, value);
}

SettingsParse parse_settings(std::string_view text) {
    // With the byte order mark left in place, the first line would not equal the header and the
    // end-line check would be skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (trim(text).find_first_not_of("\r\n") == std::string_view::npos) return fail_at(1, "empty file");
    std::vector<std::string_view> lines = split_lines(text);
    // Only a text with our header has to carry the end line; one without it is accepted as it
    // stands.
    const bool ours = trim(lines.front()) == SETTINGS_HEADER;
    bool ended = false;

    SettingsParse out;
    std::string section;
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view raw = lines[n];
        for (char c : raw)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return fail_at(n + 1, "control byte");
        std::string_view line = trim(raw);
        if (line.empty()) continue;
        // Blank lines were passed over just above, so they may follow the end line; anything else
        // may not.
        if (ended) return fail_at(n + 1, "text after the end line");
        if (line.front() == ';' || line.front() == '#') {
            if (ours && line == SETTINGS_END) ended = true;
            continue;
        }
        if (line.front() == '[') {
            // A lone "[" fails the first test, so size() - 2 is not reached with a size of 1,
            // where it would wrap around.
            if (line.back() != ']' || trim(line.substr(1, line.size() - 2)).empty())
                return fail_at(n + 1, "broken section line");
            section = std::string(trim(line.substr(1, line.size() - 2)));
            // Creates the section even if no key follows, so that it is printed again. A repeated
            // heading continues the earlier section.
            out.doc.sections[section];
            continue;
        }
        // The first '=' splits the line; later ones belong to the value.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return fail_at(n + 1, "line without '='");
        std::string_view key = trim(line.substr(0, eq));
        if (key.empty()) return fail_at(n + 1, "empty key");
        ValueParse v = parse_setting_value(line.substr(eq + 1));
        if (!v.ok) return fail_at(n + 1, "unterminated text");
        // A key given twice keeps its last value. Keys ahead of any heading go into the section
        // with the empty name.
        out.doc.sections[section].insert_or_assign(std::string(key), std::move(v.value));
    }
    // A file cut between two lines would otherwise pass as a valid, shorter one and silently lose
    // settings.
    if (ours && !ended) return fail_at(lines.size(), "file cut short (no end line)");
    out.ok = true;
    return out;
}

// Comments and blank lines of a loaded file are not in the document, so they are gone after a
// rewrite.
std::string print_settings(const SettingsDocument& doc) {
    std::string out(SETTINGS_HEADER);
    out += '\n';
    for (const auto& [name, keys] : doc.sections) {
        // Keys without a heading are read back into whatever section stands above them, so the
        // unnamed section depends on coming first in the iteration order of doc.sections.
        if (!name.empty()) {
            out += "\n[";
            out += name;
            out += "]\n";
        }
        for (const auto& [key, value] : keys) {
            out += key;
            out += '=';
            out += print_setting_value(value);
            out += '\n';
        }
    }
    out += '\n';
    out += SETTINGS_END;
    out += '\n';
    return out;
}

}  // namespace qv::services
