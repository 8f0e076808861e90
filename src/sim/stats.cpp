// Hero and party stats: every number a hero fights with is derived from the
// record, the shared equipment and dojo, mastery, honour and the party.
// Factors are multiplied in the order written, left to right, so the bits of
// every result are part of the replay.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <deque>
#include <set>
#include <utility>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

// An id without an entry counts as level 0, so upgrades never bought add nothing to the sums
// below.
int64_t level_of(const std::map<std::string, int64_t>& levels, const std::string& id) {
    auto it = levels.find(id);
    return it == levels.end() ? 0 : it->second;
}

struct RankBonus {
    std::string id;
    std::string effect;
    double per_rank = 0.0;
};

// Keeps the iteration order of the data, which is also the order in which the bonuses are later
// added. A missing effect becomes an empty text and a missing per_rank 0.0.
std::vector<RankBonus> rank_bonuses(const Json& defs) {
    std::vector<RankBonus> out;
    for (auto it = defs.begin(); it != defs.end(); ++it) {
        out.push_back({it.key(), jr::text_or(*it, "effect", ""), jr::num_or(*it, "per_rank", 0.0)});
    }
    return out;
}

}  // namespace

// The balance data the stats need, already parsed, for one data generation. The mutable members
// are memos that const queries fill. _fd_rebuild replaces the whole object, so none of them
// outlives its generation.
struct SimCore::FightData {
    uint64_t generation = 0;
    std::vector<RankBonus> mastery_nodes;
    std::vector<RankBonus> element_branches;
    struct Synergy {
        std::string branch;
        double bonus = 0.0;
        std::string effect;
    };
    // Each entry carries the effect of its branch, so a query needs no second look-up.
    std::vector<Synergy> synergies;  // entries naming a known branch, in data order
    int64_t synergy_heroes = 1;
    int64_t synergy_rank = 1;
    std::map<std::string, double, std::less<>> dojo_per_level;
    std::vector<std::string> slot_ids;
    std::vector<double> class_synergy;
    mutable int64_t honor_for = -1;  // honour of the two memos below; -1 = none yet
    mutable double honor_mult = 1.0;
    mutable double foe_scale = 1.0;

    // The tier of every slot of slot_ids (same order) and the harmony band
    // for the equipment levels they were read for. Rebuilt whenever the
    // levels differ from those, so the answers are those of reading anew.
    struct EquipmentView {
        bool built = false;
        std::map<std::string, int64_t> levels;
        // Runs parallel to slot_ids: tier_value finds the slot's position there and uses the same
        // index here.
        std::vector<const EquipmentTier*> tiers;
        int64_t band = 0;
    };
    mutable EquipmentView equipment_view;
    // The slot's tier value in the view, fallback for a slot without tiers.
    double tier_value(const EquipmentView& view, std::string_view slot, double fallback) const {
        for (std::size_t i = 0; i < slot_ids.size(); ++i) {
            if (slot_ids[i] != slot) continue;
            const EquipmentTier& t = *view.tiers[i];
            // A tier that is not present counts like an unknown slot and gives the caller's
            // fallback.
            return t.present ? t.value : fallback;
        }
        return fallback;
    }
    // Inside a tick the view is compared with the levels once per stat
    // serial (the levels change only by commands and loads, which move it);
    // `t` is the tick's facts, nullptr outside a tick.
    const EquipmentView& equipment(const DataTables& d, const std::map<std::string, int64_t>& levels,
                                   TickFacts* t = nullptr) const {
        EquipmentView& v = equipment_view;
        // The first call for a set of tick facts compares the level maps and sets the mark. Later
        // calls skip that comparison until _facts clears the mark on a new serial or generation.
        if (t != nullptr && t->equipment_known) {
            assert(v.built && v.levels == levels && "stale equipment view");
            return v;
        }
        if (t != nullptr) t->equipment_known = true;
        if (v.built && v.levels == levels) return v;
        v.levels = levels;
        v.tiers.clear();
        // The band is the lowest material index over all slots, so one weak slot holds it down: 2,
        // 1 and 3 give 1. The large start value loses to the first real index, and without slots
        // the band is 0.
        v.band = slot_ids.empty() ? 0 : INT64_MAX;
        for (const std::string& slot : slot_ids) {
            const EquipmentTier& t = d.tier(slot, level_of(levels, slot));
            v.tiers.push_back(&t);
            v.band = std::min(v.band, t.material_index);
        }
        v.built = true;
        return v;
    }

