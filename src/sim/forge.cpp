// Raising a piece's grade: the forge lifts one of the two lowest grades for
// gold; synthesis fuses three equal free pieces into one of the next grade,
// singly, over the inventory, or over inventory and stash.
#include <algorithm>
#include <functional>

#include "sim/capped.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

// Anything that is neither blade nor guard ends up as ki_rate, an unknown kind included, so
// forge_effect_preview tests _is_kind before calling this.
std::string stat_of_kind(std::string_view kind) {
    if (kind == "blade") return "damage";
    if (kind == "guard") return "hp_max";
    return "ki_rate";
}

}  // namespace

// ---- Forge ---------------------------------------------------------------------------------

std::optional<ForgeOffer> SimCore::schmiede_angebot(int64_t index) const {
    if (!_in_range(loot, index)) return std::nullopt;
    const int64_t grade = loot[static_cast<std::size_t>(index)].grad;
    // Two limits apply: only grades 0 and 1 can be forged, and the top grade has nothing above it.
    // With five grades min(2, 4) admits 0 and 1; with two grades min(2, 1) admits only 0.
    if (grade < 0 || grade >= std::min<int64_t>(2, _grade_count() - 1)) return std::nullopt;
    ForgeOffer offer;
    const int64_t target = grade + 1;
    offer.grad = target;
    offer.name = _grade_name(target);
    offer.bonus = _grade_bonus(target);
    offer.liga = target - 1;
    // A locked offer is still returned with its price and league, so a caller can show it;
    // schmiede_loot does the refusing. Grade 0 needs league 0, grade 1 needs league 1.
    offer.unlocked = league >= offer.liga;
    // The price grows with the square of the target grade and with the league, which counts as at
    // least the target. With a base of 10, league 3 and target 2 it is 10 * 4 * 2 * 2 = 160.
    offer.preis = sat_mul(sat_mul(sat_mul(d.bi(bal::INVENTORY_FORGE_COST_BASE), std::max(league + 1, target)), target),
                          target);
    return offer;
}

std::optional<ForgeEffectPreview> SimCore::forge_effect_preview(int64_t index) const {
    const std::optional<ForgeOffer> offer = schmiede_angebot(index);
    if (!offer) return std::nullopt;
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    // Only a worn piece has an effect to show, because the values are computed for the hero named
    // in held.
    if (piece.held.empty() || !_is_kind(piece.art)) return std::nullopt;
    const HeroRecord* wearer = _find_hero(piece.held);
    if (wearer == nullptr) return std::nullopt;

    // The change is tried on a copy of the whole list, since the hero functions take a list to
    // evaluate. Only grade and bonus differ, so the gap between before and after is the forge's
    // effect alone.
    ItemList trial = loot;
    trial[static_cast<std::size_t>(index)].grad = offer->grad;
    trial[static_cast<std::size_t>(index)].bonus = offer->bonus;
    ForgeEffectPreview p;
    p.name = wearer->name;
    p.stat = stat_of_kind(piece.art);
    // The branches must stay in step with stat_of_kind, or the preview would label one stat with
    // another's numbers.
    auto value = [&](const ItemList& items) {
        if (piece.art == "blade") return hero_damage(*wearer, &items);
        if (piece.art == "guard") return hero_hp_max(*wearer, &items);
        return hero_ki_rate(*wearer, &items);
    };
    p.before = value(loot);
    p.after = value(trial);
    return p;
}

// The offer is worked out afresh here, and expected_grade ties the command to the piece the caller
// saw. Repeating a command that lifted grade 0 to 1 still passes 0 and is refused, so it doesn't
// pay twice. Every refusal comes before gold is spent.
bool SimCore::schmiede_loot(int64_t index, int64_t expected_grade) {
    const std::optional<ForgeOffer> offer = schmiede_angebot(index);
    if (!offer || loot[static_cast<std::size_t>(index)].grad != expected_grade) return false;
    if (league < offer->liga || gold < offer->preis) return false;
    _spend_gold(offer->preis);
    LootItem& piece = loot[static_cast<std::size_t>(index)];
    _secure_loot(piece.uid);
    piece.grad = offer->grad;
    piece.bonus = offer->bonus;
    _refresh_hp();
    sig().gold_changed.emit(gold, -offer->preis);
    return true;
}

// ---- Synthesis ------------------------------------------------------------------------------------

SimCore::ItemIndices SimCore::_synthese_passend(const ItemList& list, const std::string& kind, int64_t grade) const {
    ItemIndices out;
    // Positions come out in ascending order; the bulk synthesis relies on that when it erases from
    // the back.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const LootItem& p = list[i];
        if (p.held.empty() && !p.locked && p.art == kind && p.grad == grade) out.push_back(static_cast<int64_t>(i));
    }
    return out;
}

// Counts pieces, not fusions: a result of 7 allows two fusions and leaves one piece over.
int64_t SimCore::synthese_bereit(const std::string& kind, int64_t grade, bool include_stash) const {
    int64_t n = static_cast<int64_t>(_synthese_passend(loot, kind, grade).size());
    if (include_stash) n += static_cast<int64_t>(_synthese_passend(stash, kind, grade).size());
    return n;
}

