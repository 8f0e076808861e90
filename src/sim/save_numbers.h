// Number tests and readers of the save loader. A loaded image may carry any
// JSON value where a number belongs; these never throw and never convert a
// real to a whole number without a bound.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/det_math.h"
#include "sim/records.h"

namespace qv::sim::savenum {

// The value as a real when it is a finite number.
inline std::optional<double> real(const StateJson& v) {
    if (!v.is_number()) return std::nullopt;
    const double x = v.get<double>();
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// Finite, at least `lower` and at most SAFE_MAX. Integers are compared
// exactly, so 2^63 - 1 is out of range and not rounded into it.
inline bool bounded(const StateJson& v, double lower) {
    if (v.is_number_unsigned()) {
        return v.get<uint64_t>() <= static_cast<uint64_t>(SAFE_MAX) && lower <= static_cast<double>(v.get<uint64_t>());
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        return i <= SAFE_MAX && i >= -SAFE_MAX && static_cast<double>(i) >= lower;
    }
    const auto x = real(v);
    return x && *x >= lower && *x <= static_cast<double>(SAFE_MAX);
}

// A number without fractional part and below 9e15 in magnitude.
inline std::optional<int64_t> whole_valued(const StateJson& v) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u >= static_cast<uint64_t>(COMMAND_INT_BOUND)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i >= static_cast<int64_t>(COMMAND_INT_BOUND) || i <= -static_cast<int64_t>(COMMAND_INT_BOUND)) {
            return std::nullopt;
        }
        return i;
    }
    const auto x = real(v);
    if (!x || std::trunc(*x) != *x || !(std::fabs(*x) < COMMAND_INT_BOUND)) return std::nullopt;
    return checked_trunc(*x, COMMAND_INT_BOUND);
}

// The whole part of a number (toward zero), held within ±SAFE_MAX; nullopt
// for anything that is no finite number.
inline std::optional<int64_t> whole_part(const StateJson& v) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(SAFE_MAX) ? SAFE_MAX : static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        return i > SAFE_MAX ? SAFE_MAX : (i < -SAFE_MAX ? -SAFE_MAX : i);
    }
    const auto x = real(v);
    if (!x) return std::nullopt;
    const double limit = static_cast<double>(SAFE_MAX);
    return checked_trunc(*x > limit ? limit : (*x < -limit ? -limit : *x), COMMAND_INT_BOUND);
}

// The whole part of the member `key`, or the fallback when it is absent or
// no finite number.
inline int64_t whole_or(const StateJson& image, std::string_view key, int64_t fallback) {
    auto it = image.find(key);
    if (it == image.end()) return fallback;
    return whole_part(*it).value_or(fallback);
}

// The floor of a number clamped into [lo, hi]; the fallback when it is no
// finite number.
inline int64_t floor_clamped(const StateJson& v, int64_t lo, int64_t hi, int64_t fallback) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const int64_t i = v.get<int64_t>();
        return i < lo ? lo : (i > hi ? hi : i);
    }
    const auto x = real(v);
    if (!x) return fallback;
    const double c = *x < static_cast<double>(lo) ? static_cast<double>(lo)
                                                   : (*x > static_cast<double>(hi) ? static_cast<double>(hi) : *x);
    return checked_floor(c, COMMAND_INT_BOUND).value_or(fallback);
}

// The plain decimal text of a whole number >= 1: digits only, no leading zero.
inline bool stage_key(std::string_view key) {
    if (key.empty() || key.size() > 15 || key.front() == '0') return false;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace qv::sim::savenum
