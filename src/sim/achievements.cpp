// Achievements: stats compared with the targets of data/achievements.json
// every ACH_CHECK_TICKS fighting ticks, the reward paid once per id, the
// back-pay of rewards an older save earned but never paid, and the open goals.
#include <algorithm>
#include <set>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/data_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

int64_t SimCore::_stat(std::string_view name) const {
    if (name == "kills") return kills;
    if (name == "waves") return waves;
    if (name == "honor") return honor;
    if (name == "gold_earned") return gold_earned;
    if (name == "power_attacks") return power_attacks;
    if (name == "power_released") return power_released;
    if (name == "cards_taken") return cards_taken;
    if (name == "loot_found") return loot_found;
    if (name == "loot_worn") return loot_worn;
    if (name == "equipment_total") return equipment_bought;
    if (name == "heroes") return static_cast<int64_t>(unlocked.size());
    if (name == "party_size") return static_cast<int64_t>(party.size());
    if (name == "playtime_minutes") return std::max<int64_t>(0, safe_int(playtime / 60.0));
    if (name == "level_max") return highest_hero_level();
    if (name == "dojo_total") {
        int64_t total = 0;
        for (const auto& [id, level] : dojo_levels) total = sat_add(total, level);
        return total;
    }
    if (name == "heal_uses") return heal_uses;
    if (name == "revive_uses") return revive_uses;
    if (name == "auto_revives") return auto_revives;
    if (name == "best_league") return sat_add(best_league, 1);
    if (name == "best_stage") return best_stage;
    return 0;
}

RewardRecord SimCore::reward_of(const Json& definition) {
    const Json* reward = rd::member(definition, "reward");
    if (reward == nullptr || !reward->is_object()) return {};
    return RewardRecord{std::max<int64_t>(0, rd::whole(*reward, "gold", 0)),
                        std::max<int64_t>(0, rd::whole(*reward, "tamahagane", 0))};
}

Json SimCore::achievement(const std::string& id) const {
    for (const Json* entry : d.achievement_list()) {
        if (rd::text(*entry, "id", "") == id) return *entry;
    }
    return Json::object();
}

// ---- The check ---------------------------------------------------------------------

void SimCore::_check_achievements() {
    _ach_countdown -= 1;
    if (_ach_countdown > 0) return;
    _ach_countdown = ACH_CHECK_TICKS;
    if (_earned_set.size() != earned.size()) _earned_set = std::set<std::string>(earned.begin(), earned.end());
    // The typed entries: the same list, without reading the records each time.
    for (const AchievementDef& def : d.achievement_defs()) {
        const std::string& id = def.id;
        if (_earned_set.count(id) != 0) continue;
        if (static_cast<double>(_stat(def.stat)) < def.value) continue;
        const StatEvent stat_event(*this);  // its reward changes the state
        const Json& entry = d.achievement_entry(def);
        earned.push_back(id);
        _earned_set.insert(id);
        note("★ %s", StateJson::array({rd::text(entry, "name", id)}));
        _pay_reward(entry, true);
        if (!_holt_nach) sig().achievement_unlocked.emit(id);
    }
}

RewardRecord SimCore::_pay_reward(const Json& definition, bool with_journal) {
    const std::string id = rd::text(definition, "id", "");
    if (id.empty() || contains(rewards_claimed, id)) return {};
    rewards_claimed.push_back(id);
    const RewardRecord reward = reward_of(definition);
    RewardRecord paid;
    paid.gold = add_capped(gold, reward.gold);
    attempt_gold = std::min(gold, sat_add(attempt_gold, paid.gold));
    sig().gold_changed.emit(gold, paid.gold);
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

void SimCore::_pay_pending_rewards() {
    RewardRecord pending;
    bool any = false;
    for (const Json* entry : d.achievement_list()) {
        const std::string id = rd::text(*entry, "id", "");
        if (!contains(earned, id) || contains(rewards_claimed, id)) continue;
        any = true;
        rewards_claimed.push_back(id);
        const RewardRecord r = reward_of(*entry);
        pending.gold = sat_add(pending.gold, r.gold);
        pending.tamahagane = sat_add(pending.tamahagane, r.tamahagane);
    }
    if (!any) return;
    const int64_t gold_cap = std::max(d.bi(bal::ACH_BACKPAY_GOLD_FLOOR),
                                      sat_mul(d.bi(bal::ACH_BACKPAY_GOLD_MULTIPLIER), gold));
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
    const std::set<std::string> is_earned(earned.begin(), earned.end());
    std::vector<GoalEntry> goals;
    for (const Json* entry : d.achievement_list()) {
        const std::string id = rd::text(*entry, "id", "");
        if (is_earned.count(id) != 0) continue;
        GoalEntry g;
        g.id = id;
        g.name = rd::text(*entry, "name", "");
        g.hint = rd::text(*entry, "hint", "");
        g.reward = reward_of(*entry);
        g.have = _stat(rd::text(*entry, "stat", ""));
        g.target = rd::whole(*entry, "value", 1);
        g.progress = std::clamp(static_cast<double>(g.have) / static_cast<double>(std::max<int64_t>(1, g.target)),
                                0.0, 1.0);
        goals.push_back(std::move(g));
    }
    std::stable_sort(goals.begin(), goals.end(),
                     [](const GoalEntry& a, const GoalEntry& b) { return a.progress > b.progress; });
    goals.resize(std::min(goals.size(), static_cast<std::size_t>(std::max<int64_t>(0, count))));
    return goals;
}

}  // namespace qv::sim
