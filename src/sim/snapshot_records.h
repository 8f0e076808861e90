// The records the windows, the HUD and the battle view read: snapshots of the
// party, the economy, the world, the equipment and the dojo, the roster, the
// open goals, and the offers and gates of training, fighter upgrades and
// recruiting, the element and mastery trees, the skill tiers and slots, the
// power attacks, the gem catalogue and the element synergies, the starter
// heroes of a new game, and a league's chapter reward. Each is built afresh from the state on every call, so changing
// one changes nothing in the game. Each has one JSON mapping (to_json).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/json_types.h"
#include "sim/records.h"

namespace qv::sim {

// Saved party line-ups: preset slot "0".."2" -> hero ids in party-slot order.
using FormationPreset = std::map<std::string, std::vector<std::string>>;

// Gold and tamahagane of an achievement's reward (never negative).
struct RewardRecord {
    int64_t gold = 0;
    int64_t tamahagane = 0;

    bool operator==(const RewardRecord&) const = default;
};

// One open achievement as the goal list shows it.
struct GoalEntry {
    std::string id;
    std::string name;
    std::string hint;
    RewardRecord reward;
    int64_t have = 0;
    int64_t target = 1;
    double progress = 0.0;  // have / max(1, target), 0 .. 1

    bool operator==(const GoalEntry&) const = default;
};

// One earned achievement as the journal's completed list shows it.
struct AchievementEntry {
    std::string id;
    std::string name;
    std::string hint;
    RewardRecord reward;

    bool operator==(const AchievementEntry&) const = default;
};

// Whether a hero may be recruited. kind: "" open, "league", "level", or
// "unknown" for an id without definition.
struct HeroGate {
    bool ok = true;
    std::string kind;
    int64_t league = -1;      // required league index, -1 for none
    std::string league_name;  // "" for none
    int64_t level_max = 0;    // required highest hero level, 0 for none

    bool operator==(const HeroGate&) const = default;
};

// One hero as the windows see it; slot -1 for a bench hero.
struct PartySnapshot {
    int64_t slot = -1;
    std::string hero_id;
    std::string name;
    std::string class_id;
    int64_t level = 1;
    int64_t xp = 0;
    int64_t xp_needed = 1;
    double x = 8.0;
    double ki = 0.0;
    bool power_ready = false;
    std::vector<std::string> loot_arts;  // worn kinds in the order blade, guard, ki
    std::string loot_art;                // the first of them, "" for none
    int64_t cards = 0;
    int64_t card_blade = 0;
    int64_t card_guard = 0;
    int64_t card_ki = 0;
    std::string power_attack;
    std::string favours;  // dojo building the definition favours, "" for none
    double hp = 0.0;
    double hp_max = 0.0;
    double damage = 0.0;
    double ki_rate = 0.0;
    double attack_speed = 0.0;  // seconds between strikes
    int64_t lives = 0;
    int64_t lives_max = 0;
    bool is_down = false;
    bool is_out = false;
    double revive_in = 0.0;

    bool operator==(const PartySnapshot&) const = default;
};

struct EconomySnapshot {
    int64_t gold = 0;
    int64_t honor = 0;
    int64_t tamahagane = 0;
    std::map<std::string, int64_t> gems;
    int64_t party_max = 0;
    double honor_multiplier = 1.0;
    int64_t harmony_band = 0;
    double harmony_multiplier = 1.0;
    std::string harmony_material = "?";
    int64_t kills_total = 0;
    int64_t gold_earned = 0;
    int64_t heal_wave_cost = 0;
    int64_t hero_lives = 0;
    int64_t auto_revives = 0;
    int64_t auto_revive_cap = 0;
    int64_t next_revive_cost = 0;
    int64_t revive_uses = 0;
    std::vector<int64_t> revive_cost_ladder;
    double playtime = 0.0;
    std::string honor_title;
    int64_t honor_cap = 0;
    int64_t honor_equipment_bonus = 0;
    int64_t honor_dojo_bonus = 0;

