// The packaged game data of one simulation core: balance numbers by slash
// path, classes, leagues and foe archetypes, hero definitions (with the hero
// packs of data/dlc/), achievements and the equipment tiers built from the
// balance. Read once at construction; every SimCore creates its own.
//
// Lookups return the stored records themselves (const references or pointers
// into them), never copies; no caller changes them. Records that are absent
// answer with a shared empty record, so callers never need a null check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/balance_paths.h"
#include "sim/host.h"
#include "sim/json_types.h"

namespace qv::sim {

// One bought-with-gold upgrade step of an equipment slot (tier index i from 0).
struct EquipmentTier {
    int64_t index = 0;           // i
    std::string stat;            // the slot's "stat" (default "damage")
    double value = 0.0;          // base × mult^i
    int64_t cost = 0;            // 0 for i = 0, else cost0 × cost_mult^(i−1) rounded half away from zero
    std::string label;           // material name + " " + "I" / "II" / "III" for i mod 3 = 0 / 1 / 2
    int64_t material_index = 0;  // min(i / 3, number of materials − 1)
    bool present = false;        // false for the empty record of a slot without tiers

    // The tier as a string-keyed record ("index", "stat", "value", "cost",
    // "label", "material_index"); an empty object when not present.
    Json to_json() const;
};

// One entry of the affix pool ("inventory" → "affixes" → "pool") whose
// definition is a record, read once: its "stat" ("" when not a text) and
// "per_grade" (0 when not a number).
struct AffixDef {
    std::string id;
    std::string stat;
    double per_grade = 0.0;
};

// One entry of "inventory" → "grades", read once: "name" ("" when not a
// text; `named` tells the two apart), "bonus" (0.06 when not a number: drops,
// binding, fusion and loading all agree) and the drop "weight" (1 when not a
// number).
struct GradeDef {
    std::string name;
    bool named = false;
    double bonus = 0.06;
    double weight = 1.0;
};

// The catalogues of "inventory": an entry whose definition lacks a field or
// holds one of the wrong kind (or an unknown stat) is no entry.
struct GemDef {  // "sockets" → "gems"
    std::string id;
    std::string stat;
    double value = 0.0;
    double cost = 0.0;  // base gold price
};

struct EngravingDef {  // "engravings"
    std::string id;
    std::string stat;  // "gold_mult" or "xp_mult"
    double value = 0.0;
    double shards = 0.0;  // base Tamahagane price
};

struct InscriptionDef {  // "inscriptions"
    std::string id;
    std::string stat;  // "power_mult", "crit_add" or "shard_mult"
    double value = 0.0;
    double cap = 0.0;
    int64_t shards = 0;
};

// An entry of achievement_list() read once: its position in the list
// "achievements", "id", "stat" ("" when not a text) and "value" (0 when not
// a number).
struct AchievementDef {
    std::size_t index = 0;
    std::string id;
    std::string stat;
    double value = 0.0;
};

class DataTables {
public:
    // Loads, in this order: data/balance.json, data/classes.json,
    // data/leagues.json, data/heroes.json, the hero packs of data/dlc/,
    // data/achievements.json; then checks the contents and, only when all is
    // valid, builds the equipment tiers. Every broken file or refused entry is
    // reported to log.error (not just the first) and leaves the tables invalid:
    //   "DataTables: <path> fehlt"                            file missing
    //   "DataTables: <path> ist kein gültiges JSON-Objekt"    not one JSON object
    //   "DataTables: ungueltiger DLC-Held in <file name>"     refused pack hero
    //   "DataTables: <path>: <key> ..."                       refused content
    // A broken file counts as an empty record; lookups still answer with what
    // was read.
    DataTables(const DataSource& source, LogSink& log);

    // False when any file was missing or no JSON object, a pack hero was
    // refused, or the contents broke a rule the simulation relies on.
    bool is_valid() const { return ok_; }

    // ---- Balance numbers -------------------------------------------------

