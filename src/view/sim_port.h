// SimPort: the one seam through which the battle view, the HUD and the
// windows reach the game. Read views are copies; the commands listed here
// are the only changes they ask for. LiveSimPort forwards to sim::Sim; tests
// use a scripted fake. Handlers connected to sim_signals() by a widget are
// scoped connections held by that widget, so they end with it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/data_tables.h"
#include "sim/loot_records.h"
#include "sim/records.h"
#include "sim/sim_signals.h"
#include "sim/snapshot_records.h"

namespace qv::view {

class SimPort {
public:
    virtual ~SimPort() = default;

    // ---- battle view
    virtual std::vector<sim::PartySnapshot> party() const = 0;
    // Between hold_party(true) and hold_party(false) (one drawing pass, in
    // which nothing steps or commands the simulation) party() may answer
    // from one snapshot taken at the start instead of building it anew.
    virtual void hold_party(bool /*on*/) {}
    virtual std::vector<sim::FoeRecord> foes() const = 0;
    virtual sim::WorldSnapshot world() const = 0;
    virtual sim::EconomySnapshot economy() const = 0;
    virtual sim::EquipmentSnapshot equipment() const = 0;
    virtual int64_t focus_slot() const = 0;
    virtual bool is_paused() const = 0;
    virtual bool marching() const = 0;
    virtual double offline_anteil() const = 0;
    virtual double sprint_multiplier() const = 0;
    virtual int64_t clan_seed() const = 0;
    // The `ranged` flag of the class; false for a class id that names none.
    virtual bool class_ranged(const std::string& class_id) const = 0;
    virtual sim::SimSignals& sim_signals() = 0;
    // Inventory pieces not yet looked at (an offline find shows its box only then).
    virtual int64_t unseen_loot() const { return 0; }

    // ---- HUD and windows (defaults for ports that serve the battle view only)
    // The report of the last offline catch-up; an empty object before one.
    virtual sim::StateJson last_offline_report() const { return sim::StateJson::object(); }
    // The live core's flag: a new game waits for the starter choice.
    virtual bool starter_selection_pending() const { return false; }
    // The names of the balance table's inventory grades, by grade index.
    virtual std::vector<std::string> loot_grade_names() const { return {}; }
    // A copy of the achievement's record; an empty record for an unknown id.
    virtual sim::Json achievement(const std::string&) const { return sim::Json::object(); }
    virtual sim::RewardRecord reward_of(const sim::Json&) const { return {}; }
    // Party in slot order, then the bench.
    virtual std::vector<sim::PartySnapshot> equipment_recipients() const { return party(); }
    // The dock, the heal row and the upgrades pages.
    // (roster, dojo and loot are declared with the hero windows' views below)
    // The hero recruit_next_hero would take; "" when none may be recruited.
    virtual std::string next_recruit() const { return {}; }
    virtual std::vector<sim::GoalEntry> next_goals(int64_t) const { return {}; }
    virtual std::vector<sim::ChronicleEntry> chronicle() const { return {}; }
    virtual double card_bonus(const std::string&) const { return 0.0; }
    virtual int64_t heal_focus_cost() const { return 1; }
    virtual bool in_danger() const { return false; }

    // ---- hero windows (the clan, formation presets and dojo windows)
    virtual std::vector<sim::RosterEntry> roster() const { return {}; }
    virtual sim::DojoSnapshot dojo() const { return {}; }
    virtual std::vector<sim::LootView> loot() const { return {}; }
    // The recruited hero's record (slot -1 on the bench); none when not recruited.
    virtual std::optional<sim::PartySnapshot> hero_details(const std::string&) const { return std::nullopt; }
    // A copy of the class record; an empty object for an unknown class.
    virtual sim::Json hero_class(const std::string&) const { return sim::Json::object(); }
    // {id, name, hint, damage_mult, targets, hits} of the hero's power attack.
    virtual sim::StateJson power_attack_info(const std::string&, const std::string&) const {
        return sim::StateJson::object();
    }
    // Preset slot ("0".."2") -> hero ids in party order.
    virtual std::map<std::string, std::vector<std::string>> formation_presets() const { return {}; }
    virtual bool can_apply_formation(int64_t) const { return false; }
    // Distinct classes in the party, the damage factor they give, and the
    // balance list of bonuses by class count.
    virtual int64_t synergy_classes() const { return 0; }
    virtual double synergy_mult() const { return 1.0; }
    virtual std::vector<double> synergy_damage() const { return {}; }

