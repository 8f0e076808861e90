// The engine: the silent output standing in for a missing or failing device,
// the mixer stopping without a device or with nothing switched on, effect
// files on voices (checked first, decoded later), and the streamed track from
// start to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/ogg_writer.h"
#include "audio/synth.h"
#include "audio_fixtures.h"

namespace qv::audio {
namespace {

using test::TempDir;

// A device that exists (or not) and starts (or not), and an output that can
// fail; the output pulls each frame's length from the mixer unless paused.
class FakeOutput final : public AudioOutput {
public:
    FakeOutput(Mixer& mixer, bool* fail, int* pauses) : mixer_(mixer), fail_(fail), pauses_(pauses) {}
    bool silent() const override { return false; }
    bool failed() const override { return *fail_; }
    void set_paused(bool paused) override {
        if (paused && !paused_) ++*pauses_;
        paused_ = paused;
    }
    void frame(double seconds) override {
        if (paused_) return;
        std::vector<float> out(static_cast<std::size_t>(seconds * mixer_.format().rate) *
                               static_cast<std::size_t>(mixer_.format().channels));
        mixer_.render(out.data(), out.size() / static_cast<std::size_t>(mixer_.format().channels));
    }

private:
    Mixer& mixer_;
    bool* fail_;
    int* pauses_;
    bool paused_ = false;
};

class FakeBackend final : public AudioBackend {
public:
    bool has_device = true;
    bool starts = true;
    bool fail_later = false;
    int pauses = 0;
    MixFormat format{32000, 1};
    std::optional<MixFormat> device_format() override {
        return has_device ? std::optional<MixFormat>(format) : std::nullopt;
    }
    std::unique_ptr<AudioOutput> open(Mixer& mixer) override {
        if (!starts) return nullptr;
        return std::make_unique<FakeOutput>(mixer, &fail_later, &pauses);
    }
};

void run_frames(AudioEngine& engine, double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 30); ++f) engine.frame(1.0 / 30);
}

TEST(AudioEngine, WithoutADeviceTheMixerStops) {
    struct Case { const char* name; bool backend; bool has_device; bool starts; const char* log; };
    const Case cases[] = {
        {"no backend", false, false, false, "no sound device"},
        {"no device", true, false, false, "no sound device"},
        {"device does not start", true, true, false, "did not start"},
    };
    for (const Case& c : cases) {
        FakeBackend backend;
        backend.has_device = c.has_device;
        backend.starts = c.starts;
        std::vector<std::string> log;
        AudioEngine engine(c.backend ? &backend : nullptr, [&](const std::string& l) { log.push_back(l); });
        EXPECT_TRUE(engine.silent_output()) << c.name;
        EXPECT_FALSE(engine.running()) << c.name;
        ASSERT_EQ(log.size(), 1U) << c.name;
        EXPECT_NE(log[0].find(c.log), std::string::npos) << c.name;
        // Nothing starts and nothing is mixed, and no command waits for a mixer that does not run.
        const MixClip* clip = engine.add_clip(Synth::bell(440, 0.1));
        for (int i = 0; i < 2000; ++i) {
            engine.play_voice(2, clip, 0.5);
            engine.set_track_level(0.5);
            engine.stop_all_voices();
        }
        engine.play_voice(2, clip, 0.5);
        EXPECT_FALSE(engine.voice_playing(2)) << c.name;
        run_frames(engine, 10.0);
        EXPECT_EQ(engine.mixer().frames_rendered(), 0U) << c.name;
        EXPECT_EQ(engine.mixer().dropped_commands(), 0U) << c.name;
    }
}

// A device that shows up later is looked for every few seconds and taken in
// the mix's format; the held track plays on through it, and a voice started
// then plays and ends.
TEST(AudioEngine, ADeviceThatAppearsIsTakenAndTheHeldTrackPlaysOn) {
    TempDir dir;
    test::write_bytes(dir / "t.ogg", test::encode_ogg(test::sine(220, 1.0, 22050, 1), 22050, 1));
    FakeBackend backend;
    backend.has_device = false;
    backend.format = AudioEngine::SILENT_FORMAT;
    std::vector<std::string> log;
    AudioEngine engine(&backend, [&](const std::string& l) { log.push_back(l); });
    ASSERT_TRUE(engine.set_track(dir / "t.ogg"));
    engine.play_track();
    run_frames(engine, 5.0);
    EXPECT_TRUE(engine.track_playing());  // held, not run to its end
    EXPECT_EQ(engine.mixer().frames_rendered(), 0U);
    backend.has_device = true;
    int waited = 0;
    while (engine.silent_output() && waited < 200) {
        engine.frame(1.0 / 30);
        ++waited;
    }
    ASSERT_FALSE(engine.silent_output());
    EXPECT_LE(waited, static_cast<int>(AudioEngine::DEVICE_POLL_SECONDS * 30) + 1);
    EXPECT_TRUE(engine.running());
    EXPECT_NE(log.back().find("appeared"), std::string::npos);
    EXPECT_TRUE(engine.track_playing());
    int frames = 0;
    while (engine.track_playing() && frames < 300) {
        engine.frame(1.0 / 30);
        ++frames;
    }
    EXPECT_GE(frames, 29);  // the whole 1-s track, from where it was held
    EXPECT_LE(frames, 34);
    engine.play_voice(1, engine.add_clip(Synth::bell(440, 0.1)), 0.5);
    EXPECT_TRUE(engine.voice_playing(1));
    run_frames(engine, 0.2);
    EXPECT_FALSE(engine.voice_playing(1));
}