    // What the stats read of a class record ("hp_mult", "damage_mult",
    // "attack_cooldown", "ranged", "taunt" with the stats' defaults), by class
    // id; the class data never change after loading. A deque keeps references
    // stable.
    struct ClassStats {
        std::string id;
        double hp_mult = 1.0;
        double damage_mult = 1.0;
        double attack_cooldown = 0.8;
        bool ranged = false;
        bool taunt = false;
    };
    mutable std::deque<ClassStats> classes;
    // Hints for the look-ups below, by the address of the key text (the same
    // hero records ask many times a tick). A hint is taken only when its
    // entry's id equals the key, so the answer is always the search's.
    template <class Value>
    struct Hints {
        struct Hint {
            const std::string* key_at = nullptr;
            const std::string* id = nullptr;  // the entry's own id
            const Value* value = nullptr;
        };
        std::array<Hint, 8> hints{};
        std::size_t next = 0;
        const Value* find(const std::string& key) const {
            for (const Hint& h : hints) {
                // The address alone proves nothing, since another text may now stand there. The
                // comparison reads the entry's own id, and key_at is only compared, never
                // followed, so a key that is gone does no harm.
                if (h.key_at == &key && *h.id == key) return h.value;
            }
            return nullptr;
        }
        void add(const std::string& key, const std::string& id, const Value& value) {
            // Works as a ring: once all 8 places are filled, the next hint replaces the oldest. A
            // lost hint costs only a new search.
            hints[next] = Hint{&key, &id, &value};
            next = (next + 1) % hints.size();
        }
    };
    mutable Hints<ClassStats> class_hints;
    const ClassStats& class_stats(const DataTables& d, const std::string& class_id) const {
        if (const ClassStats* hit = class_hints.find(class_id)) return *hit;
        const ClassStats& found = class_stats_search(d, class_id);
        class_hints.add(class_id, found.id, found);
        return found;
    }
    const ClassStats& class_stats_search(const DataTables& d, const std::string& class_id) const {
        for (const ClassStats& c : classes) {
            if (c.id == class_id) return c;
        }
        // Reached only for a class not asked before. Its values are parsed once and kept under the
        // id asked for.
        const Json& cls = d.hero_class(class_id);
        return classes.emplace_back(ClassStats{class_id, jr::num_or(cls, "hp_mult", 1.0), jr::num_or(cls, "damage_mult", 1.0),
                                               jr::num_or(cls, "attack_cooldown", 0.8), jr::flag_or(cls, "ranged", false),
                                               jr::flag_or(cls, "taunt", false)});
    }

    // Hero id -> the "favours" text of its definition (the hero data never
    // change after loading).
    mutable std::map<std::string, std::string, std::less<>> favours;
    mutable Hints<std::string> favour_hints;
    const std::string& favours_of(const DataTables& d, const std::string& hero_id) const {
        if (const std::string* hit = favour_hints.find(hero_id)) return *hit;
        auto it = favours.find(hero_id);
        // Map nodes stay in place when others are added, so the hints may keep pointers to the key
        // and the text.
        if (it == favours.end()) it = favours.emplace(hero_id, jr::text_or(d.hero_by_id(hero_id), "favours", "")).first;
        favour_hints.add(hero_id, it->first, it->second);
        return it->second;
    }
};

// Fills a new object and puts it in place only when complete. References into the former one must
// not be used after this call, because replacing fd_ may free it.
const SimCore::FightData& SimCore::_fd_rebuild() const {
    auto f = std::make_shared<FightData>();
    f->generation = d.balance_generation();
    f->mastery_nodes = rank_bonuses(jr::object_or_empty(jr::object_or_empty(d.balance(), "mastery"), "nodes"));
    const Json& elements = jr::object_or_empty(d.balance(), "elements");
    const Json& branches = jr::object_or_empty(elements, "branches");
    f->element_branches = rank_bonuses(branches);
    const Json& synergy = jr::object_or_empty(elements, "synergy");
    const Json* bonus = jr::member(synergy, "bonus");
    if (bonus != nullptr && bonus->is_object()) {
        // At least 1 for both thresholds. A hero threshold of 0 would make a synergy active with
        // nobody qualifying, and a rank threshold of 0 would count heroes without any rank.
        f->synergy_heroes = std::max<int64_t>(1, jr::whole_or_i64(synergy, "min_heroes", 2));
        f->synergy_rank = std::max<int64_t>(1, jr::whole_or_i64(synergy, "min_rank", 3));
        for (auto it = bonus->begin(); it != bonus->end(); ++it) {
            const Json* branch = jr::member(branches, it.key());
            // A bonus for an unknown branch is left out, as there is no effect it could belong to.
            if (branch == nullptr) continue;
            f->synergies.push_back({it.key(), jr::num_of(*it, 0.0), jr::text_or(*branch, "effect", "")});
        }
    }
    const Json& buildings = d.dojo_buildings();
    for (auto it = buildings.begin(); it != buildings.end(); ++it) {
        f->dojo_per_level[it.key()] = jr::num_or(*it, "per_level", 0.0);
    }
    f->slot_ids = d.equipment_slot_ids();
    for (const Json& v : jr::list_or_empty(jr::object_or_empty(d.balance(), "party"), "synergy_damage")) {
        f->class_synergy.push_back(jr::num_of(v, 0.0));
    }
    fd_ = std::move(f);
    fd_generation_ = fd_->generation;
    return *fd_;
}

