// Shared pieces of the two JSON writers (canonical_json.h, json_writer.h).
// Internal to the simulation library.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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

}  // namespace qv::sim::json_text
