/*
 * Numbers are drawn by taking the 32-bit output first and looking at the arguments afterwards, so
 * a faulty range or an empty list uses up the same one step as a good call and later draws stay
 * aligned. The text functions carry the 64 state bits out and back without loss.
 */
#include "sim/rng.h"

#include <charconv>

#include "sim/det_math.h"

namespace qv::sim {

void Rng::seed(uint64_t seed) {
    state_ = 0;
    step();
    state_ += seed;
    step();
}

uint32_t Rng::next_u32() {
    const uint64_t old = state_;
    step();
    const auto xorshifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<uint32_t>(old >> 59U);
    // The mask keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

double Rng::randf() {
    return static_cast<double>(next_u32()) * 0x1p-32;
}

int64_t Rng::randi_range(int64_t lo, int64_t hi) {
    const uint32_t draw = next_u32();
    if (lo > hi) {
        std::swap(lo, hi);
    }
    // Unsigned arithmetic: hi - lo may not fit int64; the full int64 range wraps to 0.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1U;
    if (span == 0 || span > (uint64_t{1} << 32U)) {
        report_math_error("Rng::randi_range: range wider than 2^32, returning its lower end");
        return lo;
    }
    // With a span of at most 2^32 the product fits 64 bits. For lo 1 and hi 6 the span is 6, and a
    // draw of 2^31 gives offset 3, so 4.
    const uint64_t offset = (static_cast<uint64_t>(draw) * span) >> 32U;
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + offset);
}

uint32_t Rng::pick(uint32_t n) {
    const uint32_t draw = next_u32();
    if (n == 0) {
        report_math_error("Rng::pick: empty list, returning 0");
        return 0;
    }
    return draw % n;
}

std::string Rng::state_text() const {
    return std::to_string(state());
}

std::optional<int64_t> Rng::parse_state_text(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (text.front() == '-') {
        if (text.size() == 1) {
            return std::nullopt;
        }
        int64_t value = 0;
        const auto [end, err] = std::from_chars(first, last, value);
        if (err != std::errc{} || end != last) {
            return std::nullopt;
        }
        return value;
    }
    uint64_t value = 0;  // from_chars of an unsigned type refuses a sign
    const auto [end, err] = std::from_chars(first, last, value);
    if (err != std::errc{} || end != last) {
        return std::nullopt;
    }
    // The upper half of the unsigned range turns negative: 2^64 - 1 becomes -1.
    return static_cast<int64_t>(value);
}

}  // namespace qv::sim