// ---- Dojo -------------------------------------------------------------------

double SimCore::_dojo_flat(std::string_view building) const {
    // Bonus per level times the building's level: 0.05 at level 4 gives 0.2. A building without
    // data gives 0.0 even if a level is stored for it.
    const auto& per_level = _fd().dojo_per_level;
    auto it = per_level.find(building);
    if (it == per_level.end()) return 0.0;
    return it->second * static_cast<double>(level_of(dojo_levels, it->first));
}

double SimCore::_dojo_bonus(std::string_view building) const {
    return 1.0 + _dojo_flat(building);
}

// ---- What a tick reads every step (see TickFacts in stat_memo.h) -------------------

TickFacts* SimCore::_facts() const {
    // Outside a tick there are no facts, and callers take the null as the order to read the state
    // itself.
    if (!_im_takt) return nullptr;
    TickFacts& t = _memo.tick;
    const uint64_t generation = d.balance_generation();
    // On a new serial or generation only the marks are cleared, not the values. A null hero makes
    // _slot_facts read the slot again, and that in turn clears its strike stats and worn marks.
    if (t.serial != _memo.serial || t.generation != generation) {
        t.serial = _memo.serial;
        t.generation = generation;
        t.dojo_known = 0;
        t.equipment_known = false;
        for (SlotFacts& f : t.slots) f.hero = nullptr;
    }
    return &t;
}

// Fills the class part and drops the rest: with known at 0 each strike stat is read anew when
// first asked for. Setting hero marks the entry as belonging to this record.
void SimCore::_read_slot_facts(const HeroRecord& h, SlotFacts& f) const {
    const FightData& fd = _fd();
    const FightData::ClassStats& cls = fd.class_stats(d, h.class_id);
    const std::string& favoured = fd.favours_of(d, h.hero_id);
    f.favours = -1;
    for (std::size_t i = 0; i < DOJO_IDS.size(); ++i) {
        if (favoured == DOJO_IDS[i]) f.favours = static_cast<int8_t>(i);
    }
    f.ranged = cls.ranged;
    f.taunt = cls.taunt;
    f.mage_walk = _walks_like_mage(h);
    f.known = 0;
    f.worn_known = false;
    f.hero = &h;
}

// Reads into a separate entry, so the check leaves the memo and its known bits alone.
void SimCore::_check_slot_facts(const SlotFacts& f) const {
    SlotFacts fresh;
    _read_slot_facts(*f.hero, fresh);
    assert(fresh.favours == f.favours && fresh.ranged == f.ranged && fresh.taunt == f.taunt &&
           fresh.mage_walk == f.mage_walk && "stale class facts");
    (void)fresh;
}

SlotFacts* SimCore::_slot_facts(const HeroRecord& h) const {
    // Membership is decided by address, not by hero id. A bench hero or a copy of a record lies
    // outside the party's storage and gets null, so its callers compute directly.
    if (party.empty() || &h < party.data() || &h >= party.data() + party.size()) return nullptr;
    TickFacts* t = _facts();
    if (t == nullptr) return nullptr;
    const auto slot = static_cast<std::size_t>(&h - party.data());
    if (t->slots.size() < party.size()) t->slots.resize(party.size());
    SlotFacts& f = t->slots[slot];
    // True after _facts has cleared the slot, and also when the party's storage has moved and the
    // address no longer fits.
    if (f.hero != &h) _read_slot_facts(h, f);
    return &f;
}

SlotFacts SimCore::_slot_facts_of(const HeroRecord& h) const {
    if (const SlotFacts* f = _slot_facts(h)) {
#ifndef NDEBUG
        _check_slot_facts(*f);
#endif
        return *f;
    }
    SlotFacts fresh;
    _read_slot_facts(h, fresh);
    return fresh;
}

// Memo for one strike stat. Each stat owns one bit of known: damage 1, cooldown 2, crit 4, ki_rate
// 8, so a value of 5 means that damage and crit are filled. Without a slot entry the reader runs
// on every call.
template <class Read>
double SimCore::_strike_stat(const HeroRecord& h, double SlotFacts::*field, uint8_t bit, Read read) const {
    SlotFacts* f = _slot_facts(h);
    if (f == nullptr) return read();
    if ((f->known & bit) == 0) {
        f->*field = read();  // reading changes no state: f stays this hero's entry
        f->known = static_cast<uint8_t>(f->known | bit);
    }
    // Compares the bits, not the numbers: == would let 0.0 pass for -0.0, and a replay needs the
    // exact result.
    assert(std::bit_cast<uint64_t>(f->*field) == std::bit_cast<uint64_t>(read()) && "stale strike stat");
    return f->*field;
}

