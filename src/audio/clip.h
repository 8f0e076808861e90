// A sound in memory: signed 16-bit samples, interleaved when there is more
// than one channel, at the given rate. Generated sounds and decoded effect
// files are both held this way until the mixer converts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::audio {

struct Clip {
    std::vector<int16_t> samples;
    int rate = 22050;
    int channels = 1;

    bool empty() const { return samples.empty(); }
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

}  // namespace qv::audio
