// Audio, the sound service. Effect side: a bank of short sounds (generated
// at start or loaded from the package), played on eight voices under a
// per-frame budget and minimum gaps, the heroes' voice barks, the reactions
// to the simulation's signals, the three channels ("music", "sfx", "ui") and
// the mute with their volumes over the settings. Music side: the track pool,
// contexts, unlocks and generative notes (MusicPlayer), driven from the same
// frame step.
//
// Nothing plays while silenced (a run without a display, a capture mode) or
// during an offline catch-up. Everything outside the service comes in
// through Deps, so tests run it with a recording output, a fixed random
// seed and a hand-driven frame clock.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/clip.h"
#include "audio/music_player.h"
#include "services/settings.h"
#include "sim/rng.h"
#include "sim/signal.h"

namespace qv::sim {
class SimAPI;
struct SimSignals;
}  // namespace qv::sim

namespace qv::audio {

class AudioEngine;
class MusicOutput;
struct MixClip;

class Audio {
public:
    static constexpr int VOICES = 8;
    static constexpr int MAX_PER_FRAME = 2;
    static constexpr double MIN_HIT_GAP = 0.45;
    static constexpr double MIN_COIN_GAP = 0.9;
    static constexpr double MIN_CLICK_GAP = 0.06;
    static constexpr double PING_GAP = 8.0;
    static constexpr double LOOT_GAP = 1.5;
    static constexpr double BEGRENZER_DB = -1.0;
    static constexpr double RUF_LUECKE = 1.2;
    // Below this linear volume nothing is audible: voices stop, nothing starts.
    static constexpr double AUDIBLE = 0.001;
    static constexpr std::array<std::string_view, 4> SPRECHER = {"f1", "f2", "m1", "m2"};
    static constexpr std::array<std::string_view, 9> RUF_ARTEN = {"ability", "grunt", "hurt", "down", "start",
                                                                  "kill",    "win",   "lost", "hello"};
    static constexpr std::array<std::string_view, 3> CHANNELS = {"music", "sfx", "ui"};

    struct RufArt {
        std::string_view kind;
        double gap;     // RUF_ABSTAND: seconds between two barks of the kind
        double chance;  // RUF_CHANCE
        double level;   // RUF_PEGEL
    };
    static const std::array<RufArt, 9>& RUF_TABELLE();

    struct PartyMember {
        std::string hero_id;
        int64_t level = 1;
    };

    struct Deps {
        Deps(services::Settings& s, std::filesystem::path package_root) : settings(s), root(std::move(package_root)) {}
        services::Settings& settings;
        // The packaged data folder (holds assets/ and data/).
        std::filesystem::path root;
        // The mixer and its output; null without any (a run without a display).
        AudioEngine* engine = nullptr;
        // No display: the service stays silent and builds no bank.
        bool headless = false;
        // The simulation's signals; none: no reactions.
        sim::SimSignals* signals = nullptr;
        // The active party in slot order.
        std::function<std::vector<PartyMember>()> party;
        // Share of an offline catch-up already done; below 1 while one runs.
        std::function<double()> offline_share;
        // A hero definition's "voice" ("f" or "m"; "" when absent).
        std::function<std::string(const std::string& hero_id)> hero_voice;
        // The HUD's toast (name, hint); false when the scene has none.
        std::function<bool(const std::string& name, const std::string& hint)> toast;
        // Monotonic milliseconds (the bank line's timing).
        std::function<int64_t()> now_ms;
        std::function<void(const std::string&)> log_info;
        std::function<void(const std::string&)> log_error;
        // The spell effects' sounds (effect id, file under root) and the
        // effect a power's use plays ("" for none); the view's spell catalogue
        // supplies both. None: powers play the fixed sounds only.
        std::vector<std::pair<std::string, std::string>> spell_sounds;
        std::function<std::string(std::string_view power_kind, long long use)> spell_for_power;
        uint64_t seed = 1;
        // Draws in [0, 1) for the bark chances; the seeded generator when empty.
        std::function<double()> uniform;
    };

    // Fills party, offline_share and hero_voice from the live simulation.
    static void connect_sim(Deps& deps, sim::SimAPI& sim);

    explicit Audio(Deps deps);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // ---- effects ----
    // A random clip of the key on the effect path; false when nothing started.
    bool play(std::string_view key, double gain = 0.6);
    // Impacts, foe deaths ("coin") and downs ("down") from the battle view,
    // with the hit and coin gaps.
    void play_combat_cue(std::string_view key, double gain);
    void play_ui_click(double gain = 0.14);
    void play_ping(double gain = 0.18);
    void set_silent(bool silent);
    bool silent() const { return silent_; }

    // ---- channels and mute ----
    bool channel_enabled(std::string_view channel) const;
    void set_channel_enabled(std::string_view channel, bool enabled);
    bool is_muted() const;
    void set_muted(bool muted);
    bool master_muted() const { return master_muted_; }
    static std::string_view channel_key(std::string_view channel);
    // "audio/sfx" x "audio/master", 0 with the "sfx" channel off.
    double effect_volume() const;
    // "audio/music" x "audio/master", 0 with the "music" channel off.
    double music_volume() const;

