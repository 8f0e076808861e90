// A minute of the real game through the sound service: the simulation from a
// fixed seed, its signals driving the reactions, the combat cues asked for by
// the battle view's reactions, and the mix recorded at 30 frames a second.
// The recording is written to the build folder (audio/sim_run.wav) to listen
// to; it must stay under the limiter's ceiling, and hit sounds must keep
// their gap.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_engine.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"
#include "services/settings.h"
#include "view/arena_fx.h"
#include "view/arena_state.h"
#include "view/live_sim_port.h"
#include "view/spell_vfx_catalog.h"
#include "platform/folder_data_source.h"
#include "sim/host.h"
#include "sim/sim_api.h"

namespace qv::audio {
namespace {

namespace fs = std::filesystem;

// The baked package fills the bank: no silent entry, every spell sound, a
// bark for every speaker and kind, every catalogue track, the looping theme.
TEST(BakedSounds, EveryBankFileBarkTrackAndTheTheme) {
    const fs::path package(QV_PACKAGE_DIR);
    sim::FakeClock clock;
    sim::NullLogSink log;
    services::Settings settings("", {}, clock, log);
    std::vector<std::string> problems;
    // The engine logs a file that fails to decode; "no sound device" is expected.
    AudioEngine engine(nullptr, [&](const std::string& l) {
        if (l.find("no sound device") == std::string::npos) problems.push_back(l);
    });
    Audio::Deps deps(settings, package);
    deps.engine = &engine;
    deps.spell_sounds = view::SpellVfxCatalog::sounds();
    deps.spell_for_power = &view::SpellVfxCatalog::effect_for_power;
    deps.log_error = [&](const std::string& l) { problems.push_back(l); };
    Audio audio(deps);
    for (const auto& [key, clips] : audio.bank())
        for (const MixClip* c : clips) EXPECT_NE(c, nullptr) << key;
    for (const std::string& id : view::SpellVfxCatalog::ids()) EXPECT_EQ(audio.bank().count("spell_" + id), 1U) << id;
    EXPECT_EQ(audio.rufe().size(), Audio::SPRECHER.size() * Audio::RUF_ARTEN.size());
    for (const auto& [name, barks] : audio.rufe())
        for (const Audio::Ruf& r : barks) {
            std::string why;
            EXPECT_TRUE(decode_ogg_file(r.path, 10.0, &why).has_value()) << name << ": " << why;
        }
    for (const MusicTrack& t : audio.music_tracks()) {
        EXPECT_TRUE(t.playable || t.locked_reason.rfind("Unlocks at level", 0) == 0) << t.ogg << ": " << t.locked_reason;
        OggStream s;
        EXPECT_TRUE(s.open(package / MUSIC_DIR / t.ogg)) << t.ogg;
    }
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());

    const fs::path theme = package / "assets/audio/theme.ogg";
    std::string error;
    const std::optional<Clip> clip = decode_ogg_file(theme, 120.0, &error);
    ASSERT_TRUE(clip.has_value()) << error;
    EXPECT_GT(static_cast<double>(clip->frames()) / clip->rate, 60.0);
    std::ifstream in(theme, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("LOOP=true"), std::string::npos);
}

TEST(AudioSimRun, AMinuteOfPlayStaysUnderTheCeilingWithSpacedHits) {
    const fs::path package(QV_PACKAGE_DIR);
    platform::FolderDataSource data(package);
    sim::FakeClock clock;
    sim::NullLogSink log;
    sim::SimEnv env{data, log, clock};
    sim::SimOptions options;
    options.tool_run = true;
    sim::SimAPI sim(env, options);
    sim.start();
    sim.debug_reset(4711);
    sim.set_paused(false);  // the new game's first-run pause
    ASSERT_FALSE(sim.party().empty());

    services::Settings settings("", {}, clock, log);
    AudioEngine engine(nullptr);
    auto output = std::make_unique<RecordingOutput>(engine.mixer());
    RecordingOutput* rec = output.get();
    engine.set_output(std::move(output));

    Audio::Deps deps{settings, package};
    deps.engine = &engine;
    deps.spell_sounds = view::SpellVfxCatalog::sounds();
    deps.spell_for_power = &view::SpellVfxCatalog::effect_for_power;
    Audio::connect_sim(deps, sim);
    std::vector<std::string> lines;
    deps.log_info = [&](const std::string& l) { lines.push_back(l); };
    deps.seed = 99;
    Audio audio(deps);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("[audio] ", 0), 0U) << lines[0];