    bool operator==(const EconomySnapshot&) const = default;
};

struct WorldSnapshot {
    std::string league_id;
    std::string league_name;
    std::string kanji;
    std::string tint = "#161A16";
    int64_t league_index = 0;
    int64_t deaths = 0;
    int64_t wave_deaths = 0;
    int64_t attempt_gold = 0;
    int64_t wave = 1;
    int64_t waves_per_league = 0;
    bool is_boss = false;
    bool is_midboss = false;
    std::vector<double> midboss_markers = {0.25, 0.5, 0.75};
    int64_t encounter = 1;
    std::string encounter_event;
    int64_t pacing_variant = 0;
    int64_t encounters_per_wave = 1;
    int64_t league_count = 0;
    int64_t best_stage = 0;
    int64_t stage_now = 0;
    int64_t best_league_no = 1;
    int64_t best_wave_no = 1;

    bool operator==(const WorldSnapshot&) const = default;
};

// One equipment slot: the owned tier and the next one (0, 0.0 and "" at the
// maximum).
struct EquipmentSlotSnapshot {
    int64_t tier = 0;
    std::string label;
    double value = 0.0;
    std::string stat;
    bool is_max = false;
    int64_t next_cost = 0;
    double next_value = 0.0;
    std::string next_label;

    bool operator==(const EquipmentSlotSnapshot&) const = default;
};
using EquipmentSnapshot = std::map<std::string, EquipmentSlotSnapshot>;  // slot id, sorted

// The material vault's reading of the equipment tiers: the materials of the
// balance list in band order (empty when the list is absent), every slot's
// current tier (sorted by slot id), the harmony band (the lowest material
// over all slots) and the share of damage and health per band.
struct MaterialVaultSlot {
    std::string id;
    int64_t level = 0;
    std::string label;
    int64_t material_index = 0;

    bool operator==(const MaterialVaultSlot&) const = default;
};
struct MaterialVaultView {
    std::vector<std::string> materials;
    std::vector<MaterialVaultSlot> slots;
    int64_t harmony_band = 0;
    double per_band = 0.08;

    bool operator==(const MaterialVaultView&) const = default;
};

struct DojoBuildingSnapshot {
    int64_t level = 0;
    int64_t max_level = 0;
    std::string effect;
    std::string effect_text;
    double per_level = 0.0;
    bool is_max = false;
    int64_t next_cost = 0;  // 0 at the cap

    bool operator==(const DojoBuildingSnapshot&) const = default;
};
using DojoSnapshot = std::map<std::string, DojoBuildingSnapshot>;  // building id, sorted

// One hero definition as the recruiting window lists it.
struct RosterEntry {
    std::string hero_id;
    std::string name;
    std::string class_id;
    std::string flavour;
    std::string favours_building;
    std::string favours;
    bool unlocked = false;
    bool in_party = false;
    int64_t level = 1;  // the bench record's; 1 for party and locked heroes
    int64_t cards = 0;
    int64_t unlock_cost = 0;
    HeroGate gate;

    bool operator==(const RosterEntry&) const = default;
};

// May the hero spend a card on the kind. reason: "" allowed, "level",
// "no point", "unknown hero", "unknown kind". tier and tier_name only for a
// known hero and kind.
struct TrainingGate {
    bool ok = false;
    std::string reason;
    int64_t rank = 0;  // the rank the next card would give
    int64_t need_level = 0;
    std::optional<std::string> tier;
    std::optional<std::string> tier_name;

    bool operator==(const TrainingGate&) const = default;
};

// The stat now and with one more card in a kind.
struct TrainingPreview {
    double before = 0.0;
    double after = 0.0;
    bool available = false;  // the hero has a card
    bool blocked = false;    // the gate says "level"
    int64_t need_level = 1;
    std::string tier;
    std::string tier_name;
    int64_t next_rank = 1;

