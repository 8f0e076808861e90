// The full load path: after the refusal table (save_refuse.cpp) the image's
// values are taken over in a fixed order, each clamped into the range the
// rules allow or dropped when it no longer makes sense. Three tests come
// late, after some values were taken over; the transaction around every load
// (save_restore.cpp) rolls those back.
#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"
#include "sim/state_fields.h"

namespace qv::sim {
namespace {

using jr::at;
using jr::flag_or;
using jr::text_or;
using jr::whole_or_clamped;
using jr::whole_part_clamped;

constexpr std::string_view UPGRADE_KEY = "upgrade_";
constexpr int64_t STAMP_AHEAD_SECONDS = 604'800;  // seven days

// A 64-bit whole number stored as a number (seed, generator state): exact for
// integers, truncated for reals within range.
std::optional<int64_t> int64_of(const StateJson& v) {
    // A stored value above the signed maximum comes out negative: 18446744073709551615 becomes -1.
    // For the seed, _take_progress casts back to unsigned and gets the same bits again.
    if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());  // same 64 bits
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) return checked_trunc_i64(v.get<double>());
    return std::nullopt;
}

// Missing or wrongly typed lists give an empty result and non-text elements are skipped, so the
// result can be shorter than the stored list. Order and duplicates are kept; callers that need
// unique ids filter them themselves.
std::vector<std::string> texts_of(const StateJson& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto& v : list) {
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

bool listed(const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Placeholders of a journal format text: "%", flags, width, precision and one
// of s d i f x X c; "%%" is a literal percent sign.
int64_t placeholders(const std::string& text) {
    int64_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        // The literal percent sign has to be tested before the scan for a placeholder. "%d of
        // 50%%" therefore counts 1: the "%%" is stepped over as a pair and its second sign never
        // starts a placeholder.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && std::string_view("-+ 0#").find(text[j]) != std::string_view::npos) ++j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        // The digits after the point may be absent, so "%.f" counts as one placeholder.
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        }
        if (j < text.size() && std::string_view("sdifxXc").find(text[j]) != std::string_view::npos) {
            ++count;
            i = j + 1;
        } else {
            // When no conversion letter follows, just the percent sign is skipped and the
            // characters behind it are scanned again. In "%5%d" the first sign fails at the second
            // one, which then starts "%d", so the count is 1.
            ++i;
        }
    }
    return count;
}

// Journal arguments are free JSON: a non-finite real among them (only an
// image built in memory can hold one) becomes 0.0, as the save writer would
// write it, so the loaded state hashes as its own save does.
void finite_args(StateJson& v) {
    if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        v = 0.0;
    } else if (v.is_structured()) {
        // Arrays and objects are both walked by value, to any depth, and changed in place.
        for (auto& item : v) finite_args(item);
    }
}

// Reads a record leniently: a key whose value the record's mapping does not
// accept is dropped (a whole-number key with a fractional real keeps its
// whole part), so the rest of the record survives.
template <class Record>
Record lenient(const StateJson& stored) {
    Record out;
    if (!stored.is_object()) return out;
    // The usual case ends here: a record that reads as a whole needs no key-by-key pass.
    if (read_record(stored, out)) return out;
    StateJson clean = StateJson::object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        Record probe;
        StateJson one = StateJson::object();
        // Each key is tried alone in an object of its own, so a failure can be pinned on that key
        // and costs the record nothing else.
        one[it.key()] = it.value();
        if (read_record(one, probe)) {
            clean[it.key()] = it.value();
        } else if (auto whole = whole_part_clamped(it.value()); whole && it.value().is_number_float()) {
            // The shortened value must pass the mapping too. A 3.7 under a whole-number key is
            // retried as 3 and kept, while a real under a text key fails again and is dropped.
            one[it.key()] = *whole;
            if (read_record(one, probe)) clean[it.key()] = *whole;
        }
    }
    // Start again from a fresh record, so that nothing the failed first read may have filled in
    // survives. Dropped keys end up with the record's defaults.
    out = Record{};
    read_record(clean, out);
    return out;
}

}  // namespace

