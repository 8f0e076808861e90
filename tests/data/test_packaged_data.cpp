// What the game's rules and self-checks require of the packaged data files:
// data/balance.json, classes.json, leagues.json and achievements.json, and
// the visible texts of every data file. Each failure names file and key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "packaged_data.h"
#include "sim/balance_paths.h"

namespace qv::datatest {
namespace {

// Labels for the failure messages. The lookups themselves go through data_file, whose paths start
// below data/ and leave this prefix out.
constexpr const char* BALANCE = "data/balance.json";
constexpr const char* CLASSES = "data/classes.json";
constexpr const char* LEAGUES = "data/leagues.json";
constexpr const char* ACHIEVEMENTS = "data/achievements.json";

// The power kinds the battle view can draw.
const std::set<std::string> DRAWABLE_POWER_KINDS = {
    "iai",         "nagi",        "ameya",        "beam",          "feuer",         "frost",
    "thunder_lance", "moon_beam", "void_beam",    "ember_comet",   "jade_comet",    "starfall",
    "earth_breaker", "magma_breaker", "tidal_breaker", "ice_spears", "crystal_prison", "blizzard_ring",
    "spirit_orbs", "shadow_blades", "lotus_burst"};

// A missing value and a value of another type give the same fallback, so a comparison with the
// expected text fails for both. Callers test contains() before they take the address, because
// operator[] on a constant Json needs the key to exist.
std::string text_or(const Json* value, std::string fallback = "") {
    return (value && value->is_string()) ? value->get<std::string>() : fallback;
}

bool nonempty_text(const Json& record, const char* key) {
    // find() gives end() on anything that is no object, so a wrongly shaped record counts as
    // lacking the text instead of throwing.
    auto it = record.find(key);
    return it != record.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// The fallback decides what a missing key means. Callers that pass 0.0 and then demand a value
// above 0 make the key required; callers that pass 1.0 leave it optional and check it once it is
// written. A value of another type is treated like a missing key.
double num(const Json& record, const char* key, double fallback) {
    auto it = record.find(key);
    return (it != record.end() && it->is_number()) ? it->get<double>() : fallback;
}

std::vector<std::string> keys_of(const Json* record) {
    std::vector<std::string> keys;
    if (!record || !record->is_object()) return keys;
    // Json is the ordered variant, so the keys come out in the order in which the file writes
    // them. The sorted-order checks rest on this; a Json type that sorts its own keys would make
    // them pass for any file.
    for (auto it = record->begin(); it != record->end(); ++it) keys.push_back(it.key());
    return keys;
}

double balance_number(std::string_view path) {
    auto value = number_at(balance(), path);
    EXPECT_TRUE(value.has_value()) << BALANCE << ": \"" << path << "\" holds no number";
    // The failure is already recorded here. NaN lets the calling test go on, and since NaN equals
    // nothing and is neither above nor below anything, a direct comparison with it fails as well.
    return value.value_or(std::nan(""));
}

// ---- Files --------------------------------------------------------------------------

TEST(PackagedFiles, EveryFileIsOneJsonObject) {
    std::vector<std::string> files = {"balance.json", "classes.json", "leagues.json", "heroes.json",
                                      "achievements.json"};
    // The packs are taken from the folder itself, so a newly added pack is checked without a
    // change to this list.
    for (const std::string& pack : pack_file_names()) files.push_back("dlc/" + pack);
    for (const std::string& file : files) {
        // A broken file arrives as a discarded value and not as an exception, so one run reports
        // every broken file.
        const Json& parsed = data_file(file);
        EXPECT_FALSE(parsed.is_discarded()) << "data/" << file << " is missing or no valid JSON";
        EXPECT_TRUE(parsed.is_object()) << "data/" << file << " is no JSON object";
    }
}

// ---- Balance paths ----------------------------------------------------------------------

// The balance paths the game's code reads; the data holds each as nested keys
// with a number at the end.
const char* const READ_PATHS[] = {
    "achievements/backpay_cap/gold_floor", "achievements/backpay_cap/gold_multiplier",
    "achievements/backpay_cap/tamahagane",
    "combat/base_crit_chance", "combat/boss_attack_cooldown", "combat/boss_hold_seconds", "combat/boss_threat",
    "combat/crit_multiplier", "combat/damage_variance", "combat/danger_threshold", "combat/danger_window_seconds",
    "combat/early_hero_revive_seconds", "combat/foe_attack_cooldown", "combat/foe_damage_scale",
    "combat/foe_hold_seconds", "combat/hero_revive_seconds", "combat/wipe_stuck_retreat",
    "dojo/cap_per_honor",
    "economy/auto_revive_cap", "economy/heal_focus_share", "economy/heal_wave_cost", "economy/heal_wave_foes",
    "economy/heal_wave_fraction", "economy/hero_life_loss_cooldown_seconds", "economy/hero_lives",
    "economy/revive_base_cost", "economy/revive_cost_growth", "economy/revive_cost_max_steps",
    "economy/revive_foes", "economy/revive_upper_from_league", "economy/revive_upper_mult",
    "elements/levels_per_point", "elements/reset_cost_base", "elements/reset_cost_per_point",
    "equipment/base_cap", "equipment/cap_per_honor", "equipment/tiers",
    "field/advance_speed", "field/foe_advance_speed", "field/foe_start", "field/hero_anchor", "field/hero_start",
    "field/melee_range", "field/ranged_range", "field/ranged_setback", "field/rank_spacing",
    "field/sprint_multiplier",
    "fighter_upgrades/cost_growth", "fighter_upgrades/max_rank",
    "harmony/per_material_band",
    "hero/damage_level_scaling", "hero/damage_per_level", "hero/hp_per_level", "hero/xp_base", "hero/xp_growth",
    "honor/bonus_per_honor", "honor/foe_scale_per_honor", "honor/player_scale_exponent", "honor/scale_cap",
    "inventory/boss_pity_cooldown_seconds", "inventory/boss_pity_failed_attempts", "inventory/convert_shards",
    "inventory/engraving_bonus_cap", "inventory/forge_cost_base", "inventory/inscriptions/min_grade",
    "inventory/normal_wave_drop_chance", "inventory/reforge_cost_base", "inventory/sell_base", "inventory/slots",
    "inventory/stash_slots",
    "mastery/levels_per_point",
    "offline/catchup_dt", "offline/efficiency", "offline/max_hours",
    "party/max_size",
    "power/auto_release_factor", "power/auto_release_seconds", "power/card_blade", "power/card_every",
    "power/card_guard", "power/card_ki", "power/ki_bonus_per_level", "power/ki_halle_bonus", "power/ki_per_hit",
    "progression/encounters_per_wave",
    "reinforcements/ab_welle", "reinforcements/anteil", "reinforcements/chance", "reinforcements/schwelle",
    "tick/hz", "tick/max_catchup_seconds",
};

// Compares three sources: READ_PATHS above, the code's BALANCE_DEFAULTS and the data file. A new
// balance path therefore has to be entered in all three, or one of the loops below names the place
// that lacks it.
TEST(Balance, EveryPathTheCodeReadsHoldsANumber) {
    // This list and the code's table of balance defaults name the same paths,
    // each once: a path the code stops reading, or starts reading without a
    // default, shows here.
    std::set<std::string> listed;
    for (const char* path : READ_PATHS) EXPECT_TRUE(listed.insert(path).second) << "\"" << path << "\" is listed twice";
    // The table may hold one path several times, once per reading site; the set folds those
    // entries so that the comparison is by path alone.
    std::set<std::string> in_table;
    for (const sim::BalanceDefault& entry : sim::BALANCE_DEFAULTS) in_table.insert(std::string(entry.path));
    // The two loops check both directions. The first finds listed paths without a code default,
    // the second finds code defaults that nobody listed.
    for (const std::string& path : listed) {
        EXPECT_EQ(in_table.count(path), 1u) << "\"" << path << "\" has no entry in the code's balance defaults";
    }
    for (const std::string& path : in_table) {
        EXPECT_EQ(listed.count(path), 1u) << "\"" << path << "\" is read by the code but missing from this list";
    }
    for (const char* path : READ_PATHS) {
        EXPECT_TRUE(number_at(balance(), path).has_value()) << BALANCE << ": \"" << path << "\" is missing or no number";
    }
    // The code's own table of balance defaults names the same paths, and any
    // path added there must be added to the data too.
    for (const sim::BalanceDefault& entry : sim::BALANCE_DEFAULTS) {
        // Goes over the table again and not over the set, because the reading site and the
        // whole-number flag belong to the single entry. Two sites may read one path, and just one
        // of them may need a whole number.
        const auto value = number_at(balance(), entry.path);
        EXPECT_TRUE(value.has_value()) << BALANCE << ": \"" << entry.path << "\" (read by " << entry.site
                                       << ") is missing or no number";
        // The first condition keeps the missing value, already reported above, from being
        // dereferenced. Truncation finds fractions: 2.5 becomes 2 and differs, while 2.0 stays
        // equal and passes.
        if (value && entry.whole) {
            EXPECT_EQ(std::trunc(*value), *value) << BALANCE << ": \"" << entry.path << "\" is read as a whole number";
        }
    }
}

// Paths that two reading sites read with different defaults: only an explicit
// value makes both sites agree.
TEST(Balance, PathsWithTwoDefaultsAreSetExplicitly) {
    // These paths are checked whatever the table says about them; the loop below adds each further
    // path whose entries disagree.
    std::set<std::string> divergent = {"equipment/tiers",  "honor/scale_cap",  "power/card_blade", "power/card_guard",
                                       "power/card_ki",    "field/hero_start", "combat/boss_threat"};
    std::map<std::string_view, double> first_default;
    for (const sim::BalanceDefault& entry : sim::BALANCE_DEFAULTS) {
        // emplace keeps the first default it sees for a path. With entries of 1, 1 and 2 the
        // second agrees and the third marks the path as divergent; each later entry is compared
        // with the first one, not with its neighbour.
        auto [it, fresh] = first_default.emplace(entry.path, entry.fallback);
        if (!fresh && it->second != entry.fallback) divergent.insert(std::string(entry.path));
    }
    for (const std::string& path : divergent) {
        // The entry must be written in the data even if its value equals one of the defaults,
        // since with no entry each site would fall back to its own number.
        const Json* value = at_path(balance(), path);
        EXPECT_TRUE(value && value->is_number()) << BALANCE << ": \"" << path
                                                 << "\" has two code defaults and must be set explicitly";
    }
}

// The item windows show the inscription rules from grade 3 (the Ancient
// grade) with a constant of their own; the data must say the same.
TEST(Balance, InscriptionGradeMatchesTheItemWindows) {
    const Json* value = at_path(balance(), "inventory/inscriptions/min_grade");
    // Stops the test here because the next line dereferences the pointer.
    ASSERT_TRUE(value && value->is_number()) << BALANCE << ": \"inventory/inscriptions/min_grade\" holds no number";
    // Grades count from 0, so 3 is the fourth one, "Ancient". The range table below accepts 0 to 3
    // for this path; this check narrows it to exactly 3.
    EXPECT_EQ(value->get<double>(), 3.0) << BALANCE << ": the item card and the inventory say \"Ancient only\" below grade 3";
}

// One required interval. Each end carries its own flag for whether the bound itself is allowed:
// "combat/boss_attack_cooldown" has both ends open, so 0 and 0.72 both fail. `why` gives the
// reason in the failure message.
struct Range {
    const char* path;
    double lo;
    bool lo_inclusive;
    double hi;
    bool hi_inclusive;
    bool whole;
    const char* why;
};

// Marks an interval without an upper end. It is an ordinary large double, so the comparison needs
// no special case, and the message prints it as "inf". The skill tier test also uses it as the
// level of a tier it has not found.
constexpr double NO_LIMIT = 1e300;

// Each path needs a number in the data; a missing one fails instead of falling back to the code's
// default. Bounds may be computed: the lower end for "field/rank_spacing" is about 6.88 and is
// itself excluded.
const Range RANGES[] = {
    {"combat/wipe_stuck_retreat", 2, true, NO_LIMIT, true, true, "a stalemate retreat needs several defeats"},
    {"progression/encounters_per_wave", 2, true, 1000, true, true, "campaign waves use repeated encounters"},
    {"economy/hero_lives", 3, true, NO_LIMIT, true, true, "every hero has several lives"},
    {"economy/auto_revive_cap", 0, false, 20, true, true, "prepaid revives are capped at 20"},
    {"party/max_size", 3, true, NO_LIMIT, true, true, "the three starters fit into one party"},
    {"tick/hz", 1, true, NO_LIMIT, true, false, "the step rate is at least 1 per second"},
    {"tick/max_catchup_seconds", 0, false, NO_LIMIT, true, false, "the frame-time cap lies above 0"},
    {"field/ranged_setback", 0, false, NO_LIMIT, true, false, "ranged fighters stand behind melee fighters"},
    {"field/rank_spacing", 30.0 / 4.36, false, NO_LIMIT, true, false, "neighbours stand wider apart than a figure"},
    {"combat/foe_hold_seconds", 0.5, true, NO_LIMIT, true, false, "waves must hold at all"},
    {"combat/boss_attack_cooldown", 0, false, 0.72, false, false, "a boss strikes often enough to look alive"},
    {"combat/boss_hold_seconds", 0, false, NO_LIMIT, true, false, "bosses withstand the party for a while"},
    {"combat/boss_threat", 0, false, 1, true, false, "a boss deals a share of the party's health"},
    {"combat/danger_threshold", 0, false, 1, false, false, "danger is a share of full health"},
    {"economy/heal_focus_share", 0, false, 1, false, false, "the single heal is cheaper than the party heal"},
    {"power/auto_release_factor", 0, false, 1, false, false, "the automatic release is weaker than the manual one"},
    {"power/auto_release_seconds", 0, false, NO_LIMIT, true, false, "a ready power waits before it fires"},
    {"power/card_every", 1, true, NO_LIMIT, true, true, "levels grant training cards"},
    {"power/card_blade", 0, false, NO_LIMIT, true, false, "a blade card raises damage"},
    {"power/card_guard", 0, false, NO_LIMIT, true, false, "a guard card raises health"},
    {"power/card_ki", 0, false, NO_LIMIT, true, false, "a ki card raises the ki rate"},
    {"offline/max_hours", 0, false, NO_LIMIT, true, false, "time away counts"},
    {"offline/efficiency", 0, false, 1, true, false, "time away counts at most fully"},
    {"inventory/slots", 1, true, NO_LIMIT, true, true, "drops have room in the inventory"},
    {"inventory/stash_slots", 0, true, NO_LIMIT, true, true, "the stash size is not negative"},
    {"honor/scale_cap", 1, true, NO_LIMIT, true, true, "honour can rise; the map reads the cap as a whole number"},
    {"equipment/tiers", 2, true, 1000, true, true, "equipment has tiers to buy"},
    {"equipment/base_cap", 1, true, NO_LIMIT, true, true, "tiers can be bought without honour"},
    {"inventory/inscriptions/min_grade", 0, true, 3, true, true, "the top grade takes inscriptions"},
};

TEST(Balance, ValuesLieInTheirRequiredRanges) {
    for (const Range& r : RANGES) {
        const Json* value = at_path(balance(), r.path);
        if (!value || !value->is_number()) {
            // Records the failure and moves on, so one missing value does not hide the rows after
            // it.
            ADD_FAILURE() << BALANCE << ": \"" << r.path << "\" holds no number (" << r.why << ")";
            continue;
        }
        const double v = value->get<double>();
        // Example with "economy/auto_revive_cap", above 0 and up to 20: 20 passes, 0 fails the
        // lower end and 21 the upper one. 2.5 lies inside the interval and is stopped by the
        // whole-number check further down.
        const bool above = r.lo_inclusive ? v >= r.lo : v > r.lo;
        const bool below = r.hi_inclusive ? v <= r.hi : v < r.hi;
        EXPECT_TRUE(above && below) << BALANCE << ": \"" << r.path << "\" is " << v << ", needs " << (r.lo_inclusive ? "[" : "(")
                                    << r.lo << ", " << (r.hi == NO_LIMIT ? std::string("inf") : std::to_string(r.hi))
                                    << (r.hi_inclusive ? "]" : ")") << ": " << r.why;
        if (r.whole) {
            // is_whole accepts a whole value in either spelling, 20 or 20.0.
            EXPECT_TRUE(is_whole(*value)) << BALANCE << ": \"" << r.path << "\" must be a whole number";
        }
    }
}

// Rules that tie two values together, so changing one may force a change to the other. The hold
// time times the damage scale is compared exactly: 8 and 0.5 pass, while 8 and 0.51 give 4.08 and
// fail.
TEST(Balance, RelationsBetweenValues) {
    // Longer regular fights keep the measured damage budget.
    EXPECT_EQ(balance_number("combat/foe_hold_seconds") * balance_number("combat/foe_damage_scale"), 4.0)
        << BALANCE << ": \"combat/foe_hold_seconds\" x \"combat/foe_damage_scale\" must be exactly 4.0";
    // Strict, so equal cooldowns fail. The range table also keeps the boss value below 0.72,
    // whatever the common foe's value is.
    EXPECT_LT(balance_number("combat/boss_attack_cooldown"), balance_number("combat/foe_attack_cooldown"))
        << BALANCE << ": a boss strikes faster than a common foe";
    // The opening march covers more than 10 units and stops at the anchor.
    EXPECT_GT(balance_number("field/hero_anchor") - balance_number("field/hero_start"), 10.0)
        << BALANCE << ": \"field/hero_anchor\" must lie more than 10 past \"field/hero_start\"";
    // Together with the check before it this fixes the order on the field: the start, the anchor
    // more than 10 further on, then the foes. A start of 0 and an anchor of 12 need foes beyond
    // 12.
    EXPECT_LT(balance_number("field/hero_anchor"), balance_number("field/foe_start"))
        << BALANCE << ": foes appear in front of the heroes' resting line";
    // The switch must be written as a real boolean. A missing key, a 1 or a "true" in quotation
    // marks fails just like false.
    const Json* enabled = at_path(balance(), "offline/enabled");
    EXPECT_TRUE(enabled && enabled->is_boolean() && enabled->get<bool>()) << BALANCE << ": \"offline/enabled\" must be true";
}

// ---- Grades -------------------------------------------------------------------------------

TEST(Balance, GradesAreWornFineMasterAncient) {
    // A missing list arrives here as an empty one, so the size check below reports it without a
    // null test.
    const Json& grades = list_or_empty(at_path(balance(), "inventory/grades"));
    const std::vector<std::string> expected = {"Worn", "Fine", "Master", "Ancient"};
    // Stops on a wrong count because the loop indexes the list up to the fourth entry.
    ASSERT_EQ(grades.size(), expected.size()) << BALANCE << ": \"inventory/grades\" must list exactly four grades";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Json& g = grades[i];
        ASSERT_TRUE(g.is_object()) << BALANCE << ": \"inventory/grades\"[" << i << "] is no record";
        // The position is part of the rule: code that names a grade by number, such as the
        // inscription rule with its 3, relies on this order.
        EXPECT_EQ(text_or(g.contains("name") ? &g["name"] : nullptr), expected[i])
            << BALANCE << ": \"inventory/grades\"[" << i << "] \"name\"";
        EXPECT_GT(num(g, "weight", 0.0), 0.0) << BALANCE << ": \"inventory/grades\"[" << i << "] \"weight\" must be above 0";
        EXPECT_GT(num(g, "bonus", 0.0), 0.0) << BALANCE << ": \"inventory/grades\"[" << i << "] \"bonus\" must be above 0";
        if (i > 0) {
            // Strictly above the grade below, so two grades with the same bonus fail. The weights
            // have no such order; each just has to be above 0.
            EXPECT_GT(num(g, "bonus", 0.0), num(grades[i - 1], "bonus", 0.0))
                << BALANCE << ": \"inventory/grades\"[" << i << "] \"bonus\" must exceed the grade below";
        }
    }
    const Json* from_boss = at_path(balance(), "inventory/drop_from_boss");
    EXPECT_TRUE(from_boss && from_boss->is_boolean() && from_boss->get<bool>())
        << BALANCE << ": \"inventory/drop_from_boss\" must be true";
}

// ---- Equipment and dojo ---------------------------------------------------------------

void expect_sorted_keys(const Json* map, const std::string& where) {
    std::vector<std::string> keys = keys_of(map);
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted) << BALANCE << ": \"" << where << "\" keys must be written in sorted order";
}

TEST(Balance, EquipmentMaterialsAndSlots) {
    const Json& materials = list_or_empty(at_path(balance(), "equipment/materials"));
    // A missing list has size 0 and fails here, while the loop after it then has nothing to check.
    EXPECT_EQ(materials.size(), 5u) << BALANCE << ": \"equipment/materials\" needs exactly five materials, one per weapon colour";
    for (const Json& m : materials) {
        EXPECT_TRUE(m.is_string() && !m.get<std::string>().empty()) << BALANCE << ": \"equipment/materials\" holds a non-text";
    }
    const Json* slots = at_path(balance(), "equipment/slots");
    // Needed before the pointer is used in the rest of the test.
    ASSERT_TRUE(slots && slots->is_object()) << BALANCE << ": \"equipment/slots\" is missing";
    // More slots than the five named below are allowed. Each extra one goes through the same
    // record checks in the last loop.
    EXPECT_GE(slots->size(), 3u) << BALANCE << ": \"equipment/slots\" needs at least three slots";
    for (const char* id : {"armor", "blade", "guard", "sandals", "talisman"}) {
        EXPECT_TRUE(slots->contains(id)) << BALANCE << ": \"equipment/slots/" << id << "\" is missing";
    }
    expect_sorted_keys(slots, "equipment/slots");
    for (auto it = slots->begin(); it != slots->end(); ++it) {
        const std::string where = "equipment/slots/" + it.key();
        ASSERT_TRUE(it->is_object()) << BALANCE << ": \"" << where << "\" is no record";
        EXPECT_TRUE(nonempty_text(*it, "stat")) << BALANCE << ": \"" << where << "/stat\" is missing";
        // These four keys must be written out. The checks after the loop look at the size of three
        // of them; "mult" has no bound here, because its effect is judged tier by tier in the next
        // test.
        for (const char* key : {"base", "mult", "cost0", "cost_mult"}) {
            EXPECT_TRUE(it->contains(key) && (*it)[key].is_number()) << BALANCE << ": \"" << where << "/" << key << "\" is missing";
        }
        // The fallback of 0.0 makes a missing base fail this check too, so no second presence test
        // is needed for the size.
        EXPECT_GT(num(*it, "base", 0.0), 0.0) << BALANCE << ": \"" << where << "/base\" must be above 0";
        EXPECT_GT(num(*it, "cost0", 0.0), 0.0) << BALANCE << ": \"" << where << "/cost0\" must be above 0";
        // Exactly 1.0 is allowed and means that the price stays the same from tier to tier.
        EXPECT_GE(num(*it, "cost_mult", 0.0), 1.0) << BALANCE << ": \"" << where << "/cost_mult\" must not shrink prices";
    }
}

// Every tier must give more than the one before it, and boots never take the
// whole strike interval away.
TEST(Balance, EveryEquipmentTierBringsMoreThanThePrevious) {
    const Json* slots = at_path(balance(), "equipment/slots");
    ASSERT_TRUE(slots && slots->is_object());
    // Tier numbers run from 0 to tiers - 1, and tier 0 has the plain base value.
    const int tiers = static_cast<int>(balance_number("equipment/tiers"));
    for (auto it = slots->begin(); it != slots->end(); ++it) {
        const double base = num(*it, "base", 0.0);
        // A missing factor counts as 1.0, so each tier would repeat the base value and the loop
        // reports it.
        const double mult = num(*it, "mult", 1.0);
        double previous = base;
        for (int i = 1; i < tiers; ++i) {
            // Example: a base of 10 with a factor of 1.5 gives 10, 15 and 22.5. Each step is
            // compared with the one before it by absolute difference, so the tolerance of 0.0001
            // is what separates a real step from a flat one.
            const double value = base * std::pow(mult, i);
            EXPECT_GT(std::abs(value - previous), 0.0001)
                << BALANCE << ": \"equipment/slots/" << it.key() << "\" tier " << i - 1 << " -> " << i << " stays at " << value;
            previous = value;
        }
        // After the loop `previous` holds the value of the last tier. A base of 0.1 with a factor
        // of 1.1 over three tiers ends at 0.121, well below the limit of 0.9.
        if (it.key() == "sandals") {
            EXPECT_LT(previous, 0.9) << BALANCE << ": \"equipment/slots/sandals\" last tier must leave a strike interval";
        }
    }
}

TEST(Balance, DojoBuildings) {
    const Json* buildings = at_path(balance(), "dojo/buildings");
    ASSERT_TRUE(buildings && buildings->is_object()) << BALANCE << ": \"dojo/buildings\" is missing";
    EXPECT_GE(buildings->size(), 3u) << BALANCE << ": \"dojo/buildings\" needs at least three buildings";
    // These ids must exist; further buildings may be added and are then held to the same rules as
    // these five.
    for (const char* id : {"halle", "schmiede", "schrein", "teestube", "tor"}) {
        EXPECT_TRUE(buildings->contains(id)) << BALANCE << ": \"dojo/buildings/" << id << "\" is missing";
    }
    expect_sorted_keys(buildings, "dojo/buildings");
    // Counts the buildings in file order, which the check before it requires to be the sorted
    // order as well. The loop advances it together with the iterator.
    std::size_t place = 0;
    for (auto it = buildings->begin(); it != buildings->end(); ++it, ++place) {
        const std::string where = "dojo/buildings/" + it.key();
        ASSERT_TRUE(it->is_object()) << BALANCE << ": \"" << where << "\" is no record";
        // A wrong effect is reported twice on purpose of clarity: as missing text here, and as an
        // effect without a display line below.
        EXPECT_TRUE(nonempty_text(*it, "effect")) << BALANCE << ": \"" << where << "/effect\" is missing";
        // The dojo window's effect line knows these five; any other id is shown as it stands.
        const std::string effect = it->contains("effect") ? text_or(&(*it)["effect"]) : "";
        EXPECT_TRUE(effect == "damage_mult" || effect == "xp_mult" || effect == "hp_mult" || effect == "crit_add" ||
                    effect == "regen_hps")
            << BALANCE << ": \"" << where << "/effect\" is \"" << effect << "\", which has no effect line";
        EXPECT_GT(num(*it, "per_level", 0.0), 0.0) << BALANCE << ": \"" << where << "/per_level\" must change something";
        // The first building needs room for at least 1 level and the fifth for at least 5. A
        // missing "max" counts as 10. A new id that sorts early pushes the later ones back a place
        // and raises what they need.
        EXPECT_GE(num(*it, "max", 10.0), double(place + 1))
            << BALANCE << ": \"" << where << "/max\" must allow its sorted place + 1 levels";
        EXPECT_GT(num(*it, "cost0", 0.0), 0.0) << BALANCE << ": \"" << where << "/cost0\" must be above 0";
        EXPECT_GE(num(*it, "cost_mult", 0.0), 1.0) << BALANCE << ": \"" << where << "/cost_mult\" must not shrink prices";
    }
    const Json& visual = list_or_empty(at_path(balance(), "dojo/visual_tiers"));
    EXPECT_FALSE(visual.empty()) << BALANCE << ": \"dojo/visual_tiers\" is missing";
    // Starts at the second entry and compares it with the first, so a list of one passes. Equal
    // neighbours fail because the steps must rise strictly.
    for (std::size_t i = 1; i < visual.size(); ++i) {
        EXPECT_GT(visual[i].get<double>(), visual[i - 1].get<double>()) << BALANCE << ": \"dojo/visual_tiers\" must rise";
    }
}

// ---- Pacing, reinforcements, encounters ---------------------------------------------------

void expect_pattern(const Json& pattern, const std::string& where) {
    // A pattern that is no record contains no key, so it takes the same way as one without
    // "groups" and fails on the empty list.
    const Json& groups = list_or_empty(pattern.contains("groups") ? &pattern["groups"] : nullptr);
    EXPECT_FALSE(groups.empty()) << BALANCE << ": \"" << where << "/groups\" is missing or empty";
    for (const Json& g : groups) {
        // is_whole runs first, so get<double>() is reached just for numbers; a text in the list
        // fails the check instead of throwing.
        EXPECT_TRUE(is_whole(g) && g.get<double>() >= 1) << BALANCE << ": \"" << where << "/groups\" needs whole sizes >= 1";
    }
    // Pauses are optional: without the list the loop does nothing. Unlike the group sizes they may
    // be fractions, and 0 is allowed.
    for (const Json& p : list_or_empty(pattern.contains("pauses") ? &pattern["pauses"] : nullptr)) {
        EXPECT_TRUE(p.is_number() && p.get<double>() >= 0) << BALANCE << ": \"" << where << "/pauses\" needs seconds >= 0";
    }
}

// Every record under "pacing" that names a pause range has pause_max >= pause_min.
void expect_pause_ranges(const Json& node, const std::string& where) {
    if (node.is_object()) {
        // One of the two keys is enough to trigger the check, since the other then takes its
        // default of 6 or 8 seconds. A lone pause_min of 9 fails against 8, and a lone pause_max
        // of 5 fails against 6.
        if (node.contains("pause_min") || node.contains("pause_max")) {
            const double lo = num(node, "pause_min", 6.0);
            const double hi = num(node, "pause_max", 8.0);
            EXPECT_GE(hi, lo) << BALANCE << ": \"" << where << "\" has pause_max below pause_min";
        }
        // Descends into each child, so a range is found at any depth. The path grows on the way
        // down, for example to "pacing/leagues[0]/variants[1]", and names the failing record.
        for (auto it = node.begin(); it != node.end(); ++it) expect_pause_ranges(*it, where + "/" + it.key());
    } else if (node.is_array()) {
        // Records inside lists are reached through their index. Numbers, texts and other plain
        // values match neither branch and end the descent.
        for (std::size_t i = 0; i < node.size(); ++i) expect_pause_ranges(node[i], where + "[" + std::to_string(i) + "]");
    }
}

// Checks the shape of the wave patterns first, then the pause ranges of the whole "pacing" tree.
// The lists of events, early encounters and early damage factors are optional; their entries are
// checked where they exist.
TEST(Balance, PacingPatternsAndEvents) {
    const Json& entries = list_or_empty(at_path(balance(), "pacing/leagues"));
    EXPECT_FALSE(entries.empty()) << BALANCE << ": \"pacing/leagues\" is missing";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string where = "pacing/leagues[" + std::to_string(i) + "]";
        expect_pattern(entries[i], where);
        // A missing "max_group" counts as 5 and passes; a written one must be at least 1.
        EXPECT_GE(num(entries[i], "max_group", 5.0), 1.0) << BALANCE << ": \"" << where << "/max_group\"";
        const Json& variants = list_or_empty(entries[i].contains("variants") ? &entries[i]["variants"] : nullptr);
        // A variant has to stand on its own: it needs its own non-empty "groups" and does not
        // inherit those of the league entry.
        for (std::size_t v = 0; v < variants.size(); ++v) expect_pattern(variants[v], where + "/variants[" + std::to_string(v) + "]");
    }
    const Json* pacing = at_path(balance(), "pacing");
    ASSERT_TRUE(pacing);
    // Starts at the root of "pacing", so events and any other records beneath it are covered along
    // with the leagues.
    expect_pause_ranges(*pacing, "pacing");
    const std::set<std::string> known_events = {"elite", "beute", "hinterhalt", "ruhe"};
    // Works in one direction: an unknown id fails, but the data may leave out an event that the
    // rules know.
    for (const std::string& id : keys_of(at_path(balance(), "pacing/events/types"))) {
        EXPECT_TRUE(known_events.count(id)) << BALANCE << ": \"pacing/events/types/" << id << "\" is no event the rules know";
    }
    // A missing list is treated as empty and passes. Counts must be whole, so 2.5 encounters fail.
    for (const Json& n : list_or_empty(at_path(balance(), "progression/early_encounters"))) {
        EXPECT_TRUE(is_whole(n) && n.get<double>() >= 1) << BALANCE << ": \"progression/early_encounters\" needs counts >= 1";
    }
    for (const Json& f : list_or_empty(at_path(balance(), "combat/early_wave_damage"))) {
        // Factors may be fractions, but 0 fails, as it would remove the damage of that wave
        // altogether.
        EXPECT_TRUE(f.is_number() && f.get<double>() > 0) << BALANCE << ": \"combat/early_wave_damage\" needs factors > 0";
    }
}

