/*
 * Plays a mixer through the default sound device. device_format chooses the device and a sample
 * format and keeps both in the shared state; open depends on that state and gives null until a
 * device has been found. The sink then pulls bytes through readData, which renders the mixer block
 * by block and converts each float on the way out.
 */
#include "audio/qt_audio_backend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace qv::audio {

MixerReader::MixerReader(Mixer& mixer, const QAudioFormat& format)
    : mixer_(mixer), format_(format), scratch_(Mixer::BLOCK_FRAMES * static_cast<std::size_t>(mixer.format().channels)) {}

// Samples are rendered on demand, so there is no stored amount to count; a large constant stands
// for an endless supply.
qint64 MixerReader::bytesAvailable() const { return std::numeric_limits<qint32>::max(); }

// Delivers whole frames only: with 4-byte frames a request for 4099 bytes yields 1024 frames and
// returns 4096. A request below one frame gets 0.
qint64 MixerReader::readData(char* data, qint64 max_bytes) {
    const qint64 frame_bytes = format_.bytesPerFrame();
    if (frame_bytes <= 0 || max_bytes < frame_bytes) return 0;
    const auto frames = static_cast<std::size_t>(max_bytes / frame_bytes);
    const auto ch = static_cast<std::size_t>(mixer_.format().channels);
    const auto sample_bytes = static_cast<std::size_t>(format_.bytesPerSample());
    std::size_t done = 0;
    char* out = data;
    while (done < frames) {
        // scratch_ holds one block, so a longer request is rendered in several rounds.
        const std::size_t n = std::min(Mixer::BLOCK_FRAMES, frames - done);
        mixer_.render(scratch_.data(), n);
        for (std::size_t i = 0; i < n * ch; ++i) {
            write_sample(out, scratch_[i]);
            out += sample_bytes;
        }
        done += n;
    }
    return static_cast<qint64>(frames) * frame_bytes;
}

void MixerReader::write_sample(char* out, float v) const {
    switch (format_.sampleFormat()) {
        case QAudioFormat::UInt8: {
            // Unsigned samples have their zero at 128: -1 becomes 1, 0 becomes 128 and 1 becomes
            // 255.
            const auto s = static_cast<uint8_t>(static_cast<int>(v * 127.0F) + 128);
            std::memcpy(out, &s, 1);
            break;
        }
        case QAudioFormat::Int16: {
            const auto s = static_cast<int16_t>(v * 32767.0F);
            std::memcpy(out, &s, 2);
            break;
        }
        case QAudioFormat::Int32: {
            // Scaled in double because a float cannot hold 2147483647; it would round up to
            // 2147483648, and v = 1 would overflow.
            const auto s = static_cast<int32_t>(static_cast<double>(v) * 2147483647.0);
            std::memcpy(out, &s, 4);
            break;
        }
        default: std::memcpy(out, &v, 4); break;
    }
}

namespace {

class QtSinkOutput final : public AudioOutput {
public:
    QtSinkOutput(const QAudioDevice& device, const QAudioFormat& format, Mixer& mixer)
        : reader_(mixer, format), sink_(device, format) {}

    bool start() {
        // Unbuffered: a buffered device would render far ahead of the sink.
        reader_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // The duration is in microseconds: 0.15 s is 150000, which at 48000 Hz in 16-bit stereo
        // makes 28800 bytes. The size has to be set before the sink starts.
        sink_.setBufferSize(static_cast<qsizetype>(sink_.format().bytesForDuration(
            static_cast<qint64>(QtAudioBackend::SINK_BUFFER_SECONDS * 1e6))));
        sink_.start(&reader_);
        return !error();
    }
    bool silent() const override { return false; }
    bool failed() const override { return error(); }
    // The sink stops first, so it no longer pulls when the reader closes. The destructor calls
    // this again after an explicit stop.
    void stop() override {
        sink_.stop();
        reader_.close();
    }
    void set_paused(bool paused) override {
        // Only an active sink is suspended and only a suspended one resumed; in other states the
        // request has no effect.
        if (paused && sink_.state() == QAudio::ActiveState) sink_.suspend();
        if (!paused && sink_.state() == QAudio::SuspendedState) sink_.resume();
    }
    ~QtSinkOutput() override { stop(); }

private:
    // An underrun is left out on purpose of the list: late samples do not count as a failed
    // output.
    bool error() const {
        const QAudio::Error e = sink_.error();
        return e == QAudio::OpenError || e == QAudio::IOError || e == QAudio::FatalError;
    }

    // Declared before sink_ and so destroyed after it, since the sink keeps a pointer to this
    // reader.
    MixerReader reader_;
    QAudioSink sink_;
};

}  // namespace

struct QtAudioBackend::State {
    QAudioDevice device;
    QAudioFormat format;
};

QtAudioBackend::QtAudioBackend() : state_(std::make_unique<State>()) {}
QtAudioBackend::~QtAudioBackend() = default;

std::optional<MixFormat> QtAudioBackend::device_format() {
    state_->device = QMediaDevices::defaultAudioOutput();
    if (state_->device.isNull()) return std::nullopt;
    QAudioFormat f = state_->device.preferredFormat();
    const bool usable = f.isValid() && f.sampleFormat() != QAudioFormat::Unknown && f.channelCount() >= 1 &&
                        f.channelCount() <= 8 && f.sampleRate() >= 8000 && f.sampleRate() <= 384000;
    if (!usable) {
        f = QAudioFormat();
        f.setSampleRate(48000);
        f.setChannelCount(2);
        f.setSampleFormat(QAudioFormat::Int16);
        if (!state_->device.isFormatSupported(f)) return std::nullopt;
    }
    state_->format = f;
    return MixFormat{f.sampleRate(), f.channelCount()};
}

std::unique_ptr<AudioOutput> QtAudioBackend::open(Mixer& mixer) {
    if (state_->device.isNull() || !state_->format.isValid()) return nullptr;
    // A device found later may prefer another format than the mix was made for.
    QAudioFormat format = state_->format;
    // MixerReader neither resamples nor remixes, so the sink has to take the mixer's rate and
    // channel count. The device's sample format is kept.
    if (format.sampleRate() != mixer.format().rate || format.channelCount() != mixer.format().channels) {
        format.setSampleRate(mixer.format().rate);
        format.setChannelCount(mixer.format().channels);
        if (!state_->device.isFormatSupported(format)) return nullptr;
    }
    auto out = std::make_unique<QtSinkOutput>(state_->device, format, mixer);
    if (!out->start()) return nullptr;
    return out;
}

}  // namespace qv::audio
