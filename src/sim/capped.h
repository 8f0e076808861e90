// Whole-number arithmetic of counters (gold, kills, deaths, experience ...):
// every sum and product is held within [-SAFE_MAX, SAFE_MAX], so no counter
// can overflow or pass the bound whatever the data or the play time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "sim/det_math.h"

namespace qv::sim {

inline int64_t clamp_safe(int64_t v) { return std::clamp<int64_t>(v, -SAFE_MAX, SAFE_MAX); }

// a + b held within ±SAFE_MAX.
inline int64_t sat_add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return (b > 0) ? SAFE_MAX : -SAFE_MAX;
    return clamp_safe(sum);
}

// a × b held within ±SAFE_MAX.
inline int64_t sat_mul(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return ((a < 0) != (b < 0)) ? -SAFE_MAX : SAFE_MAX;
    return clamp_safe(product);
}

// Adds delta to total, held within ±SAFE_MAX; returns what was really added.
inline int64_t add_capped(int64_t& total, int64_t delta) {
    const int64_t before = total;
    total = sat_add(total, delta);
    return total - before;
}

}  // namespace qv::sim
