// Achievements: stats compared with the targets of data/achievements.json
// every ACH_CHECK_TICKS fighting ticks, the reward paid once per id, the
// back-pay of rewards an older save earned but never paid, and the open goals.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// An unknown name reads as 0, as an unfinished count would. The search runs over STAT_NAMES on
// each call; the periodic check avoids it by keeping resolved indices in its slots.
int64_t SimCore::_stat(std::string_view name) const {
    for (std::size_t i = 0; i < STAT_NAMES.size(); ++i) {
        if (STAT_NAMES[i] == name) return _stat_at(static_cast<int>(i));
    }
    return 0;
}

// The case numbers are positions in STAT_NAMES, so both must change together. Index -1 is also
// passed in, by the floor check for its first bucket, and gets 0 from the default case.
int64_t SimCore::_stat_at(int index) const {
    switch (index) {
        case 0: return kills;
        case 1: return waves;
        case 2: return honor;
        case 3: return gold_earned;
        case 4: return power_attacks;
        case 5: return power_released;
        case 6: return cards_taken;
        case 7: return loot_found;
        case 8: return loot_worn;
        case 9: return equipment_bought;
        case 10: return static_cast<int64_t>(unlocked.size());
        case 11: return static_cast<int64_t>(party.size());
        case 12: return highest_hero_level();
        case 13: return std::max<int64_t>(0, safe_int(playtime / 60.0));
        // Saturating addition keeps a huge sum of levels at the limit instead of overflowing.
        case 14: {
            int64_t total = 0;
            for (const auto& [id, level] : dojo_levels) total = sat_add(total, level);
            return total;
        }
        case 15: return heal_uses;
        case 16: return revive_uses;
        case 17: return auto_revives;
        // best_league counts from 0, so the first league reads as 1 and can meet a target of 1.
        case 18: return sat_add(best_league, 1);
        case 19: return best_stage;
        default: return 0;
    }
}

// A missing or non-object reward gives zero of both currencies. Negative amounts are raised to 0,
// so a reward can never take anything away.
RewardRecord SimCore::reward_of(const Json& definition) {
    const Json* reward = jr::member(definition, "reward");
    if (reward == nullptr || !reward->is_object()) return {};
    return RewardRecord{std::max<int64_t>(0, jr::whole_or_i64(*reward, "gold", 0)),
                        std::max<int64_t>(0, jr::whole_or_i64(*reward, "tamahagane", 0))};
}

// Returns a copy of the first entry with this id, or an empty object when there is none.
Json SimCore::achievement(const std::string& id) const {
    for (const Json* entry : d.achievement_list()) {
        if (jr::text_or(*entry, "id", "") == id) return *entry;
    }
    return Json::object();
}

// ---- The check ---------------------------------------------------------------------

void SimCore::_check_achievements() {
    // A countdown already at 0 or below lets this very call run the check.
    _ach_countdown -= 1;
    if (_ach_countdown > 0) return;
    _ach_countdown = ACH_CHECK_TICKS;
    // A different length means earned was changed outside this walk. Clearing the slots then
    // forces their earned flags to be rebuilt from the new set.
    if (_earned_set.size() != earned.size()) {
        _earned_set = std::set<std::string>(earned.begin(), earned.end());
        _ach_slots.clear();
    }
    // The typed entries: the same list, without reading the records each time.
    const std::vector<AchievementDef>& defs = d.achievement_defs();
    if (_ach_floors_hold(defs)) return;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // (Re)built on the first pass and whenever a handler of the signals below cleared it.
        if (_ach_slots.size() != defs.size() || _ach_slots_for != _earned_set.size()) {
            _ach_slots_for = _earned_set.size();
            _ach_slots.assign(defs.size(), AchievementSlot{});
            for (std::size_t k = 0; k < defs.size(); ++k) {
                for (std::size_t s = 0; s < STAT_NAMES.size(); ++s) {
                    if (STAT_NAMES[s] == defs[k].stat) _ach_slots[k].stat = static_cast<int8_t>(s);
                }
                _ach_slots[k].earned = _earned_set.count(defs[k].id) != 0;
            }
        }
        if (_ach_slots[i].earned) continue;
        const AchievementDef& def = defs[i];
        const std::string& id = def.id;
        // At a target of 10, a stat of 9 is skipped and 10 earns. A NaN target fails this
        // comparison too and so counts as reached, which _take_ach_floors has to mirror.
        if (static_cast<double>(_stat_at(_ach_slots[i].stat)) < def.value) continue;
        const StatEvent stat_event(_memo.serial);  // its reward changes the state
        const Json& entry = d.achievement_entry(def);
        // The id goes into the list and the set before the reward and the signal, so code reacting
        // to them already finds it earned. Updating both, and the size noted below, also keeps the
        // next pass from rebuilding everything.
        earned.push_back(id);
        _earned_set.insert(id);
        _ach_slots_for = _earned_set.size();
        // Every entry of this id is earned now (ids may repeat in the list).
        for (std::size_t j = i; j < defs.size(); ++j) {
            if (defs[j].id == id) _ach_slots[j].earned = true;
        }
        note("★ %s", StateJson::array({jr::text_or(entry, "name", id)}));
        _pay_reward(entry, true);
        // While _holt_nach is set only the signal is withheld; the journal line and the reward
        // still happen.
        if (!_holt_nach) sig().achievement_unlocked.emit(id);
    }
    // Taken after the walk, because entries earned in it no longer count towards the floors.
    _take_ach_floors(defs);
}

