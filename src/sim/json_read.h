// Reading single values out of JSON records without throwing: data records
// (hero definitions, league records, balance sections; file order) and save
// images (sorted keys) alike. A key that is absent or holds another kind of
// value gives the caller's fallback (the `_or` readers) or nullopt.
//
// Where two readers do one job with different bounds, the bound is in the
// name: `_i64` (the 64-bit range), `_9e15` (COMMAND_INT_BOUND, the bound of
// command arguments and whole values of a save), `_clamped` (held within
// ±SAFE_MAX).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sim/det_math.h"

namespace qv::sim::jr {

// ---- Members -----------------------------------------------------------------------

// The member `key` of an object, or nullptr when rec is no object or lacks it.
template <class J>
const J* member(const J& rec, std::string_view key) {
    if (!rec.is_object()) return nullptr;
    auto it = rec.find(key);
    return it == rec.end() ? nullptr : &*it;
}

// The member `key`, or a shared null value.
template <class J>
const J& at(const J& rec, std::string_view key) {
    static const J none;
    const J* v = member(rec, key);
    return v != nullptr ? *v : none;
}

// The record under key, or a shared empty record.
template <class J>
const J& object_or_empty(const J& rec, std::string_view key) {
    static const J empty = J::object();
    const J* v = member(rec, key);
    return v != nullptr && v->is_object() ? *v : empty;
}

// The list under key, or a shared empty list.
template <class J>
const J& list_or_empty(const J& rec, std::string_view key) {
    static const J empty = J::array();
    const J* v = member(rec, key);
    return v != nullptr && v->is_array() ? *v : empty;
}

// The list under key, or nullptr when the key holds no list.
template <class J>
const J* list_or_null(const J& rec, std::string_view key) {
    const J* v = member(rec, key);
    return v != nullptr && v->is_array() ? v : nullptr;
}

// ---- Members with a fallback ---------------------------------------------------------

// A number (whole or real) as a real.
template <class J>
double num_or(const J& rec, std::string_view key, double fallback) {
    const J* v = member(rec, key);
    return v != nullptr && v->is_number() ? v->template get<double>() : fallback;
}

template <class J>
std::string text_or(const J& rec, std::string_view key, std::string_view fallback) {
    const J* v = member(rec, key);
    return v != nullptr && v->is_string() ? v->template get<std::string>() : std::string(fallback);
}

template <class J>
bool flag_or(const J& rec, std::string_view key, bool fallback) {
    const J* v = member(rec, key);
    return v != nullptr && v->is_boolean() ? v->template get<bool>() : fallback;
}

// True when the member `key` is present and a flag.
template <class J>
bool has_flag(const J& rec, std::string_view key) {
    const J* v = member(rec, key);
    return v != nullptr && v->is_boolean();
}

// A number as a whole number, truncated toward zero; the fallback when it is
// no number or lies outside the 64-bit range.
template <class J>
int64_t whole_or_i64(const J& rec, std::string_view key, int64_t fallback) {
    const J* v = member(rec, key);
    if (v == nullptr || !v->is_number()) return fallback;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned()) {
            const uint64_t u = v->template get<uint64_t>();
            return u > static_cast<uint64_t>(INT64_MAX) ? fallback : static_cast<int64_t>(u);
        }
        return v->template get<int64_t>();
    }
    return checked_trunc_i64(v->template get<double>()).value_or(fallback);
}

// A number as a whole number, truncated toward zero: signed integers as they
// are, reals and unsigned integers only below the 9e15 bound (the fallback
// beyond it or for anything else).
template <class J>
int64_t whole_or_9e15(const J& rec, std::string_view key, int64_t fallback) {
    const J* v = member(rec, key);
    if (v == nullptr || !v->is_number()) return fallback;
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->template get<int64_t>();
    auto whole = checked_trunc(v->template get<double>(), COMMAND_INT_BOUND);
    return whole ? *whole : fallback;
}

// ---- Values --------------------------------------------------------------------------

// A number element as a real (fallback for anything else).
template <class J>
double num_of(const J& v, double fallback) {
    return v.is_number() ? v.template get<double>() : fallback;
}

