// Reading the "inventory" section of the balance data for the item rules:
// sections and lists that are absent or of another kind read as empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/data_tables.h"
#include "sim/json_read.h"

namespace qv::sim::items {

inline const Json& empty_list() {
    static const Json list = Json::array();
    return list;
}

// The record under key, or the shared empty record.
inline const Json& record_at(const Json& rec, std::string_view key) {
    const Json* v = jr::member(rec, key);
    return v != nullptr && v->is_object() ? *v : DataTables::empty_record();
}

// The list under key, or nullptr when the key holds no list.
inline const Json* list_at(const Json& rec, std::string_view key) {
    const Json* v = jr::member(rec, key);
    return v != nullptr && v->is_array() ? v : nullptr;
}

inline const Json& inventory(const DataTables& d) { return record_at(d.balance(), "inventory"); }

// The entry of a per-grade list as a whole number (truncated), or nullopt
// when the list is absent, the grade lies outside it or the entry is no
// number.
inline std::optional<int64_t> per_grade_entry(const Json* list, int64_t grade) {
    if (list == nullptr || grade < 0 || grade >= static_cast<int64_t>(list->size())) return std::nullopt;
    const Json& v = (*list)[static_cast<std::size_t>(grade)];
    if (!v.is_number()) return std::nullopt;
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
    return checked_trunc(v.get<double>(), COMMAND_INT_BOUND);
}

}  // namespace qv::sim::items
