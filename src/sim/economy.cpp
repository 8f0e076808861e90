// What the player spends gold on besides heroes and items: equipment tiers,
// dojo levels, the two heals, paid and prepaid revives; and the moves on the
// map: boss challenge, travel to a reached stage, chapter rewards. Spending
// goes through _spend_gold, so spent gold is never taken back by a wipe.
#include <algorithm>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

// An id without an entry is at level 0, and looking it up adds none.
int64_t level_in(const std::map<std::string, int64_t>& levels, const std::string& id) {
    auto it = levels.find(id);
    return it == levels.end() ? 0 : it->second;
}

// Both heals use this test, so a hero who is out or still has down time left is neither healed nor
// counted as hurt.
bool standing(const HeroRecord& h) { return !h.out && !(h.down > 0.0); }

}  // namespace

// ---- Equipment and dojo ------------------------------------------------------------

std::string SimCore::harmony_material() const {
    const Json& materials = jr::list_or_empty(jr::object_or_empty(d.balance(), "equipment"), "materials");
    // An empty list would index -1 below; it has no material to name.
    if (materials.empty()) return "?";
    const int64_t last = static_cast<int64_t>(materials.size()) - 1;
    const Json& m = materials[static_cast<std::size_t>(std::clamp<int64_t>(harmony_band(), 0, last))];
    return m.is_string() ? m.get<std::string>() : "?";
}

// The cap is exclusive here: with a cap of 5 the highest tier that can be bought is 4. Paying is
// the last check, so a refusal leaves tier and counter as they were.
bool SimCore::buy_equipment(const std::string& slot) {
    const int64_t next = sat_add(level_in(equipment, slot), 1);
    if (next >= equipment_cap(slot)) return false;
    const int64_t price = d.tier(slot, next).cost;
    if (!_spend_gold(price)) return false;
    equipment[slot] = next;
    equipment_bought = sat_add(equipment_bought, 1);
    _refresh_hp();
    sig().gold_changed.emit(gold, -price);
    // Read after the new tier is stored. The note appears only when the band climbs above
    // _last_band, so further purchases within the same band stay quiet.
    const int64_t band = harmony_band();
    if (band > _last_band) {
        _last_band = band;
        const Json& materials = jr::list_or_empty(jr::object_or_empty(d.balance(), "equipment"), "materials");
        if (band >= 0 && band < static_cast<int64_t>(materials.size()) &&
            materials[static_cast<std::size_t>(band)].is_string()) {
            note("The whole clan now fields %s gear",
                 StateJson::array({materials[static_cast<std::size_t>(band)].get<std::string>()}));
        }
    }
    sig().equipment_upgraded.emit(slot, next);
    return true;
}

// The price is cost0 times cost_mult to the power of the current level, rounded half away from
// zero: 100 at 1.5 costs 225 at level 2 and 338 (from 337.5) at level 3. Huge prices stop at
// SAFE_MAX. An unknown building gives -1, which upgrade_dojo takes as a refusal.
int64_t SimCore::dojo_level_cost(const std::string& building) const {
    const Json* rec = jr::member(d.dojo_buildings(), building);
    if (rec == nullptr || !rec->is_object()) return -1;
    const double price = jr::num_or(*rec, "cost0", 0.0) *
                         det_pow(jr::num_or(*rec, "cost_mult", 1.0), static_cast<double>(level_in(dojo_levels, building)));
    return std::max<int64_t>(0, safe_int(round_half_away(price)));
}

bool SimCore::upgrade_dojo(const std::string& building) {
    const int64_t price = dojo_level_cost(building);
    if (price < 0) return false;
    const int64_t level = level_in(dojo_levels, building);
    // Unlike the equipment cap, this one is inclusive: with a cap of 5, level 4 can still rise to
    // 5.
    if (level >= dojo_cap(building)) return false;
    if (!_spend_gold(price)) return false;
    dojo_levels[building] = level + 1;
    _refresh_hp();
    sig().gold_changed.emit(gold, -price);
    sig().dojo_upgraded.emit(building, level + 1);
    return true;
}

// ---- Heals -------------------------------------------------------------------------

bool SimCore::use_heal_wave() {
    // Fetched once, before heal_uses rises, so the amount paid and the amount signalled are the
    // same.
    const int64_t price = heal_wave_cost();
    bool any = false;
    for (const HeroRecord& h : party) any = any || (standing(h) && h.hp < hero_hp_max(h));
    // When no standing hero is hurt, nothing is charged and the use is not counted.
    if (!any || !_spend_gold(price)) return false;
    heal_uses = sat_add(heal_uses, 1);
    const double share = std::max(0.0, d.b(bal::ECONOMY_HEAL_WAVE_FRACTION));
    for (HeroRecord& h : party) {
        const double max = hero_hp_max(h);
        // Heals a share of each hero's own maximum and stops there: with share 0.3 and maximum
        // 200, a hero at 150 reaches 200, not 210.
        if (standing(h) && h.hp < max) h.hp = std::min(max, h.hp + share * max);
    }
    sig().gold_changed.emit(gold, -price);
    return true;
}

bool SimCore::use_heal_focus() {
    const int64_t price = heal_focus_cost();
    HeroRecord* target = nullptr;
    double most = 0.0;
    for (HeroRecord& h : party) {
        const double missing = hero_hp_max(h) - h.hp;
        // Compares missing points, not percentages: 300 missing of 1000 wins over 80 missing of
        // 100. Equal losses keep the earlier slot, and starting from 0 leaves out heroes at full
        // health.
        if (standing(h) && missing > most) {
            target = &h;
            most = missing;
        }
    }
    if (target == nullptr || !_spend_gold(price)) return false;
    target->hp = hero_hp_max(*target);
    heal_uses = sat_add(heal_uses, 1);
    sig().gold_changed.emit(gold, -price);
    return true;
}

