/*
 * Reads the track list from JSON and decides which track may play, and which comes next. Parsing
 * is lenient about single fields but fails as a whole when the document has no track array.
 * Availability depends on the player's level alone, while playing also needs the file, which the
 * caller's exists function answers for. music_pool_order() returns catalog indices, whereas
 * next_pool_position() works on positions within such a pool.
 */
#include "audio/music_catalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace qv::audio {
namespace {

using nlohmann::json;

// A missing key and a value of another type both give an empty string, so one bad field doesn't
// cost the whole entry.
std::string text_field(const json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool bool_field(const json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A whole number, also written as a real without fraction (5.0); else 0.
int64_t level_field(const json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return 0;
    // An unsigned value above INT64_MAX would turn negative in the conversion, so it counts as 0,
    // which means no level is required.
    if (it->is_number_integer()) return it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX ? 0 : it->get<int64_t>();
    const double v = it->get<double>();
    // The limit lies just below 2^53, up to which a double holds every whole number exactly. 5.5
    // gives 0.
    if (!std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 9e15) return 0;
    return static_cast<int64_t>(v);
}

}  // namespace

MusicCatalogLoad parse_music_catalog(std::string_view text) {
    MusicCatalogLoad load;
    // With exceptions switched off, broken text yields a discarded value, which is tested below.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("tracks") || !doc["tracks"].is_array()) {
        load.error = "Music catalog could not be loaded";
        return load;
    }
    for (const json& entry : doc["tracks"]) {
        if (!entry.is_object()) continue;
        MusicTrack t;
        t.ogg = text_field(entry, "ogg");
        t.title = text_field(entry, "title");
        t.frei_start = bool_field(entry, "frei_start");
        t.unlock_level = level_field(entry, "unlock_level");
        t.vocals = bool_field(entry, "vocals");
        t.context = text_field(entry, "context");
        load.tracks.push_back(std::move(t));
    }
    return load;
}

bool track_available(const MusicTrack& track, int64_t player_level) {
    if (track.frei_start) return true;
    // A level of 0 or less locks nothing. With unlock_level 5, a player at level 4 is refused and
    // one at 5 is let in.
    if (track.unlock_level > 0) return player_level >= track.unlock_level;
    return true;
}

std::string track_locked_reason(const MusicTrack& track, int64_t player_level, bool file_exists) {
    // The lock is reported ahead of a missing file; an empty reason means the track can be played.
    if (track_available(track, player_level)) return file_exists ? "" : "Download required";
    // Unfilled: the window translates the text first and then fills in the
    // track's unlock_level (a filled text would show in English only).
    return "Unlocks at level %d";
}

std::vector<MusicTrack> music_tracks(const std::vector<MusicTrack>& catalog, int64_t player_level,
                                     const FileExists& exists) {
    std::vector<MusicTrack> out = catalog;
    for (MusicTrack& t : out) {
        const bool present = exists(t.ogg);
        t.available = track_available(t, player_level);
        t.playable = t.available && present;
        t.locked_reason = track_locked_reason(t, player_level, present);
    }
    return out;
}

std::string music_context_for_league(std::string_view league_id) {
    std::string id(league_id);
    // The parameter is unsigned because tolower is undefined for negative values, which bytes
    // beyond ASCII can be in a plain char.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The first match in list order wins, not the first in the id: "goldmeister" gives "gold".
    // Gold and boss are missing from the English table because they are already matched here.
    for (std::string_view word : {"holz", "eisen", "silber", "gold", "meister", "boss"}) {
        if (id.find(word) != std::string::npos) return std::string(word);
    }
    const std::pair<std::string_view, std::string_view> english[] = {
        {"wood", "holz"}, {"iron", "eisen"}, {"silver", "silber"}, {"master", "meister"}};
    for (const auto& [word, context] : english) {
        if (id.find(word) != std::string::npos) return std::string(context);
    }
    return "menu";
}

std::vector<std::size_t> music_pool_order(const std::vector<MusicTrack>& catalog, std::string_view context,
                                          int64_t player_level, bool vocals_on, const FileExists& exists) {
    std::vector<std::size_t> own, other;
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const MusicTrack& t = catalog[i];
        if (!track_available(t, player_level) || (t.vocals && !vocals_on) || !exists(t.ogg)) continue;
        (t.context == context ? own : other).push_back(i);
    }
    // Tracks of the wanted context come first and the others follow, both in catalog order, so the
    // pool is empty only if no track qualifies at all.
    own.insert(own.end(), other.begin(), other.end());
    return own;
}

std::optional<std::size_t> next_pool_position(std::size_t current, std::size_t pool_size, bool repeat, bool shuffle,
                                              const std::function<int64_t(int64_t)>& draw_upto) {
    if (pool_size == 0) return std::nullopt;
    // The pool may have become smaller than the current position: 7 in a pool of 4 gives 3.
    if (repeat) return std::min(current, pool_size - 1);
    if (shuffle && pool_size > 1) {
        const auto r = static_cast<std::size_t>(std::clamp<int64_t>(draw_upto(static_cast<int64_t>(pool_size) - 2), 0,
                                                                    static_cast<int64_t>(pool_size) - 2));
        // Draws from one place fewer than the pool has and steps over the current one, so a track
        // doesn't follow itself. In a pool of 5 at position 2, draws 0 to 3 give 0, 1, 3 and 4.
        return r < current ? r : r + 1;
    }
    return (current + 1) % pool_size;
}

}  // namespace qv::audio
