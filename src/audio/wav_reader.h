// A bounds-checked reader of RIFF/WAVE files: integer PCM of 8, 16, 24 or 32
// bits and 32-bit floats (plain or in the extensible header), 1 to 8
// channels. Every length in the file is checked against the bytes that are
// there; a file that does not add up is refused whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "audio/clip.h"

namespace qv::audio {

// The decoded sound, or nullopt with the reason in `error`.
std::optional<Clip> read_wav(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Reads a whole file of at most `max_bytes`; nullopt when it cannot be read or
// is larger.
std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                    std::size_t max_bytes, std::string* error = nullptr);

}  // namespace qv::audio
