// gzip packing for the loadout code. The only place in the simulation that
// reaches zlib.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::sim {

// A gzip stream of the bytes (no file name, time stamp 0, so the same bytes
// always pack alike); nullopt only if zlib itself fails.
std::optional<std::string> gzip_compress(std::string_view bytes);

// The bytes of one complete gzip stream, or nullopt when the stream is broken,
// incomplete, followed by anything, or unpacks to more than max_bytes.
std::optional<std::string> gzip_uncompress(std::string_view stream, std::size_t max_bytes);

}  // namespace qv::sim
