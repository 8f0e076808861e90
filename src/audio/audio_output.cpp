#include "audio/audio_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace qv::audio {

SilentOutput::SilentOutput(Mixer& mixer)
    : mixer_(mixer), scratch_(Mixer::BLOCK_FRAMES * static_cast<std::size_t>(mixer.format().channels)) {}

void SilentOutput::frame(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    // The fraction of a frame left over is carried to the next call, so the mix doesn't drift
    // behind the clock. At 44100 Hz a frame of 0.0167 s owes 736.47: 736 are mixed, 0.47 stays
    // owed.
    owed_frames_ += std::min(seconds, MAX_FRAME_SECONDS) * mixer_.format().rate;
    while (owed_frames_ >= 1.0) {
        // scratch_ holds BLOCK_FRAMES frames, so no pass may ask for more; 800 owed frames go as
        // 256, 256, 256 and 32.
        const auto n = static_cast<std::size_t>(std::min<double>(owed_frames_, Mixer::BLOCK_FRAMES));
        mixer_.render(scratch_.data(), n);
        owed_frames_ -= static_cast<double>(n);
    }
}

void RecordingOutput::pull(std::size_t frames) {
    const std::size_t at = samples_.size();
    samples_.resize(at + frames * static_cast<std::size_t>(channels()));
    // The address is taken after the resize, which may have moved the samples.
    mixer_.render(samples_.data() + at, frames);
}

void RecordingOutput::pull_seconds(double seconds) {
    pull(static_cast<std::size_t>(std::max(0.0, seconds) * mixer_.format().rate));
}

float RecordingOutput::peak() const {
    float p = 0.0F;
    for (float s : samples_) p = std::max(p, std::fabs(s));
    return p;
}

namespace {
void put_u32(std::ofstream& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8U), static_cast<char>(v >> 16U), static_cast<char>(v >> 24U)};
    out.write(b, 4);
}
void put_u16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8U)};
    out.write(b, 2);
}
}  // namespace

bool RecordingOutput::write_wav(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const auto ch = static_cast<uint16_t>(channels());
    const auto rate = static_cast<uint32_t>(mixer_.format().rate);
    const auto data_bytes = static_cast<uint32_t>(samples_.size() * 2);
    out.write("RIFF", 4);
    put_u32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, ch);
    put_u32(out, rate);
    put_u32(out, rate * ch * 2U);
    put_u16(out, static_cast<uint16_t>(ch * 2U));
    put_u16(out, 16);
    out.write("data", 4);
    put_u32(out, data_bytes);
    // Full scale maps to 32767 and -32767. The step through int16_t keeps the sign bits; a
    // negative float cast straight to an unsigned type is undefined.
    for (float s : samples_) put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -1.0F, 1.0F) * 32767.0F)));
    return static_cast<bool>(out);
}

}  // namespace qv::audio
