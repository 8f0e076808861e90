// The music side of the sound service: the pool of playable tracks in
// context order, the current and next track, track unlocks by level, the
// music step of every frame and the generative notes that play while no
// track can. Everything outside (party level, files, settings, the track and
// note players, the toast) comes through MusicHost, so the rules run in tests
// with a scripted host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/music_catalog.h"
#include "sim/rng.h"

namespace qv::audio {

struct MusicSettings {
    bool channel_on = true;     // not muted and "audio/music_on"
    bool music_switch = true;   // "audio/music_on" itself
    double music_volume = 1.0;  // 0 with the channel off, else "audio/music" x "audio/master"
    bool vocals = false;        // "audio/music_vocals"
    bool shuffle = false;       // "audio/music_shuffle"
    bool repeat = false;        // "audio/music_repeat"
    bool notifications = true;  // "ui/notifications"
};

class MusicHost {
public:
    virtual ~MusicHost() = default;
    virtual int64_t player_level() const = 0;
    virtual bool file_exists(const std::string& ogg) const = 0;
    virtual MusicSettings settings() const = 0;
    // The track player: one track at a time, given stopped.
    virtual bool track_loads(const std::string& ogg) = 0;
    virtual void track_give(const std::string& ogg) = 0;
    virtual void track_clear() = 0;
    virtual void track_play() = 0;
    virtual void track_stop() = 0;
    virtual bool track_playing() const = 0;
    virtual void track_level(double linear) = 0;
    // The note player: a new note cuts the previous one.
    virtual void note_play(std::size_t note_index, double level) = 0;
    virtual void drone_play(double level) = 0;
    virtual void notes_stop() = 0;
    // The HUD's toast; false when the scene has none.
    virtual bool toast(const std::string& /*text*/, const std::string& /*title*/) { return false; }
};

class MusicPlayer {
public:
    // Spacing of music steps: a uniform draw from this range, in seconds.
    static constexpr double STEP_MIN = 1.6;
    static constexpr double STEP_MAX = 4.4;
    static constexpr double DRONE_CHANCE = 0.14;
    static constexpr double FIRST_STEP = 2.0;

    MusicPlayer(std::vector<MusicTrack> catalog, MusicHost& host, uint64_t seed);

    std::function<void()> music_changed;
    std::function<void(const std::string&)> music_unlocked;

    const std::vector<MusicTrack>& catalog() const { return catalog_; }
    std::vector<MusicTrack> music_tracks() const;
    const std::vector<MusicTrack>& pool() const { return pool_; }
    std::size_t position() const { return index_; }
    const std::string& context() const { return context_; }

    // Rebuilds the pool for the same context: a playing track that stays in
    // the pool goes on playing.
    void refresh_music_pool();
    // Empty record when the pool is empty.
    MusicTrack current_track() const;
    MusicTrack next_track_info() const;
    void next_track();
    void previous_track();
    bool select_track(const std::string& ogg);
    // A new context rebuilds the pool and makes the next track one of the
    // context's own (the first, or a random one with shuffle on).
    void set_music_context(const std::string& context);
    // A wave start: "boss" for a boss wave, else the league's context.
    void on_wave_started(bool boss, const std::string& league_id);
    // A hero reached `level`: unlocks tracks of exactly that level.
    void on_hero_leveled(int64_t level);
    void set_tension(bool danger) { tension_ = danger ? 1.0 : 0.0; }
    double tension() const { return tension_; }
    // Asks for a music step at the next frame (unmute, channel switch).
    void step_now(double clock) { next_note_ = clock; }
    double next_note() const { return next_note_; }

    // The frame's music stops, before the audio clock advances.
    void before_clock();
    // The music step, after the clock advanced to `clock`.
    void after_clock(double clock);

private:
    void rebuild_pool(bool new_context);
    void give_current();
    void play_current();
    void choose_next(bool repeat);

    std::vector<MusicTrack> catalog_;
    MusicHost& host_;
    sim::Rng rng_;
    std::vector<MusicTrack> pool_;
    std::size_t index_ = 0;
    bool played_ = false;
    // The next music step starts the current position instead of choosing
    // the next track (set when a new context picked its track).
    bool start_current_ = false;
    std::string context_ = "menu";
    double next_note_ = FIRST_STEP;
    double tension_ = 0.0;
};

}  // namespace qv::audio