// True when the floors were taken from the current slots and every stat is
// below its floor, so the walk would earn nothing.
bool SimCore::_ach_floors_hold(const std::vector<AchievementDef>& defs) const {
    // Floors describe one particular state of the slots. If the slots were cleared or the earned
    // set has changed size, the full walk must run.
    if (!_ach_floor_taken || _ach_slots.size() != defs.size() ||
        _ach_slots_for != _earned_set.size()) {
        return false;
    }
    constexpr double NONE_OPEN = std::numeric_limits<double>::infinity();
    for (std::size_t g = 0; g < _ach_floor.size(); ++g) {
        if (_ach_floor[g] == NONE_OPEN) continue;  // no open entry reads this stat
        // Bucket g belongs to stat g - 1. With open targets of 50 and 200 on stat 0, bucket 1
        // holds 50: a value of 49 lets the walk be skipped, 50 makes it run.
        if (!(static_cast<double>(_stat_at(static_cast<int>(g) - 1)) < _ach_floor[g])) return false;
    }
    return true;
}

void SimCore::_take_ach_floors(const std::vector<AchievementDef>& defs) {
    // Stays false when a signal handler cleared the slots during the walk, so the next check walks
    // again.
    _ach_floor_taken = false;
    if (_ach_slots.size() != defs.size() || _ach_slots_for != _earned_set.size()) return;
    _ach_floor.fill(std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k < defs.size(); ++k) {
        if (_ach_slots[k].earned) continue;
        double& floor = _ach_floor[static_cast<std::size_t>(_ach_slots[k].stat + 1)];
        const double target = defs[k].value;
        // std::min would ignore a NaN target, yet the walk treats it as reached. Minus infinity
        // makes the floor fail, so the walk is not skipped.
        floor = std::isnan(target) ? -std::numeric_limits<double>::infinity() : std::min(floor, target);
    }
    _ach_floor_taken = true;
}

// Pays one entry's reward and returns what was really added after the caps. An entry without an id
// is not paid, since rewards_claimed could not record it.
RewardRecord SimCore::_pay_reward(const Json& definition, bool with_journal) {
    const std::string id = jr::text_or(definition, "id", "");
    if (id.empty() || contains(rewards_claimed, id)) return {};
    // Claimed before gold_changed goes out, so a handler that leads back here cannot collect the
    // reward twice.
    rewards_claimed.push_back(id);
    const RewardRecord reward = reward_of(definition);
    RewardRecord paid;
    paid.gold = add_capped(gold, reward.gold);
    // The attempt's share is never allowed to exceed the gold actually held.
    attempt_gold = std::min(gold, sat_add(attempt_gold, paid.gold));
    sig().gold_changed.emit(gold, paid.gold);
    // With room for 5 and a reward of 20, 5 is paid. The inner maximum keeps the upper bound from
    // falling below 0 when the stock is already over the limit, which std::clamp does not permit.
    paid.tamahagane = std::clamp<int64_t>(reward.tamahagane, 0, std::max<int64_t>(0, TAMAHAGANE_MAX - tamahagane));
    tamahagane += paid.tamahagane;
    attempt_tamahagane = std::min(tamahagane, sat_add(attempt_tamahagane, paid.tamahagane));
    if (with_journal && paid.gold > 0) {
        note("Reward: +%s %s", StateJson::array({std::to_string(paid.gold), "Gold"}));
    }
    if (with_journal && paid.tamahagane > 0) {
        note("Reward: +%s %s", StateJson::array({std::to_string(paid.tamahagane), "Tamahagane"}));
    }
    return paid;
}