    // The number at `path` (keys joined by "/"), or `fallback` when the path
    // does not lead through records to a number (a text, a bool, a list or a
    // missing key all give the fallback). Numeric leaves are resolved once at
    // load into a flat map, so the answer equals walking the record key by
    // key; while the catch-up memo is on, found values are also remembered
    // (a fallback never is).
    double b(std::string_view path, double fallback = 0.0) const;
    // b(path, fallback) truncated toward zero. A stored number outside the
    // 64-bit range gives the fallback.
    int64_t bi(std::string_view path, int64_t fallback = 0) const;

    // The same for a key of BALANCE_DEFAULTS, with that entry's default:
    // one array read, resolved at load (and again by set_balance).
    double b(BalanceKey key) const { return resolved_real_[key.index]; }
    int64_t bi(BalanceKey key) const { return resolved_whole_[key.index]; }

    // Switches the catch-up memo on or off; either way both memos (balance
    // values and the achievement list) are emptied. Called by the catch-up.
    void set_catchup_cache(bool on);
    bool catchup_cache_on() const { return memo_on_; }
    // Entries held by the balance memo and whether the achievement list is
    // memoised; both 0/false while the memo is off.
    std::size_t balance_memo_size() const { return balance_memo_.size(); }
    bool achievement_memo_held() const { return achievement_memo_.list.has_value(); }

    // ---- Item data, typed once per balance (set_balance reads it again) -----

    // The affix pool entries that are records, in file order.
    const std::vector<AffixDef>& affix_defs() const { return affix_defs_; }
    // The pool entry with this id; nullptr when the pool has none or it is no record.
    const AffixDef* affix_def(std::string_view id) const;
    // The entries of "inventory" → "grades" (none when that is no list), and
    // their number.
    const std::vector<GradeDef>& grade_defs() const { return grade_defs_; }
    int64_t grade_count() const { return static_cast<int64_t>(grade_defs_.size()); }
    // The grade's entry; nullptr outside the list.
    const GradeDef* grade_def(int64_t grade) const {
        return grade >= 0 && grade < grade_count() ? &grade_defs_[static_cast<std::size_t>(grade)] : nullptr;
    }
    // Sockets of a piece of the grade: "sockets" → "per_grade" as whole
    // numbers, 0 outside the list, for an entry that is no number, and below 0.
    int64_t socket_count(int64_t grade) const { return per_grade_entry(sockets_per_grade_, grade); }
    // Affixes a fresh piece of the grade draws ("affixes" → "per_grade") and
    // the Tamahagane its salvage yields before bonuses ("salvage" →
    // "shards_per_grade", at least 0): whole numbers, 0 outside the list and
    // for an entry that is no number.
    int64_t affix_count(int64_t grade) const { return per_grade_entry(affixes_per_grade_, grade); }
    int64_t salvage_shards(int64_t grade) const { return per_grade_entry(salvage_per_grade_, grade); }
    // The whole salvage list by grade, as read; empty when the data has none.
    const std::vector<int64_t>& salvage_shards_list() const { return salvage_per_grade_; }
    // The catalogues in file order, and one entry by id (nullptr for none).
    const std::vector<GemDef>& gem_defs() const { return gem_defs_; }
    const GemDef* gem_def(std::string_view id) const;
    const std::vector<EngravingDef>& engraving_defs() const { return engraving_defs_; }
    const EngravingDef* engraving_def(std::string_view id) const;
    const std::vector<InscriptionDef>& inscription_defs() const { return inscription_defs_; }
    const InscriptionDef* inscription_def(std::string_view id) const;
    // The balance section "inventory"; the empty record when it is none.
    const Json& inventory() const;

    // ---- Equipment tiers ---------------------------------------------------

    // The slot's tier at `index` clamped to the slot's list; the empty record
    // (present false) for a slot without tiers.
    const EquipmentTier& tier(std::string_view slot, int64_t index) const;
    // Number of tiers of the slot; 0 for a slot that does not exist.
    int64_t tier_count(std::string_view slot) const;
    // Slot ids of the built tiers, sorted.
    std::vector<std::string> equipment_slot_ids() const;