    std::vector<std::pair<std::string, double>> starts;
    audio.on_start = [&](const std::string& key, double at) { starts.push_back({key, at}); };

    // The battle view's reactions ask for the combat cues at impacts, foe
    // deaths and downs; the starts they make are the cues heard (power sounds
    // and barks have their own rules).
    view::LiveSimPort port(sim);
    view::ArenaState stage(port);
    stage.window_w = 480;
    stage.window_h = 220;
    view::ArenaFx fx(stage, 99);
    fx.sync_from_world();
    std::vector<std::pair<std::string, double>> cues;
    int asked = 0;
    fx.hooks.cue = [&](std::string_view key, double gain) {
        ++asked;
        const std::size_t before = starts.size();
        audio.play_combat_cue(key, gain);
        if (starts.size() > before) cues.push_back(starts.back());
    };
    std::vector<sim::ScopedConnection> view;
    view.push_back(sim.hero_attacked.connect_scoped(
        [&](const int64_t& h, const int64_t& f, const int64_t& d, const bool& k) { fx.on_hero_attacked(h, f, d, k); }));
    view.push_back(sim.foe_attacked.connect_scoped(
        [&](const int64_t& f, const int64_t& h, const int64_t& d) { fx.on_foe_attacked(f, h, d); }));
    view.push_back(sim.foe_killed.connect_scoped(
        [&](const int64_t& f, const int64_t& g, const int64_t& x) { fx.on_foe_killed(f, g, x); }));
    view.push_back(sim.hero_downed.connect_scoped([&](const int64_t& h, const double& r) { fx.on_hero_downed(h, r); }));
    view.push_back(sim.wave_started.connect_scoped([&](const std::string& l, const int64_t& w, const bool& b, const int64_t& n) {
        fx.on_wave_started(l, w, b, n);
    }));
    view.push_back(sim.simulated.connect_scoped([&](const double& dt) { fx.step(dt); }));

    constexpr double FRAME = 1.0 / 30.0;
    int music_frames = 0;
    for (int f = 0; f < 60 * 30; ++f) {
        sim.frame_step(FRAME);
        stage.motion_time += FRAME;
        audio.frame(FRAME);
        rec->pull_seconds(FRAME);
        if (engine.track_playing()) ++music_frames;
    }
    // A track starts at the first music step (2 s) and the pool keeps one
    // playing, with at most a step's pause between two tracks.
    EXPECT_GT(music_frames, 50 * 30);
    EXPECT_FALSE(audio.current_track().ogg.empty());

    const fs::path wav = fs::path(QV_BUILD_DIR) / "audio" / "sim_run.wav";
    fs::create_directories(wav.parent_path());
    ASSERT_TRUE(rec->write_wav(wav));

    // About a minute of sound, not silence, and never above -1 dBFS.
    const std::size_t frames = rec->samples().size() / static_cast<std::size_t>(rec->channels());
    EXPECT_NEAR(static_cast<double>(frames) / engine.mixer().format().rate, 60.0, 0.1);
    EXPECT_GT(rec->peak(), 0.05F);
    EXPECT_LE(rec->peak(), Mixer::CEILING);

    const std::set<std::string> hit_keys = {"hit", "crit", "beam", "fire", "ice", "bow"};
    double last = -1.0e9;
    int hits = 0, coins = 0;
    for (const auto& [key, at] : cues) {
        if (key == "coin") ++coins;
        if (!hit_keys.count(key)) continue;
        ++hits;
        EXPECT_GE(at - last, Audio::MIN_HIT_GAP - 1e-9) << key << " at " << at;
        last = at;
    }
    EXPECT_GT(hits, 20) << "the fight should bring hit sounds (" << asked << " cues asked)";
    EXPECT_GT(coins, 0);
    std::cout << "[audio] sim run: " << starts.size() << " starts, " << hits << " hit cues, " << coins
              << " coins, peak " << 20.0 * std::log10(std::max(1e-9F, rec->peak())) << " dBFS -> " << wav << "\n";
}

}  // namespace
}  // namespace qv::audio
