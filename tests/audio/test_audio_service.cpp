// The sound service's effect side on a fixture package in a temporary
// folder: the bank and its log line, the hit and coin gaps, the frame budget,
// volumes, channels and mute, silence during a catch-up, the power sounds,
// the barks and their speakers, and the music side's unlock toast. The audio
// clock is the frames the test hands in; every start is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_engine.h"
#include "audio_fixtures.h"
#include "services/settings_keys.h"
#include "sim/host.h"
#include "sim/sim_signals.h"
#include "sim/stable_hash.h"
#include "view/spell_vfx_catalog.h"

namespace qv::audio {
namespace {

using services::SettingsKeys;
namespace fs = std::filesystem;

constexpr double FRAME = 1.0 / 30.0;

void write_ogg(const fs::path& path, double hz = 440.0) {
    fs::create_directories(path.parent_path());
    test::write_bytes(path, test::encode_ogg(test::sine(hz, 0.05, 22050, 1), 22050, 1));
}

void write_wav(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::vector<int16_t> s(400);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 20) * 800);
    test::write_bytes(path, test::wav_bytes({}, test::pcm16(s)));
}

// A package with every bank file but "clash1", the five beam spell sounds,
// barks for every speaker of four kinds, and a catalogue of two tracks.
class Package {
public:
    Package() {
        const fs::path a = dir_.path() / "assets/audio";
        for (const char* n : {"impactMetal_light_001", "impactSoft_heavy_000", "handleCoins", "handleCoins2", "forceField_000"})
            write_ogg(a / "plinket" / (std::string(n) + ".ogg"));
        for (const char* n : {"slash1", "slash2", "slash3", "slash_double", "stab1"}) write_ogg(a / "lab" / (std::string(n) + ".ogg"));
        for (const char* n : {"beam", "fire", "ice", "wind"}) write_wav(a / "crafted" / (std::string(n) + ".wav"));
        for (const char* id : {"beam_fire", "beam_ice", "beam_lightning", "beam_arcane", "beam_holy"})
            write_wav(dir_.path() / view::SpellVfxCatalog::sfx_path(id));
        for (const char* s : {"f1", "f2", "m1", "m2"})
            for (const char* k : {"hello", "start", "ability", "down"}) write_ogg(a / "voice" / (std::string(s) + "_" + k + "_1.ogg"));
        write_ogg(a / "voice" / "m1_hello_2.ogg");
        write_ogg(a / "music" / "first.ogg", 330.0);
        write_ogg(a / "music" / "later.ogg", 220.0);
        fs::create_directories(dir_.path() / "data");
        test::write_bytes(dir_.path() / "data/musik.json", text(R"({"tracks": [
            {"ogg": "first.ogg", "title": "First", "frei_start": true, "context": "menu"},
            {"ogg": "later.ogg", "title": "Later", "unlock_level": 5, "context": "holz"}]})"));
    }
    static std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }
    const fs::path& root() const { return dir_.path(); }

private:
    test::TempDir dir_;
};

const Package& package() {
    static const Package p;
    return p;
}

// A device that is there from the start or shows up later; what it plays is
// recorded, pulled a frame's length at a time by the rig.
class LaterDevice final : public AudioBackend {
public:
    explicit LaterDevice(bool there) : present(there) {}
    bool present;
    RecordingOutput* rec = nullptr;
    std::optional<MixFormat> device_format() override {
        return present ? std::optional<MixFormat>(AudioEngine::SILENT_FORMAT) : std::nullopt;
    }
    std::unique_ptr<AudioOutput> open(Mixer& mixer) override {
        auto out = std::make_unique<RecordingOutput>(mixer);
        rec = out.get();
        return out;
    }
};