    // ---- Classes, leagues, foes ----------------------------------------------

    // The class record of data/classes.json; the empty record when the id is
    // not in the file (or its entry is no record).
    const Json& hero_class(std::string_view class_id) const;

    // The league at `index` clamped to the list (below 0 the first, past the
    // end the last); the empty record when there are no leagues.
    const Json& league_at(int64_t index) const;
    int64_t league_count() const;
    // "waves_per_league" of data/leagues.json (W; the boss wave is W + 1), 8
    // when absent or not a number.
    int64_t waves_per_league() const;

    // The list "foe_archetypes" of data/leagues.json (an empty list when
    // absent). A valid table set has at least one, each a record.
    const Json& foe_archetypes() const;
    // The archetypes a league draws from, as pointers into foe_archetypes():
    // its "foe_types" selectors in order (a number picks that index, whole
    // part, when inside the list; a text picks the first archetype whose "id"
    // or "name" equals it ignoring ASCII letter case; a selector matching
    // nothing is skipped, one named twice is added twice). All archetypes when
    // either list is empty or nothing was selected. The pointers stay valid
    // while the leagues record is not changed.
    std::vector<const Json*> foe_archetypes_for(const Json& league) const;

    // ---- Achievements ------------------------------------------------------

    // Every entry of the list "achievements" that is a record with a
    // non-empty text "id", in file order. Built once and handed out again
    // while the catch-up memo is on.
    std::vector<const Json*> achievement_list() const;
    // The same entries typed, in the same order, built once at load (the
    // achievements never change afterwards); entry() is the record itself.
    const std::vector<AchievementDef>& achievement_defs() const { return achievement_defs_; }
    const Json& achievement_entry(const AchievementDef& def) const;

    // ---- Dojo --------------------------------------------------------------

    // The record "dojo" → "buildings" of the balance (building id → record),
    // the empty record when absent.
    const Json& dojo_buildings() const;
    std::vector<std::string> dojo_building_ids() const;  // sorted

    // ---- Heroes ------------------------------------------------------------

    // Every hero definition in order: those of data/heroes.json, then those
    // of the hero packs (file-name order). Always a list of records.
    const Json& hero_list() const;
    // The definition with this id (with two of one id in data/heroes.json the
    // later one); the empty record when no hero has it. The index behind it
    // is rebuilt whenever the hero list's length changed since it was built.
    const Json& hero_by_id(std::string_view hero_id) const;
    // The first hero with "starter" true, else the first hero, else the empty
    // record.
    const Json& starter_hero() const;
    // Every hero with "starter" true in list order; when none is marked, the
    // first hero alone; empty when there are no heroes. Pointers into
    // hero_list().
    std::vector<const Json*> starter_heroes() const;

    // ---- Raw records, as loaded (an empty object for a broken file) ----------

    const Json& balance() const { return balance_; }
    const Json& classes() const { return classes_; }
    const Json& leagues() const { return leagues_; }
    const Json& heroes() const { return heroes_; }  // its "heroes" includes the packs' heroes
    const Json& achievements() const { return achievements_; }

    // For tools that try another balance on one core (and put the old one
    // back): replaces the balance record, re-resolves every balance number and
    // empties the memos. The equipment tiers and the load checks are not
    // redone.
    void set_balance(Json balance);
    // Counts the balance replacements, so that readers which keep parsed
    // balance sections know when to parse them again.
    uint64_t balance_generation() const { return balance_generation_; }
    // The leagues record for tools that change a league in place (the change
    // stays in this core's tables). Pointers from foe_archetypes_for() may go
    // stale when the archetype list is changed; each call forgets the
    // remembered selections, so change the record right after taking it.
    Json& leagues_mut() {
        archetype_memo_.entries.clear();
        return leagues_;
    }

    // The shared empty record that absent lookups return.
    static const Json& empty_record();

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    using NumberMap = std::unordered_map<std::string, double, StringHash, std::equal_to<>>;

