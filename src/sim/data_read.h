// Reading values out of data records without throwing: a key that is absent
// or holds another kind of value gives the caller's default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sim/det_math.h"

namespace qv::sim::rd {

using Json = nlohmann::ordered_json;

inline const Json* member(const Json& record, std::string_view key) {
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

// A number (whole or real) as a real.
inline double num(const Json& record, std::string_view key, double fallback) {
    const Json* v = member(record, key);
    if (v == nullptr || !v->is_number()) return fallback;
    return v->get<double>();
}

// A number as a whole number, truncated toward zero; the fallback when it is
// no number or lies outside the 64-bit range.
inline int64_t whole(const Json& record, std::string_view key, int64_t fallback) {
    const Json* v = member(record, key);
    if (v == nullptr || !v->is_number()) return fallback;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned()) {
            const uint64_t u = v->get<uint64_t>();
            return u > static_cast<uint64_t>(INT64_MAX) ? fallback : static_cast<int64_t>(u);
        }
        return v->get<int64_t>();
    }
    return checked_trunc_i64(v->get<double>()).value_or(fallback);
}

inline std::string text(const Json& record, std::string_view key, std::string_view fallback) {
    const Json* v = member(record, key);
    if (v == nullptr || !v->is_string()) return std::string(fallback);
    return v->get<std::string>();
}

inline bool flag(const Json& record, std::string_view key, bool fallback) {
    const Json* v = member(record, key);
    if (v == nullptr || !v->is_boolean()) return fallback;
    return v->get<bool>();
}

// The record or list under a key; the shared empty value otherwise.
inline const Json& object(const Json& record, std::string_view key) {
    static const Json empty = Json::object();
    const Json* v = member(record, key);
    return (v != nullptr && v->is_object()) ? *v : empty;
}

inline const Json& list(const Json& record, std::string_view key) {
    static const Json empty = Json::array();
    const Json* v = member(record, key);
    return (v != nullptr && v->is_array()) ? *v : empty;
}

// A number element as a real (fallback for anything else).
inline double as_num(const Json& v, double fallback) {
    return v.is_number() ? v.get<double>() : fallback;
}

}  // namespace qv::sim::rd