double SimCore::_dojo_flat(Dojo building) const {
    const auto i = static_cast<std::size_t>(building);
    TickFacts* t = _facts();
    if (t == nullptr) return _dojo_flat(DOJO_IDS[i]);
    // The building's place in DOJO_IDS picks both the bit and the array element, so Schrein at
    // index 3 uses bit 8. The enum and DOJO_IDS must therefore keep the same order.
    const auto bit = static_cast<uint8_t>(1u << i);
    if ((t->dojo_known & bit) == 0) {
        t->dojo_flat[i] = _dojo_flat(DOJO_IDS[i]);
        t->dojo_known = static_cast<uint8_t>(t->dojo_known | bit);
    }
    assert(std::bit_cast<uint64_t>(t->dojo_flat[i]) == std::bit_cast<uint64_t>(_dojo_flat(DOJO_IDS[i])) &&
           "stale dojo value");
    return t->dojo_flat[i];
}

bool SimCore::_favours(const HeroRecord& h, Dojo building) const {
    const SlotFacts* f = _slot_facts(h);
    const auto i = static_cast<std::size_t>(building);
    if (f == nullptr) return _favours(h, DOJO_IDS[i]);
    assert((f->favours == static_cast<int8_t>(i)) == _favours(h, DOJO_IDS[i]) && "stale favour");
    // A favours of -1 equals no building index, so a hero who favours none of the listed buildings
    // gets false each time.
    return f->favours == static_cast<int8_t>(i);
}

double SimCore::_dojo_bonus_for(const HeroRecord& h, Dojo building) const {
    const double flat = _dojo_flat(building);
    // A favoured building counts one and a half times: a flat value of 0.2 gives 1.3 for a hero
    // who favours it and 1.2 for the others.
    return _favours(h, building) ? 1.0 + flat * 1.5 : 1.0 + flat;
}

bool SimCore::_favours(const HeroRecord& h, std::string_view building) const {
    return _fd().favours_of(d, h.hero_id) == building;
}

double SimCore::_dojo_bonus_for(const HeroRecord& h, std::string_view building) const {
    const double flat = _dojo_flat(building);
    return _favours(h, building) ? 1.0 + flat * 1.5 : 1.0 + flat;
}

// ---- Mastery and elements ----------------------------------------------------

double SimCore::_mastery_bonus(std::string_view effect) const {
    // Adds up every node with this effect. Nodes of 0.02 at rank 3 and 0.05 at rank 1 give 0.11.
    // The result is a bare sum, and callers add the 1.0 where they need a factor.
    double sum = 0.0;
    for (const RankBonus& node : _fd().mastery_nodes) {
        if (node.effect == effect) sum += node.per_rank * static_cast<double>(level_of(mastery_ranks, node.id));
    }
    return sum;
}

double SimCore::_element_branch_sum(const HeroRecord& h, std::string_view effect) const {
    double sum = 0.0;
    for (const RankBonus& branch : _fd().element_branches) {
        if (branch.effect == effect) sum += branch.per_rank * static_cast<double>(level_of(h.elements, branch.id));
    }
    return sum;
}

// Own ranks plus the synergy of the party. Without a hero only the party's share remains.
double SimCore::_element_bonus(const HeroRecord* h, std::string_view effect) const {
    const double sum = h != nullptr ? _element_branch_sum(*h, effect) : 0.0;
    return sum + _element_synergy_bonus(effect);
}

// The display counterpart of _element_synergy_bonus, read straight from the data. Both must keep
// the same rule for when a synergy is active, or the list would show something other than what the
// stats use.
StateJson SimCore::element_synergies() const {
    StateJson out = StateJson::object();
    const Json& elements = jr::object_or_empty(d.balance(), "elements");
    const Json& synergy = jr::object_or_empty(elements, "synergy");
    const Json* bonus = jr::member(synergy, "bonus");
    if (bonus == nullptr || !bonus->is_object()) return out;
    const Json& branches = jr::object_or_empty(elements, "branches");
    const int64_t min_heroes = jr::whole_or_i64(synergy, "min_heroes", 2);
    const int64_t min_rank = jr::whole_or_i64(synergy, "min_rank", 3);
    const int64_t need_heroes = std::max<int64_t>(1, min_heroes);
    const int64_t need_rank = std::max<int64_t>(1, min_rank);
    for (auto it = bonus->begin(); it != bonus->end(); ++it) {
        const Json* branch = jr::member(branches, it.key());
        if (branch == nullptr) continue;
        int64_t count = 0;
        for (const HeroRecord& h : party) {
            if (level_of(h.elements, it.key()) >= need_rank) ++count;
        }
        StateJson entry = StateJson::object();
        entry["active"] = count >= need_heroes;
        entry["heroes"] = count;
        // Shown as the data give them, while the count above is tested against the values raised
        // to at least 1.
        entry["min_heroes"] = min_heroes;
        entry["min_rank"] = min_rank;
        entry["bonus"] = jr::num_of(*it, 0.0);
        entry["effect"] = jr::text_or(*branch, "effect", "");
        out[it.key()] = std::move(entry);
    }
    return out;
}

