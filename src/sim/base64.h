// Standard Base64 (RFC 4648, with "+", "/" and "=" padding) for the loadout
// code. Written here so that the simulation needs no codec library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::sim {

std::string base64_encode(std::string_view bytes);

// The bytes of a Base64 text, or nullopt for anything that is not one: a
// character outside the alphabet, padding anywhere but at the end, or a
// length that no encoding has. ASCII whitespace (line breaks of a pasted
// code) is skipped, and missing padding is accepted.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace qv::sim