// ---- Heroes ------------------------------------------------------------------------------------

HeroRecord SimCore::_read_hero(const StateJson& stored) const {
    StateJson h = stored;
    // This value is not carried across a load; the record's own default applies.
    h.erase("skill_turn");
    // The longer of the two revive times is the ceiling. With 20 and 8 seconds, a stored 50
    // becomes 20 and a negative time becomes 0. The inner maximum with 0.0 keeps the clamp's
    // bounds in order if both settings are negative.
    const double down_max =
        std::max(d.b(bal::COMBAT_HERO_REVIVE_SECONDS), d.b(bal::COMBAT_EARLY_HERO_REVIVE_SECONDS));
    if (const auto down = jr::finite_real(at(h, "down"))) h["down"] = std::clamp(*down, 0.0, std::max(0.0, down_max));
    for (auto it = h.begin(); it != h.end(); ++it) {
        const std::string& key = it.key();
        // The rfind calls at position 0 are prefix tests, so any key that begins with "card_" or
        // the upgrade prefix is treated as a whole number. A level of 4.9 is already 4 when the
        // record is read.
        const bool whole_key = key == "level" || key == "xp" || key == "lives" || key == "cards" ||
                               key.rfind("card_", 0) == 0 || key.rfind(UPGRADE_KEY, 0) == 0;
        if (whole_key && it->is_number_float()) {
            if (auto w = whole_part_clamped(*it)) it.value() = *w;
        }
    }
    // The fill-in must come before the clamp below: a hero with no stored number gets the full
    // hero_lives(), whereas the clamp alone would give 0 lives. A stored -3 does become 0.
    if (!at(h, "lives").is_number()) h["lives"] = hero_lives();
    h["lives"] = std::max<int64_t>(0, whole_part_clamped(h["lives"]).value_or(0));
    // Without a usable time the last loss is set one full cooldown before zero, the same value
    // _restore_all_out_party gives a restored hero.
    if (!jr::finite_real(at(h, "last_life_loss"))) h["last_life_loss"] = -hero_life_loss_cooldown();
    if (!at(h, "out").is_boolean()) h["out"] = false;
    return lenient<HeroRecord>(h);
}

void SimCore::_take_heroes(const StateJson& image) {
    const auto max_size = static_cast<std::size_t>(std::max<int64_t>(1, d.bi(bal::PARTY_MAX_SIZE)));
    // The unlocked list comes first because the presets, the bench and the returning heroes are
    // all checked against it.
    unlocked = texts_of(at(image, "unlocked"));
    party.clear();
    for (const auto& h : at(image, "party")) party.push_back(_read_hero(h));
    // The surplus heroes are held in a local list until the bench has been cleared and refilled
    // below; put there now, they would be lost.
    const std::vector<HeroRecord> extras = _take_party_limits();

    formation_presets.clear();
    if (const StateJson& presets = at(image, "formation_presets"); presets.is_object()) {
        for (const char* key : {"0", "1", "2"}) {
            const StateJson& list = at(presets, key);
            // The size test uses the stored list, before ids are filtered, so an overlong preset
            // is dropped and not shortened.
            if (!list.is_array() || list.empty() || list.size() > max_size) continue;
            std::vector<std::string> ids;
            for (const auto& id : list) {
                if (id.is_string() && listed(unlocked, id.get<std::string>())) ids.push_back(id.get<std::string>());
            }
            // A preset is taken whole or not at all. Of three stored ids with one not unlocked,
            // two remain, 2 differs from 3, and the preset is left out.
            if (ids.size() == list.size()) formation_presets[key] = std::move(ids);
        }
    }

    bench.clear();
    if (const StateJson& stored = at(image, "bench"); stored.is_object()) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it->is_object() && listed(unlocked, it.key())) bench[it.key()] = _read_hero(it.value());
        }
    }
    // A hero must not stand in both places. The party's record wins over the bench's, and a
    // surplus party hero then replaces a bench record with the same id.
    for (const auto& h : party) bench.erase(h.hero_id);
    for (const auto& h : extras) {
        bench[h.hero_id] = h;
        // Party heroes are not checked against the unlocked list, so one that moves to the bench
        // has to be added to it.
        if (!listed(unlocked, h.hero_id)) unlocked.push_back(h.hero_id);
    }

    // The order of these three calls matters. Heroes whose definition is back rejoin first, then
    // those without a definition leave party and bench, and what is left decides whether an empty
    // party needs filling.
    _take_unavailable(image);
    _set_aside_missing();
    _fill_empty_party();

    // Elements and skill slots are cleaned after all moves between party and bench, so heroes that
    // returned or were newly made are covered as well.
    for (auto& h : party) {
        _sanitize_elements(h);
        _sanitize_skill_slots(h);
    }
    for (auto& [id, h] : bench) {
        _sanitize_elements(h);
        _sanitize_skill_slots(h);
    }
    foes.clear();
    for (const auto& f : at(image, "foes")) foes.push_back(lenient<FoeRecord>(f));
    const auto count = static_cast<int64_t>(foes.size());
    // The starting number can't be lower than the foes present: a stored 3 with five foes loaded
    // becomes 5, and a missing value becomes the present count.
    _wave_initial_foes = std::max(count, whole_or_clamped(image, "wave_initial_foes", count));
    _reinforcements_done = flag_or(image, "reinforcements_done", true);
    _reinforcements_planned = flag_or(image, "reinforcements_planned", false);

    _restore_all_out_party(image);
    _frische_heldendaten();
}

