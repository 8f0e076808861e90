// SimPort over the live simulation facade: each method forwards to the Sim
// call of its name. Where the facade answers JSON (the trees, tiers, slots,
// attacks, gems and synergies, the starter heroes) the port reads it into
// the record through the record's own field table, in live_sim_port.cpp.
#pragma once

#include <optional>

#include "sim/sim_api.h"
#include "view/sim_port.h"

namespace qv::view {

// Presents one simulation to the view and holds no data beyond a reference to it. The inline
// methods ask the simulation again on each call, so nothing here can go stale and nothing needs
// refreshing after a command. Const methods are the queries and non-const ones mostly the
// commands, whose bool, count or record comes back unchanged. Slots, indices, ids and uids pass
// through unchecked, so ranges and unknown names are judged behind the port. The inline exceptions
// to plain forwarding are party, league_name_at and hero_titles, which reshape the answer for the
// view.
class LiveSimPort final : public SimPort {
public:
    // The port borrows the simulation, which must outlive it. The explicit keyword keeps a Sim
    // from turning into a temporary port by accident, and the reference cannot be pointed at
    // another Sim later: a new simulation needs a new port.
    explicit LiveSimPort(sim::Sim& sim) : sim_(sim) {}

    // Wraps the result of party_shared() in a PartyView instead of building a list of members
    // here. Code that wants plain records goes through calls such as hero_details.
    PartyView party() const override { return PartyView(sim_.party_shared()); }
    // The vector is returned by value, so the caller may sort or trim its own list without
    // reordering the one another caller gets.
    std::vector<sim::FoeRecord> foes() const override { return sim_.foes(); }
    sim::WorldSnapshot world() const override { return sim_.world(); }
    // Reads one text straight from the raw league record, where league_at builds the whole
    // LeagueInfo. A record of another JSON type, a missing name and a name that is not a string
    // each give an empty string rather than an exception.
    std::string league_name_at(int64_t index) const override {
        const auto& rec = sim_.league_at(index);
        // For a record that is no object the iterator is set to end(), so the test on the next
        // line works for both cases and compares iterators of the same value.
        const auto it = rec.is_object() ? rec.find("name") : rec.end();
        // The end() test must come first, since an end iterator may not be dereferenced. A record
        // {"name": "Iron"} gives "Iron", while {"name": 5} and {} both give "".
        return it != rec.end() && it->is_string() ? it->template get<std::string>() : std::string();
    }
    sim::EconomySnapshot economy() const override { return sim_.economy(); }
    sim::EquipmentSnapshot equipment() const override { return sim_.equipment(); }
    int64_t focus_slot() const override { return sim_.focus_slot(); }
    bool is_paused() const override { return sim_.is_paused(); }
    bool marching() const override { return sim_.marching(); }
    double offline_anteil() const override { return sim_.offline_anteil(); }
    double sprint_multiplier() const override { return sim_.sprint_multiplier(); }
    int64_t clan_seed() const override { return sim_.clan_seed(); }
    bool class_ranged(const std::string& class_id) const override;
    // Hands out the simulation itself under its signals type, not a separate hub. The reference
    // therefore stays good for as long as the simulation lives, even after this port is gone.
    sim::SimSignals& sim_signals() override { return sim_; }
    int64_t unseen_loot() const override { return sim_.unseen_loot(); }
    std::vector<sim::RosterEntry> roster() const override { return sim_.roster(); }
    sim::DojoSnapshot dojo() const override { return sim_.dojo(); }
    std::vector<sim::LootView> loot() const override { return sim_.loot(); }

    sim::StateJson last_offline_report() const override { return sim_.last_offline_report(); }
    bool starter_selection_pending() const override { return sim_.starter_selection_pending(); }
    std::vector<sim::StarterHero> starter_heroes() const override;
    std::vector<std::string> loot_grade_names() const override { return sim_.loot_grade_names(); }
    sim::Json achievement(const std::string& id) const override { return sim_.achievement(id); }
    sim::RewardRecord reward_of(const sim::Json& entry) const override { return sim_.reward_of(entry); }
    std::vector<sim::PartySnapshot> equipment_recipients() const override { return sim_.equipment_recipients(); }
    std::string next_recruit() const override { return sim_.next_recruit(); }
    std::vector<sim::GoalEntry> next_goals(int64_t n) const override { return sim_.next_goals(n); }
    std::vector<sim::ChronicleEntry> chronicle() const override { return sim_.chronicle(); }
    std::vector<sim::AchievementEntry> completed_goals() const override;
    double card_bonus(const std::string& kind) const override { return sim_.card_bonus(kind); }
    int64_t heal_focus_cost() const override { return sim_.heal_focus_cost(); }
    bool in_danger() const override { return sim_.in_danger(); }