// The value as a real when it is a finite number.
template <class J>
std::optional<double> finite_real(const J& v) {
    if (!v.is_number()) return std::nullopt;
    const double x = v.template get<double>();
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// Finite, at least `lower` and at most SAFE_MAX. Integers are compared
// exactly, so 2^63 - 1 is out of range and not rounded into it.
template <class J>
bool within_safe(const J& v, double lower) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.template get<uint64_t>();
        return u <= static_cast<uint64_t>(SAFE_MAX) && lower <= static_cast<double>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.template get<int64_t>();
        return i <= SAFE_MAX && i >= -SAFE_MAX && static_cast<double>(i) >= lower;
    }
    const auto x = finite_real(v);
    return x && *x >= lower && *x <= static_cast<double>(SAFE_MAX);
}

// A number without fractional part and below 9e15 in magnitude.
template <class J>
std::optional<int64_t> whole_9e15(const J& v) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.template get<uint64_t>();
        if (u >= static_cast<uint64_t>(COMMAND_INT_BOUND)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.template get<int64_t>();
        if (i >= static_cast<int64_t>(COMMAND_INT_BOUND) || i <= -static_cast<int64_t>(COMMAND_INT_BOUND)) {
            return std::nullopt;
        }
        return i;
    }
    const auto x = finite_real(v);
    if (!x || std::trunc(*x) != *x || !(std::fabs(*x) < COMMAND_INT_BOUND)) return std::nullopt;
    return checked_trunc(*x, COMMAND_INT_BOUND);
}

// The whole part of a number (toward zero), held within ±SAFE_MAX; nullopt
// for anything that is no finite number.
template <class J>
std::optional<int64_t> whole_part_clamped(const J& v) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.template get<uint64_t>();
        return u > static_cast<uint64_t>(SAFE_MAX) ? SAFE_MAX : static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.template get<int64_t>();
        return i > SAFE_MAX ? SAFE_MAX : (i < -SAFE_MAX ? -SAFE_MAX : i);
    }
    const auto x = finite_real(v);
    if (!x) return std::nullopt;
    const double limit = static_cast<double>(SAFE_MAX);
    return checked_trunc(*x > limit ? limit : (*x < -limit ? -limit : *x), COMMAND_INT_BOUND);
}

// whole_part_clamped of the member `key`, or the fallback when it is absent
// or no finite number.
template <class J>
int64_t whole_or_clamped(const J& rec, std::string_view key, int64_t fallback) {
    const J* v = member(rec, key);
    if (v == nullptr) return fallback;
    return whole_part_clamped(*v).value_or(fallback);
}

// The floor of a number clamped into [lo, hi]; the fallback when it is no
// finite number.
template <class J>
int64_t floor_clamped(const J& v, int64_t lo, int64_t hi, int64_t fallback) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const int64_t i = v.template get<int64_t>();
        return i < lo ? lo : (i > hi ? hi : i);
    }
    const auto x = finite_real(v);
    if (!x) return fallback;
    const double c = *x < static_cast<double>(lo) ? static_cast<double>(lo)
                                                   : (*x > static_cast<double>(hi) ? static_cast<double>(hi) : *x);
    return checked_floor(c, COMMAND_INT_BOUND).value_or(fallback);
}

// The entry of a list as a whole number (truncated) below the 9e15 bound, or
// nullopt when the list is absent, the index lies outside it or the entry is
// no number.
template <class J>
std::optional<int64_t> entry_whole_9e15(const J* list, int64_t index) {
    if (list == nullptr || index < 0 || index >= static_cast<int64_t>(list->size())) return std::nullopt;
    const J& v = (*list)[static_cast<std::size_t>(index)];
    if (!v.is_number()) return std::nullopt;
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.template get<int64_t>();
    return checked_trunc(v.template get<double>(), COMMAND_INT_BOUND);
}

// ---- Keys ----------------------------------------------------------------------------

// The plain decimal text of a whole number >= 1: digits only, no leading zero.
inline bool stage_key(std::string_view key) {
    if (key.empty() || key.size() > 15 || key.front() == '0') return false;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace qv::sim::jr