double SimCore::_element_synergy_bonus(std::string_view effect) const {
    const FightData& f = _fd();
    double sum = 0.0;
    for (const FightData::Synergy& syn : f.synergies) {
        if (syn.effect != effect) continue;
        int64_t count = 0;
        for (const HeroRecord& h : party) {
            if (level_of(h.elements, syn.branch) >= f.synergy_rank) ++count;
        }
        // The bonus is granted once as a whole, not per hero. With a needed rank of 3 and two
        // heroes needed, ranks 3, 4 and 1 qualify, and a third hero at rank 3 adds nothing more.
        if (count >= f.synergy_heroes) sum += syn.bonus;
    }
    return sum;
}

// ---- Honour, harmony, class synergy ---------------------------------------------

double SimCore::_scaled_honor() const {
    // The cap holds only for the exponents. The linear bonus in honor_mult goes on growing with
    // the full honour.
    return std::min(static_cast<double>(honor), d.b(bal::HONOR_SCALE_CAP));
}

double SimCore::honor_mult() const {
    const FightData& f = _fd();
    // One key serves both memos, so both must be filled before honor_for is set. With base 2,
    // exponent share 0.5, bonus 0.1 and an uncapped honour of 4, the player factor is 2^2 * 1.4 =
    // 5.6 and the foe scale 2^4 = 16.
    if (f.honor_for != honor) {
        const double base = d.b(bal::HONOR_FOE_SCALE_PER_HONOR);
        f.honor_mult = det_pow(base, _scaled_honor() * d.b(bal::HONOR_PLAYER_SCALE_EXPONENT)) *
                       (1.0 + static_cast<double>(honor) * d.b(bal::HONOR_BONUS_PER_HONOR));
        f.foe_scale = det_pow(base, _scaled_honor());
        f.honor_for = honor;
    }
    return f.honor_mult;
}

double SimCore::_foe_scale() const {
    // Called for its side effect: it brings foe_scale up to date with the current honour. Without
    // it the line below could return the value of an earlier honour.
    honor_mult();
    return _fd().foe_scale;
}

std::string SimCore::honor_title() const {
    const Json& titles = jr::list_or_empty(jr::object_or_empty(d.balance(), "honor"), "titles");
    if (titles.empty()) return "";
    const int64_t last = static_cast<int64_t>(titles.size()) - 1;
    // Honour past the end of the list keeps the last title: with three titles, honour 7 still
    // shows the third.
    const Json& t = titles[static_cast<std::size_t>(std::clamp<int64_t>(honor, 0, last))];
    return t.is_string() ? t.get<std::string>() : "";
}

// Passes no tick facts, so the view is compared with the levels on every call.
int64_t SimCore::harmony_band() const { return _fd().equipment(d, equipment).band; }

double SimCore::harmony_mult() const {
    return 1.0 + static_cast<double>(harmony_band()) * d.b(bal::HARMONY_PER_MATERIAL_BAND);
}

// Distinct class ids in the party, counted without building a set (the
// damage formula asks on every strike).
int64_t SimCore::synergy_classes() const {
    int64_t count = 0;
    for (std::size_t i = 0; i < party.size(); ++i) {
        bool first = true;
        // A class counts only at its first place in the party, so classes A, B, A give 2.
        for (std::size_t j = 0; j < i && first; ++j) first = party[j].class_id != party[i].class_id;
        if (first) ++count;
    }
    return count;
}

double SimCore::synergy_mult() const {
    const std::vector<double>& list = _fd().class_synergy;
    if (list.empty()) return 1.0;
    // The list is indexed by the class count itself, so entry 0 belongs to an empty party and
    // entry 1 to a single class. Counts beyond the list use its last entry.
    const auto idx = std::min<std::size_t>(static_cast<std::size_t>(synergy_classes()), list.size() - 1);
    return 1.0 + list[idx];
}

// ---- Hero stats -------------------------------------------------------------------

double SimCore::_tier_value(std::string_view slot, double fallback) const {
    const FightData& f = _fd();
    return f.tier_value(f.equipment(d, equipment, _facts()), slot, fallback);
}