// ---- Training, powers, workshop --------------------------------------------------------------

TEST(Balance, FighterUpgradePaths) {
    const Json* paths = at_path(balance(), "fighter_upgrades/paths");
    ASSERT_TRUE(paths && paths->is_object()) << BALANCE << ": \"fighter_upgrades/paths\" is missing";
    // The four ids are the minimum. The loop below runs over all paths in the data, so an added
    // path needs a cost, a name and a gain as well.
    for (const char* id : {"attack", "health", "speed", "ability"}) {
        EXPECT_TRUE(paths->contains(id)) << BALANCE << ": \"fighter_upgrades/paths/" << id << "\" is missing";
    }
    for (auto it = paths->begin(); it != paths->end(); ++it) {
        const std::string where = "fighter_upgrades/paths/" + it.key();
        ASSERT_TRUE(it->is_object()) << BALANCE << ": \"" << where << "\" is no record";
        // contains() has to come first: operator[] on a constant Json must not be used with a key
        // that is absent.
        EXPECT_TRUE(it->contains("cost") && (*it)["cost"].is_number() && (*it)["cost"].get<double>() > 0)
            << BALANCE << ": \"" << where << "/cost\" must be a price above 0";
        EXPECT_TRUE(nonempty_text(*it, "name")) << BALANCE << ": \"" << where << "/name\" is missing";
        // A missing gain counts as 0 and fails, which makes the key required.
        EXPECT_GT(num(*it, "gain", 0.0), 0.0) << BALANCE << ": \"" << where << "/gain\" must raise the stat";
    }
}

