// Where the mix goes. A device output (the toolkit's sink) pulls from the
// mixer on its own schedule; the silent output stands in when there is no
// device or the device fails, and pulls on the main loop's frame so voices
// end and the track runs as they would with sound; the recording output is
// pulled by hand (tests, captures) and keeps what it mixed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/mixer.h"

namespace qv::audio {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // True for a stand-in that makes no sound.
    virtual bool silent() const = 0;
    // The device stopped working; the engine then puts the silent output in its place.
    virtual bool failed() const { return false; }
    // Called once per main-loop frame with the frame's length.
    virtual void frame(double /*seconds*/) {}
    // Stops pulling from the mixer (before another output takes over).
    virtual void stop() {}
    // Holds the output (no pulls from the mixer) while nothing is switched on,
    // and lets it go on again.
    virtual void set_paused(bool /*paused*/) {}
};

// Opens the platform's sound device.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The device's rate and channel count, nullopt without a device.
    virtual std::optional<MixFormat> device_format() = 0;
    // An output pulling from the mixer in the mixer's format, or nullptr when
    // the device fails to start or cannot take that format.
    virtual std::unique_ptr<AudioOutput> open(Mixer& mixer) = 0;
};

class SilentOutput final : public AudioOutput {
public:
    static constexpr double MAX_FRAME_SECONDS = 1.0;
    explicit SilentOutput(Mixer& mixer);
    bool silent() const override { return true; }
    // Mixes the frame's length of output and drops it (at most MAX_FRAME_SECONDS).
    void frame(double seconds) override;

private:
    Mixer& mixer_;
    double owed_frames_ = 0.0;
    std::vector<float> scratch_;
};

class RecordingOutput final : public AudioOutput {
public:
    explicit RecordingOutput(Mixer& mixer) : mixer_(mixer) {}
    bool silent() const override { return false; }
    // Mixes `frames` frames and appends them.
    void pull(std::size_t frames);
    void pull_seconds(double seconds);
    const std::vector<float>& samples() const { return samples_; }
    int channels() const { return mixer_.format().channels; }
    float peak() const;
    // 16-bit PCM WAV of everything recorded; false when the file cannot be written.
    bool write_wav(const std::filesystem::path& path) const;

private:
    Mixer& mixer_;
    std::vector<float> samples_;
};

}  // namespace qv::audio