// A party larger than the party size, or one that names a hero twice, comes
// only from an edited image: a repeated hero is dropped, heroes past the
// party size go to the bench.
std::vector<HeroRecord> SimCore::_take_party_limits() {
    // The limit is at least 1, so a setting of zero or less still leaves room for one hero.
    const auto max_size = static_cast<std::size_t>(std::max<int64_t>(1, d.bi(bal::PARTY_MAX_SIZE)));
    std::vector<HeroRecord> kept;
    std::vector<HeroRecord> extras;
    std::set<std::string> ids;
    for (auto& h : party) {
        // The first record of a hero wins. With a party size of 3, the ids a, b, a, c, d give the
        // party a, b, c and the surplus d. Records without an id are not compared with each other.
        if (!h.hero_id.empty() && !ids.insert(h.hero_id).second) continue;
        if (kept.size() < max_size) {
            kept.push_back(std::move(h));
        } else if (!h.hero_id.empty()) {
            extras.push_back(std::move(h));
        }
    }
    party = std::move(kept);
    return extras;
}

void SimCore::_take_unavailable(const StateJson& image) {
    const auto max_size = static_cast<std::size_t>(std::max<int64_t>(1, d.bi(bal::PARTY_MAX_SIZE)));
    unavailable_heroes.clear();
    const StateJson& stored = at(image, "unavailable_heroes");
    if (!stored.is_object()) return;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const std::string& id = it.key();
        const StateJson& hero_json = at(it.value(), "hero");
        // The key and the id inside the hero record must agree, otherwise the entry is dropped.
        if (!it->is_object() || !hero_json.is_object() || text_or(hero_json, "hero_id", "") != id) continue;
        UnavailableHero entry;
        entry.hero = _read_hero(hero_json);
        entry.party_slot = whole_or_clamped(it.value(), "party_slot", -1);
        // The definition is still missing, so the hero stays set aside together with its old party
        // place, ready for a later load.
        if (d.hero_by_id(id).empty()) {
            unavailable_heroes[id] = std::move(entry);
            continue;
        }
        const bool in_party = std::any_of(party.begin(), party.end(), [&](const HeroRecord& h) { return h.hero_id == id; });
        // The definition is back. A hero that already has a record in party or bench keeps that
        // one, and one that is not unlocked does not return.
        if (!listed(unlocked, id) || in_party || bench.count(id) > 0) continue;
        if (entry.party_slot >= 0 && party.size() < max_size) {
            // The old place is limited to the present party length: place 3 in a party of one
            // becomes 1, which appends. A negative place or a full party leads to the bench
            // instead.
            const auto slot = std::clamp<int64_t>(entry.party_slot, 0, static_cast<int64_t>(party.size()));
            party.insert(party.begin() + slot, std::move(entry.hero));
        } else {
            bench[id] = std::move(entry.hero);
        }
    }
}

