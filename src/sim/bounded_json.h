// The one reader for JSON text that comes from outside the program: packaged
// data, files in the user folder, server and launcher answers, manifests.
// Copies, dumps and walks of nlohmann values recurse once per level, so text
// nested deeper than JSON_MAX_DEPTH is refused while it is read: a hostile
// answer or a damaged file can never exhaust the stack later (a Windows main
// thread has 1 MiB of it).
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sim/sim_json.h"

namespace qv::sim {

// Deepest nesting of records and lists accepted (a scalar is depth 0, a flat
// record depth 1); the save's exact-number reader keeps the same bound.
inline constexpr int JSON_MAX_DEPTH = sim_json::MAX_DEPTH;

// The value of `text` (nlohmann::json or ordered_json), or nullopt when the
// text is not JSON, holds a NUL byte (nlohmann's reader would stop there and
// ignore the rest) or nests deeper than JSON_MAX_DEPTH. Values below that
// depth are dropped while reading, so a deep text never builds a deep value.
// Never throws.
template <class J = nlohmann::json>
std::optional<J> parse_bounded(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    bool too_deep = false;
    // `depth` counts the records and lists around the event: a record or
    // list that opens at depth d is level d + 1.
    const typename J::parser_callback_t depth_limit = [&too_deep](int depth, typename J::parse_event_t event, J&) {
        const bool opens = event == J::parse_event_t::object_start || event == J::parse_event_t::array_start;
        if (opens && depth >= JSON_MAX_DEPTH) too_deep = true;
        return !too_deep;
    };
    try {
        J parsed = J::parse(text.begin(), text.end(), depth_limit, /*allow_exceptions=*/false);
        if (too_deep || parsed.is_discarded()) return std::nullopt;
        return parsed;
    } catch (...) {  // out of memory; the reader reports errors as values
        return std::nullopt;
    }
}

// As parse_bounded, but a refused text gives a discarded value, as
// nlohmann's own non-throwing reader does, for callers that test the kind.
template <class J = nlohmann::json>
J parse_bounded_or_discarded(std::string_view text) {
    std::optional<J> v = parse_bounded<J>(text);
    return v ? std::move(*v) : J(J::value_t::discarded);
}

}  // namespace qv::sim