// The service over the fixture package with a recording output, a party of
// scripted heroes and a scripted catch-up share. With `device` the engine
// looks for its device there (none: no device at all, when `recording` is
// false).
struct Rig {
    explicit Rig(const fs::path& root = package().root(), bool headless = false, LaterDevice* device = nullptr,
                 bool recording = true)
        : settings("", {}, clock, log), engine(device, [this](const std::string& l) { engine_log.push_back(l); }), backend(device) {
        if (device == nullptr && recording) {
            auto output = std::make_unique<RecordingOutput>(engine.mixer());
            rec = output.get();
            engine.set_output(std::move(output));
        }
        Audio::Deps deps{settings, root};
        deps.engine = &engine;
        deps.spell_sounds = view::SpellVfxCatalog::sounds();
        deps.spell_for_power = &view::SpellVfxCatalog::effect_for_power;
        deps.headless = headless;
        deps.signals = &signals;
        deps.party = [this] { return party; };
        deps.offline_share = [this] { return offline; };
        deps.hero_voice = [this](const std::string& id) { return voices.count(id) ? voices.at(id) : std::string(); };
        deps.toast = [this](const std::string& name, const std::string& hint) {
            toasts.push_back(name + ": " + hint);
            return true;
        };
        deps.now_ms = [] { return int64_t{0}; };
        deps.log_info = [this](const std::string& l) { info.push_back(l); };
        deps.log_error = [this](const std::string& l) { errors.push_back(l); };
        deps.seed = 5;
        deps.uniform = [this] { return draw; };
        audio = std::make_unique<Audio>(deps);
        audio->on_start = [this](const std::string& key, double at) { started.push_back({key, at}); };
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            audio->frame(FRAME);
            if (rec != nullptr) rec->pull_seconds(FRAME);
            if (backend != nullptr && backend->rec != nullptr) backend->rec->pull_seconds(FRAME);
        }
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (const auto& [key, at] : started) k.push_back(key);
        return k;
    }
    int count(const std::string& key) const {
        return static_cast<int>(std::count_if(started.begin(), started.end(), [&](const auto& s) { return s.first == key; }));
    }

    sim::FakeClock clock;
    sim::NullLogSink log;
    services::Settings settings;
    std::vector<std::string> engine_log;
    AudioEngine engine;
    RecordingOutput* rec = nullptr;
    LaterDevice* backend = nullptr;
    sim::SimSignals signals;
    std::vector<Audio::PartyMember> party = {{"ronin", 1}, {"ghost", 1}};
    std::map<std::string, std::string> voices = {{"ronin", "m"}, {"ghost", "f"}};
    double offline = 1.0;
    double draw = 0.0;
    std::vector<std::string> toasts, info, errors;
    std::vector<std::pair<std::string, double>> started;
    std::unique_ptr<Audio> audio;
};