// The equipment view is read once here (the stats run several times a tick);
// the factors and their order are those of _tier_value and harmony_mult.
HpShared SimCore::_hp_shared() const {
    const FightData& f = _fd();
    const FightData::EquipmentView& view = f.equipment(d, equipment, _facts());
    HpShared s;
    s.armor = f.tier_value(view, "armor", 55.0);
    s.guard = f.tier_value(view, "guard", 0.0);
    s.harmony = 1.0 + static_cast<double>(view.band) * d.b(bal::HARMONY_PER_MATERIAL_BAND);
    // Kept as the flat value and not as a factor, because whether a hero favours the building
    // differs from one to the next. _hero_hp_max_from applies that part.
    s.tor_flat = _dojo_flat(Dojo::Tor);
    s.mastery = _mastery_bonus("hp_mult");
    s.synergy = _element_synergy_bonus("hp_mult");
    s.honor = honor_mult();
    return s;
}

// The factors in the order written (_dojo_bonus_for and _element_bonus
// spelled out over the shared parts), so the bits match for every caller.
double SimCore::_hero_hp_max_from(const HeroRecord& h, const ItemList* items, const HpShared& s) const {
    // Armor, guard and level are added first, and everything after multiplies this base.
    // Floating-point products depend on their grouping, so moving a factor in the return line can
    // change the last bits.
    const double base = s.armor + s.guard + static_cast<double>(h.level) * d.b(bal::HERO_HP_PER_LEVEL);
    const double tor = _favours(h, Dojo::Tor) ? 1.0 + s.tor_flat * 1.5 : 1.0 + s.tor_flat;
    const double element = _element_branch_sum(h, "hp_mult") + s.synergy;
    const WornParts worn = _worn_parts(h, "guard", "hp_mult", items);
    return base * _fd().class_stats(d, h.class_id).hp_mult * tor * (1.0 + s.mastery) * (1.0 + element) * s.honor *
           s.harmony * _card_mult(h, "guard") * worn.mult * (1.0 + worn.bonus) * _fighter_upgrade_mult(h, "health");
}

double SimCore::hero_hp_max(const HeroRecord& h, const ItemList* items) const {
    return _hero_hp_max_from(h, items, _hp_shared());
}

double SimCore::hero_damage(const HeroRecord& h, const ItemList* items) const {
    // The memo stands for the live inventory only. An answer for another item list is computed
    // directly, so it can neither come from the memo nor end up in it.
    if (items != nullptr) return _hero_damage_read(h, items);
    return _strike_stat(h, &SlotFacts::damage, 1, [&] { return _hero_damage_read(h, nullptr); });
}

double SimCore::_hero_damage_read(const HeroRecord& h, const ItemList* items) const {
    const double level = static_cast<double>(h.level);
    const FightData& f = _fd();
    const FightData::EquipmentView& view = f.equipment(d, equipment, _facts());
    // Level counts twice, once added to the blade value and once as a factor below. With blade 4,
    // 1 per level and a scaling of 0.1, level 10 gives (4 + 10) * 2 = 28 before the other factors.
    const double base = f.tier_value(view, "blade", 4.0) + level * d.b(bal::HERO_DAMAGE_PER_LEVEL);
    const double harmony = 1.0 + static_cast<double>(view.band) * d.b(bal::HARMONY_PER_MATERIAL_BAND);
    return base * (1.0 + level * d.b(bal::HERO_DAMAGE_LEVEL_SCALING)) * f.class_stats(d, h.class_id).damage_mult *
           _dojo_bonus_for(h, Dojo::Schmiede) * honor_mult() * harmony * (1.0 + _mastery_bonus("damage_mult")) *
           synergy_mult() * (1.0 + _element_bonus(&h, "damage_mult")) * _card_mult(h, "blade") *
           _loot_mult(h, "blade", items) * (1.0 + _affix_bonus(h, "damage_mult", items)) *
           _fighter_upgrade_mult(h, "attack");
}

double SimCore::hero_ki_rate(const HeroRecord& h, const ItemList* items) const {
    if (items != nullptr) return _hero_ki_rate_read(h, items);
    return _strike_stat(h, &SlotFacts::ki_rate, 8, [&] { return _hero_ki_rate_read(h, nullptr); });
}

double SimCore::_hero_ki_rate_read(const HeroRecord& h, const ItemList* items) const {
    const double level = static_cast<double>(h.level);
    // Only Halle's flat value enters here, weighted by its own balance factor, so favouring the
    // building makes no difference to this stat.
    return (d.b(bal::POWER_KI_PER_HIT) + level * d.b(bal::POWER_KI_BONUS_PER_LEVEL)) *
           (1.0 + _dojo_flat(Dojo::Halle) * d.b(bal::POWER_KI_HALLE_BONUS)) * _card_mult(h, "ki") *
           _loot_mult(h, "ki", items) * (1.0 + _affix_bonus(h, "ki_mult", items)) *
           _fighter_upgrade_mult(h, "ability");
}

