// AudioEngine: the mixer with its output and the track player. It opens the
// device through a backend (the toolkit's sink in the program, none in the
// tests) and falls back to the silent output when there is no device or the
// device fails, so everything above it runs the same either way. Effect
// files are decoded whole; the track is decoded a little ahead on the main
// loop's frame and streamed to the mixer. A file that fails is logged and
// leaves its entry silent.
//
// The mixer stops while there is no device or nothing is switched on (see
// set_audible): nothing is mixed or decoded, voices and notes do not start,
// the track holds where it is. It goes on when a device appears (the engine
// looks for one every DEVICE_POLL_SECONDS) or something is switched on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"

namespace qv::audio {

// Whether a track honours the loop its stream marks, or plays to its end.
enum class TrackLoop { AsMarked, Never };

class AudioEngine {
public:
    using LogFn = std::function<void(const std::string&)>;
    static constexpr double TRACK_BUFFER_SECONDS = 2.0;
    static constexpr std::size_t MAX_EFFECT_FILE_BYTES = 32U * 1024U * 1024U;
    static constexpr double MAX_EFFECT_SECONDS = 60.0;
    // The rate and layout of the mix when no device tells us better.
    static constexpr MixFormat SILENT_FORMAT{44100, 2};

    static constexpr double DEVICE_POLL_SECONDS = 3.0;

    // `backend` may be null (no device at all); it must outlive the engine,
    // which looks through it for a device while none is open.
    explicit AudioEngine(AudioBackend* backend, LogFn log = {});
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // True while the silent output stands in for a device.
    bool silent_output() const { return output_ == nullptr || output_->silent(); }
    // Whether anything is switched on (not muted, some channel on); true at
    // first. With nothing on the mixer stops.
    void set_audible(bool audible);
    // The mixer runs: a device is open and something is switched on.
    bool running() const { return audible_ && !silent_output(); }
    Mixer& mixer() { return *mixer_; }
    // Replaces the output (tests: a recording output); the old one is stopped.
    void set_output(std::unique_ptr<AudioOutput> output);

    // ---- clips ----
    const MixClip* add_clip(const Clip& clip) { return mixer_->add_clip(clip); }
    // An effect file (".ogg" or ".wav"); nullptr, logged, when it fails.
    const MixClip* load_effect(const std::filesystem::path& path);
    // A clip whose sound is made later (fill_clip, fill_effect): its place is
    // known now, it plays nothing until then.
    const MixClip* reserve_clip() { return mixer_->reserve_clip(); }
    bool fill_clip(const MixClip* reserved, const Clip& clip) { return mixer_->fill_clip(reserved, clip); }
    // Checks an effect file without decoding its sound: what fails before
    // the first sample (a missing or unreadable file, a broken header, no
    // samples) is logged as load_effect logs it and gives nullptr; otherwise
    // a reserved clip for fill_effect. A file that only fails while its sound
    // is decoded passes here.
    const MixClip* probe_effect(const std::filesystem::path& path);
    // Decodes the file into a reserved clip; false, logged, when it fails.
    bool fill_effect(const MixClip* reserved, const std::filesystem::path& path);

    // ---- voices (levels are linear, 0 ... 1) ----
    // While the mixer stops, nothing starts and nothing plays (the stop
    // ended every voice and the note).
    void play_voice(int voice, const MixClip* clip, double level);
    void stop_voice(int voice) {
        if (running()) mixer_->stop_voice(voice);
    }
    void stop_all_voices() {
        if (running()) mixer_->stop_all_voices();
    }
    bool voice_playing(int voice) const { return running() && mixer_->voice_playing(voice); }
    void play_note(const MixClip* clip, double level);
    void stop_note() {
        if (running()) mixer_->stop_note();
    }
    // Kept while the mixer stops and handed to it when it goes on.
    void set_muted(bool muted);

    // ---- the track player ----
    // Gives the player a track (an Ogg Vorbis file), stopped. False, logged,
    // and no track when it does not open; the previous track is gone either
    // way. A track marked to loop (LoopMark) goes on at its loop start each
    // time it reaches its loop end and so never ends, unless `loop` is Never.
    bool set_track(const std::filesystem::path& path, TrackLoop loop = TrackLoop::AsMarked);
    void clear_track();
    bool has_track() const { return stream_.is_open(); }
    const std::filesystem::path& track_path() const { return track_path_; }
    // Starts the track from its beginning (also after it ended).
    void play_track();
    void stop_track();
    // Started and not yet played to its end.
    bool track_playing() const { return track_running_; }
    // The given track goes on at its loop start instead of ending.
    bool track_loops() const { return stream_.looping(); }
    void set_track_level(double level);

    // Once per main-loop frame: notices a failed device, looks for a device
    // while none is open, and while the mixer runs decodes the track ahead,
    // notices its end and drives the output.
    void frame(double seconds);

private:
    struct Resampler;
    void log(const std::string& line) const;
    // The file's sound, or nullopt with the reason logged.
    std::optional<Clip> decode_effect(const std::filesystem::path& path);
    void feed_track();
    // Opens the track's file afresh, its loop set as the track asks.
    bool open_track(const std::filesystem::path& path);
    void rewind_track();
    bool track_drained() const;
    void look_for_device();
    // Stops or restarts the mixer after running() may have changed from `was`.
    void running_changed(bool was);

    AudioBackend* backend_ = nullptr;
    LogFn log_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<AudioOutput> output_;
    OggStream stream_;
    std::filesystem::path track_path_;
    TrackLoop track_loop_ = TrackLoop::AsMarked;
    bool track_running_ = false;
    bool decoded_to_end_ = false;
    std::unique_ptr<Resampler> resampler_;
    bool audible_ = true;
    bool muted_ = false;
    float track_level_ = 1.0F;
    double device_poll_ = 0.0;
};

}  // namespace qv::audio
