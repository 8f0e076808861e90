// SimPort: the one seam through which the battle view, the HUD and the
// windows reach the game. Read views are typed copies (the party a shared
// list that never changes, PartyView below); the commands listed
// here are the only changes they ask for. Every method is pure: LiveSimPort
// forwards each to sim::Sim (a forward left out does not compile), and the
// tests' scripted fake gives each a default. Handlers connected to
// sim_signals() by a widget are scoped connections held by that widget, so
// they end with it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/json_types.h"
#include "sim/loot_records.h"
#include "sim/records.h"
#include "sim/sim_signals.h"
#include "sim/snapshot_records.h"
#include "view/map_records.h"

namespace qv::view {

// A read-only party list shared with whoever made it, without a copy. It is
// a value: it never changes and keeps its list alive, so it may be held
// across a step or a command (it then shows the party as it was). A plain
// reference to the list it converts to is valid only as long as the view.
class PartyView {
public:
    using List = std::vector<sim::PartySnapshot>;
    using value_type = sim::PartySnapshot;
    using const_iterator = List::const_iterator;
    using iterator = const_iterator;

    PartyView() : list_(std::make_shared<const List>()) {}
    explicit PartyView(std::shared_ptr<const List> list)
        : list_(list ? std::move(list) : std::make_shared<const List>()) {}

    const List& list() const { return *list_; }
    operator const List&() const { return *list_; }  // NOLINT: reads as the list it holds
    const_iterator begin() const { return list_->begin(); }
    const_iterator end() const { return list_->end(); }
    std::size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    const sim::PartySnapshot& operator[](std::size_t i) const { return (*list_)[i]; }
    const sim::PartySnapshot& at(std::size_t i) const { return list_->at(i); }
    const sim::PartySnapshot& front() const { return list_->front(); }
    const sim::PartySnapshot& back() const { return list_->back(); }
    // Whether both views hold the very same list (no rebuild between them).
    bool same_list(const PartyView& other) const { return list_ == other.list_; }

    friend bool operator==(const PartyView& a, const PartyView& b) { return *a.list_ == *b.list_; }
    friend bool operator==(const PartyView& a, const List& b) { return *a.list_ == b; }

private:
    std::shared_ptr<const List> list_;
};

class SimPort {
public:
    virtual ~SimPort() = default;

    // ---- battle view
    // The party as one shared snapshot (see PartyView): repeated reads
    // between two changes of the game hand out the same list.
    virtual PartyView party() const = 0;
    virtual std::vector<sim::FoeRecord> foes() const = 0;
    virtual sim::WorldSnapshot world() const = 0;
    // The `name` of the league record at `index` (past the last league: the
    // last one's); "" when the record has none.
    virtual std::string league_name_at(int64_t index) const = 0;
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
    virtual int64_t unseen_loot() const = 0;

    // ---- HUD and windows
    // The report of the last offline catch-up; an empty object before one.
    virtual sim::StateJson last_offline_report() const = 0;
    // The live core's flag: a new game waits for the starter choice.
    virtual bool starter_selection_pending() const = 0;
    // The heroes a new game offers as its first fighter, in data order.
    virtual std::vector<sim::StarterHero> starter_heroes() const = 0;
    // The names of the balance table's inventory grades, by grade index.
    virtual std::vector<std::string> loot_grade_names() const = 0;
    // A copy of the achievement's record; an empty record for an unknown id.
    virtual sim::Json achievement(const std::string&) const = 0;
    virtual sim::RewardRecord reward_of(const sim::Json&) const = 0;
    // Party in slot order, then the bench.
    virtual std::vector<sim::PartySnapshot> equipment_recipients() const = 0;
    // The dock, the heal row and the upgrades pages.
    // (roster, dojo and loot are declared with the hero windows' views below)
    // The hero recruit_next_hero would take; "" when none may be recruited.
    virtual std::string next_recruit() const = 0;
    virtual std::vector<sim::GoalEntry> next_goals(int64_t) const = 0;
    virtual std::vector<sim::ChronicleEntry> chronicle() const = 0;
    // The earned achievements, newest first.
    virtual std::vector<sim::AchievementEntry> completed_goals() const = 0;
    virtual double card_bonus(const std::string&) const = 0;
    virtual int64_t heal_focus_cost() const = 0;
    virtual bool in_danger() const = 0;

