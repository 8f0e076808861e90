// The Tamahagane side of the workshop: converting a piece to another kind,
// engravings (gold for the party, experience for the wearer) and the
// inscriptions of ancient pieces (power strikes, critical hits, salvage
// yield), with the bonuses worn pieces give through them.
#include <algorithm>
#include <cmath>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {

// ---- Conversion ---------------------------------------------------------------------------------

int64_t SimCore::wandel_kosten(int64_t index) const {
    // An index outside the loot costs 0 here. wandel_grund tests the range before it asks for the
    // cost, so that 0 never passes there as a free conversion.
    if (!_in_range(loot, index)) return 0;
    // The price grows with the grade and is never below 1. With a setting of 5, a piece of grad 0
    // costs 5 and one of grad 2 costs 5 * 3 = 15; a setting of 0 still costs 1.
    return std::max<int64_t>(
        1, sat_mul(d.bi(bal::INVENTORY_CONVERT_SHARDS), sat_add(loot[static_cast<std::size_t>(index)].grad, 1)));
}

// Gives the first reason against a conversion, or an empty text when there is none. The range
// check must stay first, because the reference below indexes the loot directly.
std::string SimCore::wandel_grund(int64_t index, const std::string& target_kind) const {
    if (!_in_range(loot, index)) return "invalid item";
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    if (!_is_kind(target_kind)) return "unknown type";
    if (piece.art == target_kind) return "same type";
    if (!piece.held.empty()) return "assigned";
    if (piece.locked) return "protected";
    if (tamahagane < wandel_kosten(index)) return "not enough tamahagane";
    return "";
}

// The refusal check comes before the payment and the payment before the change, so a call that
// returns false at either check has not touched the piece's kind.
bool SimCore::wandle_loot(int64_t index, const std::string& expected_uid, const std::string& target_kind) {
    if (!convert_refusal(index, expected_uid, target_kind).empty()) return false;
    if (!_spend_tamahagane(wandel_kosten(index))) return false;
    LootItem& piece = loot[static_cast<std::size_t>(index)];
    _secure_loot(piece.uid);
    // Copied before the overwrite, because the note names both the old and the new kind.
    const std::string old_kind = piece.art;
    piece.art = target_kind;
    note("Converted %s %s to %s",
         StateJson::array({_grade_name(piece.grad), _kind_word(old_kind), _kind_word(target_kind)}));
    return true;
}

// ---- Engravings -------------------------------------------------------------------------------------

std::vector<EngravingDef> SimCore::engraving_catalog() const { return d.engraving_defs(); }

// An engraving id that the catalogue does not know reads as none, so such a piece gives no bonus.
std::string SimCore::gravur_von(const LootItem& piece) const {
    if (!piece.engraving) return "";
    return d.engraving_def(*piece.engraving) != nullptr ? *piece.engraving : "";
}

int64_t SimCore::gravur_kosten(int64_t index, const std::string& engraving_id) const {
    if (!_in_range(loot, index)) return 0;
    const EngravingDef* e = d.engraving_def(engraving_id);
    if (e == nullptr) return 0;
    // The catalogue holds the price as a real. Its fraction is cut before the grade multiplies it:
    // 12.5 at grad 3 gives 12 * 4 = 48. A value that cannot be converted counts as 0, which the
    // minimum then lifts to 1.
    const int64_t base = checked_trunc(e->shards, COMMAND_INT_BOUND).value_or(0);
    return std::max<int64_t>(1, sat_mul(base, sat_add(loot[static_cast<std::size_t>(index)].grad, 1)));
}

std::string SimCore::gravur_grund(int64_t index, const std::string& engraving_id) const {
    if (!_in_range(loot, index)) return "invalid item";
    if (d.engraving_def(engraving_id) == nullptr) return "unknown engraving";
    // Only the same engraving is refused; a different one may replace what the piece carries.
    // Unlike wandel_grund, this check does not ask whether the piece is worn or locked.
    if (gravur_von(loot[static_cast<std::size_t>(index)]) == engraving_id) return "same engraving";
    if (tamahagane < gravur_kosten(index, engraving_id)) return "not enough tamahagane";
    return "";
}

bool SimCore::graviere_loot(int64_t index, const std::string& expected_uid, const std::string& engraving_id) {
    if (!engrave_refusal(index, expected_uid, engraving_id).empty()) return false;
    if (!_spend_tamahagane(gravur_kosten(index, engraving_id))) return false;
    LootItem& piece = loot[static_cast<std::size_t>(index)];
    _secure_loot(piece.uid);
    piece.engraving = engraving_id;
    note("Engraved %s %s", StateJson::array({_grade_name(piece.grad), _kind_word(piece.art)}));
    return true;
}

