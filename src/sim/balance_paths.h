// Every balance number the game reads by slash path, with the default that each
// reading site assumes when data/balance.json is silent.
//
// Rule code takes its defaults from here instead of repeating literals:
//
//     d.b(bal::TICK_HZ)            // 20.0 unless the data says otherwise
//     d.bi(bal::PARTY_MAX_SIZE)    // 4, truncated toward zero
//     d.b(bal::key("tick/hz"))     // same key, looked up at compile time
//
// A few paths are read at two sites with two different defaults; those have
// one entry per site and `bal::key` needs the site to tell them apart
// (`bal::key("honor/scale_cap", "economy view")`). A path or site that is not
// in the table does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace qv::sim {

// Path and site together identify a row, and rows for one path may differ in both fallback and
// whole. The views refer to string literals, which live as long as the program, so a copied row
// stays valid.
struct BalanceDefault {
    std::string_view path;      // keys from the top of balance.json joined by "/"
    // Held as a double even for whole rows, so 4.0 stands for a size of 4. It belongs to the row,
    // not the path: honor/scale_cap falls back to 6.0 for one reader and to 9.0 for the other.
    double fallback;            // value used when the path holds no number
    // Truncation drops the fraction on either side of zero: 2.9 becomes 2 and -2.9 becomes -2,
    // where rounding down would give -3. The flag may differ between rows of one path, as it does
    // for honor/scale_cap.
    bool whole;                 // read as a whole number (bi: truncated toward zero)
    // Compared as an exact string by key and find_balance_default, so a renamed site has to change
    // in the row and in the calls that name it together.
    std::string_view site;      // which reader uses this default
};

// Position of an entry in BALANCE_DEFAULTS. DataTables resolves every entry
// once at load, so a lookup by key is one array read.
struct BalanceKey {
    // Inserting, removing or moving a row shifts positions, so an index has meaning only within
    // one build and must not be saved. The named keys below follow such a change by themselves,
    // because the search runs again at compile time.
    std::size_t index;
};

