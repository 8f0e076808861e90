// Power attacks and skills: the hero's own kind and skill pool, skill slots
// opened by level tiers, the choice of kind at each release, manual and
// automatic releases and the power strike itself (no critical hit, no
// variance, so it draws nothing from the generator).
#include <algorithm>
#include <string>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

// A last_level of -1 means that the tier has no upper end.
struct SimCore::SkillTier {
    std::string id;
    std::string name;
    int64_t from_rank = 1;
    int64_t min_level = 1;
    int64_t last_level = -1;
};

namespace {

StateJson tier_record(const auto& t) {
    StateJson r = StateJson::object();
    r["id"] = t.id;
    r["name"] = t.name;
    r["from_rank"] = t.from_rank;
    r["min_level"] = t.min_level;
    r["last_level"] = t.last_level;
    return r;
}

}  // namespace

const Json& SimCore::_attack_spec(std::string_view kind) const {
    return jr::object_or_empty(jr::object_or_empty(jr::object_or_empty(d.balance(), "power"), "attacks"), kind);
}

// _attack_spec() answers an unknown kind with an empty object, which a caller cannot tell from a
// kind without settings; this looks at the entry itself.
bool SimCore::_power_kind_exists(std::string_view kind) const {
    const Json* v = jr::member(jr::object_or_empty(jr::object_or_empty(d.balance(), "power"), "attacks"), kind);
    return v != nullptr && v->is_object();
}

// The hero's own entry goes before the class entry, and "iai" is the last resort. The final check
// is needed because the default in text_or does not cover a class text that is present but empty.
std::string SimCore::power_kind_of(const HeroRecord& h) const {
    const std::string own = jr::text_or(d.hero_by_id(h.hero_id), "power_attack", "");
    if (!own.empty()) return own;
    const std::string cls = jr::text_or(d.hero_class(h.class_id), "power_attack", "iai");
    return cls.empty() ? "iai" : cls;
}

// The hero's own kind comes first, then the class list in data order. Kinds without an attack
// entry and repeats are left out, so the pool can be empty if the data defines none of them.
std::vector<std::string> SimCore::skill_pool(const HeroRecord& h) const {
    std::vector<std::string> pool;
    auto add = [&](const std::string& kind) {
        if (!_power_kind_exists(kind)) return;
        if (std::find(pool.begin(), pool.end(), kind) == pool.end()) pool.push_back(kind);
    };
    add(power_kind_of(h));
    for (const Json& k : jr::list_or_empty(d.hero_class(h.class_id), "skill_pool")) {
        if (k.is_string()) add(k.get<std::string>());
    }
    return pool;
}

// ---- Tiers ------------------------------------------------------------------------------------

std::vector<SimCore::SkillTier> SimCore::_skill_tier_list() const {
    std::vector<SkillTier> tiers;
    for (const Json& t : jr::list_or_empty(jr::object_or_empty(d.balance(), "power"), "skill_tiers")) {
        if (!t.is_object()) continue;
        SkillTier tier;
        tier.id = jr::text_or(t, "id", "");
        tier.name = jr::text_or(t, "name", "");
        tier.from_rank = std::max<int64_t>(1, jr::whole_or_i64(t, "from_rank", 1));
        tier.min_level = std::max<int64_t>(1, jr::whole_or_i64(t, "min_level", 1));
        tiers.push_back(std::move(tier));
    }
    // Stable, so tiers with the same min_level keep their order from the data. The level lookups
    // and the slot numbers rely on this ascending order.
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const SkillTier& a, const SkillTier& b) { return a.min_level < b.min_level; });
    // A tier ends one level before the next one starts: starts at 1, 10 and 25 give last levels 9,
    // 24 and -1.
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        tiers[i].last_level = i + 1 < tiers.size() ? tiers[i + 1].min_level - 1 : -1;
    }
    return tiers;
}

StateJson SimCore::skill_tiers() const {
    StateJson out = StateJson::array();
    for (const SkillTier& t : _skill_tier_list()) out.push_back(tier_record(t));
    return out;
}