void SimCore::_set_aside_missing() {
    // Walking from the back keeps i equal to the place the hero had before any removal. In a party
    // a, x, y with x and y missing, y is noted at 2 and x at 1; walking forward, both would be
    // noted at 1.
    for (auto i = static_cast<int64_t>(party.size()) - 1; i >= 0; --i) {
        HeroRecord& h = party[static_cast<std::size_t>(i)];
        if (!h.hero_id.empty() && !d.hero_by_id(h.hero_id).empty()) continue;
        // The record is copied before the erase below ends the reference. Records without an id
        // have no key to be kept under and are just removed.
        if (!h.hero_id.empty()) unavailable_heroes[h.hero_id] = UnavailableHero{h, i};
        party.erase(party.begin() + i);
    }
    for (auto it = bench.begin(); it != bench.end();) {
        if (!d.hero_by_id(it->first).empty()) {
            ++it;
            continue;
        }
        // Place -1 marks a bench hero, which _take_unavailable sends back to the bench.
        unavailable_heroes[it->first] = UnavailableHero{it->second, -1};
        it = bench.erase(it);
    }
}

void SimCore::_fill_empty_party() {
    if (!party.empty()) return;
    // The order of the unlocked list decides which bench hero steps in; the first one found is
    // enough.
    for (const std::string& id : unlocked) {
        auto it = bench.find(id);
        if (it == bench.end()) continue;
        party.push_back(std::move(it->second));
        bench.erase(it);
        return;
    }
    const Json& starter = d.starter_hero();
    // With no starter defined the party stays empty, and _load_full_path then reports failure.
    if (!starter.is_object() || starter.empty()) return;
    party.push_back(_make_hero(starter));
    if (!listed(unlocked, party.back().hero_id)) unlocked.push_back(party.back().hero_id);
}

void SimCore::_restore_all_out_party(const StateJson& /*image*/) {
    // This test is needed because all_of is true for an empty range, and front() below needs an
    // element.
    if (party.empty()) return;
    if (!std::all_of(party.begin(), party.end(), [](const HeroRecord& h) { return h.out; })) return;
    const std::string warning = "[sim] Spielstand mit vollständig ausgefallener Truppe geladen — EIN Held wiederhergestellt.";
    // While a load collects notes, the warning goes to them; otherwise it is logged directly.
    if (load_notes_ != nullptr) {
        load_notes_->warnings.push_back(warning);
    } else {
        env_.log.error(warning);
    }
    // The first hero alone is restored, with full lives and hit points; the others stay out.
    HeroRecord& h = party.front();
    h.out = false;
    h.down = 0.0;
    h.lives = hero_lives();
    h.last_life_loss = -hero_life_loss_cooldown();
    h.hp = hero_hp_max(h);
}

void SimCore::_frische_heldendaten() {
    auto refresh = [this](HeroRecord& h) {
        if (h.hero_id.empty()) return;
        const Json& def = d.hero_by_id(h.hero_id);
        // Name and class follow the current definition, so a changed definition shows up in old
        // saves. If it has no text for one of them, the stored value stays.
        if (const Json* name = jr::member(def, "name"); name != nullptr && name->is_string()) h.name = name->get<std::string>();
        if (const Json* cls = jr::member(def, "class"); cls != nullptr && cls->is_string()) h.class_id = cls->get<std::string>();
    };
    for (auto& h : party) refresh(h);
    for (auto& [id, h] : bench) refresh(h);
}

