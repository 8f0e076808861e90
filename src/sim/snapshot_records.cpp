// The JSON mapping of the snapshot, goal, gate and offer records: the keys
// the windows read. The trees, tiers, slots, attacks, gems and synergies have
// one field table each, walked by both the writer and the reader.
#include "sim/snapshot_records.h"

#include "sim/record_fields.h"

namespace qv::sim {

// Maps records to JSON in two ways. The first group is written out key by key and has a writer
// only; the second takes writer and reader from one table of keys and member pointers, joined by a
// macro. Nested records are converted through their own to_json overload, found by argument type,
// so a change to an inner record shows in each record that holds it. The loadout stands apart,
// because it goes into the JSON type that keeps insertion order.
void to_json(StateJson& j, const RewardRecord& r) {
    j = StateJson{{"gold", r.gold}, {"tamahagane", r.tamahagane}};
}

void to_json(StateJson& j, const GoalEntry& r) {
    // Starts from a fresh object, so nothing that j held before survives beside the new keys.
    j = StateJson::object();
    j["id"] = r.id;
    j["name"] = r.name;
    j["hint"] = r.hint;
    // Becomes a nested object with gold and tamahagane, through the overload above.
    j["reward"] = r.reward;
    j["have"] = r.have;
    j["target"] = r.target;
    j["progress"] = r.progress;
}

// An open gate carries the same keys as a closed one, with league -1 and level_max 0 for no
// requirement. A reader has to go by ok and kind, not by whether a key is present.
void to_json(StateJson& j, const HeroGate& r) {
    j = StateJson::object();
    j["ok"] = r.ok;
    j["kind"] = r.kind;
    j["league"] = r.league;
    j["league_name"] = r.league_name;
    j["level_max"] = r.level_max;
}

// Party and bench heroes get the same keys, and only slot tells them apart: -1 means bench, so it
// must not be used as an index unchecked.
void to_json(StateJson& j, const PartySnapshot& r) {
    j = StateJson::object();
    j["slot"] = r.slot;
    j["hero_id"] = r.hero_id;
    j["name"] = r.name;
    j["class_id"] = r.class_id;
    j["level"] = r.level;
    j["xp"] = r.xp;
    j["xp_needed"] = r.xp_needed;
    j["x"] = r.x;
    j["ki"] = r.ki;
    j["power_ready"] = r.power_ready;
    // Both forms are copied as they stand, the list as an array and the single kind as text.
    // Keeping loot_art equal to the first of loot_arts is up to whoever fills the record.
    j["loot_arts"] = r.loot_arts;
    j["loot_art"] = r.loot_art;
    j["cards"] = r.cards;
    j["card_blade"] = r.card_blade;
    j["card_guard"] = r.card_guard;
    j["card_ki"] = r.card_ki;
    j["power_attack"] = r.power_attack;
    j["favours"] = r.favours;
    j["hp"] = r.hp;
    j["hp_max"] = r.hp_max;
    j["damage"] = r.damage;
    j["ki_rate"] = r.ki_rate;
    j["attack_speed"] = r.attack_speed;
    j["lives"] = r.lives;
    j["lives_max"] = r.lives_max;
    j["is_down"] = r.is_down;
    j["is_out"] = r.is_out;
    j["revive_in"] = r.revive_in;
}

void to_json(StateJson& j, const EconomySnapshot& r) {
    j = StateJson::object();
    j["gold"] = r.gold;
    j["honor"] = r.honor;
    j["tamahagane"] = r.tamahagane;
    // The map becomes an object with one key per gem, and an empty map an empty object.
    j["gems"] = r.gems;
    j["party_max"] = r.party_max;
    j["honor_multiplier"] = r.honor_multiplier;
    j["harmony_band"] = r.harmony_band;
    j["harmony_multiplier"] = r.harmony_multiplier;
    j["harmony_material"] = r.harmony_material;
    j["kills_total"] = r.kills_total;
    j["gold_earned"] = r.gold_earned;
    j["heal_wave_cost"] = r.heal_wave_cost;
    j["hero_lives"] = r.hero_lives;
    j["auto_revives"] = r.auto_revives;
    j["auto_revive_cap"] = r.auto_revive_cap;
    j["next_revive_cost"] = r.next_revive_cost;
    j["revive_uses"] = r.revive_uses;
    // An array in the vector's order, so a reader can rely on the position of each step.
    j["revive_cost_ladder"] = r.revive_cost_ladder;
    j["playtime"] = r.playtime;
    j["honor_title"] = r.honor_title;
    j["honor_cap"] = r.honor_cap;
    j["honor_equipment_bonus"] = r.honor_equipment_bonus;
    j["honor_dojo_bonus"] = r.honor_dojo_bonus;
}

void to_json(StateJson& j, const WorldSnapshot& r) {
    j = StateJson::object();
    j["league_id"] = r.league_id;
    j["league_name"] = r.league_name;
    j["kanji"] = r.kanji;
    j["tint"] = r.tint;
    // Defaults to 0, while best_league_no and best_wave_no below default to 1, so the two kinds of
    // number should not be compared without checking their base.
    j["league_index"] = r.league_index;
    j["deaths"] = r.deaths;
    j["wave_deaths"] = r.wave_deaths;
    j["attempt_gold"] = r.attempt_gold;
    j["wave"] = r.wave;
    j["waves_per_league"] = r.waves_per_league;
    j["is_boss"] = r.is_boss;
    j["is_midboss"] = r.is_midboss;
    j["midboss_markers"] = r.midboss_markers;
    j["encounter"] = r.encounter;
    j["encounter_event"] = r.encounter_event;
    j["pacing_variant"] = r.pacing_variant;
    j["encounters_per_wave"] = r.encounters_per_wave;
    j["league_count"] = r.league_count;
    j["best_stage"] = r.best_stage;
    j["stage_now"] = r.stage_now;
    j["best_league_no"] = r.best_league_no;
    j["best_wave_no"] = r.best_wave_no;
}

// The next_ keys are written at the maximum too, as 0, 0.0 and empty text. A reader must test
// is_max first, or it would show a next tier that costs nothing.
void to_json(StateJson& j, const EquipmentSlotSnapshot& r) {
    j = StateJson::object();
    j["tier"] = r.tier;
    j["label"] = r.label;
    j["value"] = r.value;
    j["stat"] = r.stat;
    j["is_max"] = r.is_max;
    j["next_cost"] = r.next_cost;
    j["next_value"] = r.next_value;
    j["next_label"] = r.next_label;
}

// As with the equipment slots, a next_cost of 0 at the cap does not mean a free level; is_max
// decides.
void to_json(StateJson& j, const DojoBuildingSnapshot& r) {
    j = StateJson::object();
    j["level"] = r.level;
    j["max_level"] = r.max_level;
    j["effect"] = r.effect;
    j["effect_text"] = r.effect_text;
    j["per_level"] = r.per_level;
    j["is_max"] = r.is_max;
    j["next_cost"] = r.next_cost;
}

void to_json(StateJson& j, const RosterEntry& r) {
    j = StateJson::object();
    j["hero_id"] = r.hero_id;
    j["name"] = r.name;
    j["class_id"] = r.class_id;
    j["flavour"] = r.flavour;
    j["favours_building"] = r.favours_building;
    j["favours"] = r.favours;
    j["unlocked"] = r.unlocked;
    j["in_party"] = r.in_party;
    j["level"] = r.level;
    j["cards"] = r.cards;
    j["unlock_cost"] = r.unlock_cost;
    // The whole gate is nested, so its ok and kind stay apart from the entry's own unlocked flag.
    j["gate"] = r.gate;
}

void to_json(StateJson& j, const TrainingGate& r) {
    j = StateJson::object();
    j["ok"] = r.ok;
    j["reason"] = r.reason;
    j["rank"] = r.rank;
    j["need_level"] = r.need_level;
    // An unset optional leaves its key out altogether instead of writing null. For an unknown hero
    // the object therefore holds just ok, reason, rank and need_level, and a reader must check
    // that the tier keys exist.
    if (r.tier) j["tier"] = *r.tier;
    if (r.tier_name) j["tier_name"] = *r.tier_name;
}

void to_json(StateJson& j, const TrainingPreview& r) {
    j = StateJson::object();
    j["before"] = r.before;
    j["after"] = r.after;
    j["available"] = r.available;
    j["blocked"] = r.blocked;
    j["need_level"] = r.need_level;
    j["tier"] = r.tier;
    j["tier_name"] = r.tier_name;
    j["next_rank"] = r.next_rank;
}

void to_json(StateJson& j, const FighterUpgradeOffer& r) {
    j = StateJson::object();
    j["name"] = r.name;
    j["rank"] = r.rank;
    j["max_rank"] = r.max_rank;
    j["cost"] = r.cost;
    j["before"] = r.before;
    j["after"] = r.after;
    // Copied, not worked out from before and after; a change to those two has to update this one
    // where the offer is built.
    j["gain_percent"] = r.gain_percent;
    j["available"] = r.available;
    j["affordable"] = r.affordable;
    j["hero_id"] = r.hero_id;
    j["kind"] = r.kind;
}

namespace {

using fields::field;

// The key is class although the member is class_id; the party and roster writers above use
// class_id as the key, so the records are not interchangeable for a reader.
constexpr auto STARTER_FIELDS = std::make_tuple(
    field("id", &StarterHero::id), field("name", &StarterHero::name), field("class", &StarterHero::class_id),
    field("class_name", &StarterHero::class_name), field("flavour", &StarterHero::flavour));
constexpr auto RANK_FIELDS = std::make_tuple(field("rank", &RankEntry::rank), field("max", &RankEntry::max),
                                             field("per_rank", &RankEntry::per_rank),
                                             field("effect", &RankEntry::effect));
// branches holds RankEntry values, so a new key in RANK_FIELDS appears in each branch here and in
// each node of the mastery tree.
constexpr auto ELEMENT_TREE_FIELDS = std::make_tuple(
    field("known", &ElementTree::known), field("level", &ElementTree::level),
    field("points_free", &ElementTree::points_free), field("points_earned", &ElementTree::points_earned),
    field("levels_per_point", &ElementTree::levels_per_point), field("branches", &ElementTree::branches));
constexpr auto MASTERY_FIELDS = std::make_tuple(
    field("level_ups", &MasteryTree::level_ups), field("levels_per_point", &MasteryTree::levels_per_point),
    field("points_earned", &MasteryTree::points_earned), field("points_free", &MasteryTree::points_free),
    field("nodes", &MasteryTree::nodes));
// last_level is -1 for the highest tier, so a plain test of level against last_level would wrongly
// shut that tier out.
constexpr auto SKILL_TIER_FIELDS = std::make_tuple(
    field("id", &SkillTierEntry::id), field("name", &SkillTierEntry::name),
    field("from_rank", &SkillTierEntry::from_rank), field("min_level", &SkillTierEntry::min_level),
    field("last_level", &SkillTierEntry::last_level));
constexpr auto SKILL_SLOT_FIELDS = std::make_tuple(field("kind", &SkillSlot::kind), field("open", &SkillSlot::open),
                                                   field("need_level", &SkillSlot::need_level),
                                                   field("tier_name", &SkillSlot::tier_name));
// Here open is the number of open slots, while the same key in SKILL_SLOT_FIELDS is a yes or no
// for one slot.
constexpr auto SKILL_SLOTS_FIELDS = std::make_tuple(
    field("slots", &SkillSlotsInfo::slots), field("pool", &SkillSlotsInfo::pool),
    field("open", &SkillSlotsInfo::open), field("next", &SkillSlotsInfo::next));
// need_level is the one std::optional member in these tables, so a change to how the field helpers
// treat optionals shows here.
constexpr auto SLOT_RESULT_FIELDS = std::make_tuple(field("ok", &SkillSlotResult::ok),
                                                    field("reason", &SkillSlotResult::reason),
                                                    field("need_level", &SkillSlotResult::need_level));
// The keys match those that SimAPI::power_attack_info writes; renaming one here alone would make
// the two disagree.
constexpr auto POWER_ATTACK_FIELDS = std::make_tuple(
    field("id", &PowerAttackInfo::id), field("name", &PowerAttackInfo::name), field("hint", &PowerAttackInfo::hint),
    field("damage_mult", &PowerAttackInfo::damage_mult), field("targets", &PowerAttackInfo::targets),
    field("hits", &PowerAttackInfo::hits));
// The gem's id is not a field; in a GemCatalog it is the map key, so a GemOffer taken out by
// itself no longer says which gem it is.
constexpr auto GEM_FIELDS = std::make_tuple(field("stat", &GemOffer::stat), field("value", &GemOffer::value),
                                            field("cost", &GemOffer::cost));
constexpr auto SYNERGY_FIELDS = std::make_tuple(
    field("active", &ElementSynergy::active), field("heroes", &ElementSynergy::heroes),
    field("min_heroes", &ElementSynergy::min_heroes), field("min_rank", &ElementSynergy::min_rank),
    field("bonus", &ElementSynergy::bonus), field("effect", &ElementSynergy::effect));
constexpr auto CHAPTER_REWARD_FIELDS = std::make_tuple(field("value", &ChapterRewardState::value),
                                                       field("claimed", &ChapterRewardState::claimed),
                                                       field("claimable", &ChapterRewardState::claimable));

// Stops the build when a table uses a key twice; otherwise two members would share one JSON value
// and one of them would be lost on the way back. The list is kept by hand, so a new table needs
// its own line here.
static_assert(fields::distinct_keys(STARTER_FIELDS) && fields::distinct_keys(RANK_FIELDS) &&
              fields::distinct_keys(ELEMENT_TREE_FIELDS) && fields::distinct_keys(MASTERY_FIELDS) &&
              fields::distinct_keys(SKILL_TIER_FIELDS) && fields::distinct_keys(SKILL_SLOT_FIELDS) &&
              fields::distinct_keys(SKILL_SLOTS_FIELDS) && fields::distinct_keys(SLOT_RESULT_FIELDS) &&
              fields::distinct_keys(POWER_ATTACK_FIELDS) && fields::distinct_keys(GEM_FIELDS) &&
              fields::distinct_keys(SYNERGY_FIELDS) && fields::distinct_keys(CHAPTER_REWARD_FIELDS));

}  // namespace

// Defines the writer and the reader from the same table, so their keys cannot drift apart. A
// member left out of the table still compiles, but is neither written nor read.
#define QV_RECORD_MAPPING(Record, TABLE)                                                          \
    void to_json(StateJson& j, const Record& r) { fields::write_fields(j, r, TABLE); }            \
    bool read_record(const StateJson& j, Record& out) { return fields::read_fields(j, out, TABLE); }

// A record paired with another record's table does not compile, because the member pointers belong
// to a different type. The expansions are whole function definitions, which is why no semicolon
// follows.
QV_RECORD_MAPPING(StarterHero, STARTER_FIELDS)
QV_RECORD_MAPPING(RankEntry, RANK_FIELDS)
QV_RECORD_MAPPING(ElementTree, ELEMENT_TREE_FIELDS)
QV_RECORD_MAPPING(MasteryTree, MASTERY_FIELDS)
QV_RECORD_MAPPING(SkillTierEntry, SKILL_TIER_FIELDS)
QV_RECORD_MAPPING(SkillSlot, SKILL_SLOT_FIELDS)
QV_RECORD_MAPPING(SkillSlotsInfo, SKILL_SLOTS_FIELDS)
QV_RECORD_MAPPING(SkillSlotResult, SLOT_RESULT_FIELDS)
QV_RECORD_MAPPING(PowerAttackInfo, POWER_ATTACK_FIELDS)
QV_RECORD_MAPPING(GemOffer, GEM_FIELDS)
QV_RECORD_MAPPING(ElementSynergy, SYNERGY_FIELDS)
QV_RECORD_MAPPING(ChapterRewardState, CHAPTER_REWARD_FIELDS)

#undef QV_RECORD_MAPPING

Json loadout_json(const Loadout& r) {
    // The keys come out in the order they are set here, so moving a line changes the text that is
    // produced.
    Json j = Json::object();
    j["v"] = r.v;
    j["honor"] = r.honor;
    // Created before the loop, so an empty party is written as an empty array and not left out; eq
    // and dojo likewise become empty objects.
    Json party = Json::array();
    for (const LoadoutHero& h : r.party) {
        Json entry = Json::object();
        entry["id"] = h.id;
        entry["cls"] = h.cls;
        entry["lvl"] = h.lvl;
        party.push_back(std::move(entry));
    }
    j["party"] = std::move(party);
    Json eq = Json::object();
    // Keeps the vector's order: the pairs b 3, a 1 give b before a, where a sorted map would turn
    // them round. If a slot id came twice, the later tier would replace the earlier one.
    for (const auto& [slot, tier] : r.eq) eq[slot] = tier;
    j["eq"] = std::move(eq);
    Json dojo = Json::object();
    // The same rule as for eq: order from the vector, and the last level wins for a repeated
    // building.
    for (const auto& [building, level] : r.dojo) dojo[building] = level;
    j["dojo"] = std::move(dojo);
    return j;
}

}  // namespace qv::sim
