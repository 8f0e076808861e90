/*
 * Answers the view's questions by asking sim_ and turning its JSON replies into typed records.
 * Most methods pass the reply to one of three helpers, which differ in how they treat a reply that
 * does not fit: a default record, no record, or a map without the bad entries. The remaining
 * methods pick fields by hand and check each type before reading it, so an odd reply leads to
 * defaults or skipped entries.
 */
#include "view/live_sim_port.h"

#include "sim/json_read.h"

namespace qv::view {

namespace {

// The record the facade's JSON holds; the default record when it holds
// another shape (the facade's own answer for "none" is an empty object).
template <class R>
R record_of(const sim::StateJson& j) {
    R out;
    // A fresh record is returned on failure, so that nothing written to out before the read gave
    // up reaches the caller.
    if (!sim::read_record(j, out)) return R{};
    return out;
}

template <class R>
std::optional<R> record_or_none(const sim::StateJson& j) {
    R out;
    // The empty object is refused before reading, so the caller can tell "none" from a record that
    // merely holds default values.
    if (!j.is_object() || j.empty() || !sim::read_record(j, out)) return std::nullopt;
    return out;
}

template <class R>
std::map<std::string, R> records_by_id(const sim::StateJson& j) {
    std::map<std::string, R> out;
    if (!j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        R one;
        // One unreadable entry is dropped without losing the others. The result is ordered by id,
        // as std::map sorts its keys.
        if (sim::read_record(it.value(), one)) out.emplace(it.key(), std::move(one));
    }
    return out;
}

}  // namespace

bool LiveSimPort::class_ranged(const std::string& class_id) const {
    const auto& cls = sim_.hero_class(class_id);
    if (!cls.is_object()) return false;
    const auto it = cls.find("ranged");
    // Only a JSON true counts: a missing field, a number 1 or the text "true" all give false.
    return it != cls.end() && it->is_boolean() && it->get<bool>();
}

std::vector<sim::StarterHero> LiveSimPort::starter_heroes() const {
    std::vector<sim::StarterHero> out;
    for (const sim::Json* def : sim_.starter_heroes()) {
        // Null and non-object definitions are skipped, so the list can be shorter than the one
        // sim_ returns.
        if (def == nullptr || !def->is_object()) continue;
        sim::StarterHero h;
        h.id = sim::jr::text_or(*def, "id", "");
        h.name = sim::jr::text_or(*def, "name", "");
        h.class_id = sim::jr::text_or(*def, "class", "");
        // The class name is not part of the hero's definition; it is looked up through the class
        // id, which therefore has to be read first.
        h.class_name = sim::jr::text_or(sim_.hero_class(h.class_id), "name", "");
        h.flavour = sim::jr::text_or(*def, "flavour", "");
        out.push_back(std::move(h));
    }
    return out;
}

sim::PowerAttackInfo LiveSimPort::power_attack_info(const std::string& hero, const std::string& cls) const {
    return record_of<sim::PowerAttackInfo>(sim_.power_attack_info(hero, cls));
}

sim::ElementTree LiveSimPort::elements(const std::string& id) const {
    return record_of<sim::ElementTree>(sim_.elements(id));
}

sim::ElementSynergies LiveSimPort::element_synergies() const {
    return records_by_id<sim::ElementSynergy>(sim_.element_synergies());
}

sim::GemCatalog LiveSimPort::gem_catalog() const { return records_by_id<sim::GemOffer>(sim_.gem_catalog()); }

std::vector<sim::SkillTierEntry> LiveSimPort::skill_tiers() const {
    std::vector<sim::SkillTierEntry> out;
    const sim::StateJson list = sim_.skill_tiers();
    if (!list.is_array()) return out;
    for (const sim::StateJson& t : list) {
        sim::SkillTierEntry one;
        // Unreadable tiers are left out and the rest keep their order, so a position here need not
        // match the position in the source list.
        if (sim::read_record(t, one)) out.push_back(std::move(one));
    }
    return out;
}

std::optional<sim::SkillTierEntry> LiveSimPort::skill_tier_for_level(int64_t level) const {
    return record_or_none<sim::SkillTierEntry>(sim_.skill_tier_for_level(level));
}

std::optional<sim::SkillSlotsInfo> LiveSimPort::skill_slots_info(const std::string& id) const {
    return record_or_none<sim::SkillSlotsInfo>(sim_.skill_slots_info(id));
}

sim::MasteryTree LiveSimPort::mastery() const { return record_of<sim::MasteryTree>(sim_.mastery()); }

// Unlike the other methods here this one is not const, as it passes a change on to sim_. A reply
// that cannot be read comes back as a default result, which does not show whether the slot was
// changed.
sim::SkillSlotResult LiveSimPort::set_skill_slot(const std::string& id, int64_t slot, const std::string& kind) {
    return record_of<sim::SkillSlotResult>(sim_.set_skill_slot(id, slot, kind));
}

LeagueInfo LiveSimPort::league_at(int64_t l) const {
    const sim::Json& rec = sim_.league_at(l);
    if (!rec.is_object()) return {};
    return {sim::jr::text_or(rec, "name", ""), sim::jr::text_or(rec, "kanji", ""),
            sim::jr::text_or(rec, "boss_name", "")};
}

DestinationLoot LiveSimPort::destination_loot(int64_t l, int64_t w) const {
    const sim::StateJson j = sim_.destination_loot(l, w);
    DestinationLoot out;
    if (!j.is_object() || j.empty()) return out;
    // Any non-empty object counts as known, even when the fields below are missing or of the wrong
    // type; those then keep their defaults. An empty reply returns earlier with the record
    // untouched.
    out.known = true;
    if (const auto it = j.find("chance"); it != j.end() && it->is_number()) out.chance = it->get<double>();
    if (const auto it = j.find("kinds"); it != j.end() && it->is_array())
        for (const sim::StateJson& k : *it)
            if (k.is_string()) out.kinds.push_back(k.get<std::string>());
    if (const auto it = j.find("grades"); it != j.end() && it->is_array())
        for (const sim::StateJson& g : *it) {
            // Only entries that are not objects are dropped. A grade without a usable name or
            // bonus is still added with the default for that field, so it keeps its place in the
            // list.
            if (!g.is_object()) continue;
            DestinationGrade one;
            if (const auto n = g.find("name"); n != g.end() && n->is_string()) one.name = n->get<std::string>();
            if (const auto b = g.find("bonus"); b != g.end() && b->is_number()) one.bonus = b->get<double>();
            out.grades.push_back(std::move(one));
        }
    return out;
}

}  // namespace qv::view

namespace qv::view {

std::vector<sim::AchievementEntry> LiveSimPort::completed_goals() const {
    std::vector<sim::AchievementEntry> out;
    for (const sim::Json& entry : sim_.completed_goals()) {
        sim::AchievementEntry a;
        a.id = sim::jr::text_or(entry, "id", "");
        a.name = sim::jr::text_or(entry, "name", "");
        a.hint = sim::jr::text_or(entry, "hint", "");
        // The reward is worked out by sim_ from the whole entry, not read from a single field like
        // the texts above.
        a.reward = sim_.reward_of(entry);
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace qv::view
