/*
 * Builds JSON string and number text at the end of a caller's buffer, so a writer can assemble a
 * document without temporary strings. Both string functions put the quotes on themselves and share
 * one escape step; they differ in whether bytes that are not valid UTF-8 pass through or are
 * replaced.
 */
#include "sim/json_text.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "sim/utf8.h"

namespace qv::sim::json_text {
namespace {

// Appends the escape of one byte, or returns false when the byte goes raw.
bool append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return true;
        case '\\': out += "\\\\"; return true;
        case '\b': out += "\\b"; return true;
        case '\f': out += "\\f"; return true;
        case '\n': out += "\\n"; return true;
        case '\r': out += "\\r"; return true;
        case '\t': out += "\\t"; return true;
        default: break;
    }
    // Since c is unsigned, UTF-8 bytes from 0x80 up fail this test and go raw; as negative signed
    // values they would pass it.
    if (c < 0x20) {
        static constexpr char HEX[] = "0123456789abcdef";
        out += "\\u00";
        out.push_back(HEX[c >> 4U]);
        out.push_back(HEX[c & 0x0fU]);
        return true;
    }
    return false;
}

}  // namespace

void append_string(std::string& out, std::string_view s) {
    out.push_back('"');
    for (const char c : s) {
        if (!append_escape(out, static_cast<unsigned char>(c))) {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

bool append_string_repaired(std::string& out, std::string_view s) {
    bool intact = true;
    out.push_back('"');
    size_t i = 0;
    while (i < s.size()) {
        const size_t length = utf8::sequence_length(s, i);
        if (length == 0) {
            out += "\xef\xbf\xbd";  // U+FFFD REPLACEMENT CHARACTER
            intact = false;
            // Only one byte is skipped, so a valid sequence starting right after it survives.
            ++i;
            continue;
        }
        if (length > 1 || !append_escape(out, static_cast<unsigned char>(s[i]))) {
            out.append(s.substr(i, length));
        }
        i += length;
    }
    out.push_back('"');
    return intact;
}

void append_shortest(std::string& out, double v) {
    std::array<char, 32> buffer{};  // the longest shortest form is 24 characters
    // to_chars writes no terminating NUL; result.ptr marks the end.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    out.append(buffer.data(), result.ptr);
}

}  // namespace qv::sim::json_text
