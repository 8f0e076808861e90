/*
 * Plays the game's effects, interface clicks and hero barks, and links the music player to
 * settings and engine. Simulation signals lead to play() or bark(), which check time gaps and pick
 * a clip; start_clip() then applies silence, catch-up, the frame's budget and volume before using
 * an engine voice. Clips are reserved at start and get their samples once the engine runs, so
 * their pointers can be handed out early. frame() must run regularly: it moves the clock that the
 * gaps are measured on, renews the budget and steps the music.
 */
#include "audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "audio/audio_engine.h"
#include "audio/music_catalog.h"
#include "audio/music_output.h"
#include "audio/synth.h"
#include "services/settings_keys.h"
#include "sim/sim_api.h"
#include "sim/stable_hash.h"

namespace qv::audio {

using services::SettingsKeys;
namespace fs = std::filesystem;

namespace {

std::string text_of(std::string_view s) { return std::string(s); }

// Files named in the bank table, relative to the package root.
constexpr std::string_view PLINKET = "assets/audio/plinket/";
constexpr std::string_view LAB = "assets/audio/lab/";
constexpr std::string_view CRAFTED = "assets/audio/crafted/";
constexpr std::string_view VOICE = "assets/audio/voice/";

// A value that is not finite becomes 0, so a broken setting is silent: 1.4 gives 1, but infinity
// gives 0.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

}  // namespace

// bark() looks its kind up here, and a kind without a row is ignored. Gap, chance and level of a
// bark are set in this one place.
const std::array<Audio::RufArt, 9>& Audio::RUF_TABELLE() {
    static const std::array<RufArt, 9> table = {{
        {"ability", 3.0, 0.5, 0.55},
        {"grunt", 5.0, 0.3, 0.45},
        {"hurt", 6.0, 0.06, 0.45},
        {"down", 1.0, 1.0, 0.55},
        {"start", 20.0, 1.0, 0.55},
        {"kill", 4.0, 1.0, 0.55},
        {"win", 4.0, 1.0, 0.55},
        {"lost", 4.0, 1.0, 0.55},
        {"hello", 0.0, 1.0, 0.55},
    }};
    return table;
}

// The music side's view of the service: settings, party level, and the
// track and note players when there is an engine.
class Audio::Host final : public MusicHost {
public:
    explicit Host(Audio& audio) : a_(audio) {}

