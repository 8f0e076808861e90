// UTF-8 checks for texts that arrive from outside (server ids, payload
// fields): the writers store invalid sequences as U+FFFD, so such a text
// would not read back as itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv::sim::utf8 {

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when
// the bytes there are not one (overlong forms, surrogates, above U+10FFFF, cut
// short). i must be below s.size().
std::size_t sequence_length(std::string_view s, std::size_t i);

// True when every byte of `s` belongs to a well-formed sequence.
bool valid(std::string_view s);

// Characters (code points) of a valid text.
std::size_t length(std::string_view s);

}  // namespace qv::sim::utf8
