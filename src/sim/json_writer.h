// The full-precision JSON writer of the save file. Its output read back with
// sim_json::parse gives every value again bit for bit, the kind of every
// number included:
//   - no indentation or line breaks; object keys sorted by code point;
//   - signed and unsigned integers in decimal;
//   - reals in the shortest round-trip form of std::to_chars, with ".0"
//     appended when that form has neither '.' nor an exponent, so a real stays
//     a real on reading (2.0 -> "2.0", -0.0 -> "-0.0", 1e16 -> "1e+16",
//     0.1 -> "0.1");
//   - non-finite reals are a fault: written as null (the file stays loadable)
//     and reported (det_math.h);
//   - strings escaped as canonical_json does; invalid UTF-8 byte sequences are
//     replaced by U+FFFD and reported, since a reader would refuse the file;
//   - binary values (never produced by the readers) are a fault, written as null.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qv::sim {

std::string write_json_full_precision(const nlohmann::json& value);
std::string write_json_full_precision(const nlohmann::ordered_json& value);

// The writer's text of one real (finite): "2.0", "0.1", "1e+300", "-0.0".
// Non-finite values give "null" without reporting.
std::string full_precision_real(double v);

}  // namespace qv::sim