    int64_t player_level() const override { return a_.player_level(); }
    bool file_exists(const std::string& ogg) const override {
        // The name is checked before it is joined to the music folder. The error_code form below
        // turns a failed lookup into false instead of an exception.
        if (!MusicOutput::plain_file_name(ogg)) return false;
        std::error_code ec;
        return fs::is_regular_file(a_.deps_.root / MUSIC_DIR / ogg, ec);
    }
    MusicSettings settings() const override {
        const services::Settings& s = a_.deps_.settings;
        MusicSettings m;
        m.channel_on = a_.channel_enabled("music");
        m.music_switch = s.get_bool(SettingsKeys::AUDIO_MUSIC_ON);
        m.music_volume = a_.music_volume();
        m.vocals = s.get_bool(SettingsKeys::AUDIO_MUSIC_VOCALS);
        m.shuffle = s.get_bool(SettingsKeys::AUDIO_MUSIC_SHUFFLE);
        m.repeat = s.get_bool(SettingsKeys::AUDIO_MUSIC_REPEAT);
        m.notifications = s.get_bool(SettingsKeys::UI_NOTIFICATIONS);
        return m;
    }
    bool track_loads(const std::string& ogg) override { return out() && out()->track_loads(ogg); }
    void track_give(const std::string& ogg) override {
        if (out()) out()->track_give(ogg);
    }
    void track_clear() override {
        if (out()) out()->track_clear();
    }
    void track_play() override {
        // Starting is held back while silent, but stopping and clearing are not, so a track can
        // still be ended in that state.
        if (out() && !a_.silent_) out()->track_play();
    }
    void track_stop() override {
        if (out()) out()->track_stop();
    }
    bool track_playing() const override { return out() && out()->track_playing(); }
    void track_level(double linear) override {
        if (out()) out()->track_level(linear);
    }
    void note_play(std::size_t index, double level) override {
        // The order matters: make_clips_if_heard() may do the whole bank's work, so it comes last,
        // after the cheap reasons not to play. A note is dropped, not queued, when the engine is
        // not running.
        if (out() && !a_.silent_ && !a_.catching_up() && a_.make_clips_if_heard()) out()->note_play(index, level);
    }
    void drone_play(double level) override {
        if (out() && !a_.silent_ && !a_.catching_up() && a_.make_clips_if_heard()) out()->drone_play(level);
    }
    void notes_stop() override {
        if (out()) out()->notes_stop();
    }
    bool toast(const std::string& text, const std::string& title) override {
        return a_.deps_.toast && a_.deps_.toast(text, title);
    }

private:
    MusicOutput* out() const { return a_.music_output_.get(); }
    Audio& a_;
};

// The closures keep a reference to the simulation, so it must outlive the Audio object built from
// these deps.
void Audio::connect_sim(Deps& deps, sim::SimAPI& sim) {
    deps.signals = &sim;
    // The core's own records: the handlers run inside a tick, where the
    // snapshots' derived stats are not to be computed.
    deps.party = [&sim] {
        std::vector<PartyMember> out;
        for (const auto& h : sim.core().party) out.push_back({h.hero_id, h.level});
        return out;
    };
    deps.offline_share = [&sim] { return sim.offline_anteil(); };
    deps.hero_voice = [&sim](const std::string& id) {
        const auto& def = sim.core().d.hero_by_id(id);
        // A missing or non-text voice gives an empty string, which speaker_for_slot() treats as
        // "m".
        if (def.is_object() && def.contains("voice") && def["voice"].is_string()) return def["voice"].get<std::string>();
        return std::string();
    };
}

// Without an engine, or when headless, construction ends early: the music player exists, but there
// is no bank, no music output and no signal connection. Members used beyond that point, such as
// music_output_, therefore need a null check or a caller that runs only after a full start.
Audio::Audio(Deps deps) : deps_(std::move(deps)) {
    rng_.seed(deps_.seed);
    // Made before the music player, which is given a reference to it.
    host_ = std::make_unique<Host>(*this);

    // The limiter with its -1 dB ceiling sits in the mixer's main bus.
    MusicCatalogLoad catalog;
    {
        std::ifstream in(deps_.root / MUSIC_CATALOG, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        // An unreadable catalog is parsed as empty text, so the failure goes through the parser's
        // own error and the log below, and the service still starts.
        catalog = parse_music_catalog(in ? text.str() : std::string());
    }
    if (!catalog.error.empty() && deps_.log_error) deps_.log_error(catalog.error);
    // The changed seed gives the music player a different random seed from rng_, which serves
    // clips and barks.
    music_ = std::make_unique<MusicPlayer>(std::move(catalog.tracks), *host_, deps_.seed ^ 0x9e3779b97f4a7c15ULL);
    music_->music_changed = [this] { music_changed.emit(); };
    music_->music_unlocked = [this](const std::string& title) { music_unlocked.emit(title); };

    if (deps_.headless || deps_.engine == nullptr) {
        silent_ = true;
        return;
    }
    // The bank's clips are made now only when they can be heard now.
    tell_engine_what_is_on();
    const int64_t t0 = deps_.now_ms ? deps_.now_ms() : 0;
    build_bank();
    build_rufe();
    make_clips_if_heard();
    const int64_t ms = deps_.now_ms ? deps_.now_ms() - t0 : 0;
    char line[96];
    std::snprintf(line, sizeof line, "[audio] %d Klänge in %d ms erzeugt", bank_clip_count(), static_cast<int>(ms));
    log_info(line);

    music_output_ = std::make_unique<MusicOutput>(*deps_.engine, deps_.root / MUSIC_DIR);
    // These are pointers to reserved clips. They stay the same when the samples are filled in
    // later, so the output needs no second call.
    std::vector<const MixClip*> notes = _play_music("note");
    const ClipList& drone = _play_music("drone");
    music_output_->set_notes(std::move(notes), drone.empty() ? nullptr : drone.front());
    // Has to follow the creation of the output: until then Host::track_loads() answers false for
    // every track.
    music_->refresh_music_pool();
    connect_signals();
    started_ = true;
}

Audio::~Audio() {
    // Disconnected first, so that no signal can reach the object while it is being taken down. The
    // engine belongs to the caller and is only stopped here.
    connections_.clear();
    if (deps_.engine != nullptr) {
        deps_.engine->stop_all_voices();
        deps_.engine->stop_note();
        deps_.engine->clear_track();
    }
}

void Audio::log_info(const std::string& line) const {
    if (deps_.log_info) deps_.log_info(line);
}

// A supplied source replaces the chance draws of bark() alone; the choice of clips and of random
// slots still uses rng_.
double Audio::uniform() { return deps_.uniform ? deps_.uniform() : rng_.randf(); }

// A share below 1 means that offline time is still being worked through. Sounds are then dropped,
// so hours of events do not play at once.
bool Audio::catching_up() const { return deps_.offline_share && deps_.offline_share() < 1.0; }

// ---- the bank ---------------------------------------------------------------

void Audio::build_bank() {
    AudioEngine& e = *deps_.engine;
    // Each clip gets its place now; a file is only checked (what fails
    // before its first sample is logged and leaves a silent entry now, as a
    // decode would), its sound comes with the others in make_clips_if_heard.
    auto gen = [&](std::function<Clip()> make) {
        const MixClip* clip = e.reserve_clip();
        pending_.push_back({clip, std::move(make), {}});
        return clip;
    };
    auto file = [&](std::string_view folder, std::string_view name) -> const MixClip* {
        fs::path path = deps_.root / folder / name;
        std::error_code ec;
        // Missing files give a null entry, not a shorter list. When pick() draws such an entry,
        // that start is silent.
        if (!fs::is_regular_file(path, ec)) return nullptr;
        const MixClip* clip = e.probe_effect(path);
        if (clip != nullptr) pending_.push_back({clip, {}, std::move(path)});
        return clip;
    };
    auto ogg = [&](std::string_view folder, std::string_view name) { return file(folder, text_of(name) + ".ogg"); };

    ClipList notes;
    // Three variants lie side by side for each pitch, so a note's index is p * 3 + v. Pitch 2,
    // variant 1 is index 7, with the seed 2 * 13 + 101 = 127.
    for (std::size_t p = 0; p < Synth::HIRAJOSHI.size(); ++p)
        for (std::size_t v = 0; v < 3; ++v)
            notes.push_back(gen([p, v] { return Synth::pluck(Synth::HIRAJOSHI[p], 1.7, 0.9965, p * 13 + v * 101); }));
    _bank["note"] = std::move(notes);
    _bank["drone"] = {gen([] { return Synth::pluck(146.83, 3.2, 0.9985, 7); })};
    _bank["boss"] = {gen([] { return Synth::hit(52.0, 1.1, 0.35, 41); })};
    _bank["level"] = {gen([] { return Synth::bell(440.0, 0.45); })};
    _bank["honor"] = {gen([] { return Synth::bell(587.3, 1.6); })};
    _bank["loot"] = {gen([] { return Synth::bell(783.99, 0.3); })};

    _bank["click"] = {ogg(PLINKET, "impactMetal_light_001")};
    _bank["hit"] = {ogg(LAB, "slash1"), ogg(LAB, "slash2"), ogg(LAB, "slash3"), ogg(LAB, "clash1")};
    _bank["crit"] = {ogg(LAB, "slash_double")};
    _bank["bow"] = {ogg(LAB, "stab1")};
    _bank["down"] = {ogg(PLINKET, "impactSoft_heavy_000")};
    _bank["coin"] = {ogg(PLINKET, "handleCoins")};
    _bank["buy"] = {ogg(PLINKET, "handleCoins2")};
    // One clip under three keys, which is why the counting functions below compare pointers.
    const ClipList force = {ogg(PLINKET, "forceField_000")};
    _bank["power"] = force;
    _bank["revive"] = force;
    _bank["training"] = force;
    for (std::string_view key : {"beam", "fire", "ice", "wind"}) _bank[text_of(key)] = {file(CRAFTED, text_of(key) + ".wav")};

    for (const auto& [id, file] : deps_.spell_sounds) {
        const fs::path path = deps_.root / file;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) continue;
        const MixClip* clip = e.probe_effect(path);
        if (clip != nullptr) pending_.push_back({clip, {}, path});
        _bank["spell_" + id] = {clip};
    }
    bank_built_ = true;
}

// Fills all pending clips in one go, the first time the bank is built and the engine is running;
// true means the samples are made. It is called from many places because the engine may start
// late, and once done it costs a single flag test.
bool Audio::make_clips_if_heard() {
    if (clips_made_) return true;
    if (!bank_built_ || deps_.engine == nullptr || !deps_.engine->running()) return false;
    AudioEngine& e = *deps_.engine;
    const int64_t t0 = deps_.now_ms ? deps_.now_ms() : 0;
    // Failures are gathered first and removed after the loop, since one clip can stand in several
    // lists.
    std::vector<const MixClip*> failed;
    for (const PendingClip& p : pending_) {
        const bool ok = p.make ? e.fill_clip(p.clip, p.make()) : e.fill_effect(p.clip, p.path);
        if (!ok) failed.push_back(p.clip);
    }
    // A file that failed only while it was decoded is silent from now on.
    if (!failed.empty())
        for (auto& [key, list] : _bank)
            for (const MixClip*& c : list)
                if (std::find(failed.begin(), failed.end(), c) != failed.end()) c = nullptr;
    pending_.clear();
    pending_.shrink_to_fit();
    clips_made_ = true;
    // At start the bank's line tells it; later clips get a line of their own.
    if (started_) {
        const int64_t ms = deps_.now_ms ? deps_.now_ms() - t0 : 0;
        char line[96];
        std::snprintf(line, sizeof line, "[audio] %d clips made in %d ms", bank_clip_count(), static_cast<int>(ms));
        log_info(line);
    }
    return true;
}

// Collects paths only; a bark is opened at its first use. Numbers start at 1 and end at the first
// gap: with files 1, 2 and 4, the list holds two. A speaker and kind without files get no entry,
// and bark() then stays silent.
void Audio::build_rufe() {
    for (std::string_view speaker : SPRECHER) {
        for (std::string_view kind : RUF_ARTEN) {
            std::vector<Ruf> clips;
            for (int n = 1;; ++n) {
                fs::path path = deps_.root / VOICE / (text_of(speaker) + "_" + text_of(kind) + "_" + std::to_string(n) + ".ogg");
                std::error_code ec;
                if (!fs::is_regular_file(path, ec)) break;
                clips.push_back({std::move(path)});
            }
            if (!clips.empty()) _rufe[text_of(speaker) + "_" + text_of(kind)] = std::move(clips);
        }
    }
}

int Audio::bank_clip_count() const {
    std::vector<const MixClip*> seen;
    for (const auto& [key, list] : _bank)
        for (const MixClip* c : list)
            if (c != nullptr && std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    return static_cast<int>(seen.size());
}

// Barks add to the sum once they are loaded, so it can grow while the game runs.
std::size_t Audio::bank_bytes() const {
    std::vector<const MixClip*> seen;
    std::size_t bytes = 0;
    auto count = [&](const MixClip* c) {
        if (c != nullptr && std::find(seen.begin(), seen.end(), c) == seen.end()) {
            seen.push_back(c);
            bytes += c->bytes();
        }
    };
    for (const auto& [key, list] : _bank)
        for (const MixClip* c : list) count(c);
    for (const auto& [key, list] : _rufe)
        for (const Ruf& r : list) count(r.clip);
    return bytes;
}

// ---- playback ---------------------------------------------------------------

const MixClip* Audio::pick(const ClipList& list) {
    if (list.empty()) return nullptr;
    // A single clip takes no random draw, so it leaves the sequence of rng_ unchanged.
    if (list.size() == 1) return list.front();
    return list[rng_.pick(static_cast<uint32_t>(list.size()))];
}

// Returns true when a voice was started. Voices are used in turn, so after VOICES further starts
// the first one is taken again, even if it still sounds.
bool Audio::start_clip(const MixClip* clip, double gain, double volume, const std::string& key) {
    if (silent_ || budget_ <= 0 || clip == nullptr || deps_.engine == nullptr) return false;
    if (catching_up()) return false;
    // A clip whose file failed only when the bank was made plays nothing,
    // as a file that failed at start.
    if (make_clips_if_heard() && clip->frames == 0) return false;
    // Spent before the volume is tested, so a start that is too quiet to hear also counts against
    // the frame's limit.
    --budget_;
    if (volume <= AUDIBLE) return false;
    const int voice = voice_cursor_;
    voice_cursor_ = (voice_cursor_ + 1) % VOICES;
    deps_.engine->play_voice(voice, clip, clamp01(gain * volume));
    if (on_start) on_start(key, clock_);
    return true;
}

bool Audio::play(std::string_view key, double gain) { return play(key, gain, effect_volume()); }

bool Audio::play(std::string_view key, double gain, double volume) {
    const auto it = _bank.find(text_of(key));
    if (it == _bank.end()) return false;
    return start_clip(pick(it->second), gain, volume, it->first);
}

// Looks up a list and starts nothing. An unknown key gives a static empty list, so the returned
// reference is valid in both cases.
const Audio::ClipList& Audio::_play_music(std::string_view key) {
    static const ClipList none;
    const auto it = _bank.find(text_of(key));
    return it == _bank.end() ? none : it->second;
}

// Coins have their own gap, "down" has none, and the other cues share one: a "crit" within
// MIN_HIT_GAP of a "hit" is dropped. The time is noted before play(), so a cue that fails to start
// still holds back the next.
void Audio::play_combat_cue(std::string_view key, double gain) {
    if (key == "coin") {
        if (clock_ - last_coin_ < MIN_COIN_GAP) return;
        last_coin_ = clock_;
    } else if (key != "down") {
        if (clock_ - last_hit_ < MIN_HIT_GAP) return;
        last_hit_ = clock_;
    }
    // The cues the view sends, each played by its own key.
    if (key == "hit") play("hit", gain);
    else if (key == "crit") play("crit", gain);
    else if (key == "beam") play("beam", gain);
    else if (key == "fire") play("fire", gain);
    else if (key == "ice") play("ice", gain);
    else if (key == "bow") play("bow", gain);
    else if (key == "down") play("down", gain);
    else if (key == "coin") play("coin", gain);
}

void Audio::play_ui_click(double gain) {
    if (clock_ - last_click_ < MIN_CLICK_GAP) return;
    if (!channel_enabled("ui")) return;
    // Built from the sliders directly, because effect_volume() is 0 when the "sfx" switch is off
    // and the click follows the "ui" switch.
    const double volume = clamp01(deps_.settings.get_real(SettingsKeys::AUDIO_SFX)) *
                          clamp01(deps_.settings.get_real(SettingsKeys::AUDIO_MASTER));
    // Noted only after a real start, so a refused click does not block the next one.
    if (play("click", gain, volume)) last_click_ = clock_;
}

void Audio::play_ping(double gain) {
    if (clock_ - last_ping_ < PING_GAP) return;
    last_ping_ = clock_;
    play("level", gain);
}

void Audio::set_silent(bool silent) {
    // Asking for sound cannot lift the silence of a headless run or a missing engine.
    silent_ = silent || deps_.headless || deps_.engine == nullptr;
    if (silent_ && deps_.engine != nullptr) {
        deps_.engine->stop_all_voices();
        deps_.engine->stop_note();
        deps_.engine->stop_track();
    }
}

void Audio::loot_sound(int64_t grade, double gain) {
    // Kept and found loot share this gap. When both signals come for the same moment, the first
    // sets the gain and the second is dropped.
    if (clock_ - last_loot_ < LOOT_GAP) return;
    last_loot_ = clock_;
    play("loot", gain);
    if (grade >= 3) play("honor", gain);
}

void Audio::power_sound(const std::string& kind) {
    // Counts uses per kind. The lookup sees the count before it is raised, so the first use passes
    // 0, the second 1.
    int64_t& uses = _spell_uses[kind];
    const std::string effect_id = deps_.spell_for_power ? deps_.spell_for_power(kind, uses) : std::string();
    ++uses;
    if (!effect_id.empty()) {
        play("spell_" + effect_id, 0.3);
        // Ends here even if the effect has no clip; the sounds below serve kinds for which no
        // effect id was given.
        return;
    }
    if (kind == "iai") play("crit", 0.3);
    else if (kind == "nagi") play("wind", 0.3);
    else play("power", 0.3);
}

// ---- barks ------------------------------------------------------------------

std::string Audio::speaker_for_slot(int64_t slot) {
    std::string id;
    if (deps_.party) {
        const std::vector<PartyMember> party = deps_.party();
        if (slot >= 0 && static_cast<std::size_t>(slot) < party.size()) id = party[static_cast<std::size_t>(slot)].hero_id;
    }
    std::string letter = "m";
    if (!id.empty()) {
        // The voice is asked for once per hero and then remembered, so a later change in the data
        // is not picked up.
        auto it = voices_.find(id);
        if (it == voices_.end()) {
            std::string v = deps_.hero_voice ? deps_.hero_voice(id) : std::string();
            it = voices_.emplace(id, v == "f" ? "f" : "m").first;
        }
        letter = it->second;
    }
    const uint32_t h = sim::stable_hash({sim::HashValue(id)});
    return letter + std::to_string(1 + (h & 1U));
}

int64_t Audio::random_slot() {
    const std::size_t n = deps_.party ? deps_.party().size() : 0;
    if (n == 0) return 0;
    return static_cast<int64_t>(rng_.pick(static_cast<uint32_t>(n)));
}

void Audio::bark(int64_t slot, std::string_view kind) {
    const auto& table = RUF_TABELLE();
    const auto row = std::find_if(table.begin(), table.end(), [kind](const RufArt& r) { return r.kind == kind; });
    if (row == table.end()) return;
    // Two gaps apply, one across all barks and one per kind. The chance is drawn only after both
    // have passed, so blocked barks use up no random numbers.
    if (clock_ - last_bark_ < RUF_LUECKE) return;
    const auto last = last_bark_kind_.find(kind);
    if (last != last_bark_kind_.end() && clock_ - last->second < row->gap) return;
    if (uniform() >= row->chance) return;
    const std::string name = speaker_for_slot(slot) + "_" + text_of(kind);
    const auto it = _rufe.find(name);
    if (it == _rufe.end() || it->second.empty()) return;
    // Both times are set before the clip is started: a bark dropped by the budget or by low volume
    // still keeps the following ones quiet.
    last_bark_kind_[text_of(kind)] = clock_;
    last_bark_ = clock_;
    std::vector<Ruf>& list = it->second;
    Ruf& ruf = list.size() == 1 ? list.front() : list[rng_.pick(static_cast<uint32_t>(list.size()))];
    // The engine needs no null check here, as _rufe has entries only after a full start.
    const bool heard = deps_.engine->running();
    if (!ruf.loaded) {
        // Decoded when it can be heard; else only checked, and decoded at
        // its first play that can be.
        ruf.loaded = true;
        ruf.clip = heard ? deps_.engine->load_effect(ruf.path) : deps_.engine->probe_effect(ruf.path);
    } else if (heard && ruf.clip != nullptr && ruf.clip->frames == 0) {
        // A failed decode clears the clip while loaded stays true, so the file is not tried again.
        if (!deps_.engine->fill_effect(ruf.clip, ruf.path)) ruf.clip = nullptr;
    }
    start_clip(ruf.clip, row->level, effect_volume(), "ruf:" + name);
}

// ---- reactions to the simulation --------------------------------------------

void Audio::connect_signals() {
    if (deps_.signals == nullptr) return;
    sim::SimSignals& s = *deps_.signals;
    auto& c = connections_;
    c.push_back(s.hero_power_attack.connect_scoped(
        [this](const int64_t& slot, const std::string& kind, const int64_t&, const int64_t&, const int64_t&) {
            bark(slot, "ability");
            power_sound(kind);
        }));
    c.push_back(s.hero_revived.connect_scoped([this](const int64_t&) {
        last_revive_ = clock_;
        play("revive", 0.28);
    }));
    c.push_back(s.training_changed.connect_scoped([this] { play("training", 0.28); }));
    c.push_back(s.hero_leveled.connect_scoped([this](const int64_t&, const int64_t& level) {
        play_ping(0.25);
        music_->on_hero_leveled(level);
    }));
    c.push_back(s.honor_gained.connect_scoped([this](const int64_t&) { play("honor", 0.55); }));
    c.push_back(s.gold_changed.connect_scoped([this](const int64_t&, const int64_t& delta) {
        // The buy sound is left out when gold falls at the same clock value as a revive that was
        // signalled before it. The exact comparison works because clock_ moves only in frame().
        if (delta < 0 && last_revive_ != clock_) play("buy", 0.5);
    }));
    c.push_back(s.danger_changed.connect_scoped([this](const bool& danger, const double&) { music_->set_tension(danger); }));
    c.push_back(s.hero_downed.connect_scoped([this](const int64_t& slot, const double&) { bark(slot, "down"); }));
    c.push_back(s.foe_attacked.connect_scoped(
        [this](const int64_t&, const int64_t& hero, const int64_t&) { bark(hero, "hurt"); }));
    c.push_back(s.hero_attacked.connect_scoped([this](const int64_t& hero, const int64_t&, const int64_t&, const bool& crit) {
        if (crit) bark(hero, "grunt");
    }));
    c.push_back(s.wave_started.connect_scoped(
        [this](const std::string& league, const int64_t&, const bool& boss, const int64_t&) {
            music_->on_wave_started(boss, league);
            boss_wave_ = boss;
            if (boss) play("boss", 0.6);
            // The first wave is greeted with "hello" even if it is a boss wave; "start" is for
            // later boss waves.
            if (first_wave_) {
                first_wave_ = false;
                bark(random_slot(), "hello");
            } else if (boss) {
                bark(random_slot(), "start");
            }
        }));
    c.push_back(s.wave_cleared.connect_scoped([this](const std::string&, const int64_t&, const double&, const bool&) {
        if (boss_wave_) bark(random_slot(), "kill");
    }));
    c.push_back(s.league_changed.connect_scoped([this](const std::string&, const int64_t& index) {
        // Only a rise is cheered, measured from the last index seen: 2 to 3 barks, 3 to 1 does
        // not, and 1 to 2 barks again.
        if (index > last_league_index_) bark(random_slot(), "win");
        last_league_index_ = index;
    }));
    c.push_back(s.party_wiped.connect_scoped([this] { bark(random_slot(), "lost"); }));
    c.push_back(s.loot_kept.connect_scoped([this](const int64_t& grade, const int64_t&) { loot_sound(grade, 0.35); }));
    c.push_back(s.loot_found.connect_scoped([this](const int64_t& grade, const std::string&) { loot_sound(grade, 0.55); }));
}

// ---- channels, mute, volumes ------------------------------------------------

std::string_view Audio::channel_key(std::string_view channel) {
    // An unknown channel gives an empty key, which callers must test before they touch the
    // settings.
    if (channel == "music") return SettingsKeys::AUDIO_MUSIC_ON;
    if (channel == "sfx") return SettingsKeys::AUDIO_SFX_ON;
    if (channel == "ui") return SettingsKeys::AUDIO_UI_ON;
    return {};
}

bool Audio::channel_enabled(std::string_view channel) const {
    const std::string_view key = channel_key(channel);
    if (key.empty()) return false;
    return !is_muted() && deps_.settings.get_bool(key);
}

bool Audio::is_muted() const { return deps_.settings.get_bool(SettingsKeys::AUDIO_MUTED); }

// Muting leaves the channel switches as they are, since is_muted() overrides them. Unmuting turns
// all channels on, including those that were off before.
void Audio::set_muted(bool muted) {
    services::Settings& s = deps_.settings;
    s.set_value(SettingsKeys::AUDIO_MUTED, muted);
    if (!muted) {
        for (std::string_view c : CHANNELS) s.set_value(channel_key(c), true);
        tell_engine_what_is_on();
        music_->step_now(clock_);
    }
    master_muted_ = muted;
    if (deps_.engine != nullptr) {
        deps_.engine->set_muted(muted);
        if (muted) {
            deps_.engine->stop_all_voices();
            deps_.engine->stop_track();
            deps_.engine->stop_note();
        }
    }
    s.flush();
}

void Audio::set_channel_enabled(std::string_view channel, bool enabled) {
    const std::string_view key = channel_key(channel);
    if (key.empty()) return;
    services::Settings& s = deps_.settings;
    if (is_muted()) {
        // Leaving mute through one channel must not bring back the others, so all are switched off
        // first. From mute, enabling "sfx" gives effects without music. This has to come before
        // the requested value is set, or it would overwrite it.
        for (std::string_view c : CHANNELS) s.set_value(channel_key(c), false);
        s.set_value(SettingsKeys::AUDIO_MUTED, false);
    }
    s.set_value(key, enabled);
    master_muted_ = false;
    if (deps_.engine != nullptr) deps_.engine->set_muted(false);
    tell_engine_what_is_on();
    // Steps the music at once, so the switch takes effect without waiting for the next frame.
    music_->step_now(clock_);
    s.flush();
}

double Audio::effect_volume() const {
    if (!channel_enabled("sfx")) return 0.0;
    // Both sliders are clamped before they are multiplied: 0.5 and 0.8 give 0.4, and the result
    // stays within 0 to 1.
    return clamp01(deps_.settings.get_real(SettingsKeys::AUDIO_SFX)) *
           clamp01(deps_.settings.get_real(SettingsKeys::AUDIO_MASTER));
}

double Audio::music_volume() const {
    if (!channel_enabled("music")) return 0.0;
    return clamp01(deps_.settings.get_real(SettingsKeys::AUDIO_MUSIC)) *
           clamp01(deps_.settings.get_real(SettingsKeys::AUDIO_MASTER));
}

// ---- the frame step ---------------------------------------------------------

void Audio::tell_engine_what_is_on() {
    if (deps_.engine == nullptr) return;
    bool on = false;
    if (!is_muted()) {
        for (std::string_view c : CHANNELS) on = on || deps_.settings.get_bool(channel_key(c));
    }
    deps_.engine->set_audible(on);
    make_clips_if_heard();
}

void Audio::frame(double seconds) {
    // A negative or non-finite step counts as 0, so the clock never runs backwards and the gap
    // checks stay valid.
    const double dt = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    tell_engine_what_is_on();
    // While silent, clock and music stand still, but the engine below is still stepped.
    if (!silent_) {
        music_->before_clock();
        if (effect_volume() <= AUDIBLE && deps_.engine != nullptr) deps_.engine->stop_all_voices();
        // Renewed once per frame; starts beyond MAX_PER_FRAME before the next renewal are dropped.
        budget_ = MAX_PER_FRAME;
        clock_ += dt;
        music_->after_clock(clock_);
    }
    if (deps_.engine != nullptr) {
        deps_.engine->frame(dt);
        make_clips_if_heard();  // a device that just appeared
    }
}

// ---- music side -------------------------------------------------------------

std::vector<MusicTrack> Audio::music_tracks() const { return music_->music_tracks(); }

int64_t Audio::player_level() const {
    // The highest level in the party, and at least 1, which also covers an empty or missing party.
    int64_t best = 1;
    if (deps_.party)
        for (const PartyMember& m : deps_.party()) best = std::max(best, m.level);
    return best;
}

void Audio::refresh_music_pool() { music_->refresh_music_pool(); }
MusicTrack Audio::current_track() const { return music_->current_track(); }
MusicTrack Audio::next_track_info() const { return music_->next_track_info(); }
void Audio::next_track() { music_->next_track(); }
void Audio::previous_track() { music_->previous_track(); }
bool Audio::select_track(const std::string& ogg) { return music_->select_track(ogg); }
void Audio::set_music_context(const std::string& context) { music_->set_music_context(context); }

}  // namespace qv::audio