// Checks each power attack and then the ladder of skill tiers. The class checks further down
// accept a power if it is listed under "power/attacks", so the drawable-kind rule here covers the
// powers of the classes too.
TEST(Balance, PowerAttacksAndSkillTiers) {
    const Json* attacks = at_path(balance(), "power/attacks");
    ASSERT_TRUE(attacks && attacks->is_object()) << BALANCE << ": \"power/attacks\" is missing";
    for (auto it = attacks->begin(); it != attacks->end(); ++it) {
        const std::string where = "power/attacks/" + it.key();
        // The key itself is the kind that gets drawn. The reverse is not demanded: a drawable kind
        // may have no attack in the data.
        EXPECT_TRUE(DRAWABLE_POWER_KINDS.count(it.key())) << BALANCE << ": \"" << where << "\" is no kind the battle view draws";
        ASSERT_TRUE(it->is_object()) << BALANCE << ": \"" << where << "\" is no record";
        EXPECT_TRUE(nonempty_text(*it, "name")) << BALANCE << ": \"" << where << "/name\" is missing";
        EXPECT_TRUE(nonempty_text(*it, "hint")) << BALANCE << ": \"" << where << "/hint\" is missing";
        EXPECT_GT(num(*it, "damage_mult", 0.0), 0.0) << BALANCE << ": \"" << where << "/damage_mult\"";
        // Both counts must be written, as the presence test comes before the value test. 0 and 1.5
        // fail, 1 and 3 pass.
        for (const char* key : {"hits", "targets"}) {
            EXPECT_TRUE(it->contains(key) && is_whole((*it)[key]) && (*it)[key].get<double>() >= 1)
                << BALANCE << ": \"" << where << "/" << key << "\" must be a whole number >= 1";
        }
    }
    const Json& tiers = list_or_empty(at_path(balance(), "power/skill_tiers"));
    ASSERT_FALSE(tiers.empty()) << BALANCE << ": \"power/skill_tiers\" is missing";
    // The tier of training rank 1: the highest from_rank at or below 1. A
    // level-1 starter must be able to take the first card of every kind.
    double rank_one_level = NO_LIMIT;
    // Starts below any usable rank so that the first tier with a from_rank of 0 or 1 is taken.
    double rank_one_from = -1;
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        const Json& t = tiers[i];
        const std::string where = "power/skill_tiers[" + std::to_string(i) + "]";
        ASSERT_TRUE(t.is_object()) << BALANCE << ": \"" << where << "\" is no record";
        EXPECT_TRUE(nonempty_text(t, "id")) << BALANCE << ": \"" << where << "/id\" is missing";
        EXPECT_TRUE(nonempty_text(t, "name")) << BALANCE << ": \"" << where << "/name\" is missing";
        const double from = num(t, "from_rank", 1.0);
        const double level = num(t, "min_level", 1.0);
        // Example: tiers from rank 1, 4 and 8 with levels 1, 10 and 25 leave the first tier and
        // level 1. With tiers from rank 0 and 1 at levels 1 and 5 the second replaces the first,
        // and level 5 fails the last check.
        if (from <= 1 && from >= rank_one_from) {
            rank_one_from = from;
            rank_one_level = level;
        }
        if (i > 0) {
            // Both numbers must rise strictly. A missing one counts as 1, so two neighbouring
            // tiers that both leave out "min_level" fail here as equal.
            EXPECT_GT(level, num(tiers[i - 1], "min_level", 1.0)) << BALANCE << ": \"" << where << "/min_level\" must rise";
            EXPECT_GT(from, num(tiers[i - 1], "from_rank", 1.0)) << BALANCE << ": \"" << where << "/from_rank\" must rise";
        }
    }
    // If no tier starts at rank 1 or below, the level is still NO_LIMIT and this check fails, so a
    // gap at the bottom of the ladder is found as well.
    EXPECT_LE(rank_one_level, 1.0) << BALANCE << ": the skill tier of training rank 1 must open at level 1";
}