// An offer is made even when fewer than three pieces match, so callers must look at count. Unlike
// the forge, synthesis works for every grade below the top one.
std::optional<SynthesisOffer> SimCore::synthese_angebot(int64_t index) const {
    if (!_in_range(loot, index)) return std::nullopt;
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    if (piece.locked || !piece.held.empty() || !_is_kind(piece.art)) return std::nullopt;
    if (piece.grad < 0 || piece.grad >= _grade_count() - 1) return std::nullopt;

    const ItemIndices fusable = _synthese_passend(loot, piece.art, piece.grad);
    SynthesisOffer offer;
    offer.art = piece.art;
    offer.grad = piece.grad;
    offer.count = static_cast<int64_t>(fusable.size());
    offer.indices.assign(fusable.begin(), fusable.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, fusable.size())));
    // The chosen piece must be part of its own offer. With matches 1, 4, 6, 9 and index 9, the
    // first three are 1, 4, 6 and the last gives way: 1, 4, 9. The list is never empty here,
    // because the piece itself passes the same filter.
    if (std::find(offer.indices.begin(), offer.indices.end(), index) == offer.indices.end()) offer.indices.back() = index;
    offer.ziel_grad = piece.grad + 1;
    offer.name = _grade_name(offer.ziel_grad);
    offer.bonus = _grade_bonus(offer.ziel_grad);
    return offer;
}

bool SimCore::synthetisiere_loot(const std::vector<int64_t>& indices, const std::string& expected_kind,
                                 int64_t expected_grade) {
    if (indices.size() != 3 || !_is_kind(expected_kind)) return false;
    if (expected_grade < 0 || expected_grade >= _grade_count() - 1) return false;
    std::vector<const LootItem*> pieces;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int64_t index = indices[k];
        if (!_in_range(loot, index)) return false;
        // A repeated position such as 4, 4, 7 is refused; otherwise one piece would count twice.
        if (std::find(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(k), index) !=
            indices.begin() + static_cast<std::ptrdiff_t>(k)) {
            return false;
        }
        const LootItem& p = loot[static_cast<std::size_t>(index)];
        if (p.locked || !p.held.empty() || p.art != expected_kind || p.grad != expected_grade) return false;
        // These pointers point into loot and hold only until its first erase, so both calls that
        // take them come before the loop below.
        pieces.push_back(&p);
    }
    if (_steine_ueberlauf(pieces)) return false;

    const int64_t unseen_before = unseen_loot();
    _steine_zurueck(pieces);
    std::vector<int64_t> order = indices;
    // Erasing from the highest position down keeps the remaining ones valid: removing 2 before 7
    // would shift the piece at 7 to 6.
    std::sort(order.begin(), order.end(), std::greater<>());
    for (int64_t index : order) {
        _secure_loot(loot[static_cast<std::size_t>(index)].uid);
        loot.erase(loot.begin() + index);
    }
    const int64_t target = expected_grade + 1;
    LootItem fused = _new_piece(expected_kind, target, _grade_bonus(target));
    fused.seen = false;
    loot.push_back(std::move(fused));
    _refresh_hp();
    _emit_loot_seen_changed(unseen_before);
    return true;
}

int64_t SimCore::synthetisiere_alle(const std::string& kind, int64_t grade, bool include_stash) {
    if (include_stash) return _synthetisiere_alle_mit_lager(kind, grade);
    int64_t fusions = 0;
    for (;;) {
        // Searched anew each round because every fusion shifts positions. The result has the next
        // grade and never matches again, so the loop ends.
        const ItemIndices fusable = _synthese_passend(loot, kind, grade);
        if (fusable.size() < 3) break;
        if (!synthetisiere_loot({fusable[0], fusable[1], fusable[2]}, kind, grade)) break;
        fusions += 1;
    }
    return fusions;
}

int64_t SimCore::_synthetisiere_alle_mit_lager(const std::string& kind, int64_t grade) {
    if (!_is_kind(kind) || grade < 0 || grade >= _grade_count() - 1) return 0;
    const int64_t unseen_before = unseen_loot();
    int64_t fusions = 0;
    for (;;) {
        // Inventory pieces are used first and the stash fills the gap. With 2 in the inventory and
        // 5 in the stash, the rounds take 2+1 and 0+3, leaving one.
        ItemIndices from_loot = _synthese_passend(loot, kind, grade);
        if (from_loot.size() > 3) from_loot.resize(3);
        ItemIndices from_stash = _synthese_passend(stash, kind, grade);
        if (from_stash.size() > 3 - from_loot.size()) from_stash.resize(3 - from_loot.size());
        if (from_loot.size() + from_stash.size() < 3) break;

        std::vector<const LootItem*> pieces;
        for (int64_t i : from_loot) pieces.push_back(&loot[static_cast<std::size_t>(i)]);
        for (int64_t i : from_stash) pieces.push_back(&stash[static_cast<std::size_t>(i)]);
        // Stopping here keeps the fusions already made, and they are still announced after the
        // loop.
        if (_steine_ueberlauf(pieces)) break;
        _steine_zurueck(pieces);
        for (auto it = from_stash.rbegin(); it != from_stash.rend(); ++it) {
            _secure_loot(stash[static_cast<std::size_t>(*it)].uid);
            stash.erase(stash.begin() + *it);
        }
        for (auto it = from_loot.rbegin(); it != from_loot.rend(); ++it) {
            _secure_loot(loot[static_cast<std::size_t>(*it)].uid);
            loot.erase(loot.begin() + *it);
        }

        LootItem fused = _new_piece(kind, grade + 1, _grade_bonus(grade + 1));
        // Asked after the erasures, so places just freed count. The stash gets the piece only when
        // the inventory has no room and the stash does; if neither has, it goes to the inventory.
        if (_inventar_frei() || !_lager_frei()) {
            fused.seen = false;
            loot.push_back(std::move(fused));
        } else {
            // unseen_loot counts the inventory alone, so a piece put in the stash is marked seen.
            fused.seen = true;
            stash.push_back(std::move(fused));
        }
        fusions += 1;
    }
    // One refresh and at most one signal cover the whole run, measured against the count from
    // before the first fusion.
    if (fusions > 0) {
        _refresh_hp();
        _emit_loot_seen_changed(unseen_before);
    }
    return fusions;
}

}  // namespace qv::sim