    // An empty optional from the simulation reaches the caller as it is, so test it before reading
    // the snapshot.
    std::optional<sim::PartySnapshot> hero_details(const std::string& id) const override {
        return sim_.hero_details(id);
    }
    sim::Json hero_class(const std::string& id) const override { return sim_.hero_class(id); }
    sim::PowerAttackInfo power_attack_info(const std::string& hero, const std::string& cls) const override;
    std::map<std::string, std::vector<std::string>> formation_presets() const override {
        return sim_.formation_presets();
    }
    bool can_apply_formation(int64_t preset) const override { return sim_.can_apply_formation(preset); }
    int64_t synergy_classes() const override { return sim_.synergy_classes(); }
    double synergy_mult() const override { return sim_.synergy_mult(); }
    std::vector<double> synergy_damage() const override { return sim_.synergy_damage(); }

    double hero_crit_chance(const std::string& id) const override { return sim_.hero_crit_chance(id); }
    // Flattens the title records into plain pairs, level first and text second, in the order the
    // simulation lists them. A record with min_level 10 and title "Veteran" becomes (10,
    // "Veteran"); nothing is sorted or dropped here.
    std::vector<std::pair<int64_t, std::string>> hero_titles() const override {
        std::vector<std::pair<int64_t, std::string>> out;
        for (const sim::HeroTitle& t : sim_.hero_titles()) out.emplace_back(t.min_level, t.title);
        return out;
    }
    sim::EngravingBonuses hero_engraving_bonuses(const std::string& id) const override {
        return sim_.hero_engraving_bonuses(id);
    }
    sim::ElementTree elements(const std::string& id) const override;
    int64_t element_reset_cost(const std::string& id) const override { return sim_.element_reset_cost(id); }
    sim::ElementSynergies element_synergies() const override;
    std::vector<sim::PartySnapshot> training_fighters() const override { return sim_.training_fighters(); }
    sim::GemCatalog gem_catalog() const override;
    std::map<std::string, int64_t> gem_stock() const override { return sim_.gem_stock(); }
    // Takes the same index and uid as store_loot, so a view can ask for the text with the very
    // arguments it would then send as the command.
    std::string store_refusal(int64_t index, const std::string& uid) const override {
        return sim_.store_refusal(index, uid);
    }

    // The result is the simulation's own verdict. The port does not retry, report or undo anything
    // on false, so the caller has to look at it.
    bool unlock_hero(const std::string& id) override { return sim_.unlock_hero(id); }
    bool swap_party_member(int64_t slot, const std::string& id) override { return sim_.swap_party_member(slot, id); }
    bool save_formation(int64_t preset) override { return sim_.save_formation(preset); }
    bool clear_formation(int64_t preset) override { return sim_.clear_formation(preset); }
    bool apply_formation(int64_t preset) override { return sim_.apply_formation(preset); }
    bool upgrade_dojo(const std::string& id) override { return sim_.upgrade_dojo(id); }