void SimCore::_saeubere_traeger() {
    std::set<std::string> known;
    for (const auto& h : party) known.insert(h.hero_id);
    for (const auto& [id, h] : bench) known.insert(id);
    // Heroes set aside count as known, so their equipment stays assigned to them until they
    // return.
    for (const auto& [id, h] : unavailable_heroes) known.insert(id);
    std::set<std::pair<std::string, std::string>> worn;  // (hero, kind)
    for (LootItem& piece : loot) {
        if (piece.held.empty()) continue;
        // A hero wears one piece of a kind, and the first in loot order keeps its holder. The
        // insert comes last in the condition, so a piece rejected for its holder or kind does not
        // use up that place.
        if (known.count(piece.held) == 0 || !_is_kind(piece.art) || !worn.insert({piece.held, piece.art}).second) {
            piece.held.clear();
        }
    }
}

// ---- Progress, counters, upgrades -------------------------------------------------------------------

void SimCore::_take_progress(const StateJson& image) {
    deaths_by_stage.clear();
    deaths = 0;
    for (auto it = at(image, "deaths_by_stage").begin(); it != at(image, "deaths_by_stage").end(); ++it) {
        // The dereference requires a valid whole number in each entry. That must be settled before
        // this method runs, which is why _load_full_path calls the refusal test first.
        const int64_t n = *jr::whole_9e15(it.value());
        deaths_by_stage[it.key()] = n;
        // The total is built from the stages and not read from the image, so the two always agree
        // unless the sum saturates.
        deaths = sat_add(deaths, n);
    }
    attempt_gold = whole_or_clamped(image, "attempt_gold", 0);
    attempt_tamahagane = whole_or_clamped(image, "attempt_tamahagane", 0);
    attempt_gems.clear();
    if (const StateJson& g = at(image, "attempt_gems"); g.is_object()) {
        for (auto it = g.begin(); it != g.end(); ++it) attempt_gems[it.key()] = *jr::whole_9e15(it.value());
    }
    attempt_loot = texts_of(at(image, "attempt_loot"));
    best_times.clear();
    if (const StateJson& t = at(image, "best_times"); t.is_object()) {
        for (auto it = t.begin(); it != t.end(); ++it) best_times[it.key()] = it->get<double>();
    }
    _attempt_seconds = -1.0;

    seed_value = int64_of(at(image, "seed")).value_or(0);
    // Seed first, then state: the stored state replaces the one the seed produced. If the state
    // can't be read, the generator stays at the start of its seed.
    rng.seed(static_cast<uint64_t>(seed_value));
    const StateJson& state = at(image, "rng_state");
    if (state.is_string()) {
        if (auto s = Rng::parse_state_text(state.get_ref<const std::string&>())) rng.set_state(*s);
    } else if (auto s = int64_of(state)) {
        rng.set_state(*s);
    }

    gold = jr::floor_clamped(at(image, "gold"), 0, SAFE_MAX, 0);
    honor = whole_or_clamped(image, "honor", 0);
    kills = whole_or_clamped(image, "kills", 0);
    league = whole_or_clamped(image, "league", 0);

    chronicle.clear();
    if (const StateJson& lines = at(image, "chronicle"); lines.is_array()) {
        for (const auto& e : lines) {
            const StateJson& text = at(e, "text");
            if (!e.is_object() || !text.is_string()) continue;
            const StateJson& args = at(e, "args");
            const StateJson list = args.is_array() ? args : StateJson::array();
            // The number of arguments must match the placeholders, otherwise the line is dropped:
            // "%d gold" with two arguments goes. Arguments that are not a list count as none, so a
            // text without placeholders survives.
            if (static_cast<int64_t>(list.size()) != placeholders(text.get<std::string>())) continue;
            ChronicleEntry entry;
            entry.text = text.get<std::string>();
            entry.args = list;
            finite_args(entry.args);
            entry.t = jr::finite_real(at(e, "t")).value_or(0.0);
            entry.n = std::max<int64_t>(1, whole_part_clamped(at(e, "n")).value_or(1));
            chronicle.push_back(std::move(entry));
        }
        // Trimming from the front keeps the last entries. It runs after the drops above, so
        // unusable lines take no place from usable ones.
        if (chronicle.size() > CHRONICLE_MAX) chronicle.erase(chronicle.begin(), chronicle.end() - CHRONICLE_MAX);
    }

    best_league = whole_or_clamped(image, "best_league", 0);
    wave = whole_or_clamped(image, "wave", 1);
    heal_uses = whole_or_clamped(image, "heal_uses", 0);
    encounter_in_wave = std::clamp<int64_t>(whole_or_clamped(image, "encounter_in_wave", 1), 1,
                                            std::max<int64_t>(1, d.bi(bal::PROGRESSION_ENCOUNTERS_PER_WAVE)));
}

