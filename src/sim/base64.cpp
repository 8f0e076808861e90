/*
 * Turns bytes into Base64 text and back. Encoding packs three bytes into 24 bits and writes four
 * sextets; decoding looks each character up in a table built at compile time and gathers sextets
 * until four give three bytes. Both directions handle a shorter last group separately.
 */
#include "sim/base64.h"

#include <array>
#include <cstdint>

namespace qv::sim {

namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The markers are negative so that they cannot collide with the sextet values 0 to 63 held in the
// same table.
constexpr int8_t INVALID = -1;
constexpr int8_t PAD = -2;
constexpr int8_t SPACE = -3;

constexpr std::array<int8_t, 256> make_table() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = INVALID;
    for (std::size_t i = 0; i < ALPHABET.size(); ++i) table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int8_t>(i);
    table[static_cast<unsigned char>('=')] = PAD;
    for (char c : {' ', '\t', '\n', '\r', '\f', '\v'}) table[static_cast<unsigned char>(c)] = SPACE;
    return table;
}

constexpr auto TABLE = make_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U) |
                           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8U) |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out.push_back(ALPHABET[(n >> 18U) & 63U]);
        out.push_back(ALPHABET[(n >> 12U) & 63U]);
        out.push_back(ALPHABET[(n >> 6U) & 63U]);
        out.push_back(ALPHABET[n & 63U]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U;
        if (rest == 2) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8U;
        out.push_back(ALPHABET[(n >> 18U) & 63U]);
        out.push_back(ALPHABET[(n >> 12U) & 63U]);
        // Two bytes left fill three sextets and one byte fills two; padding brings the group to
        // four.
        out.push_back(rest == 2 ? ALPHABET[(n >> 6U) & 63U] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int held = 0;      // sextets in acc
    int padding = 0;   // '=' seen; only whitespace and more '=' may follow
    for (char c : text) {
        const int8_t v = TABLE[static_cast<unsigned char>(c)];
        if (v == SPACE) continue;
        if (v == INVALID) return std::nullopt;
        if (v == PAD) {
            ++padding;
            continue;
        }
        // Data after padding is refused, so two encoded texts cannot simply be joined.
        if (padding > 0) return std::nullopt;
        acc = (acc << 6U) | static_cast<uint32_t>(v);
        if (++held == 4) {
            out.push_back(static_cast<char>((acc >> 16U) & 0xFFU));
            out.push_back(static_cast<char>((acc >> 8U) & 0xFFU));
            out.push_back(static_cast<char>(acc & 0xFFU));
            acc = 0;
            held = 0;
        }
    }
    // A final group of one sextet holds no whole byte; padding must complete
    // the last group exactly when it is given.
    if (held == 1) return std::nullopt;
    // "QQ==" and "QQ" pass, "QQ=" does not, and padding after a full group or alone is refused.
    if (padding > 0 && (held == 0 || held + padding != 4)) return std::nullopt;
    if (held == 2) {
        // Two sextets hold 12 bits; the low four are dropped whatever they are. "QQ" gives 16 * 64
        // + 16 = 1040, and 1040 >> 4 is 65, the letter A.
        out.push_back(static_cast<char>((acc >> 4U) & 0xFFU));
    } else if (held == 3) {
        // Three sextets hold 18 bits: two bytes and two low bits that are dropped.
        out.push_back(static_cast<char>((acc >> 10U) & 0xFFU));
        out.push_back(static_cast<char>((acc >> 2U) & 0xFFU));
    }
    return out;
}

}  // namespace qv::sim
