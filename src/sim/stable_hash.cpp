/*
 * Feeds each value as tagged bytes into a running 64-bit state and folds the end state to 32 bits.
 * The list length goes in first, then the values in their order. The tags and the fixed widths
 * keep neighbouring items from running together. Fnv1a holds the only state, and it lives for one
 * call.
 */
#include "sim/stable_hash.h"

#include <bit>
#include <cmath>

#include "sim/det_math.h"

namespace qv::sim {
namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;
constexpr double INTEGRAL_BOUND = 9e15;
constexpr uint64_t QUIET_NAN_BITS = 0x7ff8000000000000ULL;

class Fnv1a {
public:
    void byte(uint8_t b) {
        h_ ^= b;
        h_ *= FNV_PRIME;
    }
    void le(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Shifting takes the low byte first whatever the machine's own byte order: 0x0102 over
            // 4 bytes goes in as 02 01 00 00.
            byte(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void text(const std::string& s) {
        for (const char c : s) {
            byte(static_cast<uint8_t>(c));
        }
    }
    uint32_t folded() const { return static_cast<uint32_t>(h_ ^ (h_ >> 32U)); }

private:
    uint64_t h_ = FNV_OFFSET;
};

void hash_int(Fnv1a& h, int64_t v) {
    h.byte('i');
    h.le(static_cast<uint64_t>(v), 8);
}

void hash_real(Fnv1a& h, double v) {
    if (std::isnan(v)) {
        report_math_error("stable_hash: NaN in the hashed list");
        h.byte('f');
        h.le(QUIET_NAN_BITS, 8);
        return;
    }
    // Infinity equals its own truncation, so only the bound sends it on to the 'f' branch.
    if (std::trunc(v) == v && std::fabs(v) < INTEGRAL_BOUND) {
        hash_int(h, *checked_trunc(v, INTEGRAL_BOUND));
        return;
    }
    h.byte('f');
    h.le(std::bit_cast<uint64_t>(v), 8);
}

}  // namespace

uint32_t stable_hash(const std::vector<HashValue>& values) {
    Fnv1a h;
    h.le(values.size(), 8);
    for (const HashValue& value : values) {
        if (const auto* i = std::get_if<int64_t>(&value)) {
            hash_int(h, *i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            hash_real(h, *d);
        } else {
            const auto& s = std::get<std::string>(value);
            h.byte('s');
            h.le(static_cast<uint32_t>(s.size()), 4);
            h.text(s);
        }
    }
    return h.folded();
}

}  // namespace qv::sim
