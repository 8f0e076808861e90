#include "sim/json_text.h"

#include <array>
#include <charconv>
#include <cstdint>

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
    if (c < 0x20) {
        static constexpr char HEX[] = "0123456789abcdef";
        out += "\\u00";
        out.push_back(HEX[c >> 4U]);
        out.push_back(HEX[c & 0x0fU]);
        return true;
    }
    return false;
}

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when
// the bytes there are not one (overlong forms, surrogates, above U+10FFFF).
size_t utf8_sequence_length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        lo = lead == 0xe0 ? 0xa0 : 0x80;
        hi = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        lo = lead == 0xf0 ? 0x90 : 0x80;
        hi = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    if (b(i + 1) < lo || b(i + 1) > hi) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (b(i + k) < 0x80 || b(i + k) > 0xbf) {
            return 0;
        }
    }
    return length;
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
        const size_t length = utf8_sequence_length(s, i);
        if (length == 0) {
            out += "\xef\xbf\xbd";  // U+FFFD REPLACEMENT CHARACTER
            intact = false;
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
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    out.append(buffer.data(), result.ptr);
}

}  // namespace qv::sim::json_text