    // ---- hero details, hero panel and element tree
    // The hero's crit chance as a fraction, bonuses included.
    virtual double hero_crit_chance(const std::string&) const { return 0.0; }
    // The balance list of [minimum level, title] pairs, in its order.
    virtual std::vector<std::pair<int64_t, std::string>> hero_titles() const { return {}; }
    virtual sim::EngravingBonuses hero_engraving_bonuses(const std::string&) const { return {}; }
    // {known, points_free, points_earned, levels_per_point, branches: {id: {rank, max, per_rank, effect}}}.
    virtual sim::StateJson elements(const std::string&) const { return sim::StateJson::object(); }
    virtual int64_t element_reset_cost(const std::string&) const { return 0; }
    virtual sim::StateJson element_synergies() const { return sim::StateJson::object(); }
    // Party in slot order, then the reserve (slot -1).
    virtual std::vector<sim::PartySnapshot> training_fighters() const { return {}; }
    // Gem id -> {stat, value, cost}; gem id -> pieces in stock.
    virtual sim::StateJson gem_catalog() const { return sim::StateJson::object(); }
    virtual std::map<std::string, int64_t> gem_stock() const { return {}; }
    // Why store_loot would refuse the piece now; empty when it would store it.
    virtual std::string store_refusal(int64_t, const std::string&) const { return {}; }

    // ---- commands
    virtual bool unlock_hero(const std::string&) { return false; }
    virtual bool swap_party_member(int64_t, const std::string&) { return false; }
    virtual bool save_formation(int64_t) { return false; }
    virtual bool clear_formation(int64_t) { return false; }
    virtual bool apply_formation(int64_t) { return false; }
    virtual bool upgrade_dojo(const std::string&) { return false; }
    virtual int64_t set_focus(int64_t foe_slot) = 0;
    virtual bool release_power(int64_t party_slot) = 0;
    virtual bool revive_hero(int64_t party_slot) = 0;
    virtual int64_t release_all_power() { return 0; }
    virtual void set_paused(bool) {}
    virtual bool use_heal_wave() { return false; }
    virtual bool use_heal_focus() { return false; }
    virtual void mark_loot_seen() {}
    virtual bool buy_equipment(const std::string&) { return false; }
    virtual bool recruit_next_hero() { return false; }
    virtual bool take_card(int64_t, const std::string&) { return false; }
    virtual bool buy_auto_revives(int64_t) { return false; }
    virtual bool sell_loot(int64_t) { return false; }
    virtual int64_t sell_loot_many(const std::vector<int64_t>&) { return 0; }
    virtual bool equip_loot(int64_t, const std::string&) { return false; }
    virtual bool unequip_loot(int64_t) { return false; }
    virtual bool set_loot_locked(int64_t, bool) { return false; }
    virtual bool store_loot(int64_t, const std::string&) { return false; }

    // ---- the merchant: buy-back views and command, inventory room, market binding
    virtual std::vector<sim::BuyBackView> sold_loot() const = 0;  // newest first
    virtual bool buy_back_loot(int64_t index) = 0;
    virtual int64_t inventory_capacity() const = 0;
    virtual bool can_bind_market_item() const = 0;
    // Runs fn after the steps of the next frame, outside every tick (a
    // window's handler of a game signal defers its refresh here).
    virtual void post(std::function<void()> fn) = 0;
    virtual bool raise_element(const std::string&, const std::string&) { return false; }
    virtual bool reset_elements(const std::string&) { return false; }

    // ---- skills and training, mastery
    // The next rank of a gold path ("attack", "health", "speed", "ability");
    // none for a fighter not recruited or a path the data lacks.
    virtual std::optional<sim::FighterUpgradeOffer> fighter_upgrade_offer(const std::string&, const std::string&) const {
        return std::nullopt;
    }
    virtual sim::TrainingGate training_gate(const std::string&, const std::string&) const { return {}; }
    virtual std::optional<sim::TrainingPreview> hero_training_preview(const std::string&, const std::string&) const {
        return std::nullopt;
    }
    // [{id, name, from_rank, min_level, last_level}] by min_level.
    virtual sim::StateJson skill_tiers() const { return sim::StateJson::array(); }
    virtual sim::StateJson skill_tier_for_level(int64_t) const { return sim::StateJson::object(); }
    // {slots: [{kind, open, need_level, tier_name}], pool, open, next}; empty for an unknown fighter.
    virtual sim::StateJson skill_slots_info(const std::string&) const { return sim::StateJson::object(); }
    virtual std::string skill_kind_name(const std::string& kind) const { return kind; }
    // {level_ups, levels_per_point, points_earned, points_free, nodes: {id: {rank, max, per_rank, effect}}}.
    virtual sim::StateJson mastery() const { return sim::StateJson::object(); }
    virtual bool buy_fighter_upgrade(const std::string&, const std::string&) { return false; }
    // {ok, reason}.
    virtual sim::StateJson set_skill_slot(const std::string&, int64_t, const std::string&) {
        return sim::StateJson{{"ok", false}, {"reason", "unknown hero"}};
    }
    virtual bool train_hero(const std::string&, const std::string&) { return false; }
    virtual bool raise_mastery(const std::string&) { return false; }
};

}  // namespace qv::view