// With a device and nothing switched on the output is held: voices end and
// do not start, nothing is mixed, and switching something on goes on.
TEST(AudioEngine, NothingSwitchedOnHoldsTheDevice) {
    FakeBackend backend;
    AudioEngine engine(&backend);
    ASSERT_TRUE(engine.running());
    const MixClip* clip = engine.add_clip(Synth::bell(440, 0.5));
    engine.play_voice(0, clip, 0.5);
    run_frames(engine, 0.1);
    EXPECT_TRUE(engine.voice_playing(0));
    engine.set_audible(false);
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(backend.pauses, 1);
    EXPECT_FALSE(engine.voice_playing(0));
    const uint64_t rendered = engine.mixer().frames_rendered();
    for (int i = 0; i < 2000; ++i) engine.set_track_level(0.25);
    run_frames(engine, 2.0);
    EXPECT_EQ(engine.mixer().frames_rendered(), rendered);
    engine.set_audible(true);
    run_frames(engine, 0.1);
    EXPECT_GT(engine.mixer().frames_rendered(), rendered);
    EXPECT_FALSE(engine.voice_playing(0));  // the voice of before ended with the stop
    EXPECT_EQ(engine.mixer().dropped_commands(), 0U);
}

TEST(AudioEngine, UsesTheDeviceFormatAndFallsBackWhenTheDeviceFails) {
    FakeBackend backend;
    std::vector<std::string> log;
    AudioEngine engine(&backend, [&](const std::string& l) { log.push_back(l); });
    EXPECT_FALSE(engine.silent_output());
    EXPECT_EQ(engine.mixer().format().rate, 32000);
    EXPECT_EQ(engine.mixer().format().channels, 1);
    EXPECT_TRUE(log.empty());
    backend.fail_later = true;
    engine.frame(0.03);
    EXPECT_TRUE(engine.silent_output());
    ASSERT_EQ(log.size(), 1U);
    EXPECT_NE(log[0].find("failed"), std::string::npos);
}

TEST(AudioEngine, LoadsEffectFilesAtTheMixRate) {
    TempDir dir;
    AudioEngine engine(nullptr);
    test::write_bytes(dir / "a.wav", test::wav_bytes({1, 1, 22050, 16}, test::pcm16(std::vector<int16_t>(2205, 16384))));
    test::write_bytes(dir / "b.ogg", test::encode_ogg(test::sine(300, 0.2, 22050, 1), 22050, 1));
    const MixClip* wav = engine.load_effect(dir / "a.wav");
    const MixClip* ogg = engine.load_effect(dir / "b.ogg");
    ASSERT_NE(wav, nullptr);
    ASSERT_NE(ogg, nullptr);
    EXPECT_NEAR(static_cast<double>(wav->frames), 4410.0, 2.0);  // 0.1 s at 44,100 Hz
    EXPECT_NEAR(static_cast<double>(ogg->frames), 8820.0, 2.0);
    EXPECT_FLOAT_EQ(wav->sample(100), 0.5F);
}

