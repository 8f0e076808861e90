// Shared pieces of the two JSON writers (canonical_json.h, json_writer.h).
// Internal to the simulation library.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/det_math.h"

namespace qv::sim::json_text {

// Appends s as a JSON string: \" \\ \b \f \n \r \t, other bytes below 0x20 as
// lowercase \u00xx, all else raw.
void append_string(std::string& out, std::string_view s);

// As append_string, but invalid UTF-8 sequences become U+FFFD. Returns false
// when something had to be replaced.
bool append_string_repaired(std::string& out, std::string_view s);

// Shortest round-trip text of a finite real (std::to_chars): "2", "2.5", "1e+16".
void append_shortest(std::string& out, double v);

// The members of an object in bytewise key order (nlohmann::json keeps them so
// already; ordered_json keeps file order).
template <class Json>
std::vector<std::pair<const std::string*, const Json*>> sorted_members(const Json& object) {
    std::vector<std::pair<const std::string*, const Json*>> members;
    members.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        members.emplace_back(&it.key(), &it.value());
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return *a.first < *b.first; });
    return members;
}

// Writes value with the members of every object in key order. The two
// writers differ only in how they write texts and reals and in the name their
// messages carry; Style gives those:
//   Style::NAME                    the writer's name in messages
//   Style::key(out, text)          an object key
//   Style::text(out, text)         a text value
//   Style::real(out, v)            a real, finite or not
// A binary value is reported and written as null.
template <class Style, class Json>
void append_sorted(std::string& out, const Json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : sorted_members(value)) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                Style::key(out, *key);
                out.push_back(':');
                append_sorted<Style>(out, *member);
            }
            out.push_back('}');
            return;
        }
        case Type::array: {
            out.push_back('[');
            for (size_t i = 0; i < value.size(); ++i) {
                if (i > 0) {
                    out.push_back(',');
                }
                append_sorted<Style>(out, value[i]);
            }
            out.push_back(']');
            return;
        }
        case Type::string:
            Style::text(out, value.template get_ref<const std::string&>());
            return;
        case Type::boolean:
            out += value.template get<bool>() ? "true" : "false";
            return;
        case Type::number_integer:
            out += std::to_string(value.template get<int64_t>());
            return;
        case Type::number_unsigned:
            out += std::to_string(value.template get<uint64_t>());
            return;
        case Type::number_float:
            Style::real(out, value.template get<double>());
            return;
        case Type::binary:
            report_math_error(std::string(Style::NAME) + ": binary value written as null");
            out += "null";
            return;
        case Type::null:
        case Type::discarded:
            out += "null";
            return;
    }
}

}  // namespace qv::sim::json_text