// clang-format off
inline constexpr BalanceDefault BALANCE_DEFAULTS[] = {
    //  path                                          default   whole  site               read by
    {"achievements/backpay_cap/gold_floor",           50000.0,  true,  "achievements"},  // reward back-pay at load
    {"achievements/backpay_cap/gold_multiplier",      10.0,     true,  "achievements"},
    {"achievements/backpay_cap/tamahagane",           100.0,    true,  "achievements"},
    {"combat/base_crit_chance",                       0.14,     false, "hero stats"},
    {"combat/boss_attack_cooldown",                   0.65,     false, "hero stats"},
    {"combat/boss_hold_seconds",                      18.0,     false, "hero stats"},
    {"combat/boss_threat",                            0.72,     false, "rules"},         // boss damage floor
    {"combat/boss_threat",                            0.85,     false, "boss threat check"},  // headless self-check
    {"combat/crit_multiplier",                        2.2,      false, "combat"},
    {"combat/damage_variance",                        0.1,      false, "combat"},
    {"combat/danger_threshold",                       0.32,     false, "combat"},
    {"combat/danger_window_seconds",                  10.0,     false, "combat"},
    {"combat/early_hero_revive_seconds",              8.0,      false, "combat"},
    {"combat/foe_attack_cooldown",                    1.2,      false, "hero stats"},    // also reinforcements
    {"combat/foe_damage_scale",                       1.0,      false, "waves"},
    {"combat/foe_hold_seconds",                       1.6,      false, "hero stats"},
    {"combat/hero_revive_seconds",                    8.0,      false, "combat"},
    {"combat/wipe_stuck_retreat",                     0.0,      true,  "combat"},
    {"dojo/cap_per_honor",                            2.0,      true,  "hero stats"},    // also dojo view
    {"economy/auto_revive_cap",                       20.0,     true,  "state"},
    {"economy/heal_focus_share",                      0.45,     false, "hero stats"},
    {"economy/heal_wave_cost",                        30.0,     false, "hero stats"},
    {"economy/heal_wave_foes",                        10.0,     false, "hero stats"},
    {"economy/heal_wave_fraction",                    0.6,      false, "economy"},
    {"economy/hero_life_loss_cooldown_seconds",       2700.0,   false, "state"},
    {"economy/hero_lives",                            5.0,      true,  "state"},
    {"economy/revive_base_cost",                      3000.0,   false, "state"},
    {"economy/revive_cost_growth",                    1.55,     false, "state"},
    {"economy/revive_cost_max_steps",                 4.0,      true,  "state"},
    {"economy/revive_foes",                           550.0,    false, "state"},
    {"economy/revive_upper_from_league",              2.0,      true,  "state"},
    {"economy/revive_upper_mult",                     1.3,      false, "state"},
    {"elements/levels_per_point",                     2.0,      true,  "elements"},
    {"elements/reset_cost_base",                      200.0,    true,  "elements"},
    {"elements/reset_cost_per_point",                 100.0,    true,  "elements"},
    {"equipment/base_cap",                            12.0,     true,  "hero stats"},
    {"equipment/cap_per_honor",                       2.0,      true,  "hero stats"},
    {"equipment/tiers",                               20.0,     true,  "economy view"},  // honour equipment bonus
    {"equipment/tiers",                               14.0,     true,  "tier build"},    // DataTables' tier build
    {"field/advance_speed",                           26.0,     false, "combat"},
    {"field/foe_advance_speed",                       16.0,     false, "waves"},         // also combat
    {"field/foe_start",                               96.0,     false, "waves"},
    {"field/hero_anchor",                             60.0,     false, "hero stats"},
    {"field/hero_start",                              8.0,      false, "fresh hero"},
    {"field/hero_start",                              4.0,      false, "ambush"},        // ambushers behind the heroes
    {"field/melee_range",                             9.0,      false, "combat"},        // also hero stats
    {"field/ranged_range",                            34.0,     false, "combat"},
    {"field/ranged_setback",                          16.0,     false, "hero stats"},    // also waves
    {"field/rank_spacing",                            7.0,      false, "hero stats"},    // also waves, combat
    {"field/sprint_multiplier",                       1.7,      false, "combat"},        // also waves, facade
    {"fighter_upgrades/cost_growth",                  1.8,      false, "training"},
    {"fighter_upgrades/max_rank",                     8.0,      true,  "training"},
    {"harmony/per_material_band",                     0.08,     false, "hero stats"},
    {"hero/damage_level_scaling",                     0.055,    false, "hero stats"},
    {"hero/damage_per_level",                         2.0,      false, "hero stats"},
    {"hero/hp_per_level",                             11.0,     false, "hero stats"},
    {"hero/xp_base",                                  18.0,     false, "hero stats"},
    {"hero/xp_growth",                                1.32,     false, "hero stats"},
    {"honor/bonus_per_honor",                         0.05,     false, "hero stats"},
    {"honor/foe_scale_per_honor",                     2.0,      false, "hero stats"},    // also state, waves
    {"honor/player_scale_exponent",                   0.3,      false, "hero stats"},
    {"honor/scale_cap",                               6.0,      false, "rules"},         // hero stats, waves
    {"honor/scale_cap",                               9.0,      true,  "economy view"},  // shown as the honour cap
    {"inventory/boss_pity_cooldown_seconds",          0.0,      false, "combat"},
    {"inventory/boss_pity_failed_attempts",           0.0,      true,  "combat"},
    {"inventory/convert_shards",                      3.0,      true,  "workshop"},
    {"inventory/engraving_bonus_cap",                 0.25,     false, "workshop"},
    {"inventory/forge_cost_base",                     400.0,    true,  "workshop"},
    {"inventory/inscriptions/min_grade",              3.0,      true,  "workshop"},
    {"inventory/normal_wave_drop_chance",             0.0,      false, "waves"},
    {"inventory/reforge_cost_base",                   150.0,    false, "workshop"},
    {"inventory/sell_base",                           40.0,     false, "items"},
    {"inventory/slots",                               24.0,     true,  "items"},
    {"inventory/stash_slots",                         48.0,     true,  "items"},         // stash = this + 24
    {"mastery/levels_per_point",                      10.0,     true,  "elements"},
    {"offline/catchup_dt",                            0.0,      false, "offline"},       // 0 = one tick
    {"offline/efficiency",                            0.5,      false, "offline"},
    {"offline/max_hours",                             8.0,      false, "offline"},
    {"party/max_size",                                4.0,      true,  "state"},         // also economy
    {"power/auto_release_factor",                     0.7,      false, "combat"},
    {"power/auto_release_seconds",                    4.0,      false, "combat"},
    {"power/card_blade",                              0.08,     false, "rules"},         // training multiplier
    {"power/card_blade",                              0.0,      false, "card bonus view"},
    {"power/card_every",                              5.0,      true,  "combat"},
    {"power/card_guard",                              0.08,     false, "rules"},
    {"power/card_guard",                              0.0,      false, "card bonus view"},
    {"power/card_ki",                                 0.08,     false, "rules"},
    {"power/card_ki",                                 0.0,      false, "card bonus view"},
    {"power/ki_bonus_per_level",                      0.0009,   false, "hero stats"},
    {"power/ki_halle_bonus",                          0.35,     false, "hero stats"},
    {"power/ki_per_hit",                              0.085,    false, "hero stats"},
    {"progression/encounters_per_wave",               1.0,      true,  "waves"},
    {"reinforcements/ab_welle",                       3.0,      true,  "waves"},
    {"reinforcements/anteil",                         0.6,      false, "waves"},
    {"reinforcements/chance",                         0.5,      false, "waves"},
    {"reinforcements/schwelle",                       0.5,      false, "waves"},
    {"tick/hz",                                       20.0,     false, "driver"},        // also offline, economy
    {"tick/max_catchup_seconds",                      0.25,     false, "driver"},
};
// clang-format on

