// Reading single values out of data records (hero definitions, league
// records, balance sections) with the default that applies when a key is
// absent or holds another kind of value. Never throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sim/det_math.h"

namespace qv::sim::jr {

// The member `key` of an object, or nullptr when rec is no object or lacks it.
template <class J>
const J* member(const J& rec, std::string_view key) {
    if (!rec.is_object()) return nullptr;
    auto it = rec.find(key);
    return it == rec.end() ? nullptr : &*it;
}

template <class J>
double num_or(const J& rec, std::string_view key, double fallback) {
    const J* v = member(rec, key);
    return v && v->is_number() ? v->template get<double>() : fallback;
}

// A number read as a whole number (truncated toward zero); the fallback for
// anything else or a value beyond the 9e15 bound.
template <class J>
int64_t whole_or(const J& rec, std::string_view key, int64_t fallback) {
    const J* v = member(rec, key);
    if (!v || !v->is_number()) return fallback;
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->template get<int64_t>();
    auto whole = checked_trunc(v->template get<double>(), COMMAND_INT_BOUND);
    return whole ? *whole : fallback;
}

template <class J>
std::string text_or(const J& rec, std::string_view key, std::string_view fallback) {
    const J* v = member(rec, key);
    return v && v->is_string() ? v->template get<std::string>() : std::string(fallback);
}

template <class J>
bool flag_or(const J& rec, std::string_view key, bool fallback) {
    const J* v = member(rec, key);
    return v && v->is_boolean() ? v->template get<bool>() : fallback;
}

}  // namespace qv::sim::jr