    std::optional<Json> load_file(const DataSource& source, const std::string& path, LogSink& log);
    void refuse(LogSink& log, const std::string& message);
    void refuse_entry(LogSink& log, std::string_view file, std::string_view key, std::string_view what);
    void check_balance(LogSink& log);
    void check_equipment(LogSink& log);
    void check_pacing(LogSink& log);
    void check_fighter_upgrades(LogSink& log);
    void check_classes(LogSink& log);
    void check_leagues(LogSink& log);
    void take_base_heroes(LogSink& log);
    void make_free_heroes();
    void load_hero_packs(const DataSource& source, LogSink& log);
    void load_pack(const std::string& file_name, const std::string& pack_id, const Json& pack, LogSink& log);
    bool pack_hero_acceptable(const Json& hero, std::string_view pack_id) const;
    void build_equipment_tiers();
    void resolve_balance();
    void resolve_item_data();
    void build_achievement_defs();
    std::optional<double> lookup(std::string_view path) const;
    const Json& league_list() const;

    Json balance_ = Json::object();
    Json classes_ = Json::object();
    Json leagues_ = Json::object();
    Json heroes_ = Json::object();
    Json achievements_ = Json::object();
    std::map<std::string, std::vector<EquipmentTier>, std::less<>> equipment_tiers_;
    bool ok_ = true;

    NumberMap balance_numbers_;                 // every numeric leaf by its path
    std::vector<double> resolved_real_;         // per BALANCE_DEFAULTS entry
    std::vector<int64_t> resolved_whole_;       // per BALANCE_DEFAULTS entry
    std::vector<AffixDef> affix_defs_;          // resolve_item_data
    std::vector<GradeDef> grade_defs_;          // resolve_item_data
    std::vector<int64_t> sockets_per_grade_;    // resolve_item_data
    std::vector<int64_t> affixes_per_grade_;    // resolve_item_data
    std::vector<int64_t> salvage_per_grade_;    // resolve_item_data
    static int64_t per_grade_entry(const std::vector<int64_t>& list, int64_t grade) {
        return grade >= 0 && grade < static_cast<int64_t>(list.size()) ? list[static_cast<std::size_t>(grade)] : 0;
    }
    std::vector<GemDef> gem_defs_;              // resolve_item_data
    std::vector<EngravingDef> engraving_defs_;  // resolve_item_data
    std::vector<InscriptionDef> inscription_defs_;  // resolve_item_data
    std::vector<AchievementDef> achievement_defs_;  // build_achievement_defs

    uint64_t balance_generation_ = 0;
    bool memo_on_ = false;
    mutable NumberMap balance_memo_;
    // Points into achievements_, so a copy of the tables starts without it
    // (a move keeps the records where they are).
    struct AchievementMemo {
        std::optional<std::vector<const Json*>> list;
        AchievementMemo() = default;
        AchievementMemo(const AchievementMemo&) {}
        AchievementMemo& operator=(const AchievementMemo&) {
            list.reset();
            return *this;
        }
        AchievementMemo(AchievementMemo&&) = default;
        AchievementMemo& operator=(AchievementMemo&&) = default;
    };
    mutable AchievementMemo achievement_memo_;
    // foe_archetypes_for by league record (a wave start asks for it, and the
    // name matching walks every archetype's keys). Points into leagues_, so a
    // copy starts without it, as above.
    struct ArchetypeMemo {
        std::vector<std::pair<const Json*, std::vector<const Json*>>> entries;
        ArchetypeMemo() = default;
        ArchetypeMemo(const ArchetypeMemo&) {}
        ArchetypeMemo& operator=(const ArchetypeMemo&) {
            entries.clear();
            return *this;
        }
        ArchetypeMemo(ArchetypeMemo&&) = default;
        ArchetypeMemo& operator=(ArchetypeMemo&&) = default;
    };
    mutable ArchetypeMemo archetype_memo_;
    std::vector<const Json*> select_foe_archetypes(const Json& league) const;

    mutable std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> hero_index_;
    mutable std::size_t hero_index_built_for_ = SIZE_MAX;  // hero list length at the last build
};

}  // namespace qv::sim
