// Equipment pieces: the grade table and the grade roll, the affix pool with
// the affix roll and the valid-affix filter, and what a worn piece gives its
// wearer (the worn-item multiplier and the affix-and-gem bonus).
#include <algorithm>
#include <cassert>
#include <cmath>

#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {


const Json& affix_section(const DataTables& d) { return jr::object_or_empty(d.inventory(), "affixes"); }

// Grade factor of the grade roll: later leagues shift the odds upwards.
constexpr double LEAGUE_GRADE_SHIFT = 0.16;

bool affix_in_bounds(const Affix& a, const AffixDef* def, double grades) {
    if (def == nullptr || !std::isfinite(a.value)) return false;
    const double bound = std::fabs(def->per_grade) * grades + 0.0001;
    return !(std::fabs(a.value) > bound);
}

// Whether the piece's affix k counts (what affixe_von keeps: a record of the
// pool names it, its value is finite and within the bound, and no earlier
// affix of the same id counts), given its pool entry def (nullptr for none).
// Allocates nothing, since the stats ask this on every tick.
bool affix_counts(const AffixDef* def, const std::vector<Affix>& affixes, std::size_t k, double grades) {
    const Affix& a = affixes[k];
    if (!affix_in_bounds(a, def, grades)) return false;
    for (std::size_t j = 0; j < k; ++j) {
        if (affixes[j].id == a.id && affix_in_bounds(affixes[j], def, grades)) return false;
    }
    return true;
}

// The pool entry of affix k when it counts; nullptr otherwise.
const AffixDef* counted_affix(const DataTables& d, const std::vector<Affix>& affixes, std::size_t k,
                              double grades) {
    const AffixDef* def = d.affix_def(affixes[k].id);
    return affix_counts(def, affixes, k, grades) ? def : nullptr;
}

double grade_bound_count(const DataTables& d) { return static_cast<double>(std::max<int64_t>(1, d.grade_count())); }

}  // namespace

// ---- Grades -----------------------------------------------------------------------------------

double SimCore::_grade_bonus(int64_t grade) const {
    const GradeDef* def = d.grade_def(grade);
    return def != nullptr ? def->bonus : 0.06;
}

std::string SimCore::_grade_name(int64_t grade) const {
    const GradeDef* def = d.grade_def(grade);
    return def != nullptr ? def->name : "";
}

int64_t SimCore::_wuerfle_grad() {
    const std::vector<GradeDef>& grades = d.grade_defs();
    if (grades.empty()) return 0;
    const double shift = 1.0 + LEAGUE_GRADE_SHIFT * static_cast<double>(league);
    std::vector<double> weights;
    double total = 0.0;
    for (std::size_t i = 0; i < grades.size(); ++i) {
        const double w = grades[i].weight * det_pow(shift, static_cast<double>(i));
        weights.push_back(w);
        total += w;
    }
    double rest = rng.randf() * total;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        rest -= weights[i];
        if (rest <= 0.0) return static_cast<int64_t>(i);
    }
    return static_cast<int64_t>(grades.size()) - 1;
}

// ---- Kinds ----------------------------------------------------------------------------------------

bool SimCore::_is_kind(std::string_view kind) {
    return std::find(ARTEN.begin(), ARTEN.end(), kind) != ARTEN.end();
}

std::string SimCore::_kind_word(std::string_view kind) {
    if (kind == "blade") return "Blade";
    if (kind == "guard") return "Guard";
    if (kind == "ki") return "Ki";
    return "";
}

std::string SimCore::_kind_charm_word(std::string_view kind) {
    if (kind == "ki") return "Charm";
    return _kind_word(kind);
}

// ---- Affixes -----------------------------------------------------------------------------------------

const Json& SimCore::_affix_pool() const {
    return jr::object_or_empty(affix_section(d), "pool");
}

std::vector<Affix> SimCore::_wuerfle_affixe(int64_t grade) {
    std::vector<Affix> out;
    const int64_t wanted = d.affix_count(grade);
    if (wanted <= 0) return out;

    std::vector<const AffixDef*> pool;
    for (const AffixDef& def : d.affix_defs()) pool.push_back(&def);
    std::sort(pool.begin(), pool.end(), [](const AffixDef* a, const AffixDef* b) { return a->id < b->id; });
    const int64_t n = std::min<int64_t>(wanted, static_cast<int64_t>(pool.size()));
    for (int64_t k = 0; k < n; ++k) {
        const uint32_t at = rng.pick(static_cast<uint32_t>(pool.size()));
        const AffixDef* def = pool[at];
        pool.erase(pool.begin() + at);
        out.push_back(Affix{def->id, def->per_grade * static_cast<double>(grade + 1)});
    }
    return out;
}

std::vector<Affix> SimCore::affixe_von(const LootItem& piece) const {
    std::vector<Affix> out;
    const double grades = grade_bound_count(d);
    for (std::size_t k = 0; k < piece.affixes.size(); ++k) {
        if (counted_affix(d, piece.affixes, k, grades) != nullptr) out.push_back(piece.affixes[k]);
    }
    return out;
}

