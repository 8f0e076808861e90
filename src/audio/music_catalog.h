// The music catalogue and its rules: the track records of data/musik.json,
// availability by party level, the reason a track cannot be played, the
// music context of a league, which tracks form the pool and in what order,
// and which pool position plays next. Plain functions over plain records, so
// they run without sound or a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::audio {

inline constexpr std::string_view MUSIC_CATALOG = "data/musik.json";
inline constexpr std::string_view MUSIC_DIR = "assets/audio/music/";
// Factor between the music volume and a track's level.
inline constexpr double MUSIC_GAIN = 0.49;
// The contexts a track may belong to.
inline constexpr std::string_view MUSIC_CONTEXTS[] = {"menu", "holz", "eisen", "silber", "gold", "meister", "boss"};

struct MusicTrack {
    std::string ogg;  // file name in MUSIC_DIR, also the track's identity
    std::string title;
    bool frei_start = false;
    int64_t unlock_level = 0;  // 0: no level rule
    bool vocals = false;
    std::string context;
    // Filled in the copies handed out by music_tracks().
    bool available = false;
    bool playable = false;
    std::string locked_reason;
};

struct MusicCatalogLoad {
    std::vector<MusicTrack> tracks;
    std::string error;  // "" when the catalogue loaded
};

// Parses the catalogue text. Anything but an object whose "tracks" is a list
// gives an empty catalogue and the error "Music catalog could not be loaded";
// entries that are not objects are skipped, fields of the wrong type keep
// their defaults.
MusicCatalogLoad parse_music_catalog(std::string_view text);

// Available from the start, or once the party level reaches the unlock level;
// a track without either rule is available.
bool track_available(const MusicTrack& track, int64_t player_level);

// "" when available and present, "Download required" when available but its
// file is missing, else "Unlocks at level %d" (unfilled: shown translated,
// then filled with the track's unlock_level).
std::string track_locked_reason(const MusicTrack& track, int64_t player_level, bool file_exists);

using FileExists = std::function<bool(const std::string& ogg)>;

// Copies of the catalogue with available, playable and locked_reason set.
std::vector<MusicTrack> music_tracks(const std::vector<MusicTrack>& catalog, int64_t player_level,
                                     const FileExists& exists);

// The music context of a league id: lower-cased, the first of "holz",
// "eisen", "silber", "gold", "meister", "boss" it contains, else the first of
// "wood", "iron", "silver", "master" it contains (as its context), else "menu".
std::string music_context_for_league(std::string_view league_id);

// Catalogue indices in pool order: the tracks that are available, present
// and (unless vocals are on) without vocals; those of the current context
// first, each group in catalogue order.
std::vector<std::size_t> music_pool_order(const std::vector<MusicTrack>& catalog, std::string_view context,
                                          int64_t player_level, bool vocals_on, const FileExists& exists);

// The pool position after `current` when a track ended: nullopt for an empty
// pool; the same position with repeat on; with shuffle on and more than one
// track a uniform other position (draw_upto(n) returns a uniform whole number
// 0 ... n); else the next position, wrapping.
std::optional<std::size_t> next_pool_position(std::size_t current, std::size_t pool_size, bool repeat, bool shuffle,
                                              const std::function<int64_t(int64_t)>& draw_upto);

}  // namespace qv::audio