// A bank file is checked at start without decoding it: probe_effect refuses
// exactly what load_effect refuses before the first sample, with the same
// line, and fill_effect later makes the clip load_effect would have made. A
// chained stream whose layout changes fails only while it is decoded.
TEST(AudioEngine, ProbeRefusesWhatLoadRefusesAndFillMakesTheSameClip) {
    TempDir dir;
    const std::vector<float> mono = test::sine(330, 0.2, 22050, 1);
    const std::vector<uint8_t> ogg_mono = test::encode_ogg(mono, 22050, 1);
    const std::vector<uint8_t> ogg_stereo = audio::encode_ogg(test::sine(330, 0.2, 44100, 2), 44100, 2, 0.4F, 99);
    std::vector<uint8_t> chained = ogg_mono;
    chained.insert(chained.end(), ogg_stereo.begin(), ogg_stereo.end());
    std::vector<int16_t> pcm(300);
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 30) * 500);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: no file
        bool probe_passes;
        bool loads;
    };
    const Case cases[] = {
        {"m.ogg", ogg_mono, true, true},
        {"s.ogg", ogg_stereo, true, true},
        {"p.wav", test::wav_bytes({}, test::pcm16(pcm)), true, true},
        {"f.wav", test::wav_bytes({3, 2, 48000, 32}, std::vector<uint8_t>(8 * 50, 0)), true, true},
        {"missing.ogg", {}, false, false},
        {"garbage.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'}, false, false},
        {"empty.wav", test::wav_bytes({}, {}), false, false},
        {"short.wav", test::wav_bytes({}, test::pcm16(pcm), 100000), false, false},
        {"eight.wav", test::wav_bytes({1, 1, 22050, 12}, test::pcm16(pcm)), false, false},
        {"sound.mp3", ogg_mono, false, false},
        {"chained.ogg", chained, true, false},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) test::write_bytes(dir / c.name, c.bytes);
        std::vector<std::string> load_log, probe_log;
        AudioEngine loader(nullptr, [&](const std::string& l) { load_log.push_back(l); });
        AudioEngine prober(nullptr, [&](const std::string& l) { probe_log.push_back(l); });
        load_log.clear();
        probe_log.clear();
        const MixClip* loaded = loader.load_effect(dir / c.name);
        const MixClip* probed = prober.probe_effect(dir / c.name);
        EXPECT_EQ(loaded != nullptr, c.loads) << c.name;
        EXPECT_EQ(probed != nullptr, c.probe_passes) << c.name;
        if (!c.probe_passes) {
            EXPECT_EQ(probe_log, load_log) << c.name;
            ASSERT_EQ(probe_log.size(), 1U) << c.name;
            continue;
        }
        EXPECT_TRUE(probe_log.empty()) << c.name;
        EXPECT_EQ(probed->frames, 0U) << c.name;
        EXPECT_EQ(probed->bytes(), 0U) << c.name;
        EXPECT_EQ(prober.fill_effect(probed, dir / c.name), c.loads) << c.name;
        EXPECT_EQ(probe_log, load_log) << c.name;
        if (!c.loads) {
            EXPECT_EQ(probed->frames, 0U) << c.name;
            continue;
        }
        EXPECT_EQ(probed->source, loaded->source) << c.name;
        EXPECT_EQ(probed->frames, loaded->frames) << c.name;
        EXPECT_EQ(probed->channels, loaded->channels) << c.name;
        EXPECT_EQ(probed->resampled, loaded->resampled) << c.name;
        EXPECT_EQ(probed->step, loaded->step) << c.name;
        // Filled once only.
        EXPECT_FALSE(prober.fill_effect(probed, dir / c.name)) << c.name;
    }
}

struct TrackRun {
    std::size_t frames_until_end = 0;
    int ends = 0;
    float peak = 0.0F;
};

// Runs 30 frames a second, pulling each frame's output, until the track stops
// (or `max_seconds`), counting how often it went from playing to ended.
TrackRun run_track(AudioEngine& engine, RecordingOutput& out, double max_seconds) {
    TrackRun run;
    bool was_playing = engine.track_playing();
    const std::size_t start = out.samples().size();
    for (int f = 0; f < static_cast<int>(max_seconds * 30); ++f) {
        engine.frame(1.0 / 30);
        out.pull_seconds(1.0 / 30);
        if (was_playing && !engine.track_playing()) ++run.ends;
        if (engine.track_playing()) run.frames_until_end = (out.samples().size() - start) / static_cast<std::size_t>(out.channels());
        was_playing = engine.track_playing();
    }
    for (std::size_t i = start; i < out.samples().size(); ++i) run.peak = std::max(run.peak, std::fabs(out.samples()[i]));
    return run;
}

