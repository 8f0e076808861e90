// The project's mixer: eight restartable effect voices, one note voice and
// the streamed track, each with its own gain, summed on the main bus with a
// mute and a hard limiter that keeps every output sample at or below
// CEILING_DB.
//
// Threads: the main loop calls the control side (play, stop, gains, track
// samples); whatever pulls the output calls render(), possibly from the
// audio backend's own thread. The two sides meet only in lock-free rings, so
// render() never waits, and it allocates nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/clip.h"
#include "audio/spsc_ring.h"

namespace qv::audio {

struct MixFormat {
    int rate = 48000;
    int channels = 2;
};

// A clip made ready for the mixer. It keeps the clip's own 16-bit samples
// (interleaved, at the clip's rate) and reads them as mono at the mixer's
// rate while it plays: each sample is the channels' mean, linearly
// interpolated between the two nearest frames of the clip. Converted floats
// at the mix rate took four to nine times the memory; sample(k) is the value
// that conversion gave (to_mono_at_rate(clip, rate)[k]), bit for bit.
struct MixClip {
    // The clip's frames, then its last frame once more.
    std::vector<int16_t> source;
    std::size_t channels = 1;
    std::size_t source_frames = 0;
    // Frames of the clip per frame of the mix; only read when `resampled`.
    double step = 1.0;
    bool resampled = false;
    // Length at the mixer's rate.
    std::size_t frames = 0;

    float sample(std::size_t k) const;
    std::size_t bytes() const { return source.size() * sizeof(int16_t); }
};

class Mixer {
public:
    static constexpr int VOICES = 8;
    static constexpr double CEILING_DB = -1.0;
    // 10^(CEILING_DB / 20).
    static constexpr float CEILING = 0.891250938F;
    // How fast the limiter lets go after a peak.
    static constexpr double RELEASE_SECONDS = 0.08;
    static constexpr std::size_t BLOCK_FRAMES = 256;
    static constexpr std::size_t COMMAND_CAPACITY = 512;

    // `track_buffer_seconds` of the track are held between the decoder on the
    // main loop and the output, so a slow frame does not starve the music.
    explicit Mixer(MixFormat format, double track_buffer_seconds = 2.0);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const MixFormat& format() const { return format_; }

    // ---- control side (main loop) ----
    // Converts a clip (mixed down to mono, resampled to the mixer's rate) and
    // keeps it for the mixer's life; nullptr for an empty clip.
    const MixClip* add_clip(const Clip& clip);
    // A clip without samples yet, kept for the mixer's life: its place is
    // known before its sound is made (fill_clip). Until then it has no frames
    // and plays nothing.
    const MixClip* reserve_clip();
    // Gives a reserved clip its sound, as add_clip would have made it; false
    // (and the clip stays empty) for an empty clip, a clip already filled or
    // one that is not this mixer's. Call it before the clip is played: the
    // output side reads a clip only once a play command hands it over.
    bool fill_clip(const MixClip* reserved, const Clip& clip);
    // Starts the clip on the voice at the gain; a voice still playing is cut
    // off and starts over. A null or empty clip or a voice out of range does
    // nothing.
    void play_voice(int voice, const MixClip* clip, float gain);
    void stop_voice(int voice);
    void stop_all_voices();
    // The note voice: one clip at a time, a new note cuts the previous one.
    void play_note(const MixClip* clip, float gain);
    void stop_note();
    void set_track_gain(float gain);
    // Whether the buffered track samples are played (false holds them).
    void set_track_running(bool running);
    // Drops every buffered track sample; new samples are taken only after the
    // output has dropped them (track_accepts()).
    void flush_track();
    bool track_accepts() const { return !flush_pending_.load(std::memory_order_acquire); }
    // Interleaved frames at the mixer's rate and channel count; returns the
    // frames taken (fewer when the buffer is full or a flush is pending).
    std::size_t push_track(const float* frames, std::size_t count);
    std::size_t track_space() const;
    std::size_t track_buffered() const;
    void set_muted(bool muted);
    // Commands that did not fit into the queue (a fault if ever above 0).
    uint64_t dropped_commands() const { return dropped_.load(std::memory_order_relaxed); }
    // Frames render() has mixed so far (the benchmarks and the tests of a
    // stopped mixer read it).
    uint64_t frames_rendered() const { return rendered_.load(std::memory_order_relaxed); }

    // What the output side last reported; a voice counts as playing from its
    // play call on. (A render running at that moment may report it idle once
    // more, until the next render.)
    bool voice_playing(int voice) const;
    bool note_playing() const;

    // ---- output side ----
    // Mixes `frames` interleaved frames into `out`.
    void render(float* out, std::size_t frames);

private:
    enum class Op : uint8_t { PlayVoice, StopVoice, StopAllVoices, TrackGain, TrackRunning, FlushTrack, Mute };
    struct Command {
        Op op = Op::StopVoice;
        int index = 0;  // voice (VOICES is the note voice)
        const MixClip* clip = nullptr;
        float value = 0.0F;
    };
    struct Voice {
        const MixClip* clip = nullptr;
        std::size_t pos = 0;
        float gain = 0.0F;
    };

    void send(const Command& c);
    // Makes `mixed` the clip's converted form (its frames must be > 0).
    void prepare(MixClip& mixed, const Clip& clip) const;
    void apply_commands();
    void render_block(float* out, std::size_t frames);

    MixFormat format_;
    std::vector<std::unique_ptr<MixClip>> clips_;  // control side only
    SpscRing<Command> commands_;
    SpscRing<float> track_;
    std::atomic<bool> flush_pending_{false};
    std::atomic<uint32_t> playing_mask_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> rendered_{0};

    // Output side only.
    std::array<Voice, VOICES + 1> voices_{};
    float track_gain_ = 1.0F;
    bool track_running_ = false;
    bool muted_ = false;
    float limiter_gain_ = 1.0F;
    float release_ = 0.0F;
    std::array<float, BLOCK_FRAMES> mono_{};
    std::vector<float> track_block_;  // sized once: BLOCK_FRAMES x channels
};

// Linear resampling and mix-down of a clip to mono floats at `rate`, whole:
// what a MixClip of it reads sample by sample.
std::vector<float> to_mono_at_rate(const Clip& clip, int rate);

}  // namespace qv::audio