double SimCore::hero_cooldown(const HeroRecord& h) const {
    return _strike_stat(h, &SlotFacts::cooldown, 2, [&] { return _hero_cooldown_read(h); });
}

double SimCore::_hero_cooldown_read(const HeroRecord& h) const {
    // The first floor applies before elements and affixes: a class cooldown of 0.8 with sandals at
    // 0.1 gives 0.72, with sandals at 0.9 it is raised from 0.08 to 0.15. The two later factors
    // can each at most halve the result, and the speed upgrade divides it last.
    const double first =
        std::max(0.15, _fd().class_stats(d, h.class_id).attack_cooldown * (1.0 - _tier_value("sandals", 0.0)));
    return first * std::max(0.5, 1.0 + _element_bonus(&h, "interval_mult")) *
           std::max(0.5, 1.0 + _affix_bonus(h, "interval_mult", nullptr)) / _fighter_upgrade_mult(h, "speed");
}

double SimCore::crit_chance(const HeroRecord* h) const {
    // Without a hero there is no slot to remember the value in, so the shared chance is computed
    // directly. It leaves out the hero's own ranks and the inscription bonus.
    if (h == nullptr) return _crit_chance_read(nullptr);
    return _strike_stat(*h, &SlotFacts::crit, 4, [&] { return _crit_chance_read(h); });
}

double SimCore::_crit_chance_read(const HeroRecord* h) const {
    // All parts are added here, not multiplied, so each one is worth the same whatever the others
    // are.
    double chance = d.b(bal::COMBAT_BASE_CRIT_CHANCE) + _tier_value("talisman", 0.0) + _dojo_flat(Dojo::Schrein) +
                    _mastery_bonus("crit_add") + _element_bonus(h, "crit_add");
    if (h != nullptr) chance += _inschrift_bonus("crit_add", h->hero_id);
    return chance;
}

double SimCore::hero_crit_chance(const std::string& hero_id) const {
    const HeroRecord* h = _find_hero(hero_id);
    // An unknown or locked hero gets 0.0, not the base chance.
    return h == nullptr ? 0.0 : crit_chance(h);
}

int64_t SimCore::xp_needed(const HeroRecord& h) const {
    // Level 1 raises the growth to the power 0 and so costs the plain base. With base 50 and
    // growth 1.2, level 3 costs 72, and a Halle factor of 1.2 lowers that to 60. The floor of 1
    // keeps a level from being free.
    const double raw = d.b(bal::HERO_XP_BASE) * det_pow(d.b(bal::HERO_XP_GROWTH), static_cast<double>(h.level - 1)) /
                       _dojo_bonus_for(h, Dojo::Halle);
    return std::max<int64_t>(1, safe_int(round_half_away(raw)));
}

// ---- Caps and prices ------------------------------------------------------------------

int64_t SimCore::equipment_cap(const std::string& slot) const {
    // Honour lifts the cap, but never past the tiers that exist: base 5 with 2 per honour at
    // honour 3 gives 11, and a slot of 10 tiers stops at 10. Saturating sums keep a very high
    // honour from wrapping.
    const int64_t cap = sat_add(d.bi(bal::EQUIPMENT_BASE_CAP), sat_mul(honor, d.bi(bal::EQUIPMENT_CAP_PER_HONOR)));
    return std::min(cap, d.tier_count(slot));
}

int64_t SimCore::dojo_cap(const std::string& building) const {
    // A building without a max in the data uses 10. Unlike equipment, no table length limits the
    // result, so it grows with honour.
    const int64_t max = jr::whole_or_i64(jr::object_or_empty(d.dojo_buildings(), building), "max", 10);
    return sat_add(max, sat_mul(honor, d.bi(bal::DOJO_CAP_PER_HONOR)));
}

int64_t SimCore::heal_wave_cost() const {
    const double foe_gold = jr::num_or(d.league_at(league), "foe_gold", 6.0);
    // The fixed cost is the least price. It gives way once the league's foe gold, scaled by
    // honour, is worth more, which lets the price keep pace with income.
    const double price = std::max(d.b(bal::ECONOMY_HEAL_WAVE_COST),
                                  foe_gold * _foe_scale() * d.b(bal::ECONOMY_HEAL_WAVE_FOES));
    return safe_int(round_half_away(price));
}

int64_t SimCore::heal_focus_cost() const {
    const double price = static_cast<double>(heal_wave_cost()) * d.b(bal::ECONOMY_HEAL_FOCUS_SHARE);
    // A share of the already rounded wave price, and at least 1 even when that share rounds to 0.
    return std::max<int64_t>(1, safe_int(round_half_away(price)));
}

// ---- Field ---------------------------------------------------------------------------