bool SimCore::_take_best_stage(const StateJson& image) {
    int64_t value = whole_or_clamped(image, "best_stage", 0);
    const int64_t w = waves_per_league();
    // The current place counts as reached: a place beyond the bound would
    // load into a game whose next save this test refuses, so it is refused too.
    value = std::max(value, stage_now());
    // With 5 leagues of 10 waves the bound is 5 * 11 + 1 = 56, so 56 loads and 57 is refused. The
    // saturating steps keep a huge product from wrapping round to a small bound.
    if (value > sat_add(sat_mul(d.league_count(), w + 1), 1)) return false;
    best_stage = value;
    return true;
}

void SimCore::_take_counters(const StateJson& image) {
    auto_revives = std::clamp<int64_t>(whole_or_clamped(image, "auto_revives", 0), 0, auto_revive_cap());
    revive_uses = std::max<int64_t>(0, whole_or_clamped(image, "revive_uses", 0));
    boss_halten = flag_or(image, "boss_halten", false);
    _boss_pity_stage = text_or(image, "boss_pity_stage", "");
    _boss_pity_failures = std::max<int64_t>(0, whole_or_clamped(image, "boss_pity_failures", 0));
    _boss_pity_last_drop_playtime = jr::finite_real(at(image, "boss_pity_last_drop_playtime")).value_or(-1.0);

    _wipe_streak_stage = text_or(image, "wipe_streak_stage", "");
    const StateJson& streak = at(image, "wipe_streak");
    // A loaded streak stays one below the configured count: a setting of 3 allows at most 2, and a
    // setting of 0 allows 0.
    const int64_t streak_max = std::max<int64_t>(1, d.bi(bal::COMBAT_WIPE_STUCK_RETREAT)) - 1;
    _wipe_streak = jr::within_safe(streak, 0.0) ? std::clamp<int64_t>(whole_part_clamped(streak).value_or(0), 0, streak_max) : 0;
    // The streak belongs to one stage and is dropped if that is not the current one. League and
    // wave must therefore have been loaded by _take_progress.
    if (_wipe_streak_stage != _time_stage(league, wave)) {
        _wipe_streak_stage.clear();
        _wipe_streak = 0;
    }

    state_fields::each(state_fields::COUNTERS,
                       [&](const auto& f) { this->*(f.member) = whole_or_clamped(image, f.key, 0); });
    playtime = jr::finite_real(at(image, "playtime")).value_or(0.0);
    starter_selection_pending = flag_or(image, "starter_selection_pending", false);

    earned.clear();
    _earned_set.clear();
    _ach_slots.clear();
    for (const std::string& id : texts_of(at(image, "earned"))) {
        // The set filters duplicates while the list keeps the stored order; both must hold the
        // same ids.
        if (_earned_set.insert(id).second) earned.push_back(id);
    }
    rewards_claimed = texts_of(at(image, "rewards_claimed"));
    std::set<std::string> league_ids;
    for (int64_t i = 0; i < d.league_count(); ++i) league_ids.insert(jr::text_or(d.league_at(i), "id", ""));
    chapter_rewards_claimed.clear();
    for (const std::string& id : texts_of(at(image, "chapter_rewards_claimed"))) {
        // Ids that match no league in the game data are dropped, and repeated ones are kept once.
        if (league_ids.count(id) > 0 && !listed(chapter_rewards_claimed, id)) chapter_rewards_claimed.push_back(id);
    }
}