    // The answer is a number and not a success flag. Used as a condition, a result of 0 would read
    // as false, so compare it as a number.
    int64_t set_focus(int64_t foe_slot) override { return sim_.set_focus(foe_slot); }
    bool release_power(int64_t party_slot) override { return sim_.release_power(party_slot); }
    bool revive_hero(int64_t party_slot) override { return sim_.revive_hero(party_slot); }
    int64_t release_all_power() override { return sim_.release_all_power(); }
    // Gives no answer. A caller that needs the resulting state reads is_paused() afterwards.
    void set_paused(bool paused) override { sim_.set_paused(paused); }
    bool use_heal_wave() override { return sim_.use_heal_wave(); }
    bool use_heal_focus() override { return sim_.use_heal_focus(); }
    void mark_loot_seen() override { sim_.mark_loot_seen(); }
    bool buy_equipment(const std::string& id) override { return sim_.buy_equipment(id); }
    bool recruit_next_hero() override { return sim_.recruit_next_hero(); }
    bool take_card(int64_t slot, const std::string& kind) override { return sim_.take_card(slot, kind); }
    bool buy_auto_revives(int64_t n) override { return sim_.buy_auto_revives(n); }
    bool sell_loot(int64_t index) override { return sim_.sell_loot(index); }
    // The indices go on exactly as given: they are not sorted here, and duplicates are not
    // removed. The list is passed by reference and must stay unchanged during the call.
    int64_t sell_loot_many(const std::vector<int64_t>& indices) override { return sim_.sell_loot_many(indices); }
    bool equip_loot(int64_t index, const std::string& id) override { return sim_.equip_loot(index, id); }
    bool unequip_loot(int64_t index) override { return sim_.unequip_loot(index); }
    bool set_loot_locked(int64_t index, bool locked) override { return sim_.set_loot_locked(index, locked); }
    // Index and uid travel together, and neither is compared with the loot list in the port. Pass
    // both from the same loot view, so that they describe the same piece.
    bool store_loot(int64_t index, const std::string& uid) override { return sim_.store_loot(index, uid); }
    std::vector<sim::BuyBackView> sold_loot() const override { return sim_.sold_loot(); }
    bool buy_back_loot(int64_t index) override { return sim_.buy_back_loot(index); }
    int64_t inventory_capacity() const override { return sim_.inventory_capacity(); }
    bool can_bind_market_item() const override { return sim_.can_bind_market_item(); }
    // The callable is moved on, which spares a copy of its captures and leaves fn unusable here.
    // The port never calls it, so a caller should not count on it having run when post returns,
    // and whatever it captures by reference has to live until it has run.
    void post(std::function<void()> fn) override { sim_.post(std::move(fn)); }
    bool raise_element(const std::string& id, const std::string& branch) override {
        return sim_.raise_element(id, branch);
    }
    bool reset_elements(const std::string& id) override { return sim_.reset_elements(id); }
    bool choose_starter(const std::string& id) override { return sim_.choose_starter(id); }

    std::vector<sim::StashView> stash() const override { return sim_.stash(); }
    int64_t stash_capacity() const override { return sim_.stash_capacity(); }
    int64_t stash_salvage_shards(int64_t i) const override { return sim_.stash_salvage_shards(i); }
    bool stash_salvage_full(int64_t i) const override { return sim_.stash_salvage_full(i); }
    std::optional<sim::SynthesisOffer> synthesis_offer(int64_t i) const override { return sim_.synthesis_offer(i); }
    // Kind, grade and the stash flag are the same three values synthesize_all_loot takes. Give
    // both calls the same ones, or the number shown and the command will speak of different
    // selections.
    int64_t synthesis_ready_count(const std::string& kind, int64_t grade, bool with_stash) const override {
        return sim_.synthesis_ready_count(kind, grade, with_stash);
    }
    std::optional<sim::ForgeOffer> forge_offer(int64_t i) const override { return sim_.forge_offer(i); }
    sim::StateJson engraving_catalog() const override { return sim_.engraving_catalog(); }
    sim::StateJson inscription_catalog() const override { return sim_.inscription_catalog(); }
    // As with store_loot, the uid goes along with the position. Here the position counts in the
    // stash, so an index taken from loot() must not be used.
    bool take_from_stash(int64_t i, const std::string& uid) override { return sim_.take_from_stash(i, uid); }
    int64_t take_all_from_stash() override { return sim_.take_all_from_stash(); }
    bool sell_from_stash(int64_t i, const std::string& uid) override { return sim_.sell_from_stash(i, uid); }
    bool salvage_from_stash(int64_t i, const std::string& uid) override { return sim_.salvage_from_stash(i, uid); }
    int64_t store_all_loot() override { return sim_.store_all_loot(); }
    bool forge_loot(int64_t i, int64_t grade) override { return sim_.forge_loot(i, grade); }
    // Hero id and set slot together name one equipment set. Save, clear and apply take the same
    // pair in the same order, so a view can keep one pair for the offer and the three commands.
    sim::EquipmentSetOffer equipment_set_offer(const std::string& hero_id, int64_t slot) const override {
        return sim_.equipment_set_offer(hero_id, slot);
    }
    bool save_equipment_set(const std::string& hero_id, int64_t slot) override {
        return sim_.save_equipment_set(hero_id, slot);
    }
    bool clear_equipment_set(const std::string& hero_id, int64_t slot) override {
        return sim_.clear_equipment_set(hero_id, slot);
    }
    bool apply_equipment_set(const std::string& hero_id, int64_t slot) override {
        return sim_.apply_equipment_set(hero_id, slot);
    }
    // The caller chooses the pieces here by index, while synthesize_all_loot takes no indices and
    // leaves the choice to the simulation. The list is forwarded without checking its length,
    // order or duplicates.
    bool synthesize_loot(const std::vector<int64_t>& indices, const std::string& kind, int64_t grade) override {
        return sim_.synthesize_loot(indices, kind, grade);
    }
    int64_t synthesize_all_loot(const std::string& kind, int64_t grade, bool include_stash) override {
        return sim_.synthesize_all_loot(kind, grade, include_stash);
    }
    // Takes the same index and hero id, in the same order, as equip_loot, so the preview can be
    // asked with the arguments of the command that may follow.
    sim::EquipPreview equip_preview(int64_t index, const std::string& hero_id) const override {
        return sim_.equip_preview(index, hero_id);
    }
    sim::MaterialVaultView material_vault() const override { return sim_.material_vault(); }

