// Three saved equipment sets per hero: which piece of each kind the hero
// wore, by uid. Applying a set puts those pieces on and leaves every kind the
// set does not name empty.
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

bool valid_set_slot(int64_t slot) { return slot >= 0 && slot <= 2; }

// Fills the first marker only; a text without one comes back unchanged.
std::string replace_marker(std::string text, const std::string& word) {
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, word);
    return text;
}

}  // namespace

// Collects the hero's worn pieces aside and stores them only when all are valid, so a refusal
// leaves the set saved earlier untouched.
bool SimCore::save_equipment_set(const std::string& hero_id, int64_t set_slot) {
    if (!valid_set_slot(set_slot) || _find_hero(hero_id) == nullptr) return false;
    std::map<std::string, std::string> pieces;
    for (const LootItem& piece : loot) {
        if (piece.held != hero_id) continue;
        // A set holds one uid per kind. Two worn pieces of one kind, an unknown kind or a bad uid
        // refuse the whole set.
        if (!_is_kind(piece.art) || !_valid_loot_uid(piece.uid) || pieces.count(piece.art) > 0) return false;
        pieces[piece.art] = piece.uid;
    }
    // Replaces the slot's old set. A hero who wears nothing saves an empty set, and applying that
    // one takes everything off.
    equipment_sets[hero_id][std::to_string(set_slot)] = std::move(pieces);
    return true;
}

// Does not ask whether the hero still exists, so the sets of an absent hero can be cleared too.
bool SimCore::clear_equipment_set(const std::string& hero_id, int64_t set_slot) {
    if (!valid_set_slot(set_slot)) return false;
    auto hero = equipment_sets.find(hero_id);
    if (hero == equipment_sets.end()) return false;
    const bool removed = hero->second.erase(std::to_string(set_slot)) > 0;
    // The hero's entry goes with its last set, so this call leaves no empty record behind.
    if (hero->second.empty()) equipment_sets.erase(hero);
    return removed;
}

// Changes nothing and stops at the first obstacle: saved tells that the set exists, ok that every
// piece can be put on, and reason holds the text for either case. Indices gathered before a
// failure stay in the offer, so read them only when ok is true.
EquipmentSetOffer SimCore::equipment_set_offer(const std::string& hero_id, int64_t set_slot) const {
    EquipmentSetOffer offer;
    if (!valid_set_slot(set_slot)) return offer;
    auto hero = equipment_sets.find(hero_id);
    if (hero == equipment_sets.end()) return offer;
    auto set = hero->second.find(std::to_string(set_slot));
    if (set == hero->second.end()) return offer;

    offer.saved = true;
    offer.pieces = set->second;
    if (_find_hero(hero_id) == nullptr) {
        offer.reason = "Fighter unavailable.";
        return offer;
    }
    for (const auto& [kind, uid] : set->second) {
        int64_t found = -1;
        for (std::size_t i = 0; i < loot.size(); ++i) {
            // The uid and the kind must both match; a piece with the right uid but another kind
            // counts as missing.
            if (loot[i].uid == uid && loot[i].art == kind) found = static_cast<int64_t>(i);
        }
        if (found < 0) {
            offer.reason = replace_marker("Missing %s. It may have been sold or consumed.", _kind_charm_word(kind));
            return offer;
        }
        const std::string& wearer = loot[static_cast<std::size_t>(found)].held;
        // A piece worn by nobody or by this hero will do; one on another hero is not taken away.
        if (!wearer.empty() && wearer != hero_id) {
            offer.reason = replace_marker("%s is assigned to another fighter.", _kind_charm_word(kind));
            return offer;
        }
        offer.indices.push_back(found);
    }
    offer.ok = true;
    offer.reason = "Ready. Empty saved slots will be unequipped.";
    return offer;
}

bool SimCore::apply_equipment_set(const std::string& hero_id, int64_t set_slot) {
    // Worked out here and not accepted from the caller, since its indices hold only for the
    // inventory as it is now.
    const EquipmentSetOffer offer = equipment_set_offer(hero_id, set_slot);
    if (!offer.ok) return false;
    // Everything comes off first. A piece that belongs to the set is put back on below, and kinds
    // the set does not name stay empty.
    for (LootItem& piece : loot) {
        if (piece.held == hero_id) piece.held = "";
    }
    for (int64_t index : offer.indices) {
        LootItem& piece = loot[static_cast<std::size_t>(index)];
        piece.held = hero_id;
        _secure_loot(piece.uid);
    }
    _raise_loot_worn();
    _refresh_hp();
    return true;
}

}  // namespace qv::sim
