// Putting pieces on heroes and taking them off, the equip preview, and the
// new-loot count (inventory pieces the player has not looked at yet).
#include <algorithm>
#include <cmath>
#include <set>

#include "sim/sim_core.h"

namespace qv::sim {

// An empty string means the piece may be put on; otherwise it is the reason for the refusal. The
// index is checked first because the later tests read the piece. A piece worn by another hero has
// to be taken off before it can change hands.
std::string SimCore::_equip_grund(int64_t index, const std::string& hero_id) const {
    if (!_in_range(loot, index)) return "invalid item";
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    if (!_is_kind(piece.art)) return "invalid item";
    if (!piece.held.empty()) return piece.held == hero_id ? "already worn" : "worn by another hero";
    if (_find_hero(hero_id) == nullptr) return "hero unavailable";
    return "";
}

// Keeps the rule of one piece per kind and hero by releasing whatever the hero wore of the same
// kind. It works on the list it is given, so the preview can run it on a copy. The index is not
// checked here; callers go through _equip_grund first.
void SimCore::_set_loot_owner(ItemList& items, int64_t index, const std::string& hero_id) const {
    LootItem& piece = items[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < items.size(); ++i) {
        LootItem& other = items[i];
        if (static_cast<int64_t>(i) != index && other.art == piece.art && other.held == hero_id) other.held = "";
    }
    piece.held = hero_id;
}

// Counts distinct wearers, so three pieces on two heroes make 2. loot_worn is a high-water mark:
// taking pieces off does not lower it.
void SimCore::_raise_loot_worn() {
    std::set<std::string> wearers;
    for (const LootItem& piece : loot) {
        if (!piece.held.empty()) wearers.insert(piece.held);
    }
    loot_worn = std::max(loot_worn, static_cast<int64_t>(wearers.size()));
}

bool SimCore::lege_loot_an(int64_t index, const std::string& hero_id) {
    if (!_equip_grund(index, hero_id).empty()) return false;
    _set_loot_owner(loot, index, hero_id);
    _secure_loot(loot[static_cast<std::size_t>(index)].uid);
    _raise_loot_worn();
    _refresh_hp();
    return true;
}

bool SimCore::lege_loot_ab(int64_t index) {
    if (!_in_range(loot, index) || loot[static_cast<std::size_t>(index)].held.empty()) return false;
    loot[static_cast<std::size_t>(index)].held = "";
    _refresh_hp();
    return true;
}

EquipPreview SimCore::equip_preview(int64_t index, const std::string& hero_id) const {
    EquipPreview p;
    p.grund = _equip_grund(index, hero_id);
    p.ok = p.grund.empty();
    if (!p.ok) return p;

    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    // Finds the piece that would be displaced. The chosen piece cannot match itself, since
    // _equip_grund has already refused a worn one.
    for (const LootItem& other : loot) {
        if (other.art == piece.art && other.held == hero_id) {
            p.verliert = _grade_name(other.grad) + " " + _kind_charm_word(other.art);
            break;
        }
    }
    // The swap is made on a copy, and the hero's values are computed against both lists; loot
    // itself stays untouched.
    ItemList trial = loot;
    _set_loot_owner(trial, index, hero_id);

    // Never null here, because _equip_grund refuses an unknown hero.
    const HeroRecord& hero = *_find_hero(hero_id);
    const std::string own = piece.art == "blade" ? "damage" : piece.art == "guard" ? "hp_max" : "ki_rate";
    const std::pair<double, double> values[] = {
        {hero_damage(hero), hero_damage(hero, &trial)},
        {hero_hp_max(hero), hero_hp_max(hero, &trial)},
        {hero_ki_rate(hero), hero_ki_rate(hero, &trial)},
    };
    // Must stay in the same order as the value pairs above, as both are read with the same index.
    const char* keys[] = {"damage", "hp_max", "ki_rate"};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto [before, after] = values[k];
        // Hides changes too small to matter: at a value of 500 the limit is 0.005, and near zero
        // it stays at 0.00001. The stat tied to the piece's own kind is listed even when it does
        // not change.
        const double tolerance = std::max(0.00001, 0.00001 * std::fabs(before));
        if (keys[k] == own || std::fabs(after - before) >= tolerance) {
            p.vorher[keys[k]] = before;
            p.nachher[keys[k]] = after;
        }
    }
    return p;
}

std::vector<std::string> SimCore::_getragene_arten(const std::string& hero_id) const {
    std::vector<std::string> kinds;
    // Unworn pieces have an empty held, so without this check an empty id would match all of them.
    if (hero_id.empty()) return kinds;
    for (std::string_view kind : ARTEN) {
        const bool worn = std::any_of(loot.begin(), loot.end(),
                                      [&](const LootItem& p) { return p.art == kind && p.held == hero_id; });
        if (worn) kinds.emplace_back(kind);
    }
    return kinds;
}

// ---- New-loot count ---------------------------------------------------------------------------

bool SimCore::mark_loot_seen() {
    // Counted before the flags change, so that the signal goes out only if something was still
    // unseen.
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
    // Silent while _holt_nach is set, and when the count ends where it began.
    if (now != previous && !_holt_nach) sig().loot_seen_changed.emit(now);
}

}  // namespace qv::sim
