// AudioEngine: the mixer with its output and the track player. It opens the
// device through a backend (the toolkit's sink in the program, none in the
// tests) and falls back to the silent output when there is no device or the
// device fails, so everything above it runs the same either way. Effect
// files are decoded whole; the track is decoded a little ahead on the main
// loop's frame and streamed to the mixer. A file that fails is logged and
// leaves its entry silent.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"

namespace qv::audio {

class AudioEngine {
public:
    using LogFn = std::function<void(const std::string&)>;
    static constexpr double TRACK_BUFFER_SECONDS = 2.0;
    static constexpr std::size_t MAX_EFFECT_FILE_BYTES = 32U * 1024U * 1024U;
    static constexpr double MAX_EFFECT_SECONDS = 60.0;
    // The rate and layout of the mix when no device tells us better.
    static constexpr MixFormat SILENT_FORMAT{44100, 2};

    // `backend` may be null (no device at all); it is used only while constructing.
    explicit AudioEngine(AudioBackend* backend, LogFn log = {});
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // True while the silent output stands in for a device.
    bool silent_output() const { return output_ == nullptr || output_->silent(); }
    Mixer& mixer() { return *mixer_; }
    // Replaces the output (tests: a recording output); the old one is stopped.
    void set_output(std::unique_ptr<AudioOutput> output);

    // ---- clips ----
    const MixClip* add_clip(const Clip& clip) { return mixer_->add_clip(clip); }
    // An effect file (".ogg" or ".wav"); nullptr, logged, when it fails.
    const MixClip* load_effect(const std::filesystem::path& path);

    // ---- voices (levels are linear, 0 ... 1) ----
    void play_voice(int voice, const MixClip* clip, double level);
    void stop_voice(int voice) { mixer_->stop_voice(voice); }
    void stop_all_voices() { mixer_->stop_all_voices(); }
    bool voice_playing(int voice) const { return mixer_->voice_playing(voice); }
    void play_note(const MixClip* clip, double level);
    void stop_note() { mixer_->stop_note(); }
    void set_muted(bool muted) { mixer_->set_muted(muted); }

    // ---- the track player ----
    // Gives the player a track (an Ogg Vorbis file), stopped. False, logged,
    // and no track when it does not open; the previous track is gone either way.
    bool set_track(const std::filesystem::path& path);
    void clear_track();
    bool has_track() const { return stream_.is_open(); }
    const std::filesystem::path& track_path() const { return track_path_; }
    // Starts the track from its beginning (also after it ended).
    void play_track();
    void stop_track();
    // Started and not yet played to its end.
    bool track_playing() const { return track_running_; }
    void set_track_level(double level) { mixer_->set_track_gain(static_cast<float>(level)); }

    // Once per main-loop frame: decodes the track ahead, notices its end and a
    // failed device, and drives the silent output.
    void frame(double seconds);

private:
    struct Resampler;
    void log(const std::string& line) const;
    void feed_track();
    void rewind_track();
    bool track_drained() const;

    LogFn log_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<AudioOutput> output_;
    OggStream stream_;
    std::filesystem::path track_path_;
    bool track_running_ = false;
    bool decoded_to_end_ = false;
    std::unique_ptr<Resampler> resampler_;
};

}  // namespace qv::audio
