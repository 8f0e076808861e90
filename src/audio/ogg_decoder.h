// Ogg Vorbis through libvorbisfile: a stream that decodes a file piece by
// piece (music tracks), and a whole-file decode into a clip (effect sounds).
// Broken and truncated files are reported, never trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/clip.h"

namespace qv::audio {

// A loop marked in a stream's tags, in frames at the stream's rate: playback
// that reaches `end` goes on at `start`.
struct LoopMark {
    int64_t start = 0;
    int64_t end = 0;
    bool operator==(const LoopMark&) const = default;
};

// The loop that Vorbis comments ("KEY=value", keys in any letter case) mark:
// LOOPSTART gives the first frame of the loop, LOOPLENGTH (optional) its
// length, else it runs to the stream's end; "LOOP=false" (or "0", "no")
// takes the mark back. Nothing without LOOPSTART, and nothing for a mark
// that is not a whole number or leaves no frame to loop in a stream of
// `total_frames`.
std::optional<LoopMark> loop_mark_of(const std::vector<std::string>& comments, int64_t total_frames);

class OggStream {
public:
    OggStream();
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Opens a file; false (with the reason in error()) when it is not a
    // readable Ogg Vorbis stream. Opening again closes the previous file.
    bool open(const std::filesystem::path& path);
    void close();
    bool is_open() const;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // The stream's length in seconds (0 when it is not open or not seekable).
    double length_seconds() const;
    // The Vorbis comments of the first logical stream ("KEY=value" each).
    std::vector<std::string> comments() const;
    // The stream's length in frames (0 when it is not open or not seekable).
    int64_t total_frames() const;
    // The loop its comments mark (loop_mark_of), nullopt when unmarked.
    std::optional<LoopMark> loop_mark() const;
    // With a mark, read() goes on at its start whenever it reaches its end,
    // so the stream never ends; nullopt plays to the end. Opening a file
    // clears it.
    void set_loop(std::optional<LoopMark> loop) { loop_ = loop; }
    bool looping() const { return loop_.has_value(); }

    // Decodes up to `frames` frames, interleaved floats in [-1, 1], into
    // `out` (room for frames x channels()). Returns the frames written; 0 at
    // the end of the stream or after an error (see failed()).
    std::size_t read(float* out, std::size_t frames);
    bool at_end() const { return at_end_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    struct File;
    // Back to the loop's start; false (failed) when the seek is refused.
    bool seek_to_loop_start();

    std::unique_ptr<File> file_;
    std::optional<LoopMark> loop_;
    int rate_ = 0;
    int channels_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
    std::string error_;
};

// The whole file as 16-bit samples, at most `max_seconds` long; nullopt with
// the reason when it does not open or fails while decoding.
std::optional<Clip> decode_ogg_file(const std::filesystem::path& path, double max_seconds = 120.0,
                                    std::string* error = nullptr);

}  // namespace qv::audio