    bool operator==(const TrainingPreview&) const = default;
};

// The next rank of a fighter-upgrade path for one hero.
struct FighterUpgradeOffer {
    std::string name;
    int64_t rank = 0;
    int64_t max_rank = 0;
    int64_t cost = 0;
    double before = 0.0;
    double after = 0.0;
    double gain_percent = 0.0;
    bool available = false;
    bool affordable = false;
    std::string hero_id;
    std::string kind;

    bool operator==(const FighterUpgradeOffer&) const = default;
};

// A summary of the fighting set-up: honour, the party, the shared equipment
// tiers and the dojo levels, each map in the data's order.
struct LoadoutHero {
    std::string id;
    std::string cls;
    int64_t lvl = 1;

    bool operator==(const LoadoutHero&) const = default;
};

struct Loadout {
    static constexpr int64_t LOADOUT_VERSION = 1;
    int64_t v = LOADOUT_VERSION;
    int64_t honor = 0;
    std::vector<LoadoutHero> party;
    std::vector<std::pair<std::string, int64_t>> eq;    // slot id -> tier
    std::vector<std::pair<std::string, int64_t>> dojo;  // building id -> level

    bool operator==(const Loadout&) const = default;
};

// A starter hero of a new game as its card shows it; class_name is the class
// data's own name ("" when the class has none).
struct StarterHero {
    std::string id;
    std::string name;
    std::string class_id;
    std::string class_name;
    std::string flavour;

    bool operator==(const StarterHero&) const = default;
};

// One rank path of the mastery tree or of a hero's element tree.
struct RankEntry {
    int64_t rank = 0;
    int64_t max = 0;
    double per_rank = 0.0;
    std::string effect;

    bool operator==(const RankEntry&) const = default;
};

// A hero's element tree; known false (and the data's branches at rank 0)
// for an id that names no recruited hero.
struct ElementTree {
    bool known = false;
    int64_t level = 1;
    int64_t points_free = 0;
    int64_t points_earned = 0;
    int64_t levels_per_point = 2;  // the balance's default
    std::map<std::string, RankEntry> branches;  // branch id, sorted

    bool operator==(const ElementTree&) const = default;
};

// The clan's mastery tree.
struct MasteryTree {
    int64_t level_ups = 0;
    int64_t levels_per_point = 10;  // the balance's default
    int64_t points_earned = 0;
    int64_t points_free = 0;
    std::map<std::string, RankEntry> nodes;  // node id, sorted

    bool operator==(const MasteryTree&) const = default;
};

// One skill tier: its name, the card rank it starts at, and the hero
// levels it covers (last_level -1 for the highest tier).
struct SkillTierEntry {
    std::string id;
    std::string name;
    int64_t from_rank = 1;
    int64_t min_level = 1;
    int64_t last_level = -1;

    bool operator==(const SkillTierEntry&) const = default;
};

// One of a hero's three skill slots.
struct SkillSlot {
    std::string kind;  // "" for an empty slot
    bool open = false;
    int64_t need_level = 0;  // the level that opens it, 0 without a tier
    std::string tier_name;

    bool operator==(const SkillSlot&) const = default;
};

// A hero's skill slots, the kinds he may put into them, how many are open
// and the kind his next power would be.
struct SkillSlotsInfo {
    std::vector<SkillSlot> slots;
    std::vector<std::string> pool;
    int64_t open = 0;
    std::string next;

    bool operator==(const SkillSlotsInfo&) const = default;
};

// The answer of set_skill_slot. reason: "" done, "unknown hero", "slot",
// "locked" (with need_level), "empty", "not in pool", "duplicate".
struct SkillSlotResult {
    bool ok = false;
    std::string reason;
    std::optional<int64_t> need_level;