    // ---- hero windows (the clan, formation presets and dojo windows)
    virtual std::vector<sim::RosterEntry> roster() const = 0;
    virtual sim::DojoSnapshot dojo() const = 0;
    virtual std::vector<sim::LootView> loot() const = 0;
    // The recruited hero's record (slot -1 on the bench); none when not recruited.
    virtual std::optional<sim::PartySnapshot> hero_details(const std::string&) const = 0;
    // A copy of the class record; an empty object for an unknown class.
    virtual sim::Json hero_class(const std::string&) const = 0;
    // The power attack of a hero with that id and class.
    virtual sim::PowerAttackInfo power_attack_info(const std::string& hero_id, const std::string& class_id) const = 0;
    // Preset slot ("0".."2") -> hero ids in party order.
    virtual std::map<std::string, std::vector<std::string>> formation_presets() const = 0;
    virtual bool can_apply_formation(int64_t) const = 0;
    // Distinct classes in the party, the damage factor they give, and the
    // balance list of bonuses by class count.
    virtual int64_t synergy_classes() const = 0;
    virtual double synergy_mult() const = 0;
    virtual std::vector<double> synergy_damage() const = 0;

    // ---- hero details, hero panel and element tree
    // The hero's crit chance as a fraction, bonuses included.
    virtual double hero_crit_chance(const std::string&) const = 0;
    // The balance list of [minimum level, title] pairs, in its order.
    virtual std::vector<std::pair<int64_t, std::string>> hero_titles() const = 0;
    virtual sim::EngravingBonuses hero_engraving_bonuses(const std::string&) const = 0;
    // The hero's element tree (known false for an id that names no hero).
    virtual sim::ElementTree elements(const std::string& hero_id) const = 0;
    virtual int64_t element_reset_cost(const std::string&) const = 0;
    virtual sim::ElementSynergies element_synergies() const = 0;
    // Party in slot order, then the reserve (slot -1).
    virtual std::vector<sim::PartySnapshot> training_fighters() const = 0;
    // The gems by id, priced at the current league; gem id -> pieces in stock.
    virtual sim::GemCatalog gem_catalog() const = 0;
    virtual std::map<std::string, int64_t> gem_stock() const = 0;
    // Why store_loot would refuse the piece now; empty when it would store it.
    virtual std::string store_refusal(int64_t, const std::string&) const = 0;

    // ---- commands
    virtual bool unlock_hero(const std::string&) = 0;
    virtual bool swap_party_member(int64_t, const std::string&) = 0;
    virtual bool save_formation(int64_t) = 0;
    virtual bool clear_formation(int64_t) = 0;
    virtual bool apply_formation(int64_t) = 0;
    virtual bool upgrade_dojo(const std::string&) = 0;
    virtual int64_t set_focus(int64_t foe_slot) = 0;
    virtual bool release_power(int64_t party_slot) = 0;
    virtual bool revive_hero(int64_t party_slot) = 0;
    virtual int64_t release_all_power() = 0;
    virtual void set_paused(bool) = 0;
    virtual bool use_heal_wave() = 0;
    virtual bool use_heal_focus() = 0;
    virtual void mark_loot_seen() = 0;
    virtual bool buy_equipment(const std::string&) = 0;
    virtual bool recruit_next_hero() = 0;
    virtual bool take_card(int64_t, const std::string&) = 0;
    virtual bool buy_auto_revives(int64_t) = 0;
    virtual bool sell_loot(int64_t) = 0;
    virtual int64_t sell_loot_many(const std::vector<int64_t>&) = 0;
    virtual bool equip_loot(int64_t, const std::string&) = 0;
    virtual bool unequip_loot(int64_t) = 0;
    virtual bool set_loot_locked(int64_t, bool) = 0;
    virtual bool store_loot(int64_t, const std::string&) = 0;
    virtual bool raise_element(const std::string&, const std::string&) = 0;
    virtual bool reset_elements(const std::string&) = 0;
    // The first fighter of a new game; false once the choice is made.
    virtual bool choose_starter(const std::string& hero_id) = 0;

