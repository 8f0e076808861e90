// Ogg Vorbis encoding through libvorbisenc, for the tools that make sound
// files (the baker, the tests' fixtures, the benchmarks); the program itself
// only decodes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::audio {

// Interleaved floats in [-1, 1] as an Ogg Vorbis file at the given VBR
// quality (-0.1 ... 1); empty when the encoder refuses the layout.
// `comments` are "NAME=value" tags for the stream's comment header.
std::vector<uint8_t> encode_ogg(std::span<const float> samples, int rate, int channels, float quality = 0.4F,
                                int serial = 1234, const std::vector<std::string>& comments = {});

}  // namespace qv::audio
