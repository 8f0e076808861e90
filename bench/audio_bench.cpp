// Benchmarks of the sound path. They report figures and never fail.
//   BM_MixerSecond       one second of output (48 kHz stereo) with all eight
//                        voices, the note voice and the track busy;
//                        `core_percent` = CPU share of one core while playing
//   BM_GeneratedClips    every generated clip of the sound bank (21 plucked
//                        notes, the drone, the boss hit, three bells), made
//                        and converted for a 48 kHz mix as the bank makes
//                        them; counters give the clips' bytes as made and
//                        as the mixer holds them
//   BM_BankBuild         the sound service made on the baked package as at
//                        start without a device: the bank's keys and clips'
//                        places, every effect and spell file checked (none
//                        decoded, nothing generated), the bark files found,
//                        the music pool; `bank_mb` = decoded samples held,
//                        `clips` = bank clips
//   BM_BankBuildHeard    the same with a device open: every generated clip
//                        made and every effect and spell file decoded for
//                        the mix at start, as when a device appears later
//   BM_TrackDecodeSecond one second of a 44.1 kHz stereo Ogg Vorbis track
//                        decoded, resampled and handed to the mixer as the
//                        engine streams it; `core_percent` likewise
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/audio.h"
#include "audio/audio_engine.h"
#include "audio/mixer.h"
#include "audio/ogg_writer.h"
#include "audio/synth.h"
#include "services/settings.h"
#include "sim/host.h"
#include "view/spell_vfx_catalog.h"