TEST(AudioEngine, StreamsATrackToItsEndOnce) {
    TempDir dir;
    test::write_bytes(dir / "t.ogg", test::encode_ogg(test::sine(220, 3.0, 22050, 1), 22050, 1));
    AudioEngine engine(nullptr);
    auto rec = std::make_unique<RecordingOutput>(engine.mixer());
    RecordingOutput& out = *rec;
    engine.set_output(std::move(rec));
    ASSERT_TRUE(engine.set_track(dir / "t.ogg"));
    EXPECT_FALSE(engine.track_playing());
    engine.set_track_level(1.0);
    engine.play_track();
    EXPECT_TRUE(engine.track_playing());
    const TrackRun run = run_track(engine, out, 5.0);
    EXPECT_EQ(run.ends, 1);
    EXPECT_NEAR(run.peak, 0.5F, 0.08F);
    // 3 s of music at the mix rate (44,100 Hz, stereo), give or take a frame's pull.
    EXPECT_NEAR(static_cast<double>(run.frames_until_end), 3.0 * 44100, 44100.0 / 30 + 10);
    // Both channels carry the mono track.
    const auto& s = out.samples();
    EXPECT_FLOAT_EQ(s[20000], s[20001]);

    // Played again after its end it starts from the beginning.
    engine.play_track();
    const TrackRun again = run_track(engine, out, 5.0);
    EXPECT_EQ(again.ends, 1);
    EXPECT_NEAR(static_cast<double>(again.frames_until_end), static_cast<double>(run.frames_until_end), 44100.0 / 30 + 10);
}

TEST(AudioEngine, StopHoldsTheTrackAndAnotherTrackReplacesIt) {
    TempDir dir;
    test::write_bytes(dir / "a.ogg", test::encode_ogg(test::sine(220, 2.0, 48000, 2), 48000, 2));
    AudioEngine engine(nullptr);
    auto rec = std::make_unique<RecordingOutput>(engine.mixer());
    RecordingOutput& out = *rec;
    engine.set_output(std::move(rec));
    ASSERT_TRUE(engine.set_track(dir / "a.ogg"));
    engine.set_track_level(1.0);
    engine.play_track();
    run_track(engine, out, 0.5);
    engine.stop_track();
    EXPECT_FALSE(engine.track_playing());
    const std::size_t before = out.samples().size();
    run_track(engine, out, 0.5);
    EXPECT_EQ(*std::max_element(out.samples().begin() + static_cast<std::ptrdiff_t>(before), out.samples().end()), 0.0F);
    // A track that fails to open leaves no track behind.
    test::write_bytes(dir / "bad.ogg", {1, 2, 3});
    EXPECT_FALSE(engine.set_track(dir / "bad.ogg"));
    EXPECT_FALSE(engine.has_track());
}

// A track marked to loop goes on at its loop start and never ends; unmarked,
// or given to play to its end, it ends once. The loop starts where the mark
// says: the file's first half is silent, and once past it no stretch is.
TEST(AudioEngine, AMarkedTrackLoopsFromItsLoopStartAndAnUnmarkedOneEnds) {
    TempDir dir;
    std::vector<float> half_silent = test::sine(220, 1.0, 22050, 1);
    std::fill(half_silent.begin(), half_silent.begin() + 11025, 0.0F);
    test::write_bytes(dir / "marked.ogg", encode_ogg(half_silent, 22050, 1, 0.4F, 1234, {"LOOP=true", "LOOPSTART=11025"}));
    test::write_bytes(dir / "plain.ogg", encode_ogg(half_silent, 22050, 1, 0.4F, 1234, {}));
    struct Case { const char* file; TrackLoop loop; bool loops; };
    const Case cases[] = {
        {"marked.ogg", TrackLoop::AsMarked, true},
        {"plain.ogg", TrackLoop::AsMarked, false},
        {"marked.ogg", TrackLoop::Never, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.file) + (c.loop == TrackLoop::Never ? " (never)" : "");
        AudioEngine engine(nullptr);
        auto rec = std::make_unique<RecordingOutput>(engine.mixer());
        RecordingOutput& out = *rec;
        engine.set_output(std::move(rec));
        ASSERT_TRUE(engine.set_track(dir / c.file, c.loop)) << name;
        EXPECT_EQ(engine.track_loops(), c.loops) << name;
        engine.set_track_level(1.0);
        for (int round = 0; round < 2; ++round) {  // played again, it keeps its loop
            engine.play_track();
            const std::size_t start = out.samples().size();
            const TrackRun run = run_track(engine, out, 4.0);
            EXPECT_EQ(run.ends, c.loops ? 0 : 1) << name;
            EXPECT_EQ(engine.track_playing(), c.loops) << name;
            if (!c.loops) continue;
            // From 0.6 s on, every tenth of a second carries the tone.
            const std::size_t ch = static_cast<std::size_t>(out.channels());
            const std::size_t window = 4410 * ch;
            float quietest = 1.0F;
            for (std::size_t w = start + 26460 * ch; w + window <= out.samples().size(); w += window) {
                float peak = 0.0F;
                for (std::size_t i = w; i < w + window; ++i) peak = std::max(peak, std::fabs(out.samples()[i]));
                quietest = std::min(quietest, peak);
            }
            EXPECT_GT(quietest, 0.3F) << name;
            engine.stop_track();
        }
    }
}

}  // namespace
}  // namespace qv::audio