    // ---- inventory, stash and buy-back (the item windows and the market)
    // The stash in storing order (oldest first); the buy-back list newest first.
    virtual std::vector<sim::StashView> stash() const = 0;
    virtual std::vector<sim::BuyBackView> sold_loot() const = 0;
    virtual int64_t inventory_capacity() const = 0;
    virtual int64_t stash_capacity() const = 0;
    // Tamahagane that salvaging the stash piece would give (0 outside the
    // stash); whether it would overflow the material stores.
    virtual int64_t stash_salvage_shards(int64_t stash_index) const = 0;
    virtual bool stash_salvage_full(int64_t stash_index) const = 0;
    // Combining and forging the inventory piece; none when it cannot be.
    virtual std::optional<sim::SynthesisOffer> synthesis_offer(int64_t index) const = 0;
    virtual int64_t synthesis_ready_count(const std::string& kind, int64_t grade, bool include_stash) const = 0;
    virtual std::optional<sim::ForgeOffer> forge_offer(int64_t index) const = 0;
    // Engraving id -> {stat, value, shards}; inscription id -> {stat, value, cap, shards}.
    virtual sim::StateJson engraving_catalog() const = 0;
    virtual sim::StateJson inscription_catalog() const = 0;
    virtual bool buy_back_loot(int64_t sold_index) = 0;
    virtual bool take_from_stash(int64_t stash_index, const std::string& expected_uid) = 0;
    virtual int64_t take_all_from_stash() = 0;
    virtual bool sell_from_stash(int64_t stash_index, const std::string& expected_uid) = 0;
    virtual bool salvage_from_stash(int64_t stash_index, const std::string& expected_uid) = 0;
    virtual int64_t store_all_loot() = 0;
    virtual bool forge_loot(int64_t index, int64_t expected_grade) = 0;
    // ---- the market binding and deferred work
    virtual bool can_bind_market_item() const = 0;
    // Runs fn after the steps of the next frame, outside every tick (a
    // window's handler of a game signal defers its refresh here).
    virtual void post(std::function<void()> fn) = 0;

    // ---- equipment sets: three saved gear sets per hero (slots 0..2)
    virtual sim::EquipmentSetOffer equipment_set_offer(const std::string& hero_id, int64_t set_slot) const = 0;
    virtual bool save_equipment_set(const std::string& hero_id, int64_t set_slot) = 0;
    virtual bool clear_equipment_set(const std::string& hero_id, int64_t set_slot) = 0;
    virtual bool apply_equipment_set(const std::string& hero_id, int64_t set_slot) = 0;

    // ---- synthesis: three matching pieces into one of the next grade
    virtual bool synthesize_loot(const std::vector<int64_t>& indices, const std::string& expected_kind,
                                 int64_t expected_grade) = 0;
    // The number of groups of three fused.
    virtual int64_t synthesize_all_loot(const std::string& kind, int64_t grade, bool include_stash) = 0;

