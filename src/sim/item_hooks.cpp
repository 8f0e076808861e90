// The item commands in neutral form (each refuses and changes nothing) until
// the item rules replace this file; the unseen-piece count and marking all
// pieces seen, which the new game and the command layer already need, are
// complete.
#include <algorithm>

#include "sim/sim_core.h"

namespace qv::sim {

bool SimCore::schmiede_loot(int64_t, int64_t) { return false; }
bool SimCore::reforge_loot(int64_t, const std::string&) { return false; }
bool SimCore::kaufe_stein(const std::string&) { return false; }
bool SimCore::setze_stein(int64_t, const std::string&, int64_t, const std::string&) { return false; }
bool SimCore::zerlege_loot(int64_t, const std::string&) { return false; }
bool SimCore::bind_market_item(const std::string&, const StateJson&) { return false; }
bool SimCore::einlagern(int64_t, const std::string&) { return false; }
int64_t SimCore::alle_einlagern() { return 0; }
bool SimCore::auslagern(int64_t, const std::string&) { return false; }
int64_t SimCore::alle_auslagern() { return 0; }
bool SimCore::verkaufe_lager(int64_t, const std::string&) { return false; }
bool SimCore::zerlege_lager(int64_t, const std::string&) { return false; }
bool SimCore::wandle_loot(int64_t, const std::string&, const std::string&) { return false; }
bool SimCore::graviere_loot(int64_t, const std::string&, const std::string&) { return false; }
bool SimCore::schreibe_inschrift(int64_t, const std::string&, const std::string&) { return false; }
bool SimCore::synthetisiere_loot(const std::vector<int64_t>&, const std::string&, int64_t) { return false; }
int64_t SimCore::synthetisiere_alle(const std::string&, int64_t, bool) { return 0; }
bool SimCore::lege_loot_an(int64_t, const std::string&) { return false; }
bool SimCore::lege_loot_ab(int64_t) { return false; }
bool SimCore::verkaufe_loot(int64_t, bool) { return false; }
int64_t SimCore::verkaufe_viele(const std::vector<int64_t>&) { return 0; }
bool SimCore::kaufe_zurueck(int64_t) { return false; }
bool SimCore::save_equipment_set(const std::string&, int64_t) { return false; }
bool SimCore::clear_equipment_set(const std::string&, int64_t) { return false; }
bool SimCore::apply_equipment_set(const std::string&, int64_t) { return false; }

bool SimCore::mark_loot_seen() {
    const int64_t before = unseen_loot();
    for (auto& piece : loot) piece.seen = true;
    _emit_loot_seen_changed(before);
    return true;
}

int64_t SimCore::unseen_loot() const {
    return static_cast<int64_t>(std::count_if(loot.begin(), loot.end(), [](const LootItem& p) { return !p.seen; }));
}

void SimCore::_emit_loot_seen_changed(int64_t previous) {
    const int64_t now = unseen_loot();
    if (now != previous && !_holt_nach) sig().loot_seen_changed.emit(now);
}

}  // namespace qv::sim

// ---- What the fight reads of items, training and engravings ----------------
// Neutral until those rules land: worn pieces, affixes and gems, training
// cards, fighter upgrades, engravings and inscriptions change nothing, and no
// foe drops anything (so no drop draws from the generator).
namespace qv::sim {

double SimCore::_loot_mult(const HeroRecord&, std::string_view, const ItemList*) const { return 1.0; }
double SimCore::_affix_bonus(const HeroRecord&, std::string_view, const ItemList*) const { return 0.0; }
double SimCore::_card_mult(const HeroRecord&, std::string_view) const { return 1.0; }
double SimCore::_fighter_upgrade_mult(const HeroRecord&, std::string_view) const { return 1.0; }
double SimCore::_gravur_bonus(std::string_view, std::string_view) const { return 0.0; }
double SimCore::_inschrift_bonus(std::string_view, std::string_view) const { return 0.0; }
void SimCore::_beute(bool, int64_t, int64_t) {}
int64_t SimCore::_wuerfle_grad() { return 0; }

}  // namespace qv::sim