void SimCore::_take_upgrades(const StateJson& image) {
    const StateJson& tiers = at(image, "equipment");
    equipment.clear();
    // The loop runs over the slots of the game data, not those of the image: unknown stored slots
    // disappear and missing ones start at 0.
    for (const std::string& slot : d.equipment_slot_ids()) {
        // The cap here is one more than the highest tier: a cap of 5 allows 0 to 4. For the
        // buildings below the cap itself can be reached, so 5 allows 0 to 5.
        const int64_t hi = std::max<int64_t>(0, equipment_cap(slot) - 1);
        equipment[slot] = std::clamp<int64_t>(whole_or_clamped(tiers, slot, 0), 0, hi);
    }
    const StateJson& levels = at(image, "dojo");
    dojo_levels.clear();
    for (const std::string& building : d.dojo_building_ids()) {
        dojo_levels[building] = std::clamp<int64_t>(whole_or_clamped(levels, building, 0), 0, std::max<int64_t>(0, dojo_cap(building)));
    }
    mastery_ranks.clear();
    const Json& nodes = _mastery_nodes();
    if (const StateJson& stored = at(image, "mastery"); stored.is_object()) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const Json* node = jr::member(nodes, it.key());
            if (node == nullptr || !it->is_number()) continue;
            // A node without a stated maximum gets 0, which resets its stored rank to 0.
            const int64_t max_rank = std::max<int64_t>(0, jr::whole_or_i64(*node, "max", 0));
            mastery_ranks[it.key()] = std::clamp<int64_t>(whole_part_clamped(it.value()).value_or(0), 0, max_rank);
        }
    }
    const StateJson& ups = at(image, "mastery_level_ups");
    // A missing key also gives 0 here; _load_full_path then works the number out from the hero
    // levels, once the heroes are loaded.
    mastery_level_ups = ups.is_number() ? std::max<int64_t>(0, whole_part_clamped(ups).value_or(0)) : 0;
    // The band the loaded tiers reach counts as announced.
    _last_band = harmony_band();
}

// ---- Items -------------------------------------------------------------------------------------------