    // ---- the workshop: forge preview, reforge, gems, engravings, inscriptions,
    // salvage and conversion. Each command that takes `reason` fills it with
    // why it was refused (empty when it applied or was held back).
    // The wearer's stat with the piece at its grade and at the next; none when unworn.
    virtual std::optional<sim::ForgeEffectPreview> forge_effect_preview(int64_t index) const = 0;
    virtual int64_t reforge_cost(int64_t index) const = 0;
    // "" when allowed, else "invalid item", "protected", "no effects" or "not enough gold".
    virtual std::string reforge_block_reason(int64_t index) const = 0;
    virtual std::string insert_gem_reason(int64_t index, const std::string& expected_uid, int64_t socket,
                                          const std::string& gem_id) const = 0;
    virtual std::optional<sim::SalvagePreview> salvage_preview(int64_t index) const = 0;
    virtual bool salvage_selection_full(const std::vector<int64_t>& indices) const = 0;
    // Tamahagane by grade before bonuses (the balance list); empty when missing.
    virtual std::vector<int64_t> salvage_shards_per_grade() const = 0;
    virtual int64_t convert_cost(int64_t index) const = 0;
    virtual std::string convert_block_reason(int64_t index, const std::string& target_kind) const = 0;
    virtual int64_t engraving_cost(int64_t index, const std::string& engraving_id) const = 0;
    virtual std::string engraving_block_reason(int64_t index, const std::string& engraving_id) const = 0;
    virtual int64_t inscription_cost(int64_t index, const std::string& inscription_id) const = 0;
    virtual std::string inscription_block_reason(int64_t index, const std::string& inscription_id) const = 0;
    virtual bool reforge_loot(int64_t index, const std::string& expected_uid, std::string* reason = nullptr) = 0;
    virtual bool buy_gem(const std::string& gem_id) = 0;
    virtual bool insert_gem(int64_t index, const std::string& expected_uid, int64_t socket, const std::string& gem_id,
                            std::string* reason = nullptr) = 0;
    virtual bool engrave_loot(int64_t index, const std::string& expected_uid, const std::string& engraving_id,
                              std::string* reason = nullptr) = 0;
    virtual bool inscribe_loot(int64_t index, const std::string& expected_uid, const std::string& inscription_id,
                               std::string* reason = nullptr) = 0;
    virtual bool salvage_loot(int64_t index, const std::string& expected_uid) = 0;
    virtual bool convert_loot(int64_t index, const std::string& expected_uid, const std::string& target_kind,
                              std::string* reason = nullptr) = 0;

    // ---- equip comparison: the stats before and after the piece goes on the hero
    virtual sim::EquipPreview equip_preview(int64_t index, const std::string& hero_id) const = 0;

    // ---- material vault: the equipment materials, the slots' tiers, the harmony band
    virtual sim::MaterialVaultView material_vault() const = 0;

    // ---- skills and training, mastery
    // The next rank of a gold path ("attack", "health", "speed", "ability");
    // none for a fighter not recruited or a path the data lacks.
    virtual std::optional<sim::FighterUpgradeOffer> fighter_upgrade_offer(const std::string&, const std::string&) const = 0;
    virtual sim::TrainingGate training_gate(const std::string&, const std::string&) const = 0;
    virtual std::optional<sim::TrainingPreview> hero_training_preview(const std::string&, const std::string&) const = 0;
    // The skill tiers by min_level; the highest a hero of the level has reached (none below the first).
    virtual std::vector<sim::SkillTierEntry> skill_tiers() const = 0;
    virtual std::optional<sim::SkillTierEntry> skill_tier_for_level(int64_t level) const = 0;
    // None for an unknown fighter.
    virtual std::optional<sim::SkillSlotsInfo> skill_slots_info(const std::string& hero_id) const = 0;
    virtual std::string skill_kind_name(const std::string& kind) const = 0;
    virtual sim::MasteryTree mastery() const = 0;
    virtual bool buy_fighter_upgrade(const std::string&, const std::string&) = 0;
    virtual sim::SkillSlotResult set_skill_slot(const std::string& hero_id, int64_t slot, const std::string& kind) = 0;
    virtual bool train_hero(const std::string&, const std::string&) = 0;
    virtual bool raise_mastery(const std::string&) = 0;

    // ---- the map window: league records, best times, stage offers, travel
    virtual LeagueInfo league_at(int64_t league_index) const = 0;
    // Seconds at the current honour; 0.0 when none or out of range.
    virtual double best_time(int64_t league_index, int64_t wave) const = 0;
    virtual DestinationLoot destination_loot(int64_t league_index, int64_t wave) const = 0;
    virtual bool boss_hold() const = 0;
    virtual ChapterReward chapter_reward(int64_t league_index) const = 0;
    virtual double first_clear_gold_rate() const = 0;
    virtual bool travel_to(int64_t league_index, int64_t wave) = 0;
    virtual void set_boss_hold(bool on) = 0;
    virtual bool challenge_boss() = 0;
    // The gold paid; 0 when refused.
    virtual int64_t claim_chapter_reward(int64_t league_index) = 0;
};

}  // namespace qv::view