StateJson SimCore::skill_tier_for_rank(int64_t rank) const {
    const SkillTier* best = nullptr;
    // Kept in a local because the list is returned by value and best points into it.
    const std::vector<SkillTier> tiers = _skill_tier_list();
    for (const SkillTier& t : tiers) {
        // The highest from_rank not above the rank wins; on a tie the >= picks the later one,
        // which has the same or a higher min_level.
        if (t.from_rank <= rank && (best == nullptr || t.from_rank >= best->from_rank)) best = &t;
    }
    return best == nullptr ? StateJson::object() : tier_record(*best);
}

StateJson SimCore::skill_tier_for_level(int64_t level) const {
    const SkillTier* best = nullptr;
    const std::vector<SkillTier> tiers = _skill_tier_list();
    for (const SkillTier& t : tiers) {
        // The list ascends by min_level, so the last match is the highest tier reached.
        if (t.min_level <= level) best = &t;
    }
    return best == nullptr ? StateJson::object() : tier_record(*best);
}

int64_t SimCore::skill_slot_count(const HeroRecord& h) const {
    int64_t n = 0;
    for (const SkillTier& t : _skill_tier_list()) {
        if (t.min_level <= h.level) ++n;
    }
    // The first slot is open even without any tier, and further tiers never open a fourth. With
    // starts at 1, 10 and 25, a level 12 hero has 2 slots.
    return std::clamp<int64_t>(n, 1, 3);
}

// ---- Slots -------------------------------------------------------------------------------------

std::string SimCore::_slot_kind(const HeroRecord& h, int64_t slot) const {
    std::string kind;
    if (h.skill_slots && slot >= 0 && slot < static_cast<int64_t>(h.skill_slots->size())) {
        kind = (*h.skill_slots)[static_cast<std::size_t>(slot)];
    }
    // An empty or missing first slot stands for the hero's own kind; other slots, and numbers
    // outside the list, give an empty text.
    if (slot == 0 && kind.empty()) return power_kind_of(h);
    return kind;
}

std::vector<std::string> SimCore::_active_skills(const HeroRecord& h) const {
    std::vector<std::string> out;
    const int64_t n = skill_slot_count(h);
    for (int64_t i = 0; i < n; ++i) {
        std::string kind = _slot_kind(h, i);
        if (!kind.empty()) out.push_back(std::move(kind));
    }
    return out;
}

// Targets of a power with `targets` places: the focus foe first (when one is
// given), then the other foes in list order.
std::vector<int64_t> SimCore::_power_targets(int64_t focus_index, int64_t count) const {
    // The focus index is taken over unchecked, so callers must pass a valid index or a negative
    // number for none. With four foes, focus 2 and count 3 the result is 2, 0, 1; fewer foes give
    // a shorter list.
    std::vector<int64_t> out;
    if (count <= 0) return out;
    if (focus_index >= 0) out.push_back(focus_index);
    for (std::size_t j = 0; j < foes.size() && static_cast<int64_t>(out.size()) < count; ++j) {
        if (static_cast<int64_t>(j) != focus_index) out.push_back(static_cast<int64_t>(j));
    }
    return out;
}

std::string SimCore::_next_power_kind(const HeroRecord& h, double strength) const {
    // A hero who never had a slot set skips the scoring and uses the own kind.
    if (!h.skill_slots) return power_kind_of(h);
    int64_t focus = _foe_index_of_slot(focus_slot);
    if (focus < 0 && !foes.empty()) focus = 0;
    const double base = hero_damage(h, nullptr) * strength;
    std::string best;
    // Starting below zero lets the first skill win even when it kills nothing and does no damage.
    int64_t best_kills = -1;
    double best_focus = -1.0;
    for (const std::string& kind : _active_skills(h)) {
        const Json& attack = _attack_spec(kind);
        const int64_t hits = jr::whole_or_i64(attack, "hits", 1);
        // Damage of all hits together on one foe: a base of 50 with multiplier 2 and 3 hits gives
        // 300.
        const double per_target = base * jr::num_or(attack, "damage_mult", 2.0) * static_cast<double>(hits);
        int64_t kills = 0;
        double focus_damage = 0.0;
        for (int64_t t : _power_targets(focus, jr::whole_or_i64(attack, "targets", 1))) {
            if (foes[static_cast<std::size_t>(t)].hp <= per_target) ++kills;
            if (t == focus) focus_damage = per_target;
        }
        // Kills decide first, then damage to the focus foe. A skill that kills two beats one that
        // kills one with a harder focus hit. Both comparisons are strict, so on a full tie the
        // lower slot stays chosen.
        if (kills > best_kills || (kills == best_kills && focus_damage > best_focus)) {
            best = kind;
            best_kills = kills;
            best_focus = focus_damage;
        }
    }
    return best.empty() ? power_kind_of(h) : best;
}