// ---- Pieces -----------------------------------------------------------------------------------------------

LootItem SimCore::_new_piece(const std::string& kind, int64_t grade, double bonus) {
    LootItem piece;
    piece.uid = _allocate_loot_uid();
    piece.art = kind;
    piece.grad = grade;
    piece.bonus = bonus;
    piece.affixes = _wuerfle_affixe(grade);
    piece.held = "";
    piece.locked = false;
    piece.seen = true;
    return piece;
}

LootItem* SimCore::_piece_as_expected(int64_t index, const std::string& expected_uid) {
    if (!_in_range(loot, index) || !_valid_loot_uid(expected_uid)) return nullptr;
    LootItem& piece = loot[static_cast<std::size_t>(index)];
    return piece.uid == expected_uid ? &piece : nullptr;
}

// ---- What worn pieces give ---------------------------------------------------------------------------

const std::vector<uint32_t>* SimCore::_worn_indices(const HeroRecord& hero) const {
    SlotFacts* f = _slot_facts(hero);
    if (f == nullptr) return nullptr;
    std::vector<std::vector<uint32_t>>& by_slot = _memo.tick.worn;
    const auto slot = static_cast<std::size_t>(&hero - party.data());
    if (by_slot.size() <= slot) by_slot.resize(party.size());
    std::vector<uint32_t>& worn = by_slot[slot];
    const auto read = [&](std::vector<uint32_t>& out) {
        out.clear();
        for (std::size_t i = 0; i < loot.size(); ++i) {
            if (loot[i].held == hero.hero_id) out.push_back(static_cast<uint32_t>(i));
        }
    };
    if (!f->worn_known) {
        read(worn);
        f->worn_known = true;
    }
#ifndef NDEBUG
    std::vector<uint32_t> fresh;
    read(fresh);
    assert(fresh == worn && "stale worn pieces");
#endif
    return &worn;
}

// Inside a tick the party's pieces come from the slot facts: the stats ask
// for them several times a step, and comparing every piece's holder is most
// of that.
template <class Fn>
void SimCore::_each_worn(const HeroRecord& hero, const ItemList* items, Fn&& fn) const {
    if (const std::vector<uint32_t>* worn = items == nullptr ? _worn_indices(hero) : nullptr) {
        for (const uint32_t i : *worn) {
            if (!fn(loot[i])) return;
        }
        return;
    }
    for (const LootItem& piece : items != nullptr ? *items : loot) {
        if (piece.held == hero.hero_id && !fn(piece)) return;
    }
}

double SimCore::_loot_mult(const HeroRecord& hero, std::string_view kind, const ItemList* items) const {
    if (hero.hero_id.empty()) return 1.0;
    double mult = 1.0;
    _each_worn(hero, items, [&](const LootItem& piece) {
        if (piece.art != kind) return true;
        mult = 1.0 + piece.bonus;
        return false;
    });
    return mult;
}

// What one worn piece adds to the stat: its counted affixes, then its gems.
void SimCore::_add_piece_bonus(const LootItem& piece, std::string_view stat, double grades, double& sum) const {
    for (std::size_t k = 0; k < piece.affixes.size(); ++k) {
        // An affix of another stat adds nothing whether it counts or not: the
        // cheap stat test first, the count test (bounds, earlier duplicates) after.
        const AffixDef* def = d.affix_def(piece.affixes[k].id);
        if (def == nullptr || def->stat != stat) continue;
        if (affix_counts(def, piece.affixes, k, grades)) sum += piece.affixes[k].value;
    }
    if (!piece.gems) return;  // no gems: steine_von is empty
    for (const std::string& gem : steine_von(piece)) {
        const GemDef* def = _gem(gem);
        if (def && def->stat == stat) sum += def->value;
    }
}

double SimCore::_affix_bonus(const HeroRecord& hero, std::string_view stat, const ItemList* items) const {
    if (hero.hero_id.empty()) return 0.0;
    const double grades = grade_bound_count(d);
    double sum = 0.0;
    _each_worn(hero, items, [&](const LootItem& piece) {
        _add_piece_bonus(piece, stat, grades, sum);
        return true;
    });
    return sum;
}

// The multiplier is the first worn piece of the kind, as in _loot_mult; the
// bonus sums in the pieces' order, as in _affix_bonus.
SimCore::WornParts SimCore::_worn_parts(const HeroRecord& hero, std::string_view kind, std::string_view stat,
                                        const ItemList* items) const {
    WornParts out;
    if (hero.hero_id.empty()) return out;
    const double grades = grade_bound_count(d);
    bool kind_found = false;
    _each_worn(hero, items, [&](const LootItem& piece) {
        if (!kind_found && piece.art == kind) {
            out.mult = 1.0 + piece.bonus;
            kind_found = true;
        }
        _add_piece_bonus(piece, stat, grades, out.bonus);
        return true;
    });
    return out;
}

}  // namespace qv::sim