bool SimCore::_is_ranged_class(const HeroRecord& h) const {
    return _fd().class_stats(d, h.class_id).ranged;
}

double SimCore::_anchor_x(int64_t slot, const HeroRecord& h) const {
    return _anchor_x(slot, _is_ranged_class(h));
}

double SimCore::_anchor_x(int64_t slot, bool ranged) const {
    // Slot 0 stands foremost and each later slot one spacing further back. With anchor 100,
    // spacing 10 and setback 15, slot 2 stands at 80, or at 65 if ranged.
    double x = d.b(bal::FIELD_HERO_ANCHOR) - static_cast<double>(slot) * d.b(bal::FIELD_RANK_SPACING);
    if (ranged) x -= d.b(bal::FIELD_RANGED_SETBACK);
    return x;
}

bool SimCore::marching() const {
    if (foes.empty() || party.empty()) return false;
    bool any = false;
    double front = 0.0;
    for (const HeroRecord& h : party) {
        if (h.out || h.down > 0.0) continue;
        // The first standing hero sets the front outright. Comparing it with the starting 0.0
        // would put the front too far ahead when all positions are negative.
        front = any ? std::max(front, h.x) : h.x;
        any = true;
    }
    if (!any) return false;
    return foes.front().x - front > d.b(bal::FIELD_MELEE_RANGE);
}

double SimCore::foe_cooldown(bool is_boss) const {
    return is_boss ? d.b(bal::COMBAT_BOSS_ATTACK_COOLDOWN) : d.b(bal::COMBAT_FOE_ATTACK_COOLDOWN);
}

// Counts the whole party, including heroes who are down or out, unlike _wave_hp_floor. The floors
// thus do not sink when a hero falls.
SimCore::BossFloors SimCore::_boss_threat(double boss_cooldown) const {
    double dps = 0.0;
    double health = 0.0;
    for (const HeroRecord& h : party) {
        dps += hero_damage(h, nullptr) / std::max(0.15, hero_cooldown(h));
        health += hero_hp_max(h, nullptr);
    }
    const double hold = d.b(bal::COMBAT_BOSS_HOLD_SECONDS);
    BossFloors f;
    f.hp = dps * hold;
    // Spreads the wanted loss over the strikes that fit into the hold time: health 600, threat
    // 0.5, hold 20 and cooldown 2 give 300 / 10 = 30 a strike. At least one strike is assumed when
    // the cooldown exceeds the hold time.
    f.damage = health * d.b(bal::COMBAT_BOSS_THREAT) / std::max(1.0, hold / boss_cooldown);
    return f;
}

double SimCore::_wave_hp_floor(int64_t count) const {
    double dps = 0.0;
    for (const HeroRecord& h : party) {
        if (h.out || h.down > 0.0) continue;
        dps += hero_damage(h, nullptr) / std::max(0.15, hero_cooldown(h));
    }
    // With nobody standing there is no damage to measure against, so no floor is set.
    if (dps <= 0.0) return 0.0;
    // The wave shares one pool of health: 40 damage a second, a hold of 3 seconds and 4 foes give
    // 30 each. A count below 1 is treated as 1.
    return dps * d.b(bal::COMBAT_FOE_HOLD_SECONDS) / std::max<double>(1.0, static_cast<double>(count));
}

void SimCore::_refresh_hp() {
    // Only cuts health down to a lowered maximum; a raised maximum heals nobody. The inner maximum
    // keeps the upper limit from falling below 0.0, since std::clamp needs its limits in order.
    for (HeroRecord& h : party) h.hp = std::clamp(h.hp, 0.0, std::max(0.0, hero_hp_max(h, nullptr)));
    for (auto& [id, h] : bench) h.hp = std::clamp(h.hp, 0.0, std::max(0.0, hero_hp_max(h, nullptr)));
}

}  // namespace qv::sim

namespace qv::sim {

const HeroRecord* SimCore::_find_hero(std::string_view hero_id) const {
    for (const HeroRecord& h : party) {
        if (h.hero_id == hero_id) return &h;
    }
    // The party is searched first and needs no further test. A bench record counts only if its id
    // is also unlocked, otherwise the hero is treated as not found.
    auto it = bench.find(std::string(hero_id));
    if (it == bench.end()) return nullptr;
    const bool is_unlocked = std::find(unlocked.begin(), unlocked.end(), it->first) != unlocked.end();
    return is_unlocked ? &it->second : nullptr;
}

HeroRecord* SimCore::_find_hero_mut(std::string_view hero_id) {
    // Shares the search and its unlock rule with the const version. Casting const away is valid
    // here because this method runs on a non-const core, whose records are not const themselves.
    return const_cast<HeroRecord*>(std::as_const(*this)._find_hero(hero_id));
}

}  // namespace qv::sim
