// The toolkit's sound device under the mixer: one QAudioSink in pull mode in
// the device's own format. The sink asks a small reading device for bytes
// whenever it needs them (on whatever thread the backend uses); that device
// renders the mixer and converts to the device's sample format.
#pragma once

#include <QAudioFormat>
#include <QIODevice>

#include <memory>
#include <optional>
#include <vector>

#include "audio/audio_output.h"

namespace qv::audio {

// What the sink reads: the mixer rendered in the sink's sample format. The
// scratch buffer is sized once, so a read allocates nothing.
class MixerReader final : public QIODevice {
public:
    MixerReader(Mixer& mixer, const QAudioFormat& format);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 max_bytes) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void write_sample(char* out, float v) const;

    Mixer& mixer_;
    QAudioFormat format_;
    std::vector<float> scratch_;
};

class QtAudioBackend final : public AudioBackend {
public:
    // Output held in the sink: enough that a slow main-loop frame does not
    // leave the device without samples.
    static constexpr double SINK_BUFFER_SECONDS = 0.15;

    QtAudioBackend();
    ~QtAudioBackend() override;
    std::optional<MixFormat> device_format() override;
    std::unique_ptr<AudioOutput> open(Mixer& mixer) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qv::audio
