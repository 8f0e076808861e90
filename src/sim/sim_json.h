// The exact-number JSON reader of the save. Reads JSON like nlohmann's reader
// but returns, for every number token with '.' or an exponent, the one real
// whose full-precision print (json_writer.h) is exactly that token: the
// ordinary reading and its neighbours at -1, +1, -2, +2 in the 64-bit pattern
// are tried in that order; when none prints as the token, the ordinary reading
// is kept. Tokens without '.' or exponent keep the ordinary reading: integers
// within the int64/uint64 range stay integers, larger ones become reals.
// Strings are never touched ("1.5" stays a text).
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv::sim::sim_json {

// Deepest nesting of objects and lists accepted; deeper text is refused so
// hostile input cannot exhaust the stack of later recursive walks.
inline constexpr int MAX_DEPTH = 256;

// The value, or nullopt when the text is not valid JSON (trailing garbage and
// NUL bytes included) or nests deeper than MAX_DEPTH. Never throws.
std::optional<nlohmann::json> parse(std::string_view text);

// The nudge applied to each real token: the first of plain and its neighbours
// at -1, +1, -2, +2 in the 64-bit pattern that is finite and prints (json_writer.h)
// exactly as `token`; plain itself when none does, or when plain is 0 or not finite.
double nudge_to_token(double plain, std::string_view token);

}  // namespace qv::sim::sim_json