    // The optional is passed through, so an index without a preview has to be handled by the
    // caller and not read as a preview full of zeros.
    std::optional<sim::ForgeEffectPreview> forge_effect_preview(int64_t i) const override {
        return sim_.forge_effect_preview(i);
    }
    int64_t reforge_cost(int64_t i) const override { return sim_.reforge_cost(i); }
    std::string reforge_block_reason(int64_t i) const override { return sim_.reforge_block_reason(i); }
    // The query form of insert_gem: it takes the same four arguments but returns the reason as its
    // result, where the command writes to a string the caller supplies.
    std::string insert_gem_reason(int64_t i, const std::string& uid, int64_t socket,
                                  const std::string& gem) const override {
        return sim_.insert_gem_reason(i, uid, socket, gem);
    }
    std::optional<sim::SalvagePreview> salvage_preview(int64_t i) const override { return sim_.salvage_preview(i); }
    bool salvage_selection_full(const std::vector<int64_t>& indices) const override {
        return sim_.salvage_selection_full(indices);
    }
    std::vector<int64_t> salvage_shards_per_grade() const override { return sim_.salvage_shards_per_grade(); }
    int64_t convert_cost(int64_t i) const override { return sim_.convert_cost(i); }
    std::string convert_block_reason(int64_t i, const std::string& kind) const override {
        return sim_.convert_block_reason(i, kind);
    }
    int64_t engraving_cost(int64_t i, const std::string& id) const override { return sim_.engraving_cost(i, id); }
    // Asked by index and id alone, while engrave_loot also wants the uid. The text thus belongs to
    // whatever the index means at the moment of asking; ask again after the loot list has changed.
    std::string engraving_block_reason(int64_t i, const std::string& id) const override {
        return sim_.engraving_block_reason(i, id);
    }
    int64_t inscription_cost(int64_t i, const std::string& id) const override { return sim_.inscription_cost(i, id); }
    std::string inscription_block_reason(int64_t i, const std::string& id) const override {
        return sim_.inscription_block_reason(i, id);
    }
    // The reason pointer is forwarded without being tested or written here. The caller owns the
    // string, and it must stay alive for the length of the call.
    bool reforge_loot(int64_t i, const std::string& uid, std::string* reason) override {
        return sim_.reforge_loot(i, uid, reason);
    }
    bool buy_gem(const std::string& gem) override { return sim_.buy_gem(gem); }
    bool insert_gem(int64_t i, const std::string& uid, int64_t socket, const std::string& gem,
                    std::string* reason) override {
        return sim_.insert_gem(i, uid, socket, gem, reason);
    }
    bool engrave_loot(int64_t i, const std::string& uid, const std::string& id, std::string* reason) override {
        return sim_.engrave_loot(i, uid, id, reason);
    }
    bool inscribe_loot(int64_t i, const std::string& uid, const std::string& id, std::string* reason) override {
        return sim_.inscribe_loot(i, uid, id, reason);
    }
    bool salvage_loot(int64_t i, const std::string& uid) override { return sim_.salvage_loot(i, uid); }
    bool convert_loot(int64_t i, const std::string& uid, const std::string& kind, std::string* reason) override {
        return sim_.convert_loot(i, uid, kind, reason);
    }

