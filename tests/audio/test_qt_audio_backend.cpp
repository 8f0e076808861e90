// The toolkit's sound device: the engine gets the device's format when there
// is a device, and the silent output when there is none (as on CI).
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QCoreApplication>
#include <QMediaDevices>

#include <cstring>

#include "audio/audio_engine.h"
#include "audio/qt_audio_backend.h"
#include "audio/synth.h"

namespace qv::audio {
namespace {

// Checks the Qt backend in two stages: an engine built over whatever sound device the machine has,
// then the reader that hands mixer samples to a sink as raw bytes. The engine test accepts a
// machine with or without a device, since both paths must get through a few frames without
// dropping a command. The reader test needs no device: it fills a mixer with one constant level
// and compares the bytes per format. The custom main supplies the application object that the
// event processing relies on.
TEST(QtAudioBackend, DeviceOrSilentOutputAndPlaybackRuns) {
    const bool has_device = !QMediaDevices::defaultAudioOutput().isNull();
    QtAudioBackend backend;
    std::vector<std::string> log;
    // Declared after backend and log because it keeps a pointer to one and its callback writes to
    // the other; reverse destruction order then ends the engine first.
    AudioEngine engine(&backend, [&](const std::string& l) { log.push_back(l); });
    if (!has_device) {
        EXPECT_TRUE(engine.silent_output());
        ASSERT_EQ(log.size(), 1U);
        EXPECT_NE(log[0].find("no sound device"), std::string::npos);
    } else if (!engine.silent_output()) {
        const QAudioFormat f = QMediaDevices::defaultAudioOutput().preferredFormat();
        EXPECT_EQ(engine.mixer().format().rate, f.sampleRate());
    }
    engine.play_voice(0, engine.add_clip(Synth::bell(440, 0.05)), 0.1);
    // Processing events between frames lets Qt's queued work run, as it would under a running
    // event loop.
    for (int i = 0; i < 5; ++i) {
        engine.frame(1.0 / 30);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(engine.mixer().dropped_commands(), 0U);
}

TEST(MixerReader, WritesTheSinksSampleFormat) {
    struct Case { QAudioFormat::SampleFormat format; int channels; int bytes; int64_t want; };
    // The wanted values follow from 0.25 with the fraction cut: 0.25 * 32767 = 8191.75 gives 8191,
    // and for unsigned bytes 128 + 0.25 * 127 = 159.75 gives 159. The -1 of the float row is never
    // compared.
    const Case cases[] = {
        {QAudioFormat::Int16, 1, 2, 8191}, {QAudioFormat::Int16, 2, 2, 8191}, {QAudioFormat::Int32, 1, 4, 536870911},
        {QAudioFormat::UInt8, 1, 1, 159},  {QAudioFormat::Float, 2, 4, -1},
    };
    for (const Case& c : cases) {
        Mixer mixer({48000, c.channels});
        Clip clip;
        clip.rate = 48000;
        clip.samples.assign(100, 8192);  // 0.25 of full scale
        mixer.play_voice(0, mixer.add_clip(clip), 1.0F);
        QAudioFormat f;
        f.setSampleRate(48000);
        f.setChannelCount(c.channels);
        f.setSampleFormat(c.format);
        MixerReader reader(mixer, f);
        // Unbuffered keeps QIODevice from reading ahead, so the reader sees the odd request size
        // used below.
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));  // as the sink opens it
        const int frame = c.bytes * c.channels;
        // A request that is not a whole number of frames gets whole frames only.
        const QByteArray bytes = reader.read(frame * 4 - 1);
        // For 16-bit stereo a frame is 4 bytes, so 15 are requested and 12 come back.
        ASSERT_EQ(bytes.size(), frame * 3) << c.format;
        for (int i = 0; i < 3 * c.channels; ++i) {
            const char* p = bytes.constData() + i * c.bytes;
            int64_t got = 0;
            if (c.format == QAudioFormat::Int16) { int16_t v; std::memcpy(&v, p, 2); got = v; }
            if (c.format == QAudioFormat::Int32) { int32_t v; std::memcpy(&v, p, 4); got = v; }
            if (c.format == QAudioFormat::UInt8) got = static_cast<uint8_t>(*p);
            if (c.format == QAudioFormat::Float) {
                float v;
                std::memcpy(&v, p, 4);
                EXPECT_FLOAT_EQ(v, 0.25F);
                continue;
            }
            EXPECT_EQ(got, c.want) << c.format << " sample " << i;
        }
    }
}

}  // namespace
}  // namespace qv::audio

int main(int argc, char** argv) {
    // Must exist before the tests run and outlive them, because processEvents needs an application
    // object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
