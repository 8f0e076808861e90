// The toolkit's sound device under the mixer: one QAudioSink in pull mode in
// the device's own format. The sink asks a small reading device for bytes
// whenever it needs them (on whatever thread the backend uses); that device
// renders the mixer and converts to the device's sample format.
#pragma once

#include <memory>
#include <optional>

#include "audio/audio_output.h"

namespace qv::audio {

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
