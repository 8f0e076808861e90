// The facade's read views of what exists so far. Each builds or copies its
// result, so callers may keep or change it; the data lookups hand out the
// stored records, which callers only read.
#include <algorithm>

#include "sim/balance_paths.h"
#include "sim/json_read.h"
#include "sim/sim_api.h"

namespace qv::sim {

// Answers read requests from the live core and its data tables. Many views pass on one call or
// copy one field; the others shape balance data into lists and records. Those replace absent or
// malformed data with a fallback, such as an empty list, 0.0 or the requested name, instead of
// failing. The list views share one lookup helper, and each decides for itself whether a bad entry
// is skipped or holds its place.
std::vector<FoeRecord> SimAPI::foes() const { return core_->foes_snapshot(); }

std::map<std::string, std::vector<std::string>> SimAPI::formation_presets() const {
    return core_->formation_presets;
}

std::vector<ChronicleEntry> SimAPI::chronicle() const { return core_->chronicle; }
std::map<std::string, int64_t> SimAPI::gem_stock() const { return core_->gems; }
int64_t SimAPI::unseen_loot() const { return core_->unseen_loot(); }
int64_t SimAPI::focus_slot() const { return core_->focus_slot; }
bool SimAPI::is_paused() const { return core_->_paused; }
bool SimAPI::boss_hold() const { return core_->boss_halten; }
bool SimAPI::in_danger() const { return core_->_in_danger; }
int64_t SimAPI::clan_seed() const { return core_->seed_value; }
double SimAPI::offline_anteil() const { return core_->offline_anteil(); }
// Not const like the other views: taking the save stamp can raise the core's time floor.
StateJson SimAPI::to_save() { return core_->to_save(); }

StateJson SimAPI::heartbeat_progress() const {
    return StateJson{{"waves", core_->waves}, {"kills", core_->kills}};
}

Json SimAPI::achievement(const std::string& id) const {
    for (const Json* entry : core_->d.achievement_list()) {
        if (jr::text_or(*entry, "id", "") == id) return *entry;
    }
    return Json::object();
}

// Follows the order of earned, not that of the data, and then turns it round, so the last id in
// earned comes first. An id that the data no longer defines is dropped: earned a, b, c without a
// definition of b gives c, a.
std::vector<Json> SimAPI::completed_goals() const {
    std::vector<Json> goals;
    const auto entries = core_->d.achievement_list();
    for (const auto& id : core_->earned) {
        for (const Json* entry : entries) {
            if (jr::text_or(*entry, "id", "") == id) {
                goals.push_back(*entry);
                // One record per earned id, even if the data lists that id twice; the first entry
                // wins.
                break;
            }
        }
    }
    std::reverse(goals.begin(), goals.end());
    return goals;
}

std::vector<std::string> SimAPI::loot_grade_names() const {
    std::vector<std::string> names;
    for (const GradeDef& grade : core_->d.grade_defs()) names.push_back(grade.name);
    return names;
}

int64_t SimAPI::inventory_capacity() const { return core_->d.bi(bal::INVENTORY_SLOTS); }
double SimAPI::sprint_multiplier() const { return core_->d.b(bal::FIELD_SPRINT_MULTIPLIER); }

// The three card kinds by name: every balance path the game reads stays in
// the default table (a composed path would not be listed there).
double SimAPI::card_bonus(const std::string& kind) const {
    // The kinds must match exactly; any other text falls through to 0.0, which means no bonus.
    if (kind == "blade") return core_->d.b(bal::key("power/card_blade", "card bonus view"));
    if (kind == "guard") return core_->d.b(bal::key("power/card_guard", "card bonus view"));
    if (kind == "ki") return core_->d.b(bal::key("power/card_ki", "card bonus view"));
    return 0.0;
}

// Each lookup runs only if the one before found something, so a gap at any depth ends in the kind
// itself as the name shown.
std::string SimAPI::skill_kind_name(const std::string& kind) const {
    const Json* power = jr::member(core_->d.balance(), "power");
    const Json* attacks = power != nullptr ? jr::member(*power, "attacks") : nullptr;
    const Json* entry = attacks != nullptr ? jr::member(*attacks, kind) : nullptr;
    if (entry == nullptr || !entry->is_object()) return kind;
    return jr::text_or(*entry, "name", kind);
}

// Gives three shapes of answer. With 10 waves per league, wave 10 yields the drop chance and empty
// lists, wave 11 is the boss and yields kinds and grades, and wave 12 yields an empty object. The
// league is only checked for its range; it does not alter the result.
StateJson SimAPI::destination_loot(int64_t league_index, int64_t wave_number) const {
    const DataTables& d = core_->d;
    const int64_t w = d.waves_per_league();
    if (league_index < 0 || league_index >= d.league_count() || wave_number < 1 || wave_number > w + 1) {
        return StateJson::object();
    }
    StateJson out{{"kinds", StateJson::array()}, {"grades", StateJson::array()}, {"chance", 0.0}};
    if (wave_number <= w) {
        // A balance value outside the range is cut to it, so 1.5 is shown as 1.0.
        out["chance"] = std::clamp(d.b(bal::INVENTORY_NORMAL_WAVE_DROP_CHANCE), 0.0, 1.0);
        return out;
    }
    const std::vector<GradeDef>& grades = d.grade_defs();
    // A missing drop_from_boss counts as true. Without boss drops or grades the lists stay empty,
    // but the keys are there. For the boss, chance stays 0.0 in either case, so a reader must look
    // at the lists.
    if (!jr::flag_or(d.inventory(), "drop_from_boss", true) || grades.empty()) return out;
    for (auto kind : SimCore::ARTEN) out["kinds"].push_back(std::string(kind));
    for (const GradeDef& grade : grades) out["grades"].push_back(StateJson{{"name", grade.name}, {"bonus", grade.bonus}});
    return out;
}

bool SimAPI::starter_selection_pending() const { return core_->starter_selection_pending; }
int64_t SimAPI::synergy_classes() const { return core_->synergy_classes(); }
double SimAPI::synergy_mult() const { return core_->synergy_mult(); }
double SimAPI::hero_crit_chance(const std::string& hero_id) const { return core_->hero_crit_chance(hero_id); }

namespace {

// The list under section/key of the balance data; empty when either is missing.
const Json& balance_list(const DataTables& d, std::string_view section, std::string_view key) {
    // Static, because the function returns a reference: a local empty array would be gone before
    // the caller's loop reads it.
    static const Json empty_list = Json::array();
    const Json* sec = jr::member(d.balance(), section);
    const Json* list = sec != nullptr ? jr::member(*sec, key) : nullptr;
    return list != nullptr && list->is_array() ? *list : empty_list;
}

}  // namespace

std::vector<double> SimAPI::synergy_damage() const {
    std::vector<double> out;
    // A bad entry becomes 0.0 instead of being skipped, so later values keep their index: 0.1,
    // "x", 0.3 gives 0.1, 0.0, 0.3.
    for (const Json& v : balance_list(core_->d, "party", "synergy_damage")) out.push_back(v.is_number() ? v.get<double>() : 0.0);
    return out;
}

std::vector<HeroTitle> SimAPI::hero_titles() const {
    std::vector<HeroTitle> out;
    for (const Json& entry : balance_list(core_->d, "hero", "titles")) {
        // Here a bad entry is skipped, since each pair carries its own number and position does
        // not matter. The size test stands before the element tests, so entry[0] and entry[1] are
        // read only when both exist. A number written as 5.0 is not an integer and drops its pair.
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer() || !entry[1].is_string()) continue;
        out.push_back(HeroTitle{entry[0].get<int64_t>(), entry[1].get<std::string>()});
    }
    return out;
}

std::vector<std::string> SimAPI::honor_titles() const {
    std::vector<std::string> out;
    // Keeps the place of a bad entry with an empty title, so the index of the following titles
    // does not shift.
    for (const Json& t : balance_list(core_->d, "honor", "titles")) out.push_back(t.is_string() ? t.get<std::string>() : "");
    return out;
}

ChapterRewardState SimAPI::chapter_reward(int64_t league_index) const {
    // The order must follow the members of ChapterRewardState; swapping the two flags would still
    // compile.
    return {core_->chapter_reward_value(league_index), core_->chapter_reward_claimed(league_index),
            core_->chapter_reward_claimable(league_index)};
}

double SimAPI::first_clear_gold_rate() const {
    return jr::num_or(jr::object_or_empty(core_->d.balance(), "economy"), "first_clear_gold_rate", 0.0);
}

const Json& SimAPI::league_at(int64_t index) const { return core_->d.league_at(index); }
const Json& SimAPI::hero_class(const std::string& class_id) const { return core_->d.hero_class(class_id); }
std::vector<const Json*> SimAPI::starter_heroes() const { return core_->d.starter_heroes(); }

}  // namespace qv::sim