TEST(AudioService, BankHoldsEveryKeyAndLogsItsSize) {
    Rig rig;
    const auto& bank = rig.audio->bank();
    std::vector<std::string> keys;
    for (const auto& [k, v] : bank) keys.push_back(k);
    const std::vector<std::string> expected = {
        "beam", "boss", "bow", "buy", "click", "coin", "crit", "down", "drone", "fire", "hit", "honor", "ice", "level",
        "loot", "note", "power", "revive", "spell_beam_arcane", "spell_beam_fire", "spell_beam_holy", "spell_beam_ice",
        "spell_beam_lightning", "training", "wind"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(bank.at("note").size(), 21U);
    // "clash1" is missing: a silent entry in its list.
    ASSERT_EQ(bank.at("hit").size(), 4U);
    EXPECT_EQ(bank.at("hit")[3], nullptr);
    EXPECT_NE(bank.at("hit")[0], nullptr);
    EXPECT_EQ(bank.at("power"), bank.at("revive"));
    // 21 notes, drone, boss, three bells, 5 plinket, 5 lab, 4 crafted, 5 spells.
    EXPECT_EQ(rig.audio->bank_clip_count(), 21 + 1 + 1 + 3 + 5 + 5 + 4 + 5);
    ASSERT_FALSE(rig.info.empty());
    EXPECT_EQ(rig.info[0], "[audio] 45 Klänge in 0 ms erzeugt");
    // Barks: four kinds for every speaker, two clips for m1_hello.
    EXPECT_EQ(rig.audio->rufe().size(), 16U);
    EXPECT_EQ(rig.audio->rufe().at("m1_hello").size(), 2U);
    EXPECT_EQ(rig.audio->rufe().count("f1_kill"), 0U);
}

TEST(AudioService, HeadlessStaysSilentWithoutABank) {
    Rig rig(package().root(), true);
    EXPECT_TRUE(rig.audio->silent());
    EXPECT_TRUE(rig.audio->bank().empty());
    EXPECT_TRUE(rig.info.empty());
    EXPECT_FALSE(rig.audio->play("level"));
    rig.frames(10);
    EXPECT_EQ(rig.audio->clock(), 0.0);
    // The catalogue is still there for the menus.
    EXPECT_EQ(rig.audio->music_tracks().size(), 2U);
}

TEST(AudioService, CombatCueGaps) {
    struct Case {
        const char* name;
        std::vector<std::string> cues;  // one per frame
        std::vector<std::string> played;
    };
    // Frames are 1/30 s apart: 14 frames are 0.467 s, 28 frames 0.933 s.
    std::vector<std::string> ten_hits(10, "hit");
    std::vector<std::string> hits_with_down = ten_hits;
    hits_with_down[4] = "down";
    std::vector<std::string> mixed = {"hit", "crit", "bow", "fire"};
    std::vector<std::string> coins(29, "coin");
    std::vector<std::string> spaced(15, "");
    spaced.front() = "hit";
    spaced.back() = "crit";
    std::vector<std::string> unknown_then_hit = {"zap", "hit"};
    const Case cases[] = {
        {"ten hits within 0.45 s play one", ten_hits, {"hit"}},
        {"a down among them plays regardless", hits_with_down, {"hit", "down"}},
        {"all combat keys share the one gap", mixed, {"hit"}},
        {"coins 0.9 s apart", coins, {"coin", "coin"}},
        {"a cue after the gap plays", spaced, {"hit", "crit"}},
        {"an unknown key plays nothing but its gap counts", unknown_then_hit, {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (const std::string& cue : c.cues) {
            if (!cue.empty()) rig.audio->play_combat_cue(cue, 0.5);
            rig.frames(1);
        }
        EXPECT_EQ(rig.keys(), c.played) << c.name;
    }
}

TEST(AudioService, FrameBudgetDropsTheThirdStart) {
    Rig rig;
    rig.frames(1);
    EXPECT_TRUE(rig.audio->play("level"));
    EXPECT_TRUE(rig.audio->play("honor"));
    EXPECT_FALSE(rig.audio->play("loot"));
    rig.frames(5);
    EXPECT_EQ(rig.keys(), (std::vector<std::string>{"level", "honor"}));
    // Voices are used in turn, the ninth start takes the first again.
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(rig.audio->play("honor"));
        rig.frames(1);
    }
    EXPECT_EQ(rig.count("honor"), 10);
    EXPECT_FALSE(rig.audio->play("no such key"));
}

TEST(AudioService, VolumesAndChannels) {
    struct Case {
        const char* name;
        double sfx, master;
        bool sfx_on, ui_on;
        bool effect_plays, click_plays;
    };
    const Case cases[] = {
        {"defaults", 1.0, 1.0, true, true, true, true},
        {"sfx volume 0 stops effects and clicks", 0.0, 1.0, true, true, false, false},
        {"master 0", 1.0, 0.0, true, true, false, false},
        {"sfx channel off, clicks still play", 0.8, 1.0, false, true, false, true},
        {"ui channel off", 1.0, 1.0, true, false, true, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.frames(1);
        rig.audio->play("honor");  // a voice that should stop when the effect volume is 0
        rig.frames(1);
        rig.settings.set_value(SettingsKeys::AUDIO_SFX, c.sfx);
        rig.settings.set_value(SettingsKeys::AUDIO_MASTER, c.master);
        rig.settings.set_value(SettingsKeys::AUDIO_SFX_ON, c.sfx_on);
        rig.settings.set_value(SettingsKeys::AUDIO_UI_ON, c.ui_on);
        rig.frames(1);
        EXPECT_EQ(rig.engine.voice_playing(0), c.effect_plays) << c.name;
        rig.started.clear();
        rig.audio->play("level");
        rig.frames(1);
        rig.audio->play_ui_click();
        rig.frames(1);
        EXPECT_EQ(rig.count("level"), c.effect_plays ? 1 : 0) << c.name;
        EXPECT_EQ(rig.count("click"), c.click_plays ? 1 : 0) << c.name;
    }
}

TEST(AudioService, ClickAndPingGaps) {
    Rig rig;
    rig.frames(1);
    rig.audio->play_ui_click();
    rig.audio->play_ui_click();  // same clock: within the 0.06-s gap
    rig.frames(2);               // 0.067 s later
    rig.audio->play_ui_click();
    EXPECT_EQ(rig.count("click"), 2);
    rig.audio->play_ping();
    rig.frames(200);  // 6.7 s
    rig.audio->play_ping();
    rig.frames(45);  // 8 s and more
    rig.audio->play_ping();
    EXPECT_EQ(rig.count("level"), 2);
}

TEST(AudioService, MuteAndChannelSwitches) {
    Rig rig;
    rig.audio->set_muted(true);
    EXPECT_TRUE(rig.audio->is_muted());
    EXPECT_TRUE(rig.audio->master_muted());
    for (const char* c : {"music", "sfx", "ui"}) EXPECT_FALSE(rig.audio->channel_enabled(c)) << c;
    rig.frames(1);
    EXPECT_FALSE(rig.audio->play("level"));

    // While muted, switching one channel on leaves it the only one on.
    rig.audio->set_channel_enabled("music", true);
    EXPECT_FALSE(rig.audio->is_muted());
    EXPECT_FALSE(rig.audio->master_muted());
    EXPECT_TRUE(rig.audio->channel_enabled("music"));
    EXPECT_FALSE(rig.audio->channel_enabled("sfx"));
    EXPECT_FALSE(rig.audio->channel_enabled("ui"));
    EXPECT_EQ(rig.audio->music().next_note(), rig.audio->clock());

    rig.audio->set_channel_enabled("loud", false);  // not a channel: nothing
    EXPECT_TRUE(rig.audio->channel_enabled("music"));

    rig.audio->set_muted(true);
    rig.audio->set_muted(false);  // unmuting switches all three on
    for (const char* c : {"music", "sfx", "ui"}) EXPECT_TRUE(rig.audio->channel_enabled(c)) << c;
}

// The engine's mixer stops while muted or with every channel off, and goes on
// as soon as one channel is switched on.
TEST(AudioService, NothingOnStopsTheMixer) {
    Rig rig;
    rig.frames(1);
    EXPECT_TRUE(rig.engine.running());
    rig.audio->set_muted(true);
    rig.frames(1);
    EXPECT_FALSE(rig.engine.running());
    rig.audio->set_channel_enabled("ui", true);
    EXPECT_TRUE(rig.engine.running());
    for (const char* c : {"music", "sfx", "ui"}) rig.audio->set_channel_enabled(c, false);
    rig.frames(1);
    EXPECT_FALSE(rig.engine.running());
    rig.audio->set_channel_enabled("sfx", true);
    EXPECT_TRUE(rig.engine.running());
}

TEST(AudioService, NothingPlaysDuringACatchUp) {
    Rig rig;
    rig.frames(1);
    rig.offline = 0.5;
    rig.signals.wave_started.emit("holz", 1, false, 3);  // would bark "hello"
    rig.audio->play_combat_cue("hit", 0.5);
    rig.audio->play("honor");
    rig.frames(60);
    EXPECT_TRUE(rig.started.empty());
    // Nothing was queued for later.
    rig.offline = 1.0;
    rig.frames(60);
    EXPECT_TRUE(rig.started.empty());
    rig.audio->play("honor");
    EXPECT_EQ(rig.keys(), (std::vector<std::string>{"honor"}));
}

TEST(AudioService, PowerSounds) {
    Rig rig;
    rig.draw = 0.99;  // no "ability" barks
    auto power = [&](const std::string& kind) {
        rig.signals.hero_power_attack.emit(0, kind, 100, 1, 1);
        rig.frames(1);
    };
    for (int i = 0; i < 6; ++i) power("beam");
    power("iai");
    power("nagi");
    power("sumi");
    power("feuer");  // shoot_fireball has no sound in the package: nothing
    EXPECT_EQ(rig.keys(), (std::vector<std::string>{"spell_beam_fire", "spell_beam_ice", "spell_beam_lightning",
                                                    "spell_beam_arcane", "spell_beam_holy", "spell_beam_fire", "crit",
                                                    "wind", "power"}));
}

// A found piece rings louder than one kept at the end of a wave (0.55 against
// 0.35), and from grade 3 the honour chime joins it.
TEST(AudioService, LootSoundsPlayAtTheirGains) {
    const auto peak_of = [](bool found, int64_t grade, int* honours) {
        Rig rig;
        rig.frames(1);
        if (found) rig.signals.loot_found.emit(grade, "blade");
        else rig.signals.loot_kept.emit(grade, -1);
        rig.frames(30);
        *honours = rig.count("honor");
        EXPECT_EQ(rig.count("loot"), 1);
        return double(rig.rec->peak());
    };
    int honours = 0;
    const double found = peak_of(true, 1, &honours);
    EXPECT_EQ(honours, 0);
    const double kept = peak_of(false, 1, &honours);
    ASSERT_GT(kept, 0.0);
    EXPECT_NEAR(found / kept, 0.55 / 0.35, 0.03);
    peak_of(true, 3, &honours);
    EXPECT_EQ(honours, 1);
}

TEST(AudioService, WaveBarksHelloThenStart) {
    Rig rig;
    rig.frames(1);
    // The first wave of the run is a boss wave: "hello", not "start".
    rig.signals.wave_started.emit("holz", 10, true, 1);
    rig.frames(1);
    auto barks = [&] {
        std::vector<std::string> out;
        for (const auto& k : rig.keys())
            if (k.rfind("ruf:", 0) == 0) out.push_back(k.substr(k.find('_') + 1));
        return out;
    };
    EXPECT_EQ(barks(), (std::vector<std::string>{"hello"}));
    EXPECT_EQ(rig.count("boss"), 1);
    rig.frames(40);
    rig.signals.wave_started.emit("holz", 11, false, 3);
    rig.frames(40);
    rig.signals.wave_started.emit("holz", 12, true, 1);
    rig.frames(1);
    EXPECT_EQ(barks(), (std::vector<std::string>{"hello", "start"}));
    // "start" waits 20 s before it comes again.
    rig.frames(300);
    rig.signals.wave_started.emit("holz", 13, true, 1);
    rig.frames(1);
    EXPECT_EQ(barks().size(), 2U);
    EXPECT_EQ(rig.audio->music().context(), "boss");
}

TEST(AudioService, NoBuyAtARevive) {
    Rig rig;
    rig.frames(1);
    rig.signals.hero_revived.emit(0);
    rig.signals.gold_changed.emit(100, -50);
    rig.frames(1);
    EXPECT_EQ(rig.keys(), (std::vector<std::string>{"revive"}));
    rig.signals.gold_changed.emit(50, -50);
    rig.signals.gold_changed.emit(80, 30);  // a gain is no purchase
    rig.frames(1);
    EXPECT_EQ(rig.keys(), (std::vector<std::string>{"revive", "buy"}));
}

TEST(AudioService, BarkGapsAndChance) {
    Rig rig;
    rig.frames(1);
    rig.signals.hero_downed.emit(0, 5.0);
    rig.frames(1);
    rig.signals.hero_downed.emit(1, 5.0);  // within the 1.2-s gap of all barks
    rig.frames(40);
    rig.signals.hero_downed.emit(1, 5.0);
    rig.frames(1);
    EXPECT_EQ(rig.started.size(), 2U);
    rig.draw = 0.6;  // above the "ability" chance of 0.5
    rig.frames(60);
    rig.signals.hero_power_attack.emit(0, "iai", 10, 1, 1);
    rig.frames(1);
    EXPECT_EQ(rig.keys().back(), "crit");
    EXPECT_EQ(rig.started.size(), 3U);
}

TEST(AudioService, SpeakerByVoiceAndHash) {
    Rig rig;
    auto expected = [](const std::string& letter, const std::string& id) {
        return letter + std::to_string(1 + (sim::stable_hash({sim::HashValue(id)}) & 1U));
    };
    EXPECT_EQ(rig.audio->speaker_for_slot(0), expected("m", "ronin"));
    EXPECT_EQ(rig.audio->speaker_for_slot(1), expected("f", "ghost"));
    // No hero in the slot, or no voice in the definition: "m".
    EXPECT_EQ(rig.audio->speaker_for_slot(3)[0], 'm');
    rig.party.push_back({"mute_one", 1});
    EXPECT_EQ(rig.audio->speaker_for_slot(2), expected("m", "mute_one"));
}

TEST(AudioService, LevelFiveUnlocksATrackWithItsToast) {
    Rig rig;
    ASSERT_EQ(rig.audio->music().pool().size(), 1U);
    EXPECT_EQ(rig.audio->music_tracks()[1].locked_reason, "Unlocks at level %d");
    rig.party[0].level = 5;
    rig.signals.hero_leveled.emit(0, 5);
    EXPECT_EQ(rig.toasts, (std::vector<std::string>{"New track unlocked: Later"}));
    EXPECT_EQ(rig.audio->music().pool().size(), 2U);
    EXPECT_EQ(rig.count("level"), 1);  // the ping
    // Notifications off: no toast.
    rig.settings.set_value(SettingsKeys::UI_NOTIFICATIONS, false);
    rig.signals.hero_leveled.emit(1, 5);
    EXPECT_EQ(rig.toasts.size(), 1U);
}

TEST(AudioService, MissingCatalogueLogsAndPlaysNotes) {
    test::TempDir empty;
    Rig rig(empty.path());
    EXPECT_EQ(rig.errors, (std::vector<std::string>{"Music catalog could not be loaded"}));
    EXPECT_TRUE(rig.audio->music().pool().empty());
    rig.frames(150);  // past the first music step at 2 s
    EXPECT_TRUE(rig.engine.mixer().note_playing());
}

// ---- the bank without a device ----------------------------------------------

// The same script of sounds for every rig: barks, effects, clicks and combat
// cues before a late device can have appeared (at 3 s) and after it.
void play_script(Rig& rig) {
    rig.settings.set_value(SettingsKeys::AUDIO_MUSIC_ON, false);  // a held track would differ
    for (int f = 0; f < 8 * 30; ++f) {
        switch (f) {
            case 15:
                rig.signals.wave_started.emit("holz", 1, false, 3);  // "hello"
                rig.audio->play_combat_cue("hit", 0.4);
                break;
            case 20: rig.audio->play("level", 0.3); break;
            case 60: rig.signals.hero_downed.emit(1, 5.0); break;
            case 120:
                rig.signals.wave_started.emit("holz", 2, true, 1);  // "boss" and "start"
                rig.audio->play_combat_cue("hit", 0.4);
                break;
            case 150: rig.signals.hero_power_attack.emit(0, "beam", 10, 1, 1); break;
            case 170:
                rig.audio->play_combat_cue("coin", 0.4);
                rig.audio->play_ui_click();
                break;
            case 190:
                rig.signals.hero_downed.emit(1, 5.0);  // a bark checked before the late device, decoded now
                rig.audio->play_combat_cue("hit", 0.4);
                break;
            case 200: rig.signals.loot_found.emit(3, "x"); break;
            default: break;
        }
        rig.frames(1);
    }
}

// Without a device nothing is decoded or generated, yet the bank has every
// key, every silent entry and the start line it has with a device, and the
// effect path makes the same choices: the same starts at the same times.
TEST(AudioService, WithoutADeviceTheBankHoldsNoSoundAndChoosesAlike) {
    Rig heard;
    Rig unheard(package().root(), false, nullptr, false);
    EXPECT_TRUE(heard.audio->clips_made());
    EXPECT_FALSE(unheard.audio->clips_made());
    EXPECT_GT(heard.audio->bank_bytes(), 0U);
    EXPECT_EQ(unheard.audio->bank_bytes(), 0U);
    const auto& a = heard.audio->bank();
    const auto& b = unheard.audio->bank();
    ASSERT_EQ(a.size(), b.size());
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        ASSERT_EQ(ia->second.size(), ib->second.size()) << ia->first;
        for (std::size_t i = 0; i < ia->second.size(); ++i)
            EXPECT_EQ(ia->second[i] == nullptr, ib->second[i] == nullptr) << ia->first << " " << i;
    }
    EXPECT_EQ(unheard.audio->bank_clip_count(), heard.audio->bank_clip_count());
    EXPECT_EQ(unheard.info, heard.info);

    play_script(heard);
    play_script(unheard);
    EXPECT_GT(heard.started.size(), 10U);
    EXPECT_EQ(unheard.started, heard.started);
    // Barks and notes included: still nothing decoded.
    EXPECT_EQ(unheard.audio->bank_bytes(), 0U);
    EXPECT_EQ(unheard.engine.mixer().frames_rendered(), 0U);
}

// A device that appears after 3 s makes the bank then and plays from then on
// what a device there from the start plays, to the bit; the clips are the same.
TEST(AudioService, ALateDevicePlaysAsOneThereFromTheStart) {
    LaterDevice early(true), late(false);
    Rig first(package().root(), false, &early);
    Rig later(package().root(), false, &late);
    ASSERT_NE(early.rec, nullptr);
    ASSERT_EQ(late.rec, nullptr);
    EXPECT_EQ(later.audio->bank_bytes(), 0U);
    late.present = true;
    play_script(first);
    play_script(later);
    EXPECT_EQ(later.started, first.started);
    ASSERT_NE(late.rec, nullptr);
    EXPECT_TRUE(later.audio->clips_made());
    EXPECT_EQ(later.info.back(), "[audio] 45 clips made in 0 ms");

    const auto& a = first.audio->bank();
    const auto& b = later.audio->bank();
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        for (std::size_t i = 0; i < ia->second.size(); ++i) {
            if (ia->second[i] == nullptr) continue;
            EXPECT_EQ(ia->second[i]->source, ib->second[i]->source) << ia->first << " " << i;
            EXPECT_EQ(ia->second[i]->frames, ib->second[i]->frames) << ia->first << " " << i;
        }

    // The late recording is the early one's tail (the early sounds had ended).
    const std::vector<float>& all = early.rec->samples();
    const std::vector<float>& tail = late.rec->samples();
    ASSERT_GT(tail.size(), all.size() / 2);
    ASSERT_LT(tail.size(), all.size());
    const std::vector<float> expected(all.end() - static_cast<std::ptrdiff_t>(tail.size()), all.end());
    EXPECT_GT(*std::max_element(tail.begin(), tail.end()), 0.01F);
    EXPECT_EQ(tail, expected);
}

// A missing or broken file is reported at start, as a silent entry, with a
// device or without; a file that only fails while it is decoded is reported
// once the bank is made (at start with a device, later without one).
TEST(AudioService, FailedFilesAreReportedWithOrWithoutADevice) {
    test::TempDir dir;
    fs::copy(package().root(), dir.path(), fs::copy_options::recursive);
    const fs::path lab = dir.path() / "assets/audio/lab";
    test::write_bytes(lab / "slash1.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'});
    test::write_bytes(dir.path() / "assets/audio/crafted/ice.wav", test::wav_bytes({}, {}));
    std::vector<uint8_t> chained = test::encode_ogg(test::sine(300, 0.05, 22050, 1), 22050, 1);
    const std::vector<uint8_t> stereo = audio::encode_ogg(test::sine(300, 0.05, 22050, 2), 22050, 2, 0.4F, 99);
    chained.insert(chained.end(), stereo.begin(), stereo.end());
    test::write_bytes(lab / "slash2.ogg", chained);

    LaterDevice late(false);
    Rig heard(dir.path());
    Rig later(dir.path(), false, &late);
    auto problems = [](const Rig& r) {
        std::vector<std::string> out;
        for (const std::string& l : r.engine_log)
            if (l.find("sound device") == std::string::npos) out.push_back(l);
        return out;
    };
    const std::vector<std::string> at_start = {
        "[audio] " + (lab / "slash1.ogg").string() + ": not Vorbis data",
        "[audio] " + (dir.path() / "assets/audio/crafted/ice.wav").string() + ": no samples"};
    ASSERT_EQ(problems(later), at_start);
    ASSERT_EQ(problems(heard).size(), 3U);
    EXPECT_EQ(problems(heard)[2].rfind("[audio] " + (lab / "slash2.ogg").string() + ": ", 0), 0U) << problems(heard)[2];
    EXPECT_EQ(heard.audio->bank().at("hit"), (std::vector<const MixClip*>{nullptr, nullptr, heard.audio->bank().at("hit")[2], nullptr}));
    EXPECT_EQ(heard.audio->bank().at("ice")[0], nullptr);
    EXPECT_EQ(heard.audio->bank_clip_count(), 42);
    // Without a device the chained file passes its check until it is decoded.
    EXPECT_EQ(later.audio->bank().at("hit")[0], nullptr);
    EXPECT_NE(later.audio->bank().at("hit")[1], nullptr);
    EXPECT_EQ(later.audio->bank().at("ice")[0], nullptr);
    EXPECT_EQ(later.audio->bank_clip_count(), 43);
    late.present = true;
    later.frames(100);
    ASSERT_TRUE(later.audio->clips_made());
    EXPECT_EQ(problems(later), problems(heard));
    EXPECT_EQ(later.audio->bank().at("hit")[1], nullptr);
    EXPECT_EQ(later.audio->bank_clip_count(), 42);
}

}  // namespace
}  // namespace qv::audio
