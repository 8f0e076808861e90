// The facade's views of the economy, roster, training and achievement rules:
// each forwards to the live core, which builds its result anew.
#include "sim/sim_api.h"

namespace qv::sim {

std::vector<PartySnapshot> SimAPI::party() const { return core_->party_snapshot(false); }
std::vector<PartySnapshot> SimAPI::equipment_recipients() const { return core_->party_snapshot(true); }
std::vector<PartySnapshot> SimAPI::training_fighters() const { return core_->party_snapshot(true); }

std::optional<PartySnapshot> SimAPI::hero_details(const std::string& hero_id) const {
    return core_->hero_details(hero_id);
}

EconomySnapshot SimAPI::economy() const { return core_->economy_snapshot(); }
WorldSnapshot SimAPI::world() const { return core_->world_snapshot(); }
EquipmentSnapshot SimAPI::equipment() const { return core_->equipment_snapshot(); }
MaterialVaultView SimAPI::material_vault() const { return core_->material_vault(); }
DojoSnapshot SimAPI::dojo() const { return core_->dojo_snapshot(); }
std::vector<RosterEntry> SimAPI::roster() const { return core_->roster_snapshot(); }
std::string SimAPI::next_recruit() const { return core_->next_recruit(); }
int64_t SimAPI::dojo_visual_tier() const { return core_->dojo_visual_tier(); }
std::vector<GoalEntry> SimAPI::next_goals(int64_t count) const { return core_->next_goals(count); }
RewardRecord SimAPI::reward_of(const Json& achievement_entry) const { return SimCore::reward_of(achievement_entry); }

std::optional<FighterUpgradeOffer> SimAPI::fighter_upgrade_offer(const std::string& hero_id,
                                                                 const std::string& path) const {
    return core_->fighter_upgrade_offer(hero_id, path);
}

HeroGate SimAPI::hero_gate(const std::string& hero_id) const { return core_->hero_gate(hero_id); }

TrainingGate SimAPI::training_gate(const std::string& hero_id, const std::string& kind) const {
    return core_->training_gate(hero_id, kind);
}

std::optional<TrainingPreview> SimAPI::hero_training_preview(const std::string& hero_id,
                                                             const std::string& kind) const {
    return core_->hero_training_preview(hero_id, kind);
}

std::optional<TrainingPreview> SimAPI::training_preview(int64_t party_index, const std::string& kind) const {
    return core_->training_preview(party_index, kind);
}

bool SimAPI::can_apply_formation(int64_t preset) const { return core_->can_apply_formation(preset); }

}  // namespace qv::sim