inline constexpr std::size_t BALANCE_DEFAULT_COUNT = std::size(BALANCE_DEFAULTS);

namespace bal {

// The key of `path` (and `site`, for the paths read with two defaults).
// Compile time only: a path that is missing, or ambiguous without its site,
// stops the build.
consteval BalanceKey key(std::string_view path, std::string_view site = {}) {
    // The row count doubles as the mark for nothing found yet, since valid positions end one below
    // it.
    std::size_t found = BALANCE_DEFAULT_COUNT;
    // The scan goes on after a match, because stopping at the first one would hide a second row
    // for the same path.
    for (std::size_t i = 0; i < BALANCE_DEFAULT_COUNT; ++i) {
        const auto& e = BALANCE_DEFAULTS[i];
        // An empty site lets rows of every site through. For honor/scale_cap without a site both
        // the 6.0 and the 9.0 row pass; with "economy view" the 6.0 row is skipped and one match
        // remains.
        if (e.path != path || (!site.empty() && e.site != site)) continue;
        // Reaching a throw keeps the call from being a constant expression, so the compiler
        // rejects it and nothing is thrown at run time.
        if (found != BALANCE_DEFAULT_COUNT) throw "balance path needs its site";
        found = i;
    }
    // Reached for a misspelled path, and also for a known path with a site it has no row for, such
    // as tick/hz with "rules".
    if (found == BALANCE_DEFAULT_COUNT) throw "balance path not in BALANCE_DEFAULTS";
    return BalanceKey{found};
}

// This path is the first row, so its key holds index 0. The search goes by path, so these
// constants need not follow the order of the table, and a new row needs no renumbering here.
inline constexpr BalanceKey ACH_BACKPAY_GOLD_FLOOR = key("achievements/backpay_cap/gold_floor");
inline constexpr BalanceKey ACH_BACKPAY_GOLD_MULTIPLIER = key("achievements/backpay_cap/gold_multiplier");
inline constexpr BalanceKey ACH_BACKPAY_TAMAHAGANE = key("achievements/backpay_cap/tamahagane");

inline constexpr BalanceKey COMBAT_BASE_CRIT_CHANCE = key("combat/base_crit_chance");
inline constexpr BalanceKey COMBAT_BOSS_ATTACK_COOLDOWN = key("combat/boss_attack_cooldown");
inline constexpr BalanceKey COMBAT_BOSS_HOLD_SECONDS = key("combat/boss_hold_seconds");
// The rules fall back to 0.72 and the headless self-check to 0.85. Leaving the site out of either
// call would match both rows and stop the build.
inline constexpr BalanceKey COMBAT_BOSS_THREAT = key("combat/boss_threat", "rules");
// The separate fallback matters only while the data holds no number at the path; once it does,
// both keys stand for that same number.
inline constexpr BalanceKey COMBAT_BOSS_THREAT_CHECK = key("combat/boss_threat", "boss threat check");
inline constexpr BalanceKey COMBAT_CRIT_MULTIPLIER = key("combat/crit_multiplier");
inline constexpr BalanceKey COMBAT_DAMAGE_VARIANCE = key("combat/damage_variance");
inline constexpr BalanceKey COMBAT_DANGER_THRESHOLD = key("combat/danger_threshold");
inline constexpr BalanceKey COMBAT_DANGER_WINDOW_SECONDS = key("combat/danger_window_seconds");
// Shares the fallback 8.0 with combat/hero_revive_seconds, but the paths are separate: a number
// set for one in the data leaves the other at 8.0.
inline constexpr BalanceKey COMBAT_EARLY_HERO_REVIVE_SECONDS = key("combat/early_hero_revive_seconds");
// The table names reinforcements as a second reader of this row, so a change of 1.2 reaches both.
// Giving one of them its own fallback takes a second row, and this call must then name its site or
// it becomes ambiguous.
inline constexpr BalanceKey COMBAT_FOE_ATTACK_COOLDOWN = key("combat/foe_attack_cooldown");
inline constexpr BalanceKey COMBAT_FOE_DAMAGE_SCALE = key("combat/foe_damage_scale");
inline constexpr BalanceKey COMBAT_FOE_HOLD_SECONDS = key("combat/foe_hold_seconds");
inline constexpr BalanceKey COMBAT_HERO_REVIVE_SECONDS = key("combat/hero_revive_seconds");
// Whole with fallback 0, so a mere fraction in the data changes nothing: 0.9 is cut to 0, the same
// as an absent number. It takes 1 or more, or -1 or less, to make a difference.
inline constexpr BalanceKey COMBAT_WIPE_STUCK_RETREAT = key("combat/wipe_stuck_retreat");

// Whole, so 2.5 in the data counts as 2 and half a step per honor cannot be expressed. The dojo
// view reads the same row, which keeps both readers on one fallback.
inline constexpr BalanceKey DOJO_CAP_PER_HONOR = key("dojo/cap_per_honor");

inline constexpr BalanceKey ECONOMY_AUTO_REVIVE_CAP = key("economy/auto_revive_cap");
inline constexpr BalanceKey ECONOMY_HEAL_FOCUS_SHARE = key("economy/heal_focus_share");
inline constexpr BalanceKey ECONOMY_HEAL_WAVE_COST = key("economy/heal_wave_cost");
inline constexpr BalanceKey ECONOMY_HEAL_WAVE_FOES = key("economy/heal_wave_foes");
inline constexpr BalanceKey ECONOMY_HEAL_WAVE_FRACTION = key("economy/heal_wave_fraction");
// The fallback of 2700 seconds is 45 minutes. The unit is part of the path, which matters when
// comparing it with offline/max_hours, given in hours.
inline constexpr BalanceKey ECONOMY_HERO_LIFE_LOSS_COOLDOWN_SECONDS = key("economy/hero_life_loss_cooldown_seconds");
inline constexpr BalanceKey ECONOMY_HERO_LIVES = key("economy/hero_lives");
inline constexpr BalanceKey ECONOMY_REVIVE_BASE_COST = key("economy/revive_base_cost");
inline constexpr BalanceKey ECONOMY_REVIVE_COST_GROWTH = key("economy/revive_cost_growth");
// Whole, while the base cost and the growth above keep their fractions: 4.9 in the data counts as
// 4 here, but a growth of 1.55 stays 1.55.
inline constexpr BalanceKey ECONOMY_REVIVE_COST_MAX_STEPS = key("economy/revive_cost_max_steps");
inline constexpr BalanceKey ECONOMY_REVIVE_FOES = key("economy/revive_foes");
// Whole, so 2.9 still gives 2; the multiplier on the next line is fractional and keeps 1.3 as it
// is.
inline constexpr BalanceKey ECONOMY_REVIVE_UPPER_FROM_LEAGUE = key("economy/revive_upper_from_league");
inline constexpr BalanceKey ECONOMY_REVIVE_UPPER_MULT = key("economy/revive_upper_mult");

// Ends like mastery/levels_per_point but is a separate number, 2 here against 10 there. The search
// compares the full path, so the shared last part cannot mix them up.
inline constexpr BalanceKey ELEMENTS_LEVELS_PER_POINT = key("elements/levels_per_point");
inline constexpr BalanceKey ELEMENTS_RESET_COST_BASE = key("elements/reset_cost_base");
inline constexpr BalanceKey ELEMENTS_RESET_COST_PER_POINT = key("elements/reset_cost_per_point");

inline constexpr BalanceKey EQUIPMENT_BASE_CAP = key("equipment/base_cap");
// Has the same fallback, 2, as dojo/cap_per_honor, yet the two are set apart in the data: raising
// one does not move the other.
inline constexpr BalanceKey EQUIPMENT_CAP_PER_HONOR = key("equipment/cap_per_honor");
// The economy view falls back to 20 and the tier build in DataTables to 14, so while the data is
// silent the key a reader picks decides which count it gets. Both rows are whole.
inline constexpr BalanceKey EQUIPMENT_TIERS_VIEW = key("equipment/tiers", "economy view");
inline constexpr BalanceKey EQUIPMENT_TIERS_BUILD = key("equipment/tiers", "tier build");

inline constexpr BalanceKey FIELD_ADVANCE_SPEED = key("field/advance_speed");
// One row serves both waves and combat, so foes have a single fallback speed of 16.0, separate
// from the 26.0 of field/advance_speed.
inline constexpr BalanceKey FIELD_FOE_ADVANCE_SPEED = key("field/foe_advance_speed");
inline constexpr BalanceKey FIELD_FOE_START = key("field/foe_start");
inline constexpr BalanceKey FIELD_HERO_ANCHOR = key("field/hero_anchor");
// A fresh hero falls back to 8.0 and an ambush to 4.0. A number at field/hero_start in the data
// replaces both, and the two keys then no longer differ in value.
inline constexpr BalanceKey FIELD_HERO_START_FRESH = key("field/hero_start", "fresh hero");
inline constexpr BalanceKey FIELD_HERO_START_AMBUSH = key("field/hero_start", "ambush");
inline constexpr BalanceKey FIELD_MELEE_RANGE = key("field/melee_range");
inline constexpr BalanceKey FIELD_RANGED_RANGE = key("field/ranged_range");
// The setback, the rank spacing and the sprint multiplier are each listed with more than one
// reader but have one row apiece. Changing a fallback therefore affects placement and movement
// code beyond the site named in the row.
inline constexpr BalanceKey FIELD_RANGED_SETBACK = key("field/ranged_setback");
inline constexpr BalanceKey FIELD_RANK_SPACING = key("field/rank_spacing");
inline constexpr BalanceKey FIELD_SPRINT_MULTIPLIER = key("field/sprint_multiplier");

inline constexpr BalanceKey FIGHTER_UPGRADES_COST_GROWTH = key("fighter_upgrades/cost_growth");
// Whole, so 8.7 in the data still means rank 8, while the cost growth above is used with its
// fraction.
inline constexpr BalanceKey FIGHTER_UPGRADES_MAX_RANK = key("fighter_upgrades/max_rank");

inline constexpr BalanceKey HARMONY_PER_MATERIAL_BAND = key("harmony/per_material_band");

inline constexpr BalanceKey HERO_DAMAGE_LEVEL_SCALING = key("hero/damage_level_scaling");
// Written 2.0 but not flagged whole, so 2.5 in the data stays 2.5. The flag decides, not the look
// of the fallback: dojo/cap_per_honor also holds 2.0 and cuts 2.5 to 2.
inline constexpr BalanceKey HERO_DAMAGE_PER_LEVEL = key("hero/damage_per_level");
inline constexpr BalanceKey HERO_HP_PER_LEVEL = key("hero/hp_per_level");
inline constexpr BalanceKey HERO_XP_BASE = key("hero/xp_base");
inline constexpr BalanceKey HERO_XP_GROWTH = key("hero/xp_growth");

inline constexpr BalanceKey HONOR_BONUS_PER_HONOR = key("honor/bonus_per_honor");
// Read by hero stats, state and waves through one row, so these readers share the fallback 2.0. It
// is fractional, unlike the per-honor caps for the dojo and equipment.
inline constexpr BalanceKey HONOR_FOE_SCALE_PER_HONOR = key("honor/foe_scale_per_honor");
inline constexpr BalanceKey HONOR_PLAYER_SCALE_EXPONENT = key("honor/player_scale_exponent");
// With 7.5 in the data this row gives 7.5, while the view's row is whole and gives 7. Here the two
// keys can differ even when the data holds a number, which the other paths with two rows do not
// allow.
inline constexpr BalanceKey HONOR_SCALE_CAP = key("honor/scale_cap", "rules");
inline constexpr BalanceKey HONOR_SCALE_CAP_VIEW = key("honor/scale_cap", "economy view");

// Fractional with fallback 0.0, so even 0.5 in the data differs from silence. The failed attempts
// on the next line are whole, and 0.5 there is cut to 0.
inline constexpr BalanceKey INVENTORY_BOSS_PITY_COOLDOWN_SECONDS = key("inventory/boss_pity_cooldown_seconds");
inline constexpr BalanceKey INVENTORY_BOSS_PITY_FAILED_ATTEMPTS = key("inventory/boss_pity_failed_attempts");
inline constexpr BalanceKey INVENTORY_CONVERT_SHARDS = key("inventory/convert_shards");
inline constexpr BalanceKey INVENTORY_ENGRAVING_BONUS_CAP = key("inventory/engraving_bonus_cap");
// Whole, unlike the reforge cost base below: 400.5 in the data counts as 400, but 150.5 for
// reforging keeps its half.
inline constexpr BalanceKey INVENTORY_FORGE_COST_BASE = key("inventory/forge_cost_base");
// A path of three parts: the number sits in an inscriptions record inside inventory, not beside
// the other inventory numbers. Moving it in the data without changing the row would leave the
// reader on the fallback 3.
inline constexpr BalanceKey INVENTORY_INSCRIPTIONS_MIN_GRADE = key("inventory/inscriptions/min_grade");
inline constexpr BalanceKey INVENTORY_NORMAL_WAVE_DROP_CHANCE = key("inventory/normal_wave_drop_chance");
inline constexpr BalanceKey INVENTORY_REFORGE_COST_BASE = key("inventory/reforge_cost_base");
inline constexpr BalanceKey INVENTORY_SELL_BASE = key("inventory/sell_base");
inline constexpr BalanceKey INVENTORY_SLOTS = key("inventory/slots");
// Not the full size of the stash: the row notes that 24 is added, so the fallback 48 gives 72
// places. To reach a wanted total, set the data to that total less 24.
inline constexpr BalanceKey INVENTORY_STASH_SLOTS = key("inventory/stash_slots");

inline constexpr BalanceKey MASTERY_LEVELS_PER_POINT = key("mastery/levels_per_point");

// The row notes that 0 stands for one tick, so the fallback follows tick/hz: at 20 ticks a second
// the step is 0.05 seconds. Read it as a switch as well as a length.
inline constexpr BalanceKey OFFLINE_CATCHUP_DT = key("offline/catchup_dt");
inline constexpr BalanceKey OFFLINE_EFFICIENCY = key("offline/efficiency");
// Counted in hours, unlike the lengths in seconds elsewhere in the table; the fallback of 8 hours
// is 28800 seconds.
inline constexpr BalanceKey OFFLINE_MAX_HOURS = key("offline/max_hours");

// State and economy share this row, so both fall back to the same party size of 4. A fraction
// never adds a place: 4.9 still gives 4.
inline constexpr BalanceKey PARTY_MAX_SIZE = key("party/max_size");

inline constexpr BalanceKey POWER_AUTO_RELEASE_FACTOR = key("power/auto_release_factor");
inline constexpr BalanceKey POWER_AUTO_RELEASE_SECONDS = key("power/auto_release_seconds");
// card_key returns this key and the next two for "blade", "guard" and "ki". They name the rules'
// rows, so a silent data file still leaves a multiplier of 0.08.
inline constexpr BalanceKey POWER_CARD_BLADE = key("power/card_blade", "rules");
inline constexpr BalanceKey POWER_CARD_GUARD = key("power/card_guard", "rules");
inline constexpr BalanceKey POWER_CARD_KI = key("power/card_ki", "rules");
// The view's rows fall back to 0.0 where the rules use 0.08. Swapping these keys with the three
// above would change results only while the data lacks the numbers, so a test with complete data
// would not show the mistake.
inline constexpr BalanceKey POWER_CARD_BLADE_VIEW = key("power/card_blade", "card bonus view");
inline constexpr BalanceKey POWER_CARD_GUARD_VIEW = key("power/card_guard", "card bonus view");
inline constexpr BalanceKey POWER_CARD_KI_VIEW = key("power/card_ki", "card bonus view");
inline constexpr BalanceKey POWER_CARD_EVERY = key("power/card_every");
inline constexpr BalanceKey POWER_KI_BONUS_PER_LEVEL = key("power/ki_bonus_per_level");
inline constexpr BalanceKey POWER_KI_HALLE_BONUS = key("power/ki_halle_bonus");
inline constexpr BalanceKey POWER_KI_PER_HIT = key("power/ki_per_hit");

inline constexpr BalanceKey PROGRESSION_ENCOUNTERS_PER_WAVE = key("progression/encounters_per_wave");

// Whole, while the three reinforcement numbers after it are fractional: 3.7 in the data counts as
// 3, but 0.6 and 0.5 are kept. The path is compared letter by letter, so a respelling must change
// the row and this call together.
inline constexpr BalanceKey REINFORCEMENTS_AB_WELLE = key("reinforcements/ab_welle");
inline constexpr BalanceKey REINFORCEMENTS_ANTEIL = key("reinforcements/anteil");
inline constexpr BalanceKey REINFORCEMENTS_CHANCE = key("reinforcements/chance");
inline constexpr BalanceKey REINFORCEMENTS_SCHWELLE = key("reinforcements/schwelle");

// One row serves the driver, offline and economy, so a changed fallback alters the tick length for
// all of them: 20 a second is 0.05 seconds a tick, 10 would be 0.1.
inline constexpr BalanceKey TICK_HZ = key("tick/hz");
// At the fallback rate of 20 ticks a second, 0.25 seconds covers five ticks. The two numbers are
// set apart, so raising the rate to 40 without touching this one makes it ten.
inline constexpr BalanceKey TICK_MAX_CATCHUP_SECONDS = key("tick/max_catchup_seconds");

// The training multiplier's key for a card kind ("blade", "guard", "ki"), the
// rules' default (0.08); nullopt for any other kind. The facade's card bonus
// reads arbitrary kinds by path with its own default 0.0 instead.
std::optional<BalanceKey> card_key(std::string_view kind);

}  // namespace bal

// Runtime look-up of a table entry: the first entry of `path` (with `site`
// when given), nullptr when the table has none. For tools and data checks;
// rule code uses the compile-time keys above.
const BalanceDefault* find_balance_default(std::string_view path, std::string_view site = {});

// The distinct paths of the table in table order (each once): what the
// packaged balance file is expected to hold.
std::span<const std::string_view> balance_paths();

}  // namespace qv::sim
