/*
 * Judges UTF-8 by lead byte and continuation ranges without decoding code points. The validity
 * check hops along by the length found for each sequence and stops at the first 0, while the
 * character count only skips continuation bytes and so relies on text that is already valid.
 */
#include "sim/utf8.h"

namespace qv::sim::utf8 {

std::size_t sequence_length(std::string_view s, std::size_t i) {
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
        // Lead 0xed caps the second byte at 0x9f, so ED A0 80, the surrogate U+D800, is refused.
        hi = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        lo = lead == 0xf0 ? 0x90 : 0x80;
        hi = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // Must come before the continuation bytes are read: a lone E2 at the end would otherwise index
    // past the view.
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

bool valid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequence_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t length(std::string_view s) {
    std::size_t count = 0;
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace qv::sim::utf8