// Checks the catalogues of affixes, gems, engravings and inscriptions. Each has its own set of
// permitted stat names, and a missing stat reads as an empty text, which is in none of them.
TEST(Balance, WorkshopCatalogues) {
    // The number of grades is read from the data, so adding a grade there demands one more entry
    // in each of the three lists below.
    const std::size_t grades = list_or_empty(at_path(balance(), "inventory/grades")).size();
    for (const char* path : {"inventory/affixes/per_grade", "inventory/sockets/per_grade", "inventory/salvage/shards_per_grade"}) {
        const Json& list = list_or_empty(at_path(balance(), path));
        EXPECT_EQ(list.size(), grades) << BALANCE << ": \"" << path << "\" needs one entry per grade";
        for (const Json& n : list) {
            // 0 is a valid count, for example for a grade without sockets.
            EXPECT_TRUE(is_whole(n) && n.get<double>() >= 0) << BALANCE << ": \"" << path << "\" needs whole counts >= 0";
        }
    }
    // Shared by affixes and gems. Engravings and inscriptions are compared with other names
    // further down.
    const std::set<std::string> item_stats = {"damage_mult", "hp_mult", "ki_mult", "interval_mult"};
    const Json* pool = at_path(balance(), "inventory/affixes/pool");
    ASSERT_TRUE(pool && pool->is_object() && !pool->empty()) << BALANCE << ": \"inventory/affixes/pool\" is missing";
    for (auto it = pool->begin(); it != pool->end(); ++it) {
        EXPECT_TRUE(item_stats.count(text_or(it->contains("stat") ? &(*it)["stat"] : nullptr)))
            << BALANCE << ": \"inventory/affixes/pool/" << it.key() << "/stat\" is no stat the rules read";
        // Must differ from 0 but may have either sign, so an affix can lower its stat as well as
        // raise it. A missing value counts as 0 and fails.
        EXPECT_NE(num(*it, "per_grade", 0.0), 0.0) << BALANCE << ": \"inventory/affixes/pool/" << it.key() << "/per_grade\"";
    }
    const Json* gems = at_path(balance(), "inventory/sockets/gems");
    ASSERT_TRUE(gems && gems->is_object()) << BALANCE << ": \"inventory/sockets/gems\" is missing";
    for (const char* id : {"ruby", "jade", "topaz", "pearl"}) {
        EXPECT_TRUE(gems->contains(id)) << BALANCE << ": \"inventory/sockets/gems/" << id << "\" is missing";
    }
    for (auto it = gems->begin(); it != gems->end(); ++it) {
        const std::string where = "inventory/sockets/gems/" + it.key();
        EXPECT_TRUE(item_stats.count(text_or(it->contains("stat") ? &(*it)["stat"] : nullptr)))
            << BALANCE << ": \"" << where << "/stat\" is no stat the rules read";
        // Any number passes here, 0 and negative ones included; the cost after it must be above 0.
        EXPECT_TRUE(it->contains("value") && (*it)["value"].is_number()) << BALANCE << ": \"" << where << "/value\"";
        EXPECT_GT(num(*it, "cost", 0.0), 0.0) << BALANCE << ": \"" << where << "/cost\"";
    }
    // Each weight must belong to an existing gem, or a drop could name something that is not in
    // the catalogue. A gem without a weight passes, and so does data without the weights record.
    for (const std::string& id : keys_of(at_path(balance(), "inventory/sockets/gem_drop/weights"))) {
        EXPECT_TRUE(gems->contains(id)) << BALANCE << ": \"inventory/sockets/gem_drop/weights/" << id << "\" names no gem";
    }
    const Json* engravings = at_path(balance(), "inventory/engravings");
    ASSERT_TRUE(engravings && engravings->is_object() && !engravings->empty()) << BALANCE << ": \"inventory/engravings\"";
    for (auto it = engravings->begin(); it != engravings->end(); ++it) {
        const std::string stat = text_or(it->contains("stat") ? &(*it)["stat"] : nullptr);
        // Engravings take these two stats and none of the item stats above, so moving an affix's
        // stat name over to an engraving fails.
        EXPECT_TRUE(stat == "gold_mult" || stat == "xp_mult") << BALANCE << ": \"inventory/engravings/" << it.key() << "/stat\"";
        EXPECT_TRUE(it->contains("value") && (*it)["value"].is_number() && it->contains("shards") && (*it)["shards"].is_number())
            << BALANCE << ": \"inventory/engravings/" << it.key() << "\" needs \"value\" and \"shards\"";
    }
    const Json* inscriptions = at_path(balance(), "inventory/inscriptions");
    ASSERT_TRUE(inscriptions && inscriptions->is_object()) << BALANCE << ": \"inventory/inscriptions\" is missing";
    // Counts real inscriptions, because the record can be non-empty and still hold nothing but the
    // grade rule.
    int entries = 0;
    for (auto it = inscriptions->begin(); it != inscriptions->end(); ++it) {
        // "min_grade" is a number that sits among the inscription records. It has to be skipped
        // before the record checks, which expect a stat and three amounts.
        if (it.key() == "min_grade") continue;
        ++entries;
        const std::string where = "inventory/inscriptions/" + it.key();
        const std::string stat = text_or(it->contains("stat") ? &(*it)["stat"] : nullptr);
        EXPECT_TRUE(stat == "power_mult" || stat == "crit_add" || stat == "shard_mult") << BALANCE << ": \"" << where << "/stat\"";
        for (const char* key : {"value", "cap", "shards"}) {
            EXPECT_TRUE(it->contains(key) && (*it)[key].is_number() && std::isfinite((*it)[key].get<double>()))
                << BALANCE << ": \"" << where << "/" << key << "\" must be a finite number";
        }
    }
    EXPECT_GT(entries, 0) << BALANCE << ": \"inventory/inscriptions\" holds no inscription";
}

