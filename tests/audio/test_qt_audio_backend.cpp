// The toolkit's sound device: the engine gets the device's format when there
// is a device, and the silent output when there is none (as on CI).
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QCoreApplication>
#include <QMediaDevices>

#include "audio/audio_engine.h"
#include "audio/qt_audio_backend.h"
#include "audio/synth.h"

namespace qv::audio {
namespace {

TEST(QtAudioBackend, DeviceOrSilentOutputAndPlaybackRuns) {
    const bool has_device = !QMediaDevices::defaultAudioOutput().isNull();
    QtAudioBackend backend;
    std::vector<std::string> log;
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
    for (int i = 0; i < 5; ++i) {
        engine.frame(1.0 / 30);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(engine.mixer().dropped_commands(), 0U);
}

}  // namespace
}  // namespace qv::audio

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