// ---- Revives -----------------------------------------------------------------------

bool SimCore::revive_hero(int64_t slot) {
    if (slot < 0 || slot >= static_cast<int64_t>(party.size())) return false;
    // Only heroes who are out can be bought back; one who is merely down is refused before any
    // gold is spent.
    if (!party[static_cast<std::size_t>(slot)].out) return false;
    const int64_t price = revive_hero_cost();
    if (!_spend_gold(price)) return false;
    _restore_hero(slot, false);
    sig().gold_changed.emit(gold, -price);
    return true;
}

// Prices a batch as if its revives were bought one after another from the current revive_uses.
// With 3 uses, a last step of 5 and an amount of 4, uses 3 and 4 are priced singly and the
// remaining two together at the price for 5. An amount of 0 or less costs 0.
int64_t SimCore::auto_revives_cost(int64_t amount) const {
    // The ladder stops rising after its last step, so only the steps up to
    // there are priced one by one, however large the amount.
    const int64_t last_step = std::max<int64_t>(0, d.bi(bal::ECONOMY_REVIVE_COST_MAX_STEPS));
    int64_t total = 0;
    int64_t uses = revive_uses;
    for (int64_t i = 0; i < amount; ++i, uses = sat_add(uses, 1)) {
        if (uses >= last_step) return sat_add(total, sat_mul(amount - i, revive_hero_cost_for(uses)));
        total = sat_add(total, revive_hero_cost_for(uses));
    }
    return total;
}

bool SimCore::buy_auto_revives(int64_t amount) {
    if (amount <= 0 || sat_add(auto_revives, amount) > auto_revive_cap()) return false;
    const int64_t price = auto_revives_cost(amount);
    if (!_spend_gold(price)) return false;
    auto_revives = sat_add(auto_revives, amount);
    // Prepaid revives climb the price ladder at purchase: after buying 2, the next batch is priced
    // from two uses further on.
    revive_uses = sat_add(revive_uses, amount);
    sig().gold_changed.emit(gold, -price);
    return true;
}

// ---- Boss, travel, chapter rewards ------------------------------------------------------

bool SimCore::challenge_boss() { return travel_to(league, sat_add(waves_per_league(), 1)); }

bool SimCore::travel_to(int64_t l, int64_t w) {
    // The boss counts as one more wave after the normal ones, so with 10 waves a league has 11
    // places and wave 11 is the boss.
    const int64_t per_league = sat_add(waves_per_league(), 1);
    if (l < 0 || l >= d.league_count() || w < 1 || w > per_league) return false;
    // Travelling to the current place succeeds without restarting the wave or clearing the wipe
    // streak.
    if (l == league && w == wave) return true;
    // Leagues count from 0 and waves from 1, so with 11 places per league, league 2 wave 3 is
    // stage 25. A stage beyond best_stage has not been reached and is refused.
    if (sat_add(sat_mul(l, per_league), w) > best_stage) return false;
    _wipe_streak_stage.clear();
    _wipe_streak = 0;
    league = l;
    wave = w;
    encounter_in_wave = 1;
    _spawn_wave(false);
    sig().league_changed.emit(jr::text_or(d.league_at(l), "id", ""), l);
    return true;
}

// An unknown league, a missing entry and a negative reward all give 0, which
// chapter_reward_claimable treats as nothing to claim.
int64_t SimCore::chapter_reward_value(int64_t l) const {
    if (l < 0 || l >= d.league_count()) return 0;
    const std::string id = jr::text_or(d.league_at(l), "id", "");
    const Json& rewards = jr::object_or_empty(jr::object_or_empty(d.balance(), "economy"), "chapter_rewards");
    return std::max<int64_t>(0, jr::whole_or_i64(rewards, id, 0));
}

bool SimCore::chapter_reward_claimed(int64_t l) const {
    if (l < 0 || l >= d.league_count()) return false;
    // Claims are kept by league id, not by index, so they stay with their league if the order in
    // the data changes.
    const std::string id = jr::text_or(d.league_at(l), "id", "");
    return std::find(chapter_rewards_claimed.begin(), chapter_rewards_claimed.end(), id) !=
           chapter_rewards_claimed.end();
}

bool SimCore::chapter_reward_claimable(int64_t l) const {
    if (l < 0 || l >= d.league_count() || chapter_reward_claimed(l)) return false;
    const int64_t per_league = sat_add(waves_per_league(), 1);
    // The first stage after the boss: with 11 places per league, league 0 has its boss at stage 11
    // and needs a best_stage of 12. Merely reaching the boss is not enough.
    const int64_t boss_beaten_at = sat_add(sat_mul(sat_add(l, 1), per_league), 1);
    return best_stage >= boss_beaten_at && chapter_reward_value(l) > 0;
}

int64_t SimCore::claim_chapter_reward(int64_t l) {
    if (!chapter_reward_claimable(l)) return 0;
    const int64_t value = chapter_reward_value(l);
    // A reward that would lift gold above SAFE_MAX is refused whole instead of being cut. Nothing
    // is recorded yet, so it can still be claimed once gold has been spent.
    if (value > SAFE_MAX - gold) return 0;
    chapter_rewards_claimed.push_back(jr::text_or(d.league_at(l), "id", ""));
    gold += value;
    sig().gold_changed.emit(gold, value);
    note("Chapter reward: +%s Gold", StateJson::array({std::to_string(value)}));
    return value;
}

}  // namespace qv::sim