    // The main loop's frame signal: music stops, voice stop at zero volume,
    // the budget, the audio clock, the music step.
    void frame(double seconds);
    double clock() const { return clock_; }

    // ---- music side ----
    std::vector<MusicTrack> music_tracks() const;
    int64_t player_level() const;
    void refresh_music_pool();
    MusicTrack current_track() const;
    MusicTrack next_track_info() const;
    void next_track();
    void previous_track();
    bool select_track(const std::string& ogg);
    void set_music_context(const std::string& context);
    // Where the unlock toast goes (the HUD's toast once the scene has one).
    void set_toast(std::function<bool(const std::string& name, const std::string& hint)> toast) {
        deps_.toast = std::move(toast);
    }
    const MusicPlayer& music() const { return *music_; }
    sim::Signal<> music_changed;
    sim::Signal<std::string> music_unlocked;

    // ---- what the bank holds ----
    // Key -> clips (null: a listed file that failed, a silent entry). The
    // keys, the clips' places and the files that fail are fixed at start;
    // the clips' sound is made only once it can be heard (a device open and
    // something switched on), all at once, and then kept.
    const std::map<std::string, std::vector<const MixClip*>>& bank() const { return _bank; }
    // The bank's clips hold their sound (made at start with a device, else
    // when the first device opens and something is on).
    bool clips_made() const { return clips_made_; }
    // Speaker "_" kind -> the bark files found at start. A bark is decoded
    // at its first play that can be heard (before that its file is only
    // checked; a file that fails stays silent), so the start does not wait
    // for every voice file.
    struct Ruf {
        std::filesystem::path path;
        const MixClip* clip = nullptr;
        bool loaded = false;
    };
    const std::map<std::string, std::vector<Ruf>>& rufe() const { return _rufe; }
    // Clips in the bank that hold sound.
    int bank_clip_count() const;
    // Bytes of decoded samples held by the bank and the barks.
    std::size_t bank_bytes() const;
    // The speaker of a party slot ("f1" ... "m2").
    std::string speaker_for_slot(int64_t slot);
    // Tests and captures: every voice start with its key (barks as
    // "ruf:<speaker>_<kind>") and the audio clock.
    std::function<void(const std::string& key, double clock)> on_start;

private:
    class Host;
    friend class Host;

    using ClipList = std::vector<const MixClip*>;

    // The clip of the bank key, started at the gain and volume; false when
    // the key has no clip or the voice did not start. Every bank sound but
    // the music's notes starts here, named by its key.
    bool play(std::string_view key, double gain, double volume);
    // The bank key's clips for the music output (its notes and drone).
    const ClipList& _play_music(std::string_view key);

    void build_bank();
    void build_rufe();
    // Makes the bank's clips once the engine runs; true when they are made.
    bool make_clips_if_heard();
    void connect_signals();
    void log_info(const std::string& line) const;
    double uniform();
    // The effect path; `volume` is the effect or click volume.
    bool start_clip(const MixClip* clip, double gain, double volume, const std::string& key);
    const MixClip* pick(const ClipList& list);
    void bark(int64_t slot, std::string_view kind);
    int64_t random_slot();
    void power_sound(const std::string& kind);
    void loot_sound(int64_t grade, double gain);
    bool catching_up() const;
    // The engine's mixer stops while nothing is on: muted, or every channel off.
    void tell_engine_what_is_on();

    Deps deps_;
    sim::Rng rng_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<MusicOutput> music_output_;
    std::unique_ptr<MusicPlayer> music_;
    std::vector<sim::ScopedConnection> connections_;

    std::map<std::string, ClipList> _bank;
    std::map<std::string, std::vector<Ruf>> _rufe;
    bool bank_built_ = false;
    // A bank clip and how its sound is made: a generated sound or a file.
    struct PendingClip {
        const MixClip* clip = nullptr;
        std::function<Clip()> make;
        std::filesystem::path path;
    };
    std::vector<PendingClip> pending_;
    bool clips_made_ = false;
    bool started_ = false;  // the constructor has run

    double clock_ = 0.0;
    static constexpr double LONG_AGO = -1.0e9;
    double last_hit_ = LONG_AGO;
    double last_coin_ = LONG_AGO;
    double last_click_ = LONG_AGO;
    double last_ping_ = LONG_AGO;
    double last_loot_ = LONG_AGO;
    double last_revive_ = LONG_AGO;
    double last_bark_ = LONG_AGO;
    std::map<std::string, double, std::less<>> last_bark_kind_;
    int voice_cursor_ = 0;
    int budget_ = MAX_PER_FRAME;
    bool silent_ = false;
    bool master_muted_ = false;
    std::map<std::string, int64_t, std::less<>> _spell_uses;
    bool first_wave_ = true;
    bool boss_wave_ = false;
    int64_t last_league_index_ = 0;
    std::map<std::string, std::string> voices_;  // hero id -> voice letter, filled on use
};

}  // namespace qv::audio