    // Hero id and path are also the arguments of buy_fighter_upgrade, so an offer and its purchase
    // are matched by passing the same pair. The optional must be tested before use.
    std::optional<sim::FighterUpgradeOffer> fighter_upgrade_offer(const std::string& id,
                                                                  const std::string& path) const override {
        return sim_.fighter_upgrade_offer(id, path);
    }
    // The same id and kind serve the gate, the preview and train_hero, which lets a view ask all
    // three about one training step without translating names.
    sim::TrainingGate training_gate(const std::string& id, const std::string& kind) const override {
        return sim_.training_gate(id, kind);
    }
    std::optional<sim::TrainingPreview> hero_training_preview(const std::string& id,
                                                              const std::string& kind) const override {
        return sim_.hero_training_preview(id, kind);
    }
    std::vector<sim::SkillTierEntry> skill_tiers() const override;
    std::optional<sim::SkillTierEntry> skill_tier_for_level(int64_t level) const override;
    std::optional<sim::SkillSlotsInfo> skill_slots_info(const std::string& id) const override;
    std::string skill_kind_name(const std::string& kind) const override { return sim_.skill_kind_name(kind); }
    sim::MasteryTree mastery() const override;
    bool buy_fighter_upgrade(const std::string& id, const std::string& path) override {
        return sim_.buy_fighter_upgrade(id, path);
    }
    // Unlike most commands this one answers with a record. It cannot be tested like a bool, so the
    // caller reads the outcome from its fields.
    sim::SkillSlotResult set_skill_slot(const std::string& id, int64_t slot, const std::string& kind) override;
    bool train_hero(const std::string& id, const std::string& kind) override { return sim_.train_hero(id, kind); }
    bool raise_mastery(const std::string& node) override { return sim_.raise_mastery(node); }

    // A missing text arrives as an empty string, not as an error. LeagueInfo compares by value, so
    // a view can hold the last one and use == to see whether it must redraw.
    LeagueInfo league_at(int64_t l) const override;
    double best_time(int64_t l, int64_t w) const override { return sim_.best_time(l, w); }
    // Test known before using the rest. A chance of 0.0 is also the default, so by itself it does
    // not tell a known stage from one outside the leagues. The pair l and w is the one travel_to
    // and best_time take.
    DestinationLoot destination_loot(int64_t l, int64_t w) const override;
    bool boss_hold() const override { return sim_.boss_hold(); }
    // ChapterReward is only another name for the simulation's own record, which is why this needs
    // no conversion while league_at and destination_loot return types of the view.
    ChapterReward chapter_reward(int64_t l) const override { return sim_.chapter_reward(l); }
    double first_clear_gold_rate() const override { return sim_.first_clear_gold_rate(); }
    bool travel_to(int64_t l, int64_t w) override { return sim_.travel_to(l, w); }
    void set_boss_hold(bool on) override { sim_.set_boss_hold(on); }
    bool challenge_boss() override { return sim_.challenge_boss(); }
    // Returns a number where most commands return a bool, so keep it as a number if the amount
    // matters.
    int64_t claim_chapter_reward(int64_t l) override { return sim_.claim_chapter_reward(l); }

private:
    // Constness stops at a reference: the compiler lets a const method of the port call a Sim
    // method that changes state. Keeping queries free of side effects is therefore up to whoever
    // adds a method here.
    sim::Sim& sim_;
};

}  // namespace qv::view
