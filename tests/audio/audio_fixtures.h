// Sound files for the tests, made on the spot in a temporary folder: Ogg
// Vorbis through the project's encoder, WAV byte by byte.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "../services/temp_dir.h"
#include "audio/audio_output.h"
#include "audio/ogg_writer.h"

namespace qv::audio::test {

using TempDir = ::qv::test::TempDir;

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sine of `frequency` at `level`, `seconds` long, every channel alike.
inline std::vector<float> sine(double frequency, double seconds, int rate, int channels, float level = 0.5F) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(level * std::sin(6.283185307179586 * frequency * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
    }
    return out;
}

inline std::vector<uint8_t> encode_ogg(const std::vector<float>& samples, int rate, int channels) {
    return audio::encode_ogg(samples, rate, channels);
}

struct WavLayout {
    uint16_t format = 1;  // 1 integer PCM, 3 float
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
};

// A WAV file around raw sample bytes; `declared_data` overrides the data size.
inline std::vector<uint8_t> wav_bytes(const WavLayout& s, const std::vector<uint8_t>& data, int64_t declared_data = -1) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k))); };
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
    const uint32_t size = declared_data < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declared_data);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + size);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(s.format);
    u16(s.channels);
    u32(s.rate);
    u32(s.rate * s.channels * s.bits / 8U);
    u16(static_cast<uint16_t>(s.channels * s.bits / 8U));
    u16(s.bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(size);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    for (int16_t s : samples) {
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s)));
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return b;
}

// An output that stands for a device: it mixes each main-loop frame's length
// and drops it (the engine's mixer stops without a device).
class FrameOutput final : public AudioOutput {
public:
    explicit FrameOutput(Mixer& mixer) : mixer_(mixer) {}
    bool silent() const override { return false; }
    void frame(double seconds) override {
        const auto frames = static_cast<std::size_t>(seconds * mixer_.format().rate);
        scratch_.resize(frames * static_cast<std::size_t>(mixer_.format().channels));
        mixer_.render(scratch_.data(), frames);
    }

private:
    Mixer& mixer_;
    std::vector<float> scratch_;
};

}  // namespace qv::audio::test
