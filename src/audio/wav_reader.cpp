/*
 * Walks the chunks of a RIFF/WAVE buffer to its sample data and converts the samples to 16 bits.
 * find_wav_data does the checking and returns only the layout and position, which lets read_wav
 * index the bytes without bounds checks of its own. Refusals return nullopt and put the reason in
 * the error string when one is given. read_file_bytes stands apart: it loads a file under a size
 * limit, and its bytes can be passed to the other two.
 */
#include "audio/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace qv::audio {
namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr int MAX_CHANNELS = 8;
constexpr uint32_t MAX_RATE = 384000;

// Little-endian whatever the host's byte order. The caller must have checked that the bytes exist;
// this holds for u32 and tag_is too.
uint16_t u16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8U));
}
uint32_t u32(std::span<const uint8_t> b, std::size_t at) {
    // The casts come before the shifts, as a top byte of 0x80 or more would otherwise be shifted
    // into the sign bit of an int.
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8U) |
           (static_cast<uint32_t>(b[at + 2]) << 16U) | (static_cast<uint32_t>(b[at + 3]) << 24U);
}
bool tag_is(std::span<const uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// The format chunk's fields; block is the size in bytes of one frame over all channels. sample_at
// needs only tag and bits, so read_wav leaves rate and block at 0.
struct Format {
    uint16_t tag = 0;
    int channels = 0;
    uint32_t rate = 0;
    int bits = 0;
    std::size_t block = 0;
};

// One sample at `p` of the given encoding, as a 16-bit value.
int16_t sample_at(const uint8_t* p, const Format& f) {
    if (f.tag == FORMAT_FLOAT) {
        float v;
        // Copied rather than cast, since p need not be aligned for a float.
        std::memcpy(&v, p, 4);
        if (!std::isfinite(v)) return 0;
        return static_cast<int16_t>(std::clamp(v, -1.0F, 1.0F) * 32767.0F);
    }
    switch (f.bits) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        case 8: return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16: return static_cast<int16_t>(p[0] | (p[1] << 8U));
        // Keeps the upper two bytes and drops the lowest without rounding: 0x123456 becomes
        // 0x1234. The 32-bit case below does the same with its two lowest bytes.
        case 24: return static_cast<int16_t>(p[1] | (p[2] << 8U));
        default: return static_cast<int16_t>(p[2] | (p[3] << 8U));
    }
}

}  // namespace

namespace {

std::optional<WavData> refuse_data(std::string* error, const char* why) {
    if (error != nullptr) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<WavData> find_wav_data(std::span<const uint8_t> b, std::string* error) {
    if (b.size() < 12 || !tag_is(b, 0, "RIFF") || !tag_is(b, 8, "WAVE")) return refuse_data(error, "not a RIFF/WAVE file");
    std::optional<Format> format;
    std::size_t at = 12;
    // at must not exceed b.size() here, or the unsigned subtraction would wrap to a huge number.
    while (b.size() - at >= 8) {
        const uint32_t size = u32(b, at + 4);
        const std::size_t body = at + 8;
        // Compared with the bytes left rather than as body + size, a sum that could wrap where
        // size_t has 32 bits.
        if (size > b.size() - body) return refuse_data(error, "a chunk runs past the end of the file");
        if (tag_is(b, at, "fmt ")) {
            if (size < 16) return refuse_data(error, "format chunk too short");
            Format f;
            f.tag = u16(b, body);
            f.channels = u16(b, body + 2);
            f.rate = u32(b, body + 4);
            f.block = u16(b, body + 12);
            f.bits = u16(b, body + 14);
            if (f.tag == FORMAT_EXTENSIBLE) {
                if (size < 26) return refuse_data(error, "extensible format chunk too short");
                f.tag = u16(b, body + 24);  // first two bytes of the sub-format GUID
            }
            const bool int_ok = f.tag == FORMAT_PCM && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
            const bool float_ok = f.tag == FORMAT_FLOAT && f.bits == 32;
            if (!int_ok && !float_ok) return refuse_data(error, "unsupported sample encoding");
            if (f.channels < 1 || f.channels > MAX_CHANNELS) return refuse_data(error, "unsupported channel count");
            if (f.rate < 1 || f.rate > MAX_RATE) return refuse_data(error, "unsupported sample rate");
            // 16-bit stereo must state 4 bytes. This also guarantees that block is not 0 for the
            // division further down.
            if (f.block != static_cast<std::size_t>(f.channels) * static_cast<std::size_t>(f.bits / 8)) {
                return refuse_data(error, "block size does not match the channels and bits");
            }
            // A later format chunk replaces an earlier one, as long as it comes before the data.
            format = f;
        } else if (tag_is(b, at, "data")) {
            if (!format) return refuse_data(error, "data before the format chunk");
            WavData d;
            d.tag = format->tag;
            d.channels = format->channels;
            d.rate = static_cast<int>(format->rate);
            d.bits = format->bits;
            d.offset = body;
            // An incomplete last frame is dropped: 10 bytes in blocks of 4 give 2 frames.
            d.frames = size / format->block;
            return d;
        }
        // Chunks are padded to an even length; the pad byte may be missing at the very end.
        at = body + size + (size & 1U);
        // A missing pad byte leaves at one past the end; stopping here keeps the loop condition
        // from wrapping.
        if (at > b.size()) break;
    }
    return refuse_data(error, format ? "no data chunk" : "no format chunk");
}

std::optional<Clip> read_wav(std::span<const uint8_t> b, std::string* error) {
    const std::optional<WavData> d = find_wav_data(b, error);
    if (!d) return std::nullopt;
    Format f;
    f.tag = d->tag;
    f.channels = d->channels;
    f.bits = d->bits;
    Clip clip;
    clip.rate = d->rate;
    clip.channels = d->channels;
    const std::size_t width = static_cast<std::size_t>(d->bits / 8);
    clip.samples.resize(d->frames * static_cast<std::size_t>(d->channels));
    for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = sample_at(b.data() + d->offset + i * width, f);
    return clip;
}

std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path, std::size_t max_bytes,
                                                    std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error != nullptr) *error = "cannot read " + path.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (size > max_bytes) {
        if (error != nullptr) *error = path.string() + " is larger than " + std::to_string(max_bytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken fails here as a whole, as does one that could
    // not be opened. An empty file succeeds with no bytes.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        if (error != nullptr) *error = "cannot read " + path.string();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace qv::audio