namespace qv::audio {
namespace {

constexpr int RATE = 48000;

// A 20-second stereo track of two detuned tones and a little noise, written once.
const std::filesystem::path& track_file() {
    static const std::filesystem::path path = [] {
        std::vector<float> s(static_cast<std::size_t>(20 * 44100) * 2);
        uint32_t x = 1;
        for (std::size_t i = 0; i < s.size() / 2; ++i) {
            x = x * 1664525U + 1013904223U;
            const double t = static_cast<double>(i) / 44100;
            const double n = (static_cast<double>(x >> 8U) / 16777216.0 - 0.5) * 0.05;
            s[2 * i] = static_cast<float>(0.3 * std::sin(6.2831853 * 220 * t) + n);
            s[2 * i + 1] = static_cast<float>(0.3 * std::sin(6.2831853 * 330.5 * t) + n);
        }
        const std::vector<uint8_t> bytes = encode_ogg(s, 44100, 2);
        auto p = std::filesystem::temp_directory_path() / ("qv-audio-bench-" + std::to_string(::getpid()) + ".ogg");
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

void BM_MixerSecond(benchmark::State& state) {
    Mixer mixer({RATE, 2}, 2.0);
    std::vector<const MixClip*> clips;
    for (int k = 0; k < 4; ++k) clips.push_back(mixer.add_clip(Synth::hit(100.0 + 50 * k, 0.5, 0.5, static_cast<uint64_t>(k))));
    const MixClip* note = mixer.add_clip(Synth::pluck(440, 1.7, 0.9965, 1));
    std::vector<float> track(static_cast<std::size_t>(RATE) * 2, 0.2F);
    std::vector<float> out(static_cast<std::size_t>(RATE / 30) * 2);
    mixer.set_track_running(true);
    mixer.set_track_gain(0.5F);
    const std::clock_t c0 = std::clock();
    for (auto _ : state) {
        // 30 frames of output, every voice (re)started each frame as a busy fight would.
        for (int frame = 0; frame < 30; ++frame) {
            for (int v = 0; v < Mixer::VOICES; ++v) {
                if (!mixer.voice_playing(v)) mixer.play_voice(v, clips[static_cast<std::size_t>(v) % clips.size()], 0.6F);
            }
            if (!mixer.note_playing()) mixer.play_note(note, 0.4F);
            mixer.push_track(track.data(), std::min<std::size_t>(mixer.track_space(), RATE));
            mixer.render(out.data(), RATE / 30);
        }
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    state.counters["core_percent"] = 100.0 * cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MixerSecond)->Unit(benchmark::kMillisecond);

void BM_GeneratedClips(benchmark::State& state) {
    double made_bytes = 0.0, mix_bytes = 0.0;
    for (auto _ : state) {
        std::vector<Clip> clips;
        for (std::size_t p = 0; p < Synth::HIRAJOSHI.size(); ++p) {
            for (uint64_t v = 0; v < 3; ++v) clips.push_back(Synth::pluck(Synth::HIRAJOSHI[p], 1.7, 0.9965, p * 13 + v * 101));
        }
        clips.push_back(Synth::pluck(146.83, 3.2, 0.9985, 7));
        clips.push_back(Synth::hit(52, 1.1, 0.35, 41));
        clips.push_back(Synth::bell(440, 0.45));
        clips.push_back(Synth::bell(587.3, 1.6));
        clips.push_back(Synth::bell(783.99, 0.3));
        Mixer mixer({RATE, 2});
        made_bytes = mix_bytes = 0.0;
        for (const Clip& c : clips) {
            made_bytes += static_cast<double>(c.samples.size() * sizeof(int16_t));
            mix_bytes += static_cast<double>(mixer.add_clip(c)->bytes());
        }
        benchmark::DoNotOptimize(mix_bytes);
    }
    state.counters["clips"] = 26;
    state.counters["made_bytes"] = made_bytes;
    state.counters["mix_bytes"] = mix_bytes;
}
BENCHMARK(BM_GeneratedClips)->Unit(benchmark::kMillisecond);

// An output that never pulls, standing for a device.
class IdleOutput final : public AudioOutput {
public:
    bool silent() const override { return false; }
};

void bank_build(benchmark::State& state, bool heard) {
    sim::FakeClock clock;
    sim::NullLogSink log;
    services::Settings settings("", {}, clock, log);
    double bytes = 0.0, clips = 0.0;
    for (auto _ : state) {
        AudioEngine engine(nullptr);
        if (heard) engine.set_output(std::make_unique<IdleOutput>());
        Audio::Deps deps(settings, QV_PACKAGE_DIR);
        deps.engine = &engine;
        deps.spell_sounds = qv::view::SpellVfxCatalog::sounds();
        deps.spell_for_power = &qv::view::SpellVfxCatalog::effect_for_power;
        Audio audio(deps);
        bytes = static_cast<double>(audio.bank_bytes());
        clips = audio.bank_clip_count();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bank_mb"] = bytes / 1.0e6;
    state.counters["clips"] = clips;
}

void BM_BankBuild(benchmark::State& state) { bank_build(state, false); }
BENCHMARK(BM_BankBuild)->Unit(benchmark::kMillisecond);

void BM_BankBuildHeard(benchmark::State& state) { bank_build(state, true); }
BENCHMARK(BM_BankBuildHeard)->Unit(benchmark::kMillisecond);

void BM_TrackDecodeSecond(benchmark::State& state) {
    AudioEngine engine(nullptr);
    engine.set_output(std::make_unique<IdleOutput>());
    Mixer& mixer = engine.mixer();
    const auto rate = static_cast<std::size_t>(mixer.format().rate);
    std::vector<float> drained(rate * static_cast<std::size_t>(mixer.format().channels));
    engine.set_track(track_file());
    engine.play_track();
    std::clock_t cpu = 0;
    for (auto _ : state) {
        // Take one second out of the buffer (not measured), then let the
        // engine decode and resample one second into it.
        state.PauseTiming();
        mixer.render(drained.data(), rate);
        if (!engine.track_playing()) engine.play_track();
        state.ResumeTiming();
        const std::clock_t c0 = std::clock();
        engine.frame(0.0);
        cpu += std::clock() - c0;
    }
    state.counters["core_percent"] = 100.0 * static_cast<double>(cpu) / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrackDecodeSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::audio

BENCHMARK_MAIN();