// ---- Release ----------------------------------------------------------------------------------------

bool SimCore::release_power(int64_t slot) {
    if (slot < 0 || slot >= static_cast<int64_t>(party.size())) return false;
    const HeroRecord& h = party[static_cast<std::size_t>(slot)];
    // Checked here because _release_power() tests nothing itself. An unset power_ready counts as
    // not ready.
    if (foes.empty() || _paused || !h.power_ready.value_or(false) || h.out || h.down > 0.0) return false;
    // Counts releases through this method only; power_attacks in _power_strike() counts strikes
    // that found a target.
    power_released = sat_add(power_released, 1);
    _release_power(slot, 1.0);
    return true;
}

int64_t SimCore::release_all_power() {
    int64_t released = 0;
    for (std::size_t i = 0; i < party.size(); ++i) {
        // Each hero is tested afresh, since an earlier strike may have left no foe; those who are
        // refused keep their charge.
        if (release_power(static_cast<int64_t>(i))) ++released;
    }
    return released;
}

void SimCore::_release_power(int64_t slot, double strength) {
    const StatEvent stat_event(_memo.serial);
    HeroRecord& h = party[static_cast<std::size_t>(slot)];
    // The charge is used up before the strike, so a strike that finds no target costs it as well.
    h.ki = 0.0;
    h.power_ready = false;
    h.power_timer = 0.0;
    _power_strike(slot, strength);
}

void SimCore::_power_strike(int64_t slot, double strength) {
    const HeroRecord& h = party[static_cast<std::size_t>(slot)];
    // The kind is chosen now, from the foes standing at this moment, and not when the charge
    // filled up.
    const std::string kind = _next_power_kind(h, strength);
    const Json& attack = _attack_spec(kind);
    const double mult = jr::num_or(attack, "damage_mult", 2.0) * strength * (1.0 + _inschrift_bonus("power_mult", h.hero_id));
    const int64_t hits = jr::whole_or_i64(attack, "hits", 1);
    const int64_t count = jr::whole_or_i64(attack, "targets", 1);
    int64_t focus = -1;
    if (count > 0) focus = _focus_or_first();
    const std::vector<int64_t> targets = _power_targets(focus, count);
    // Ends without a signal and without counting the strike.
    if (targets.empty()) return;
    const double damage = hero_damage(h, nullptr) * mult;
    double total = 0.0;
    for (int64_t t : targets) {
        // Every hit lands even if the foe is already at zero, because kills are settled only after
        // all targets are hit. The total therefore includes surplus damage: 100 per hit, 3 hits
        // and 2 targets make 600.
        for (int64_t k = 0; k < hits; ++k) {
            foes[static_cast<std::size_t>(t)].hp -= damage;
            total += damage;
        }
    }
    power_attacks = sat_add(power_attacks, 1);
    // Quiet during the offline catch-up, while the counter above still advances.
    if (!_holt_nach) {
        sig().hero_power_attack.emit(slot, kind, safe_int(round_half_away(total)), static_cast<int64_t>(targets.size()),
                                     hits);
    }
    // Runs from the end so that removing a foe does not shift the indices still to visit. The size
    // is tested again each round because _kill_foe() can change the list, and a true answer from
    // it ends the sweep.
    for (auto j = static_cast<int64_t>(foes.size()) - 1; j >= 0; --j) {
        if (j >= static_cast<int64_t>(foes.size())) continue;
        if (foes[static_cast<std::size_t>(j)].hp <= 0.0 && _kill_foe(j)) break;
    }
}

// ---- Slot views and commands -----------------------------------------------------------------------------