bool SimCore::_take_items(const StateJson& image, int64_t uid_counter) {
    loot.clear();
    sold_loot.clear();
    for (const auto& entry : at(image, "sold_loot")) {
        SoldEntry sold;
        sold.item = lenient<LootItem>(entry["item"]);
        sold.price = *jr::whole_9e15(entry["price"]);
        sold_loot.push_back(std::move(sold));
    }
    // The counter must be set before the loot loop, which draws new ids for pieces stored without
    // one.
    next_loot_uid = uid_counter;
    bound_server_ids = texts_of(at(image, "bound_server_ids"));
    equipment_sets.clear();
    if (const StateJson& sets = at(image, "equipment_sets"); sets.is_object()) {
        for (auto hero = sets.begin(); hero != sets.end(); ++hero) {
            for (auto set = hero->begin(); set != hero->end(); ++set) {
                // Taking the reference creates the set even when it holds no pieces, so an empty
                // stored set is kept.
                auto& kinds = equipment_sets[hero.key()][set.key()];
                for (auto kind = set->begin(); kind != set->end(); ++kind) kinds[kind.key()] = kind->get<std::string>();
            }
        }
    }

    std::set<std::string> used;
    for (const auto& entry : at(image, "loot")) {
        if (!entry.is_object() || !entry.contains("art")) continue;
        StateJson patched = entry;
        if (!patched.contains("uid")) patched["uid"] = _allocate_loot_uid();
        std::optional<LootItem> piece = _lade_stueck(patched);
        if (!piece) continue;
        piece->held = text_or(entry, "held", "");
        piece->seen = flag_or(entry, "seen", true);
        const StateJson& locked = at(entry, "locked");
        // A value that is present but not a boolean counts as locked; a missing one counts as
        // unlocked.
        piece->locked = locked.is_boolean() ? locked.get<bool>() : entry.contains("locked");
        used.insert(piece->uid);
        loot.push_back(std::move(*piece));
    }
    // The ids taken by the loot are handed on to the stash, so this call has to follow the loop.
    _lade_lager(at(image, "stash"), used);

    gems.clear();
    if (const StateJson& stock = at(image, "gems"); stock.is_object()) {
        for (auto it = stock.begin(); it != stock.end(); ++it) {
            if (!_gem(it.key()) || !jr::finite_real(it.value())) continue;
            gems[it.key()] = jr::floor_clamped(it.value(), 0, GEM_MAX, 0);
        }
    }
    tamahagane = jr::floor_clamped(at(image, "tamahagane"), 0, TAMAHAGANE_MAX, 0);

    // What the current attempt earned must still be covered by the stock: attempt gold of 500 with
    // 300 gold refuses the load. The test stands here because gems and tamahagane have only now
    // been limited to their ranges.
    if (attempt_gold > gold || attempt_tamahagane > tamahagane) return false;
    for (const auto& [id, count] : attempt_gems) {
        auto it = gems.find(id);
        if (count > (it == gems.end() ? 0 : it->second)) return false;
    }
    _gold_rest = 0.0;
    _xp_rest.clear();
    return true;
}

void SimCore::_take_stamps(const StateJson& image) {
    const auto stamp = jr::finite_real(at(image, "saved_at"));
    if (!stamp) {
        _last_saved_unix = 0;
        _saved_at_boden = 0;
        return;
    }
    const int64_t now = env_.clock.unix_seconds();
    _last_saved_unix = jr::floor_clamped(at(image, "saved_at"), 0, std::max<int64_t>(0, now), 0);
    // The two stamps differ in how far ahead they may lie. With the clock at 1,000,000 and a
    // stored 2,000,000, the first becomes 1,000,000 and this one 1,604,800; a stored 1,500,000 is
    // kept here unchanged.
    _saved_at_boden = jr::floor_clamped(at(image, "saved_at"), 0, std::max<int64_t>(0, sat_add(now, STAMP_AHEAD_SECONDS)), 0);
}

// ---- The whole path ----------------------------------------------------------------------------------

bool SimCore::_load_full_path(const StateJson& stored) {
    // This must outlive the image reference below, which may point into it.
    StateJson migrated;
    const StateJson& image = _migrated_image(stored, migrated);
    if (_full_path_refused(image)) return false;
    const std::optional<int64_t> uid_counter = _derived_uid_counter(image);
    if (!uid_counter) return false;

    _take_progress(image);
    if (!_take_best_stage(image)) return false;
    _take_counters(image);
    _take_upgrades(image);
    _take_heroes(image);
    if (!_take_items(image, *uid_counter)) return false;
    // Holders can be checked only when both heroes and loot are in place.
    _saeubere_traeger();
    _take_stamps(image);

    // Paying adds to the loaded gold, so the difference before and after is the sum reported as
    // back pay.
    const int64_t gold_before = gold;
    _pay_pending_rewards();
    if (load_notes_ != nullptr) load_notes_->backpay_gold = gold - gold_before;

    if (!image.contains("mastery_level_ups")) {
        // Each hero counts the levels above the first: levels 4 and 1 add 3 and 0. Heroes set
        // aside are not counted.
        for (const auto& h : party) mastery_level_ups = sat_add(mastery_level_ups, std::max<int64_t>(0, h.level - 1));
        for (const auto& [id, h] : bench) mastery_level_ups = sat_add(mastery_level_ups, std::max<int64_t>(0, h.level - 1));
    }
    return !party.empty();
}

}  // namespace qv::sim