TEST(Balance, MasteryNodesAndElementBranches) {
    // Mastery nodes lack "interval_mult", which the element branches below do accept. The two sets
    // are kept apart so that an effect allowed for one is not taken as allowed for the other.
    const std::set<std::string> mastery_effects = {"hp_mult", "damage_mult", "crit_add"};
    const Json* nodes = at_path(balance(), "mastery/nodes");
    ASSERT_TRUE(nodes && nodes->is_object() && !nodes->empty()) << BALANCE << ": \"mastery/nodes\" is missing";
    for (auto it = nodes->begin(); it != nodes->end(); ++it) {
        EXPECT_TRUE(mastery_effects.count(text_or(it->contains("effect") ? &(*it)["effect"] : nullptr)))
            << BALANCE << ": \"mastery/nodes/" << it.key() << "/effect\" is no effect the stats read";
        // The chain stops at the first false part: the key must exist, then be whole, and after
        // that its size is compared.
        EXPECT_TRUE(it->contains("max") && is_whole((*it)["max"]) && (*it)["max"].get<double>() >= 1)
            << BALANCE << ": \"mastery/nodes/" << it.key() << "/max\"";
        // Negative steps pass; a missing or zero step fails because a rank in the node would
        // change nothing.
        EXPECT_NE(num(*it, "per_rank", 0.0), 0.0) << BALANCE << ": \"mastery/nodes/" << it.key() << "/per_rank\"";
    }
    const std::set<std::string> element_effects = {"hp_mult", "damage_mult", "interval_mult", "crit_add"};
    const Json* branches = at_path(balance(), "elements/branches");
    ASSERT_TRUE(branches && branches->is_object()) << BALANCE << ": \"elements/branches\" is missing";
    // Further branches are allowed and are checked by the loop below like these four.
    for (const char* id : {"fire", "frost", "lightning", "wind"}) {
        EXPECT_TRUE(branches->contains(id)) << BALANCE << ": \"elements/branches/" << id << "\" is missing";
    }
    for (auto it = branches->begin(); it != branches->end(); ++it) {
        EXPECT_TRUE(element_effects.count(text_or(it->contains("effect") ? &(*it)["effect"] : nullptr)))
            << BALANCE << ": \"elements/branches/" << it.key() << "/effect\" is no effect the stats read";
        EXPECT_TRUE(it->contains("max") && is_whole((*it)["max"]) && (*it)["max"].get<double>() >= 1)
            << BALANCE << ": \"elements/branches/" << it.key() << "/max\"";
    }
    const Json* bonus = at_path(balance(), "elements/synergy/bonus");
    ASSERT_TRUE(bonus && bonus->is_object()) << BALANCE << ": \"elements/synergy/bonus\" is missing";
    // Each bonus must belong to a branch, while a branch without a bonus passes. The assertion on
    // the branches above is what makes the pointer usable here.
    for (const std::string& id : keys_of(bonus)) {
        EXPECT_TRUE(branches->contains(id)) << BALANCE << ": \"elements/synergy/bonus/" << id << "\" names no branch";
    }
}

