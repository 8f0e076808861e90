// A bounds-checked reader of RIFF/WAVE files: integer PCM of 8, 16, 24 or 32
// bits and 32-bit floats (plain or in the extensible header), 1 to 8
// channels. Every length in the file is checked against the bytes that are
// there; a file that does not add up is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/clip.h"

namespace qv::audio {

// Where a file's samples are and how they are encoded: every check read_wav
// makes, without converting a sample.
struct WavData {
    uint16_t tag = 0;  // 1 integer PCM, 3 float
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::size_t offset = 0;  // of the first sample in the file
    std::size_t frames = 0;
};
std::optional<WavData> find_wav_data(std::span<const uint8_t> bytes, std::string* error = nullptr);

// The decoded sound, or nullopt with the reason in `error`.
std::optional<Clip> read_wav(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Reads a whole file of at most `max_bytes`; nullopt when it cannot be read or
// is larger.
std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                    std::size_t max_bytes, std::string* error = nullptr);

}  // namespace qv::audio