    bool operator==(const SkillSlotResult&) const = default;
};

// The power kind of a hero and its attack entry.
struct PowerAttackInfo {
    std::string id = "iai";  // the game's default power kind
    std::string name;
    std::string hint;
    double damage_mult = 2.0;
    int64_t targets = 1;
    int64_t hits = 1;

    bool operator==(const PowerAttackInfo&) const = default;
};

// One gem of the catalogue; cost is its price at the current league.
struct GemOffer {
    std::string stat;
    double value = 0.0;
    int64_t cost = 0;

    bool operator==(const GemOffer&) const = default;
};
using GemCatalog = std::map<std::string, GemOffer>;  // gem id, sorted

// One element synergy of the party: active once min_heroes heroes have the
// branch at min_rank or more.
struct ElementSynergy {
    bool active = false;
    int64_t heroes = 0;
    int64_t min_heroes = 0;
    int64_t min_rank = 0;
    double bonus = 0.0;
    std::string effect;

    bool operator==(const ElementSynergy&) const = default;
};
using ElementSynergies = std::map<std::string, ElementSynergy>;  // branch id, sorted

// A league's chapter reward as the core judges it now: the gold it pays,
// whether it was claimed, and whether it can be claimed (not claimed, the
// league's boss beaten, the value above 0).
struct ChapterRewardState {
    int64_t value = 0;
    bool claimed = false;
    bool claimable = false;

    bool operator==(const ChapterRewardState&) const = default;
};

// ---- JSON mapping -------------------------------------------------------------
void to_json(StateJson& j, const RewardRecord& r);
void to_json(StateJson& j, const GoalEntry& r);
void to_json(StateJson& j, const HeroGate& r);
void to_json(StateJson& j, const PartySnapshot& r);
void to_json(StateJson& j, const EconomySnapshot& r);
void to_json(StateJson& j, const WorldSnapshot& r);
void to_json(StateJson& j, const EquipmentSlotSnapshot& r);
void to_json(StateJson& j, const DojoBuildingSnapshot& r);
void to_json(StateJson& j, const RosterEntry& r);
void to_json(StateJson& j, const TrainingGate& r);
void to_json(StateJson& j, const TrainingPreview& r);
void to_json(StateJson& j, const FighterUpgradeOffer& r);
void to_json(StateJson& j, const StarterHero& r);
void to_json(StateJson& j, const RankEntry& r);
void to_json(StateJson& j, const ElementTree& r);
void to_json(StateJson& j, const MasteryTree& r);
void to_json(StateJson& j, const SkillTierEntry& r);
void to_json(StateJson& j, const SkillSlot& r);
void to_json(StateJson& j, const SkillSlotsInfo& r);
void to_json(StateJson& j, const SkillSlotResult& r);
void to_json(StateJson& j, const PowerAttackInfo& r);
void to_json(StateJson& j, const GemOffer& r);
void to_json(StateJson& j, const ElementSynergy& r);
void to_json(StateJson& j, const ChapterRewardState& r);
// The way back for the records above (false for a value of another shape;
// absent keys keep the member's default).
bool read_record(const StateJson& j, StarterHero& out);
bool read_record(const StateJson& j, RankEntry& out);
bool read_record(const StateJson& j, ElementTree& out);
bool read_record(const StateJson& j, MasteryTree& out);
bool read_record(const StateJson& j, SkillTierEntry& out);
bool read_record(const StateJson& j, SkillSlot& out);
bool read_record(const StateJson& j, SkillSlotsInfo& out);
bool read_record(const StateJson& j, SkillSlotResult& out);
bool read_record(const StateJson& j, PowerAttackInfo& out);
bool read_record(const StateJson& j, GemOffer& out);
bool read_record(const StateJson& j, ElementSynergy& out);
bool read_record(const StateJson& j, ChapterRewardState& out);
// The loadout keeps the data's order of its maps, so it maps to ordered JSON.
Json loadout_json(const Loadout& r);

}  // namespace qv::sim