// The game's views give branches and mastery nodes sorted by key while the
// windows show them in the data's order: the two agree only while the data
// keeps them sorted. The fixed texts of the progression window and the title
// view state these numbers and this league.
TEST(Balance, ProgressionOrderAndFixedTexts) {
    // An absent record gives no keys and would pass; that the two records exist is demanded by the
    // preceding test.
    for (const char* path : {"elements/branches", "mastery/nodes"}) {
        const std::vector<std::string> keys = keys_of(at_path(balance(), path));
        std::vector<std::string> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(keys, sorted) << BALANCE << ": \"" << path << "\" must list its keys in sorted order";
    }
    // Exact on purpose: a new value here also needs a new wording in the description that states
    // it, and the failure is the reminder.
    EXPECT_EQ(balance_number("elements/levels_per_point"), 2.0)
        << BALANCE << ": \"elements/levels_per_point\" is stated as 2 in the Runes description";
    EXPECT_EQ(balance_number("mastery/levels_per_point"), 10.0)
        << BALANCE << ": \"mastery/levels_per_point\" is stated as 10 in the Mastery description";
    // Comparing with 0.6 directly works because the JSON text 0.6 and this literal are both read
    // as the same nearest double. A computed value might miss it by a rounding error.
    EXPECT_EQ(balance_number("economy/heal_wave_fraction"), 0.6)
        << BALANCE << ": \"economy/heal_wave_fraction\" is stated as 60% on the group heal button";
    const Json& list = list_or_empty(at_path(leagues(), "leagues"));
    // back() must not be called on an empty list, so the test stops here if there are no leagues.
    ASSERT_FALSE(list.empty());
    // The title view names the last entry, so a league appended after this one fails even if
    // "Master League" is still in the list.
    EXPECT_EQ(text_or(list.back().contains("name") ? &list.back()["name"] : nullptr), "Master League")
        << LEAGUES << ": the title view names the last league \"Master League\"";
}

TEST(Balance, TitlesSynergyAndChapterRewards) {
    const Json& honour_titles = list_or_empty(at_path(balance(), "honor/titles"));
    // The extra title is for level 0: a cap of 10 needs 11 titles. More titles than that are
    // allowed.
    EXPECT_GE(double(honour_titles.size()), balance_number("honor/scale_cap") + 1)
        << BALANCE << ": \"honor/titles\" needs one title per honour level up to the cap";
    for (const Json& t : honour_titles) {
        EXPECT_TRUE(t.is_string() && !t.get<std::string>().empty()) << BALANCE << ": \"honor/titles\" holds an empty title";
    }
    const Json& hero_titles = list_or_empty(at_path(balance(), "hero/titles"));
    EXPECT_FALSE(hero_titles.empty()) << BALANCE << ": \"hero/titles\" is missing";
    // Starting at 0 means that the first title needs a level of at least 1, because each level
    // must lie above the last.
    double last_level = 0;
    for (const Json& pair : hero_titles) {
        // The size is tested before the elements are read, so a short list or a plain text fails
        // the shape check without an invalid access.
        const bool shaped = pair.is_array() && pair.size() == 2 && is_whole(pair[0]) && pair[1].is_string();
        EXPECT_TRUE(shaped) << BALANCE << ": \"hero/titles\" entries are [level, title]";
        // A misshapen entry has no level to read. Skipping it leaves last_level as it was, and the
        // next good entry is compared with the last good one.
        if (!shaped) continue;
        EXPECT_GT(pair[0].get<double>(), last_level) << BALANCE << ": \"hero/titles\" levels must rise";
        last_level = pair[0].get<double>();
    }
    const Json& synergy = list_or_empty(at_path(balance(), "party/synergy_damage"));
    EXPECT_FALSE(synergy.empty()) << BALANCE << ": \"party/synergy_damage\" is missing";
    for (std::size_t i = 0; i < synergy.size(); ++i) {
        EXPECT_TRUE(synergy[i].is_number() && synergy[i].get<double>() >= 0) << BALANCE << ": \"party/synergy_damage\"";
        if (i > 0) {
            // Equal steps are allowed here, unlike in the lists that must rise: 0, 0.05, 0.05
            // passes and 0.05, 0 fails.
            EXPECT_GE(synergy[i].get<double>(), synergy[i - 1].get<double>()) << BALANCE << ": \"party/synergy_damage\" must not fall";
        }
    }
    std::set<std::string> league_ids;
    // Rewards are keyed by league id and not by the visible name, so the ids are collected from
    // leagues.json first.
    for (const Json& l : list_or_empty(at_path(leagues(), "leagues"))) league_ids.insert(text_or(l.contains("id") ? &l["id"] : nullptr));
    const Json* rewards = at_path(balance(), "economy/chapter_rewards");
    ASSERT_TRUE(rewards && rewards->is_object()) << BALANCE << ": \"economy/chapter_rewards\" is missing";
    for (auto it = rewards->begin(); it != rewards->end(); ++it) {
        // A renamed league id leaves its reward behind under the old key, which this check
        // reports. A league without a reward passes.
        EXPECT_TRUE(league_ids.count(it.key())) << BALANCE << ": \"economy/chapter_rewards/" << it.key() << "\" names no league";
        EXPECT_TRUE(is_whole(*it) && it->get<double>() >= 0) << BALANCE << ": \"economy/chapter_rewards/" << it.key() << "\"";
    }
}

// ---- Classes -------------------------------------------------------------------------------

TEST(Classes, EveryClassIsComplete) {
    // The classes lie directly at the top of their file, keyed by id, without the wrapping list
    // that leagues and achievements have.
    ASSERT_TRUE(classes().is_object() && !classes().empty()) << CLASSES << " holds no class";
    const Json* attacks = at_path(balance(), "power/attacks");
    // Both checks of power names below look into this record, so without it the test cannot go on.
    ASSERT_TRUE(attacks && attacks->is_object());
    for (auto it = classes().begin(); it != classes().end(); ++it) {
        const std::string where = it.key();
        ASSERT_TRUE(it->is_object()) << CLASSES << ": \"" << where << "\" is no record";
        EXPECT_TRUE(nonempty_text(*it, "name")) << CLASSES << ": \"" << where << "/name\" is missing";
        EXPECT_TRUE(nonempty_text(*it, "kanji")) << CLASSES << ": \"" << where << "/kanji\" is missing";
        for (const char* key : {"hp_mult", "damage_mult", "attack_cooldown"}) {
            // The fallback of 1.0 leaves the three numbers optional. Written ones must be above 0,
            // so a cooldown of 0 fails.
            EXPECT_GT(num(*it, key, 1.0), 0.0) << CLASSES << ": \"" << where << "/" << key << "\" must be above 0";
        }
        // A class without a "power_attack" is tested as if it had "iai", so "iai" has to be in the
        // attack list as soon as one class leaves the key out.
        const std::string power = text_or(it->contains("power_attack") ? &(*it)["power_attack"] : nullptr, "iai");
        EXPECT_TRUE(attacks->contains(power)) << CLASSES << ": \"" << where << "/power_attack\" \"" << power
                                              << "\" is not in " << BALANCE << " \"power/attacks\"";
        const Json& pool = list_or_empty(it->contains("skill_pool") ? &(*it)["skill_pool"] : nullptr);
        EXPECT_FALSE(pool.empty()) << CLASSES << ": \"" << where << "/skill_pool\" is missing";
        for (const Json& kind : pool) {
            // The type test protects get<std::string>(), which throws on a number. dump() prints
            // the entry as JSON, so the message is readable for an entry of any type.
            EXPECT_TRUE(kind.is_string() && attacks->contains(kind.get<std::string>()))
                << CLASSES << ": \"" << where << "/skill_pool\" names " << kind.dump() << ", not in \"power/attacks\"";
        }
    }
}

// Pins the range flag of five classes by id; other classes in the file are not looked at here.
TEST(Classes, FightingStyles) {
    struct Style {
        const char* id;
        bool ranged;
    };
    // "klinge" is the default class and fights in melee; the bow and the mage
    // styles fight at range.
    for (const Style& s : {Style{"klinge", false}, Style{"bogen", true}, Style{"beam", true}, Style{"feuer", true},
                           Style{"frost", true}}) {
        const Json* c = at_path(classes(), s.id);
        ASSERT_TRUE(c && c->is_object()) << CLASSES << ": class \"" << s.id << "\" is missing";
        // A missing flag or one that is no boolean counts as melee. "klinge" may therefore leave
        // it out, while the other four have to say true explicitly.
        const bool ranged = c->contains("ranged") && (*c)["ranged"].is_boolean() && (*c)["ranged"].get<bool>();
        EXPECT_EQ(ranged, s.ranged) << CLASSES << ": \"" << s.id << "/ranged\"";
    }
}

