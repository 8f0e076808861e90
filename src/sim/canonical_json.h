// Canonical JSON: the one text form of a value that the state hash is taken of.
//   - no whitespace anywhere;
//   - object keys sorted bytewise (unsigned byte order, i.e. code point order);
//   - reals that are finite, whole and below 9e15 in magnitude as the integer
//     (2.0 -> 2, -0.0 -> 0); other finite reals in the shortest round-trip form
//     of std::to_chars (2.5, 1e+16, 1e-07);
//   - non-finite reals are a fault: written as null and reported (det_math.h);
//   - signed and unsigned 64-bit integers in decimal;
//   - strings escaped as \" \\ \b \f \n \r \t, other bytes below 0x20 as
//     lowercase \u00xx, every other byte raw (UTF-8 is passed through).
//   - binary values (never produced by the readers) are a fault, written as null.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qv::sim {

std::string canonical_json(const nlohmann::json& value);
std::string canonical_json(const nlohmann::ordered_json& value);

}  // namespace qv::sim
