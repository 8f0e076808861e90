// A stable 32-bit hash of a short list of values, for choices that must be the
// same on every run without drawing from the generator.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qv::sim {

using HashValue = std::variant<int64_t, double, std::string>;

// FNV-1a 64 (offset 14695981039346656037, prime 1099511628211) over this byte
// encoding, folded to 32 bits as (uint32_t)(h ^ (h >> 32)):
//   list:   count of items as 8 bytes little-endian (uint64), then each item
//   int64:  'i' then the value as 8 bytes little-endian (two's complement)
//   double: finite with no fractional part and |v| < 9e15 (-0.0 included):
//             encoded exactly as the int64 of the same value ('i' ...);
//           otherwise 'f' then the IEEE-754 bits as 8 bytes little-endian.
//           NaN is a fault: reported (det_math.h) and hashed as the quiet NaN
//           0x7ff8000000000000, whatever its sign and payload.
//   string: 's' then the byte length as 4 bytes little-endian (uint32), then
//           the UTF-8 bytes. (Texts of 4 GiB and more are not supported.)
uint32_t stable_hash(const std::vector<HashValue>& values);

}  // namespace qv::sim