// ---- Leagues and foes ---------------------------------------------------------------------------

TEST(Leagues, FiveLeaguesInOrder) {
    const Json& list = list_or_empty(at_path(leagues(), "leagues"));
    std::vector<std::string> ids;
    for (const Json& l : list) ids.push_back(text_or(l.contains("id") ? &l["id"] : nullptr));
    // Compares the whole list, so order and number count too: swapped leagues or a sixth one fail.
    // The ids collected before it are empty texts where a league has none.
    EXPECT_EQ(ids, (std::vector<std::string>{"holz", "eisen", "silber", "gold", "meister"}))
        << LEAGUES << ": \"leagues\" ids";
    const double waves = num(leagues(), "waves_per_league", 8.0);
    // A missing value counts as 8. Values of 6 and above pass if they are whole; 5 would cut off
    // the midboss in wave 6, and 6.5 fails the second part.
    EXPECT_TRUE(waves >= 6 && waves == std::trunc(waves)) << LEAGUES << ": \"waves_per_league\" holds the midboss waves 2, 4 and 6";
    for (const char* key : {"wave_scaling", "boss_hp_mult", "midboss_hp_mult", "boss_reward_mult", "midboss_reward_mult",
                            "boss_damage_mult", "midboss_damage_mult"}) {
        // Without an entry the multiplier counts as 1.0 and passes, so this finds written values
        // of 0 or below.
        EXPECT_GT(num(leagues(), key, 1.0), 0.0) << LEAGUES << ": \"" << key << "\" must be above 0";
    }
}

// An empty list would pass this loop without a check; the test of the five ids above is the one
// that fails then.
TEST(Leagues, EveryLeagueIsComplete) {
    const Json& list = list_or_empty(at_path(leagues(), "leagues"));
    double last_gold = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& l = list[i];
        const std::string where = "leagues[" + std::to_string(i) + "]";
        ASSERT_TRUE(l.is_object()) << LEAGUES << ": \"" << where << "\" is no record";
        for (const char* key : {"name", "kanji", "boss_name", "boss_sprite", "tint"}) {
            EXPECT_TRUE(nonempty_text(l, key)) << LEAGUES << ": \"" << where << "/" << key << "\" is missing";
        }
        const std::string tint = text_or(l.contains("tint") ? &l["tint"] : nullptr);
        // The length is tested first, so tint[0] exists. The search for a foreign character starts
        // at index 1, behind the "#": "#A0b1C2" passes, "#FFF" is too short and "#12345G" fails on
        // its last character.
        EXPECT_TRUE(tint.size() == 7 && tint[0] == '#' && tint.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos)
            << LEAGUES << ": \"" << where << "/tint\" is no #RRGGBB colour";
        const Json& count = list_or_empty(l.contains("foe_count") ? &l["foe_count"] : nullptr);
        // Guards the accesses below: a list with one entry, or with a text in it, is reported once
        // and its values are not read.
        const bool pair = count.size() == 2 && is_whole(count[0]) && is_whole(count[1]);
        EXPECT_TRUE(pair) << LEAGUES << ": \"" << where << "/foe_count\" must be two whole numbers";
        if (pair) {
            // Of [3, 5], [0, 3] and [5, 3] the first passes, the second fails this check and the
            // third fails the order check after it.
            EXPECT_GE(std::min(count[0].get<double>(), count[1].get<double>()), 1.0)
                << LEAGUES << ": \"" << where << "/foe_count\" smaller value must be at least 1";
            EXPECT_LE(count[0].get<double>(), count[1].get<double>()) << LEAGUES << ": \"" << where << "/foe_count\" is [fewest, most]";
        }
        for (const char* key : {"foe_hp", "foe_damage", "foe_gold"}) {
            EXPECT_GT(num(l, key, 0.0), 0.0) << LEAGUES << ": \"" << where << "/" << key << "\" must be above 0";
        }
        // Strict, so two leagues with equal gold fail. The start value of 0 lets the first league
        // pass with any positive amount.
        EXPECT_GT(num(l, "foe_gold", 0.0), last_gold) << LEAGUES << ": \"" << where << "/foe_gold\" must rise league by league";
        last_gold = num(l, "foe_gold", 0.0);
    }
}

// Ties three things together for each foe archetype: an id of its own, a style the battle view can
// draw, and a range flag that fits that style.
TEST(Leagues, ArchetypesHaveDrawableStyles) {
    const Json& archetypes = list_or_empty(at_path(leagues(), "foe_archetypes"));
    ASSERT_FALSE(archetypes.empty()) << LEAGUES << ": \"foe_archetypes\" is empty";
    // "bogen" stands in this set and in the missile set. For the range rule below just the missile
    // set counts, so an archetype with "bogen" must be ranged.
    const std::set<std::string> body = {"klinge", "speer", "bogen", "waechter", "magier"};
    const std::set<std::string> missile = {"beam", "bogen", "feuer", "frost"};
    std::set<std::string> ids;
    int missiles = 0;
    for (std::size_t i = 0; i < archetypes.size(); ++i) {
        const Json& a = archetypes[i];
        const std::string where = "foe_archetypes[" + std::to_string(i) + "]";
        ASSERT_TRUE(a.is_object()) << LEAGUES << ": \"" << where << "\" is no record";
        const std::string id = text_or(a.contains("id") ? &a["id"] : nullptr);
        EXPECT_FALSE(id.empty()) << LEAGUES << ": \"" << where << "/id\" is missing";
        // insert() reports false for an id already in the set. Later lookups by id would otherwise
        // have two candidates for one name.
        EXPECT_TRUE(ids.insert(id).second) << LEAGUES << ": archetype id \"" << id << "\" is used twice";
        EXPECT_TRUE(nonempty_text(a, "name")) << LEAGUES << ": \"" << where << "/name\" is missing";
        EXPECT_TRUE(nonempty_text(a, "sprite")) << LEAGUES << ": \"" << where << "/sprite\" is missing";
        // "sprites" is an optional extra list next to the required single "sprite"; if it is
        // present, each entry must be a non-empty text.
        for (const Json& s : list_or_empty(a.contains("sprites") ? &a["sprites"] : nullptr)) {
            EXPECT_TRUE(s.is_string() && !s.get<std::string>().empty()) << LEAGUES << ": \"" << where << "/sprites\"";
        }
        const std::string style = text_or(a.contains("kampfart") ? &a["kampfart"] : nullptr);
        EXPECT_TRUE(!style.empty() && (body.count(style) || missile.count(style)))
            << LEAGUES << ": \"" << where << "/kampfart\" \"" << style << "\" is no style the battle view draws";
        const bool ranged = a.contains("ranged") && a["ranged"].is_boolean() && a["ranged"].get<bool>();
        // Checks both ways: a missile style without the flag fails, and so does the flag on a
        // style like "speer". A missing flag counts as false.
        EXPECT_EQ(ranged, missile.count(style) == 1) << LEAGUES << ": \"" << where << "/ranged\" must match its style";
        if (missile.count(style)) ++missiles;
        EXPECT_GT(num(a, "hp_mult", 1.0), 0.0) << LEAGUES << ": \"" << where << "/hp_mult\"";
        EXPECT_GT(num(a, "dmg_mult", 1.0), 0.0) << LEAGUES << ": \"" << where << "/dmg_mult\"";
        // A missing height counts as 40 and passes; the two multipliers before it count as 1 when
        // they are missing.
        EXPECT_GT(num(a, "height", 40.0), 0.0) << LEAGUES << ": \"" << where << "/height\"";
    }
    EXPECT_GE(missiles, 1) << LEAGUES << ": at least one archetype must fight with a missile style";
}

// Each selector of a league's "foe_types" names an archetype (by index, id or
// name ignoring case), so every league fights the foes it lists.
TEST(Leagues, EveryFoeTypeNamesAnArchetype) {
    const Json& archetypes = list_or_empty(at_path(leagues(), "foe_archetypes"));
    // Lowers both sides of the comparison, so a selector "Archer" finds an id "archer". It works
    // byte by byte, and with the default C locale letters outside ASCII stay as they are.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const Json& list = list_or_empty(at_path(leagues(), "leagues"));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& selectors = list_or_empty(list[i].contains("foe_types") ? &list[i]["foe_types"] : nullptr);
        // Also fails for a league without the key, because the missing list is replaced by an
        // empty one.
        EXPECT_FALSE(selectors.empty()) << LEAGUES << ": \"leagues[" << i << "]/foe_types\" is empty";
        for (const Json& sel : selectors) {
            bool found = false;
            if (sel.is_number()) {
                // An index counts from 0: with five archetypes 0 to 4 pass, while 5 and -1 fail.
                found = sel.get<double>() >= 0 && sel.get<double>() < double(archetypes.size());
            } else if (sel.is_string()) {
                for (const Json& a : archetypes) {
                    // Once a match is found the flag stays set for the remaining archetypes, and
                    // either the id or the name is enough.
                    found = found || lower(text_or(a.contains("id") ? &a["id"] : nullptr)) == lower(sel.get<std::string>()) ||
                            lower(text_or(a.contains("name") ? &a["name"] : nullptr)) == lower(sel.get<std::string>());
                }
            }
            // A selector that is neither a number nor a text, such as null or a list, leaves the
            // flag false and is reported with its JSON text.
            EXPECT_TRUE(found) << LEAGUES << ": \"leagues[" << i << "]/foe_types\" entry " << sel.dump() << " names no archetype";
        }
    }
}

