// The facade's read views of the fight rules: each forwards to the live core
// and hands back a freshly built record.
#include "sim/json_read.h"
#include "sim/sim_api.h"

namespace qv::sim {

// Passes questions about mastery, elements, skills, focus cost and times straight to the core,
// which holds the rules. Only the power attack view does work of its own: it asks the core for the
// kind and then reads that kind's entry from the balance data.
StateJson SimAPI::mastery() const { return core_->mastery(); }

StateJson SimAPI::elements(const std::string& hero_id) const { return core_->elements(hero_id); }

int64_t SimAPI::element_reset_cost(const std::string& hero_id) const { return core_->element_reset_cost(hero_id); }

StateJson SimAPI::element_synergies() const { return core_->element_synergies(); }

StateJson SimAPI::skill_tiers() const { return core_->skill_tiers(); }

StateJson SimAPI::skill_tier_for_level(int64_t level) const { return core_->skill_tier_for_level(level); }

StateJson SimAPI::skill_slots_info(const std::string& hero_id) const { return core_->skill_slots_info(hero_id); }

int64_t SimAPI::heal_focus_cost() const { return core_->heal_focus_cost(); }

bool SimAPI::marching() const { return core_->marching(); }

double SimAPI::best_time(int64_t league_index, int64_t wave_number) const {
    return core_->best_time(league_index, wave_number);
}

StateJson SimAPI::power_attack_info(const std::string& hero_id, const std::string& class_id) const {
    // A stand-alone record with just the two ids set; its other members keep their defaults, so
    // nothing from a recruited hero's record is copied into it.
    HeroRecord probe;
    probe.hero_id = hero_id;
    probe.class_id = class_id;
    const std::string kind = core_->power_kind_of(probe);
    // A missing section or kind ends in an empty object, and the fields below then take their
    // defaults: damage_mult 2.0, one target, one hit and the kind as name.
    const Json& attack =
        jr::object_or_empty(jr::object_or_empty(jr::object_or_empty(core_->d.balance(), "power"), "attacks"), kind);
    StateJson out = StateJson::object();
    out["id"] = kind;
    out["name"] = jr::text_or(attack, "name", kind);
    out["hint"] = jr::text_or(attack, "hint", "");
    out["damage_mult"] = jr::num_or(attack, "damage_mult", 2.0);
    out["targets"] = jr::whole_or_i64(attack, "targets", 1);
    out["hits"] = jr::whole_or_i64(attack, "hits", 1);
    return out;
}

}  // namespace qv::sim