double SimCore::_gravur_bonus(std::string_view stat, std::string_view hero_id) const {
    // Without a hero the party's wearers count, with one only that hero.
    std::vector<std::string> wearers;
    // An id that _find_hero does not know leaves the wearers empty, and the sum then stays 0.
    if (hero_id.empty()) {
        for (const HeroRecord& h : party) wearers.push_back(h.hero_id);
    } else if (_find_hero(hero_id) != nullptr) {
        wearers.emplace_back(hero_id);
    }
    double sum = 0.0;
    for (const LootItem& piece : loot) {
        if (piece.held.empty() || std::find(wearers.begin(), wearers.end(), piece.held) == wearers.end()) continue;
        const std::string id = gravur_von(piece);
        if (id.empty()) continue;
        const EngravingDef* e = d.engraving_def(id);
        if (e != nullptr && e->stat == stat) sum += e->value;
    }
    // Matching pieces add up before the cap applies: 0.10 and 0.15 under a cap of 0.20 give 0.20,
    // not 0.25.
    return clamp_low_wins(sum, 0.0, d.b(bal::INVENTORY_ENGRAVING_BONUS_CAP));
}

// Gold sums the engravings worn by the whole party, while experience counts only what this hero
// wears.
EngravingBonuses SimCore::hero_engraving_bonuses(const std::string& hero_id) const {
    return EngravingBonuses{_gravur_bonus("gold_mult"), _gravur_bonus("xp_mult", hero_id)};
}

// ---- Inscriptions ----------------------------------------------------------------------------------

std::vector<InscriptionDef> SimCore::inscription_catalog() const { return d.inscription_defs(); }

bool SimCore::_ist_uralt(const LootItem& piece) const { return piece.grad >= d.bi(bal::INVENTORY_INSCRIPTIONS_MIN_GRADE); }

// The grade is tested on each read, so an inscription on a piece below the minimum grade reads as
// none although its id stays stored.
std::string SimCore::inschrift_von(const LootItem& piece) const {
    if (!piece.inscription || !_ist_uralt(piece)) return "";
    return d.inscription_def(*piece.inscription) != nullptr ? *piece.inscription : "";
}

int64_t SimCore::inschrift_kosten(int64_t index, const std::string& inscription_id) const {
    if (!_in_range(loot, index)) return 0;
    const InscriptionDef* e = d.inscription_def(inscription_id);
    // The grade does not enter this price, unlike conversion and engraving; the shards are already
    // whole in the catalogue entry.
    return e != nullptr ? std::max<int64_t>(1, e->shards) : 0;
}

std::string SimCore::inschrift_grund(int64_t index, const std::string& inscription_id) const {
    if (!_in_range(loot, index)) return "invalid item";
    const LootItem& piece = loot[static_cast<std::size_t>(index)];
    // Asked before the catalogue, so a piece below the minimum grade reports "not ancient" even
    // when the inscription id is unknown too.
    if (!_ist_uralt(piece)) return "not ancient";
    if (d.inscription_def(inscription_id) == nullptr) return "unknown inscription";
    if (inschrift_von(piece) == inscription_id) return "same inscription";
    if (tamahagane < inschrift_kosten(index, inscription_id)) return "not enough tamahagane";
    return "";
}

bool SimCore::schreibe_inschrift(int64_t index, const std::string& expected_uid, const std::string& inscription_id) {
    if (!inscribe_refusal(index, expected_uid, inscription_id).empty()) return false;
    if (!_spend_tamahagane(inschrift_kosten(index, inscription_id))) return false;
    LootItem& piece = loot[static_cast<std::size_t>(index)];
    _secure_loot(piece.uid);
    piece.inscription = inscription_id;
    note("Inscribed %s %s", StateJson::array({_grade_name(piece.grad), _kind_word(piece.art)}));
    return true;
}

double SimCore::_inschrift_bonus(std::string_view stat, std::string_view hero_id) const {
    // With a hero given, only that wearer counts; without one, membership in the party decides, so
    // pieces held by someone outside it add nothing.
    auto counts = [&](const std::string& wearer) {
        if (!hero_id.empty()) return wearer == hero_id;
        return std::any_of(party.begin(), party.end(), [&](const HeroRecord& h) { return h.hero_id == wearer; });
    };
    double sum = 0.0;
    double cap = 0.0;
    bool matched = false;
    for (const LootItem& piece : loot) {
        if (!piece.inscription || piece.inscription->empty() || piece.held.empty() || !counts(piece.held)) continue;
        const std::string id = inschrift_von(piece);
        if (id.empty()) continue;
        const InscriptionDef* e = d.inscription_def(id);
        if (e == nullptr || e->stat != stat) continue;
        sum += e->value;
        cap = e->cap;  // the last matching piece's cap applies
        matched = true;
    }
    // The cap comes from the catalogue entry, so it is known only after a match. Two pieces of 0.2
    // each with a cap of 0.3 give 0.3.
    return matched ? clamp_low_wins(sum, 0.0, cap) : 0.0;
}

}  // namespace qv::sim