// Walks the definitions rather than the earned list, so an earned id without a definition stays
// unclaimed. The sum is paid once, under a cap, and whatever the cap cuts off is lost because the
// ids are claimed regardless.
void SimCore::_pay_pending_rewards() {
    RewardRecord pending;
    bool any = false;
    for (const Json* entry : d.achievement_list()) {
        const std::string id = jr::text_or(*entry, "id", "");
        if (!contains(earned, id) || contains(rewards_claimed, id)) continue;
        any = true;
        rewards_claimed.push_back(id);
        const RewardRecord r = reward_of(*entry);
        pending.gold = sat_add(pending.gold, r.gold);
        pending.tamahagane = sat_add(pending.tamahagane, r.tamahagane);
    }
    if (!any) return;
    // The cap grows with the gold held but has a lower bound. If the floor were 1000 and the
    // multiplier 2, holding 300 gold would allow max(1000, 600) = 1000.
    const int64_t gold_cap = std::max(d.bi(bal::ACH_BACKPAY_GOLD_FLOOR),
                                      sat_mul(d.bi(bal::ACH_BACKPAY_GOLD_MULTIPLIER), gold));
    // The outer maximum turns a negative remainder, from gold already above SAFE_MAX, into a
    // payment of 0.
    const int64_t paid_gold = std::max<int64_t>(0, std::min({pending.gold, gold_cap, SAFE_MAX - gold}));
    const int64_t paid_tamahagane = std::max<int64_t>(
        0, std::min({pending.tamahagane, d.bi(bal::ACH_BACKPAY_TAMAHAGANE), TAMAHAGANE_MAX - tamahagane}));
    gold += paid_gold;
    tamahagane += paid_tamahagane;
    if (paid_gold > 0) sig().gold_changed.emit(gold, paid_gold);
    note("Goal rewards: +%s Gold, +%s Tamahagane",
         StateJson::array({std::to_string(paid_gold), std::to_string(paid_tamahagane)}));
}

// ---- Goals ----------------------------------------------------------------------------

std::vector<GoalEntry> SimCore::next_goals(int64_t count) const {
    // Built from earned itself, because _earned_set is only brought up to date when the check
    // runs.
    const std::set<std::string> is_earned(earned.begin(), earned.end());
    std::vector<GoalEntry> goals;
    for (const Json* entry : d.achievement_list()) {
        const std::string id = jr::text_or(*entry, "id", "");
        if (is_earned.count(id) != 0) continue;
        GoalEntry g;
        g.id = id;
        g.name = jr::text_or(*entry, "name", "");
        g.hint = jr::text_or(*entry, "hint", "");
        g.reward = reward_of(*entry);
        g.have = _stat(jr::text_or(*entry, "stat", ""));
        g.target = jr::whole_or_i64(*entry, "value", 1);
        // 25 of 100 gives 0.25. The divisor is at least 1, so a zero or negative target cannot
        // break the division, and a stat past its target stays at 1.
        g.progress = std::clamp(static_cast<double>(g.have) / static_cast<double>(std::max<int64_t>(1, g.target)),
                                0.0, 1.0);
        goals.push_back(std::move(g));
    }
    // Closest to completion first; the stable sort keeps goals with equal progress in list order.
    std::stable_sort(goals.begin(), goals.end(),
                     [](const GoalEntry& a, const GoalEntry& b) { return a.progress > b.progress; });
    // A negative count gives an empty list, and one larger than the list returns all open goals.
    goals.resize(std::min(goals.size(), static_cast<std::size_t>(std::max<int64_t>(0, count))));
    return goals;
}

}  // namespace qv::sim
