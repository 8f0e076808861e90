// Neutral forms of the economy, roster and training commands: each refuses
// and changes nothing until the economy and training rules replace this file.
#include "sim/sim_core.h"

namespace qv::sim {

bool SimCore::buy_fighter_upgrade(const std::string& /*hero_id*/, const std::string& /*path*/) { return false; }
bool SimCore::buy_equipment(const std::string& /*slot_id*/) { return false; }
bool SimCore::upgrade_dojo(const std::string& /*building_id*/) { return false; }
bool SimCore::unlock_hero(const std::string& /*hero_id*/) { return false; }
bool SimCore::recruit_next_hero() { return false; }
bool SimCore::swap_party_member(int64_t /*party_slot*/, const std::string& /*hero_id*/) { return false; }
bool SimCore::save_formation(int64_t /*preset*/) { return false; }
bool SimCore::clear_formation(int64_t /*preset*/) { return false; }
bool SimCore::apply_formation(int64_t /*preset*/) { return false; }
bool SimCore::travel_to(int64_t /*league_index*/, int64_t /*wave_number*/) { return false; }
int64_t SimCore::claim_chapter_reward(int64_t /*league_index*/) { return 0; }
bool SimCore::challenge_boss() { return false; }
bool SimCore::use_heal_wave() { return false; }
bool SimCore::use_heal_focus() { return false; }
bool SimCore::revive_hero(int64_t /*party_slot*/) { return false; }
bool SimCore::buy_auto_revives(int64_t /*amount*/) { return false; }
bool SimCore::take_card(int64_t /*party_slot*/, const std::string& /*kind*/) { return false; }
bool SimCore::train_hero(const std::string& /*hero_id*/, const std::string& /*kind*/) { return false; }

}  // namespace qv::sim