// ---- Achievements ---------------------------------------------------------------------------------

// The stats an achievement may count on: every one grows in play.
const std::set<std::string> PLAYABLE_STATS = {
    "kills",         "waves",        "honor",       "gold_earned", "power_attacks",    "power_released", "cards_taken",
    "loot_found",    "loot_worn",    "equipment_total", "heroes",  "playtime_minutes", "level_max",      "dojo_total",
    "party_size",    "heal_uses",    "revive_uses", "auto_revives", "best_league"};

// Checks the record of each achievement: an id of its own, visible texts, a stat that can grow, a
// target and a reward. Whether the target can be reached is left to the next test.
TEST(Achievements, EveryGoalCountsAPlayableStat) {
    const Json& list = list_or_empty(at_path(achievements_file(), "achievements"));
    ASSERT_FALSE(list.empty()) << ACHIEVEMENTS << ": \"achievements\" is empty";
    std::set<std::string> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& a = list[i];
        const std::string where = "achievements[" + std::to_string(i) + "]";
        ASSERT_TRUE(a.is_object()) << ACHIEVEMENTS << ": \"" << where << "\" is no record";
        const std::string id = text_or(a.contains("id") ? &a["id"] : nullptr);
        EXPECT_FALSE(id.empty()) << ACHIEVEMENTS << ": \"" << where << "/id\" is missing";
        // An empty id is entered as well, so a second achievement without an id is reported as
        // missing one and as a duplicate.
        EXPECT_TRUE(ids.insert(id).second) << ACHIEVEMENTS << ": id \"" << id << "\" is used twice";
        EXPECT_TRUE(nonempty_text(a, "name")) << ACHIEVEMENTS << ": \"" << id << "/name\" is missing";
        EXPECT_TRUE(nonempty_text(a, "hint")) << ACHIEVEMENTS << ": \"" << id << "/hint\" is missing";
        const std::string stat = text_or(a.contains("stat") ? &a["stat"] : nullptr);
        EXPECT_TRUE(PLAYABLE_STATS.count(stat)) << ACHIEVEMENTS << ": \"" << id << "/stat\" \"" << stat
                                                << "\" is no counter that grows in play";
        // A target of 0 would be met from the start, so 1 is the smallest one allowed; 2.5 fails
        // as not whole.
        EXPECT_TRUE(a.contains("value") && is_whole(a["value"]) && a["value"].get<double>() >= 1)
            << ACHIEVEMENTS << ": \"" << id << "/value\" must be a whole target >= 1";
        const Json* reward = a.contains("reward") ? &a["reward"] : nullptr;
        EXPECT_TRUE(reward && reward->is_object()) << ACHIEVEMENTS << ": \"" << id << "/reward\" is missing";
        // The failure above does not stop the test. Without this jump the loop below would use a
        // null pointer or look for keys in a value that is no record.
        if (!reward || !reward->is_object()) continue;
        for (const char* key : {"gold", "tamahagane"}) {
            // Both amounts must be written, so a reward of gold alone still needs "tamahagane"
            // with 0.
            EXPECT_TRUE(reward->contains(key) && is_whole((*reward)[key]) && (*reward)[key].get<double>() >= 0)
                << ACHIEVEMENTS << ": \"" << id << "/reward/" << key << "\" must be a whole amount >= 0";
        }
    }
}

// A goal beyond what its counter can ever reach is never earned.
TEST(Achievements, EveryGoalLiesWithinReach) {
    // keys_of and list_or_empty turn missing data into a count of 0, so the cap becomes 0 and the
    // goals for that stat fail.
    const double slots = double(keys_of(at_path(balance(), "equipment/slots")).size());
    const double heroes = double(list_or_empty(at_path(heroes_file(), "heroes")).size());
    // The caps are computed from the data, so lowering a limit there also shows which goals it
    // puts out of reach. For "equipment_total" the smaller product counts: five slots with 10
    // tiers give min(100, 45) = 45, and with 30 tiers min(100, 145) = 100.
    std::map<std::string, double> cap = {
        {"honor", balance_number("honor/scale_cap")},
        {"equipment_total", std::min(20.0 * slots, (balance_number("equipment/tiers") - 1) * slots)},
        {"best_league", double(list_or_empty(at_path(leagues(), "leagues")).size())},
        {"party_size", balance_number("party/max_size")},
        {"auto_revives", balance_number("economy/auto_revive_cap")},
        {"heroes", heroes},
    };
    for (const Json& a : list_or_empty(at_path(achievements_file(), "achievements"))) {
        const std::string stat = text_or(a.contains("stat") ? &a["stat"] : nullptr);
        auto it = cap.find(stat);
        // Stats without an entry, such as "kills", have no limit in this test.
        if (it == cap.end()) continue;
        // A goal equal to the cap passes, since the counter can still get there: with a cap of 10,
        // 10 is fine and 11 fails.
        EXPECT_LE(num(a, "value", 0.0), it->second) << ACHIEVEMENTS << ": \"" << text_or(a.contains("id") ? &a["id"] : nullptr, "?")
                                                    << "\" (" << stat << " " << num(a, "value", 0.0) << ") lies above its cap "
                                                    << it->second;
    }
}

// The offline check plays 20 minutes live, then catches up two hours at the
// offline efficiency; the report must carry a goal earned in that stretch.
TEST(Achievements, AGoalFallsIntoTheFirstOfflineReturn) {
    const double live_minutes = 20.0;
    // Two hours are 120 minutes. At an efficiency of 0.5 they count as 60, so the goal has to lie
    // above 20 and at most at 80.
    const double caught_up = 120.0 * balance_number("offline/efficiency");
    bool found = false;
    for (const Json& a : list_or_empty(at_path(achievements_file(), "achievements"))) {
        if (text_or(a.contains("stat") ? &a["stat"] : nullptr) != "playtime_minutes") continue;
        const double v = num(a, "value", 0.0);
        // A goal of exactly 20 does not count, because it is earned while still playing live. The
        // upper end does count, as it is reached at the end of the catch-up.
        found = found || (v > live_minutes && v <= live_minutes + caught_up);
    }
    EXPECT_TRUE(found) << ACHIEVEMENTS << ": needs a \"playtime_minutes\" goal above " << live_minutes << " and at most "
                       << live_minutes + caught_up;
}

// ---- Visible texts ------------------------------------------------------------------------------------

std::string describe(const std::vector<TermHit>& hits) {
    // Each hit starts with a line break, so the list sits below the heading of the message;
    // without hits the result is empty.
    std::string out;
    for (const TermHit& h : hits) out += "\n  " + h.file + ": \"" + h.text + "\" contains \"" + h.term + "\"";
    return out;
}

// The scan does not enter subfolders, so the packs in "dlc" need the second call.
TEST(VisibleTexts, NoForbiddenTermInAnyDataFile) {
    int files = 0;
    const std::vector<TermHit> hits = scan_forbidden_terms(data_dir(), &files);
    // Guards against a pass without any check: a folder that cannot be opened gives 0 files and no
    // hits, which would look like a good result.
    EXPECT_GE(files, 5) << "the scan read too few files in data/";
    EXPECT_TRUE(hits.empty()) << "forbidden terms in visible texts:" << describe(hits);
    int pack_files = 0;
    const std::vector<TermHit> pack_hits = scan_forbidden_terms(data_dir() / "dlc", &pack_files);
    EXPECT_TRUE(pack_hits.empty()) << "forbidden terms in hero packs:" << describe(pack_hits);
}

// The scan itself: a term inside a longer word counts, keys other than
// "name", "hint" and "flavour" do not, every catalogue line does.
TEST(VisibleTexts, ScanFindsTermsInsideWords) {
    int files = 0;
    const std::vector<TermHit> hits =
        scan_forbidden_terms(std::filesystem::path(QV_FIXTURES_DIR) / "packaged_data" / "forbidden_terms", &files);
    // Shows that the counter takes in the two files of the fixture folder that end in .csv or
    // .json and could be read.
    EXPECT_EQ(files, 2);
    // A multiset ignores the order of the hits but keeps repeated ones, so a hit reported twice
    // would make the comparison fail.
    std::multiset<std::string> found;
    for (const TermHit& h : hits) found.insert(h.file + "|" + h.term + "|" + h.text);
    // "nft" is found inside "Zukunft" and "crypto" inside "Cryptomeria", which shows that parts of
    // words and capitals count. The catalogue line is reported once and whole, with both columns
    // and its quotation marks, while the JSON hits hold just the value in its original spelling.
    const std::multiset<std::string> expected = {
        "catalogue.csv|nft|\"Your future\",\"Deine Zukunft\"",
        "texts.json|nft|Die Zukunft der Klinge",
        "texts.json|wallet|A Wallet of Coins",
        "texts.json|crypto|Cryptomeria Grove",
    };
    EXPECT_EQ(found, expected) << describe(hits);
}

}  // namespace
}  // namespace qv::datatest
