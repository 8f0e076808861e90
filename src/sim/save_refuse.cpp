// The refusal table of the full load path: an image whose progress data is
// malformed is refused before any of its values is taken over. Everything
// that passes here is repaired rather than refused (save_repair.cpp), except
// the three late tests made there.
#include <array>
#include <set>
#include <string_view>

#include "sim/balance_paths.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"
#include "sim/state_fields.h"

namespace qv::sim {
namespace {

using jr::within_safe;
using jr::whole_9e15;

constexpr int64_t UID_CEILING = 999'999'999'000'000;
constexpr std::string_view UPGRADE_PREFIX = "upgrade_";

using jr::member;

// The kind is passed as a pointer to one of the JSON type tests, such as is_object. An absent key
// gives false, which makes these fields optional.
bool present_not(const StateJson& image, std::string_view key, bool (StateJson::*kind)() const noexcept) {
    const StateJson* v = member(image, key);
    return v != nullptr && !((*v).*kind)();
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Whole-valued and bounded at `lower`; absent counts as `absent_ok`.
bool whole_bounded(const StateJson* v, double lower) { return v != nullptr && whole_9e15(*v) && within_safe(*v, lower); }

// A whole number for a uid text (the text is well-formed).
int64_t uid_value(const std::string& uid) {
    // Builds the value digit by digit: "407" goes through 4 and 40 to 407. Nothing here tests for
    // other characters or for overflow, so the callers pass only texts that _valid_loot_uid
    // accepted.
    int64_t v = 0;
    for (char c : uid) v = v * 10 + (c - '0');
    return v;
}

}  // namespace

// True means the record is refused. Three texts and six numbers must be present; the other keys
// are judged only when they occur, in the pass over all members.
bool SimCore::_hero_refused(const StateJson& h) const {
    if (!h.is_object()) return true;
    for (const char* key : {"hero_id", "name", "class_id"}) {
        const StateJson* v = member(h, key);
        if (v == nullptr || !v->is_string()) return true;
    }
    for (const char* key : {"level", "xp", "hp", "cooldown", "down", "x"}) {
        const StateJson* v = member(h, key);
        // The lower bound here is -SAFE_MAX for all six, so a negative xp or a level of 0 gets
        // through this loop and is caught by the return at the end.
        if (v == nullptr || !within_safe(*v, -static_cast<double>(SAFE_MAX))) return true;
    }
    // If the balance data has no upgrade paths this is an empty object, and any "upgrade_" key
    // then refuses the hero.
    const Json& paths = jr::object_or_empty(jr::object_or_empty(d.balance(), "fighter_upgrades"), "paths");
    const int64_t max_rank = d.bi(bal::FIGHTER_UPGRADES_MAX_RANK);
    for (auto it = h.begin(); it != h.end(); ++it) {
        const std::string& key = it.key();
        const StateJson& v = it.value();
        if (starts_with(key, UPGRADE_PREFIX)) {
            // The part after the prefix must name a known path. The rank is then a whole number
            // from 0 up to and including max_rank.
            if (jr::member(paths, std::string_view(key).substr(UPGRADE_PREFIX.size())) == nullptr) return true;
            const auto rank = whole_9e15(v);
            if (!rank || *rank < 0 || *rank > max_rank) return true;
        }
        const bool non_negative = starts_with(key, "card_") || key == "cards" || key == "ki" || key == "lives";
        // Card counts and ki must be numbers whenever they are present. "lives" is not in this
        // test: it may be of another type here, but as a number it must not be negative.
        if ((starts_with(key, "card_") || key == "cards" || key == "ki") && !v.is_number()) return true;
        if (v.is_number() && !within_safe(v, non_negative ? 0.0 : -static_cast<double>(SAFE_MAX))) return true;
    }
    // "down" is clamped (never refused); experience and level are not.
    return h["xp"].get<double>() < 0.0 || h["level"].get<double>() < 1.0;
}

// The container kinds are tested first because the later steps iterate these members without
// asking again what they are. An absent member generally passes, so an image may leave out whole
// sections; what is present has to be well-formed.
bool SimCore::_full_path_refused(const StateJson& image) const {
    for (const char* key : {"equipment", "dojo", "best_times", "bench", "equipment_sets", "mastery",
                            "unavailable_heroes", "gems", "deaths_by_stage", "attempt_gems"}) {
        if (present_not(image, key, &StateJson::is_object)) return true;
    }
    for (const char* key : {"earned", "unlocked", "party", "rewards_claimed", "chapter_rewards_claimed",
                            "bound_server_ids", "foes", "loot", "sold_loot", "stash", "attempt_loot"}) {
        if (present_not(image, key, &StateJson::is_array)) return true;
    }
    if (const StateJson* ids = member(image, "bound_server_ids")) {
        std::set<std::string> seen;
        for (const auto& id : *ids) {
            // The string test must come first, since get_ref throws on any other type. The insert
            // fails on an id seen before, so a repeated id refuses the image.
            if (!id.is_string() || !valid_server_item_id(id.get_ref<const std::string&>()) ||
                !seen.insert(id.get<std::string>()).second) {
                return true;
            }
        }
    }

    // Hero records of the party, the bench and the heroes set aside.
    if (const StateJson* party = member(image, "party")) {
        for (const auto& h : *party) {
            if (_hero_refused(h)) return true;
        }
    }
    if (const StateJson* bench = member(image, "bench")) {
        for (const auto& h : *bench) {
            if (_hero_refused(h)) return true;
        }
    }
    if (const StateJson* aside = member(image, "unavailable_heroes")) {
        for (const auto& entry : *aside) {
            // An entry without a hero object is let through here; only a hero object that is
            // present is held to the rules for party and bench.
            const StateJson* h = entry.is_object() ? member(entry, "hero") : nullptr;
            if (h != nullptr && h->is_object() && _hero_refused(*h)) return true;
        }
    }

    // Takes the lower bound as an argument because the counts differ: wave starts at 1, the others
    // at 0.
    auto bad_count = [&](std::string_view key, double lower) {
        const StateJson* v = member(image, key);
        return v != nullptr && !within_safe(*v, lower);
    };
    if (bad_count("honor", 0.0) || bad_count("league", 0.0) || bad_count("wave", 1.0)) return true;
    for (const char* key : {"playtime", "kills", "best_league", "best_stage", "heal_uses", "wave_initial_foes"}) {
        if (bad_count(key, 0.0)) return true;
    }
    // A return inside the callback would leave only the callback, so the result is gathered in a
    // flag and tested after all counters were visited.
    bool bad_counter = false;
    state_fields::each(state_fields::COUNTERS,
                       [&](const auto& f) { bad_counter = bad_counter || bad_count(f.key, 0.0); });
    if (bad_counter) return true;
    for (const char* key : {"dojo", "equipment"}) {
        if (const StateJson* levels = member(image, key)) {
            for (const auto& v : *levels) {
                if (!within_safe(v, 0.0)) return true;
            }
        }
    }

    if (const StateJson* foes_in = member(image, "foes")) {
        for (const auto& foe : *foes_in) {
            if (!foe.is_object()) return true;
            // Position, health and cooldown may be negative, while the second group must be at
            // least 0. All eight are required for each foe.
            for (const char* key : {"x", "hp", "cooldown"}) {
                const StateJson* v = member(foe, key);
                if (v == nullptr || !within_safe(*v, -static_cast<double>(SAFE_MAX))) return true;
            }
            for (const char* key : {"hp_max", "damage", "gold", "xp", "slot"}) {
                const StateJson* v = member(foe, key);
                if (v == nullptr || !within_safe(*v, 0.0)) return true;
            }
        }
    }

    if (const StateJson* times = member(image, "best_times")) {
        for (auto it = times->begin(); it != times->end(); ++it) {
            const auto v = jr::finite_real(it.value());
            // Zero is refused along with negative times, and the key must be the plain decimal
            // text of a stage.
            if (!jr::stage_key(it.key()) || !v || *v <= 0.0) return true;
        }
    }
    // These two run last because they iterate members such as "loot" and "deaths_by_stage", whose
    // kinds were tested at the top.
    return _loot_refused(image) || _attempt_refused(image);
}

// The inventory is read before the sold items, because its uids are collected for the test that no
// item is both owned and sold.
bool SimCore::_loot_refused(const StateJson& image) const {
    const int64_t grades = _grade_count();
    std::set<std::string> inventory_uids;
    if (const StateJson* items = member(image, "loot")) {
        for (const auto& entry : *items) {
            // Inventory entries are treated leniently: one that is no object is passed over, and a
            // grade is required only beside an "art". Sold entries below get no such leeway, and
            // any malformed one refuses the image.
            if (!entry.is_object()) continue;
            if (entry.contains("art")) {
                const StateJson* grade = member(entry, "grad");
                if (grade == nullptr || !grade->is_number()) return true;
                const auto whole = jr::whole_part_clamped(*grade);
                // Valid grades run from 0 to grades - 1; with 5 grades, 4 passes and 5 is refused.
                if (!whole || *whole < 0 || *whole >= grades) return true;
            }
            if (const StateJson* uid = member(entry, "uid")) {
                if (!_valid_loot_uid(*uid) || !inventory_uids.insert(uid->get<std::string>()).second) return true;
            }
        }
    }
    if (const StateJson* sold = member(image, "sold_loot")) {
        if (sold->size() > SOLD_LOOT_MAX) return true;
        std::set<std::string> sold_uids;
        for (const auto& entry : *sold) {
            const StateJson* item = entry.is_object() ? member(entry, "item") : nullptr;
            if (item == nullptr || !item->is_object()) return true;
            const StateJson* price = member(entry, "price");
            if (!whole_bounded(price, 0.0)) return true;
            const StateJson* grade = member(*item, "grad");
            const auto g = grade != nullptr ? whole_9e15(*grade) : std::nullopt;
            if (!g || *g < 0 || *g >= grades) return true;
            const StateJson* art = member(*item, "art");
            if (art == nullptr || !art->is_string() || !_is_kind(art->get_ref<const std::string&>())) return true;
            const StateJson* uid = member(*item, "uid");
            if (uid == nullptr || !_valid_loot_uid(*uid)) return true;
            const std::string& u = uid->get_ref<const std::string&>();
            // A uid may occur once across the inventory and the sold list together; the first test
            // covers the overlap, the insert a repeat among the sold items.
            if (inventory_uids.count(u) > 0 || !sold_uids.insert(u).second) return true;
            if (present_not(*item, "held", &StateJson::is_string) || present_not(*item, "seen", &StateJson::is_boolean) ||
                present_not(*item, "locked", &StateJson::is_boolean)) {
                return true;
            }
            const StateJson* bonus = member(*item, "bonus");
            if (bonus == nullptr || !within_safe(*bonus, 0.0)) return true;
        }
    }
    if (const StateJson* next = member(image, "next_loot_uid"); next != nullptr && !_valid_loot_uid(*next)) return true;
    if (const StateJson* sets = member(image, "equipment_sets")) {
        for (auto hero = sets->begin(); hero != sets->end(); ++hero) {
            if (hero.key().empty() || !hero->is_object()) return true;
            for (auto set = hero->begin(); set != hero->end(); ++set) {
                if ((set.key() != "0" && set.key() != "1" && set.key() != "2") || !set->is_object()) return true;
                // The set of seen uids starts anew for each equipment set, so one item may belong
                // to several sets but cannot fill two kinds within the same one.
                std::set<std::string> in_set;
                for (auto kind = set->begin(); kind != set->end(); ++kind) {
                    if (!_is_kind(kind.key()) || !_valid_loot_uid(kind.value()) ||
                        !in_set.insert(kind->get<std::string>()).second) {
                        return true;
                    }
                }
            }
        }
    }
    // The counter's value is dropped here; only whether one can be derived matters.
    return !_derived_uid_counter(image).has_value();
}

// Finds the next free uid: it starts at the stored next_loot_uid, or at 1 without a valid one, and
// is raised to one above each valid uid found in the loot, the stash, the sold items and the
// equipment sets. A stored 5 with items 9 and 3 gives 10. Malformed uids and containers are
// skipped, not reported, so a result does not mean that the image is well-formed.
std::optional<int64_t> SimCore::_derived_uid_counter(const StateJson& image) const {
    int64_t counter = 1;
    if (const StateJson* next = member(image, "next_loot_uid"); next != nullptr && _valid_loot_uid(*next)) {
        counter = uid_value(next->get<std::string>());
    }
    auto raise = [&counter](const StateJson& uid) {
        // The maximum keeps the counter from falling, so the order in which the lists are visited
        // does not matter.
        if (_valid_loot_uid(uid)) counter = std::max(counter, uid_value(uid.get<std::string>()) + 1);
    };
    auto raise_list = [&](const char* key) {
        const StateJson* list = member(image, key);
        if (list == nullptr || !list->is_array()) return;
        for (const auto& entry : *list) {
            if (entry.is_object() && entry.contains("uid")) raise(entry["uid"]);
        }
    };
    raise_list("loot");
    raise_list("stash");
    if (const StateJson* sold = member(image, "sold_loot"); sold != nullptr && sold->is_array()) {
        for (const auto& entry : *sold) {
            const StateJson* item = entry.is_object() ? member(entry, "item") : nullptr;
            if (item != nullptr && item->is_object() && item->contains("uid")) raise((*item)["uid"]);
        }
    }
    if (const StateJson* sets = member(image, "equipment_sets"); sets != nullptr && sets->is_object()) {
        for (const auto& hero : *sets) {
            if (!hero.is_object()) continue;
            for (const auto& set : hero) {
                if (!set.is_object()) continue;
                for (const auto& uid : set) raise(uid);
            }
        }
    }
    // A counter equal to the ceiling still passes. Above it there is no result, and _loot_refused
    // turns that into a refusal.
    if (counter > UID_CEILING) return std::nullopt;
    return counter;
}

// Checks the death counts against each other and then what the current attempt has gathered: gold,
// tamahagane, gems and loot.
bool SimCore::_attempt_refused(const StateJson& image) const {
    int64_t sum = 0;
    if (const StateJson* by_stage = member(image, "deaths_by_stage")) {
        for (auto it = by_stage->begin(); it != by_stage->end(); ++it) {
            // A stage is listed only with at least one death; an entry of 0 refuses the image.
            if (!jr::stage_key(it.key()) || !whole_bounded(&it.value(), 1.0)) return true;
            sum += *whole_9e15(it.value());  // each below SAFE_MAX: the sum cannot overflow before the test
            if (sum > SAFE_MAX) return true;
        }
    }
    const StateJson* deaths_in = member(image, "deaths");
    // The total must equal the sum over the stages, and a missing total counts as 0. Two deaths on
    // stage 1 and one on stage 3 need "deaths" to be 3; leaving it out refuses the image.
    const auto deaths_value = deaths_in == nullptr ? std::optional<int64_t>(0) : whole_9e15(*deaths_in);
    if (!deaths_value || *deaths_value != sum) return true;
    for (const char* key : {"attempt_gold", "attempt_tamahagane"}) {
        const StateJson* v = member(image, key);
        // whole_bounded is false for an absent member, so the null test is what keeps these two
        // optional.
        if (v != nullptr && !whole_bounded(v, 0.0)) return true;
    }
    if (const StateJson* gems_at_stake = member(image, "attempt_gems")) {
        for (auto it = gems_at_stake->begin(); it != gems_at_stake->end(); ++it) {
            // The gem must be known before its amount is looked at; the amount may be anything
            // from 0 to GEM_MAX.
            if (!_gem(it.key())) return true;
            if (!whole_bounded(&it.value(), 0.0) || *whole_9e15(it.value()) > GEM_MAX) return true;
        }
    }
    if (const StateJson* uids = member(image, "attempt_loot")) {
        std::set<std::string> seen;
        for (const auto& uid : *uids) {
            // Only form and uniqueness are tested; whether an item with this uid is in the
            // inventory is not asked here.
            if (!_valid_loot_uid(uid) || !seen.insert(uid.get<std::string>()).second) return true;
        }
    }
    return false;
}

}  // namespace qv::sim