StateJson SimCore::skill_slots_info(const std::string& hero_id) const {
    const HeroRecord* h = _find_hero(hero_id);
    if (h == nullptr) return StateJson::object();
    const std::vector<SkillTier> tiers = _skill_tier_list();
    const int64_t open = skill_slot_count(*h);
    StateJson slots = StateJson::array();
    // Lists three slots at all times, locked ones included, so a window can show what is still to
    // come. A slot without a tier has need_level 0 and no tier name.
    for (int64_t i = 0; i < 3; ++i) {
        const bool has_tier = i < static_cast<int64_t>(tiers.size());
        StateJson s = StateJson::object();
        s["kind"] = _slot_kind(*h, i);
        s["open"] = i < open;
        s["need_level"] = has_tier ? tiers[static_cast<std::size_t>(i)].min_level : 0;
        s["tier_name"] = has_tier ? tiers[static_cast<std::size_t>(i)].name : std::string();
        slots.push_back(std::move(s));
    }
    StateJson out = StateJson::object();
    out["slots"] = std::move(slots);
    out["pool"] = skill_pool(*h);
    out["open"] = open;
    // Uses strength 1.0, as release_power() does, so it previews a manual release against the
    // present foes.
    out["next"] = _next_power_kind(*h, 1.0);
    return out;
}

// Refusals leave the hero unchanged. The reason names the first test that failed, and "locked"
// also carries the level that opens the slot.
StateJson SimCore::set_skill_slot(const std::string& hero_id, int64_t slot, const std::string& kind) {
    auto refuse = [](const char* reason) {
        StateJson r = StateJson::object();
        r["ok"] = false;
        r["reason"] = reason;
        return r;
    };
    HeroRecord* h = _find_hero_mut(hero_id);
    if (h == nullptr) return refuse("unknown hero");
    if (slot < 0 || slot > 2) return refuse("slot");
    if (slot >= skill_slot_count(*h)) {
        const std::vector<SkillTier> tiers = _skill_tier_list();
        StateJson r = refuse("locked");
        r["need_level"] = slot < static_cast<int64_t>(tiers.size()) ? tiers[static_cast<std::size_t>(slot)].min_level : 0;
        return r;
    }
    // The first slot cannot be emptied; the others can, and an empty kind skips the pool and
    // duplicate tests.
    if (kind.empty() && slot == 0) return refuse("empty");
    if (!kind.empty()) {
        const std::vector<std::string> pool = skill_pool(*h);
        if (std::find(pool.begin(), pool.end(), kind) == pool.end()) return refuse("not in pool");
        for (int64_t j = 0; j < 3; ++j) {
            // Compares through _slot_kind(), so an empty first slot counts as the own kind: if
            // that is "iai", putting "iai" into slot 1 is refused.
            if (j != slot && _slot_kind(*h, j) == kind) return refuse("duplicate");
        }
    }
    // The first successful change creates the list, and from then on _next_power_kind() scores the
    // slots. The resize brings a list of another length to three places before the write.
    if (!h->skill_slots) h->skill_slots = std::vector<std::string>(3);
    h->skill_slots->resize(3);
    (*h->skill_slots)[static_cast<std::size_t>(slot)] = kind;
    StateJson ok = StateJson::object();
    ok["ok"] = true;
    ok["reason"] = "";
    return ok;
}

void SimCore::_sanitize_skill_slots(HeroRecord& h) const {
    // No list is a state of its own, meaning the own kind is used, so none is created here.
    if (!h.skill_slots) return;
    const std::vector<std::string> pool = skill_pool(h);
    std::vector<std::string> used;
    std::vector<std::string> clean(3);
    // Entries past the third are dropped, and a shorter list is filled up with empty slots.
    const std::size_t n = std::min<std::size_t>(3, h.skill_slots->size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& kind = (*h.skill_slots)[i];
        const bool in_pool = std::find(pool.begin(), pool.end(), kind) != pool.end();
        const bool taken = std::find(used.begin(), used.end(), kind) != used.end();
        // Of a repeated kind the lowest slot keeps it. Refused entries become empty in place, so
        // the other kinds stay in their slots.
        if (!kind.empty() && in_pool && !taken) {
            clean[i] = kind;
            used.push_back(kind);
        }
        // An empty slot 0 stands for the own kind, which later slots may not hold.
        if (i == 0 && clean[0].empty()) used.push_back(power_kind_of(h));
    }
    // Replaced only after the loop, because kind refers into the old list.
    h.skill_slots = std::move(clean);
}

}  // namespace qv::sim
