/*
 * Keeps the pool of playable tracks with a position in it, and decides at each music step whether
 * a track or a generated note sounds. rebuild_pool fills the pool; the manual controls and
 * after_clock move the position, give the host that track and start it. played_ and start_current_
 * tell after_clock whether a silent player means "start this one" or "move on". before_clock
 * belongs ahead of after_clock in each frame.
 */
#include "audio/music_player.h"

#include <algorithm>
#include <cmath>

namespace qv::audio {
namespace {
// A volume at or below this counts as silence: it stops the track and holds back notes.
constexpr double AUDIBLE = 0.001;
}

MusicPlayer::MusicPlayer(std::vector<MusicTrack> catalog, MusicHost& host, uint64_t seed)
    : catalog_(std::move(catalog)), host_(host) {
    rng_.seed(seed);
}

std::vector<MusicTrack> MusicPlayer::music_tracks() const {
    return audio::music_tracks(catalog_, host_.player_level(), [this](const std::string& ogg) { return host_.file_exists(ogg); });
}

void MusicPlayer::refresh_music_pool() { rebuild_pool(false); }

void MusicPlayer::rebuild_pool(bool new_context) {
    // The track is remembered by file name, because its position can shift when the pool is
    // rebuilt.
    const std::string remembered = index_ < pool_.size() ? pool_[index_].ogg : std::string();
    const bool was_playing = !remembered.empty() && host_.track_playing();
    const MusicSettings s = host_.settings();
    const std::vector<std::size_t> order = music_pool_order(
        catalog_, context_, host_.player_level(), s.vocals, [this](const std::string& ogg) { return host_.file_exists(ogg); });
    pool_.clear();
    for (std::size_t i : order) {
        // Each candidate is opened once here, so a file that exists but does not decode stays out
        // of the pool.
        if (host_.track_loads(catalog_[i].ogg)) pool_.push_back(catalog_[i]);
    }
    index_ = 0;
    bool kept = false;
    for (std::size_t i = 0; i < pool_.size(); ++i) {
        if (!remembered.empty() && pool_[i].ogg == remembered) {
            index_ = i;
            kept = true;
        }
    }
    // The context's tracks lead the pool; a new context plays one of them
    // next rather than the track after the one that played before.
    std::size_t own = 0;
    while (own < pool_.size() && pool_[own].context == context_) ++own;
    // With three own tracks and shuffle on, the draw is from 0 to 2. Clearing `kept` makes the
    // pick start afresh even if it was already playing. A context without own tracks leaves the
    // running track alone.
    if (new_context && own > 0) {
        const bool shuffle = host_.settings().shuffle;
        index_ = shuffle && own > 1 ? static_cast<std::size_t>(rng_.randi_range(0, int64_t(own) - 1)) : 0;
        start_current_ = true;
        kept = false;
    }
    if (pool_.empty()) {
        host_.track_stop();
        host_.track_clear();
    } else if (!(kept && was_playing)) {
        // Giving a track leaves it stopped; the next music step starts it. A kept track that is
        // playing skips this, or it would be cut off.
        give_current();
    }
    if (music_changed) music_changed();
}

MusicTrack MusicPlayer::current_track() const { return index_ < pool_.size() ? pool_[index_] : MusicTrack{}; }

MusicTrack MusicPlayer::next_track_info() const {
    if (pool_.size() > 1) return pool_[(index_ + 1) % pool_.size()];
    return current_track();
}

void MusicPlayer::give_current() { host_.track_give(pool_[index_].ogg); }

void MusicPlayer::play_current() {
    if (pool_.empty()) return;
    const MusicSettings s = host_.settings();
    const double level = std::clamp(s.music_volume * MUSIC_GAIN, 0.0001, 1.0);
    host_.track_level(level);
    host_.track_play();
    played_ = true;
    if (music_changed) music_changed();
}

// Moves the position and gives the track but does not start it; the caller does that.
void MusicPlayer::choose_next(bool repeat) {
    const MusicSettings s = host_.settings();
    const auto next = next_pool_position(index_, pool_.size(), repeat, s.shuffle,
                                         [this](int64_t hi) { return rng_.randi_range(0, hi); });
    if (!next) return;
    index_ = *next;
    give_current();
    if (music_changed) music_changed();
}

void MusicPlayer::next_track() {
    if (pool_.empty()) return;
    start_current_ = false;
    // Repeat is passed as false, so that a manual skip leaves the current track even with repeat
    // on.
    choose_next(false);
    play_current();
}

void MusicPlayer::previous_track() {
    if (pool_.empty()) return;
    start_current_ = false;
    // Adding the size first keeps the unsigned sum from wrapping below zero: at position 0 of 5,
    // (0 + 5 - 1) % 5 gives 4.
    index_ = (index_ + pool_.size() - 1) % pool_.size();
    give_current();
    play_current();
}

bool MusicPlayer::select_track(const std::string& ogg) {
    for (std::size_t i = 0; i < pool_.size(); ++i) {
        if (pool_[i].ogg == ogg) {
            start_current_ = false;
            index_ = i;
            give_current();
            play_current();
            return true;
        }
    }
    return false;
}

void MusicPlayer::set_music_context(const std::string& context) {
    // Without this return, every wave of the same league would rebuild the pool and restart the
    // music.
    if (context == context_) return;
    context_ = context;
    rebuild_pool(true);
}

void MusicPlayer::on_wave_started(bool boss, const std::string& league_id) {
    set_music_context(boss ? "boss" : music_context_for_league(league_id));
}

void MusicPlayer::on_hero_leveled(int64_t level) {
    for (const MusicTrack& t : catalog_) {
        // Level 0 in a track means no level rule, so it must not match as an unlock.
        if (t.unlock_level != level || level <= 0) continue;
        refresh_music_pool();
        if (music_unlocked) music_unlocked(t.title);
        if (host_.settings().notifications && host_.toast("New track unlocked", t.title)) return;
    }
}

// Runs on each call rather than at music steps, so a mute or volume change takes effect without
// waiting for the next step.
void MusicPlayer::before_clock() {
    const MusicSettings s = host_.settings();
    if (!s.channel_on) {
        host_.track_stop();
        host_.notes_stop();
    }
    if (host_.track_playing()) {
        if (s.music_volume <= AUDIBLE) host_.track_stop();
        else host_.track_level(std::clamp(s.music_volume * MUSIC_GAIN, 0.0, 1.0));
    }
}

void MusicPlayer::after_clock(double clock) {
    if (clock < next_note_) return;
    const MusicSettings s = host_.settings();
    const double volume = s.channel_on ? s.music_volume : 0.0;
    // Tension shortens the wait: at 1.0 the factor is 0.45, which turns 1.6 to 4.4 seconds into
    // 0.72 to 1.98.
    next_note_ = clock + (STEP_MIN + rng_.randf() * (STEP_MAX - STEP_MIN)) * (1.0 - tension_ * 0.55);
    if (!pool_.empty()) {
        const bool should = volume > AUDIBLE && s.music_switch;
        if (should && !host_.track_playing()) {
            // A track that has played and is now silent has ended or was stopped, so the next is
            // chosen. The first start, or one pending from a new context, plays the current
            // position as it is.
            if (played_ && !start_current_) choose_next(s.repeat);
            start_current_ = false;
            played_ = true;
            host_.track_level(volume * MUSIC_GAIN);
            host_.track_play();
        } else if (!should && host_.track_playing()) {
            host_.track_stop();
        }
        // Asked again after the start: if the player is still silent, the step falls through to a
        // generated note.
        if (host_.track_playing()) {
            host_.track_level(volume * MUSIC_GAIN);
            return;
        }
    }
    if (volume <= AUDIBLE) return;
    if (rng_.randf() < DRONE_CHANCE) {
        host_.drone_play(volume * 0.3);
        return;
    }
    const double a = rng_.randf();
    const double b = rng_.randf();
    // The product of two draws favours low steps: 0.5 and 0.6 give 0.3 x 7 = 2.1, so step 2. The
    // cap at 6 covers draws of exactly 1.
    int step = std::min(static_cast<int>(std::floor(a * b * 7.0)), 6);
    if (tension_ > 0.5) step = std::min(step, 3);
    const auto variant = rng_.randi_range(0, 2);
    // Steps 0 to 6 with variants 0 to 2 cover indices 0 to 20; step 2 with variant 1 is note 7.
    host_.note_play(static_cast<std::size_t>(step * 3 + variant), volume * 0.42);
}

}  // namespace qv::audio
