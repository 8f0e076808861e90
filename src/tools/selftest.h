// The headless self-check (--selftest): one ordered table of steps that play
// the simulation, the save service and the generated sounds through their
// rules, one printed line per rule. A step whose family of checks is not part
// of this build is a pending row: it prints a skip line and counts nothing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/records.h"
#include "sim/sim_core.h"
#include "tools/battle_view_probe.h"
#include "tools/build_flavours.h"
#include "tools/sound_checks.h"
#include "tools/tool_dispatch.h"
#include "tools/translation_checks.h"

namespace qv::services {
class SaveGame;
class Settings;
class Translations;
}

namespace qv::tools {

// The fighter's weapon colours as the battle view draws them: the list in
// tier order and the colour of a tier, each as six lower-case hex digits.
struct WeaponColours {
    std::vector<std::string> list;
    std::function<std::string(int tier)> colour_of;
};

// What the runner needs of the program around it.
struct SelftestEnv {
    // The save service of the run (none without a user data folder).
    services::SaveGame* save = nullptr;
    // The settings service of the run (none: the settings check fails).
    services::Settings* settings = nullptr;
    std::filesystem::path user_dir;
    // The source tree the program runs from; none in a packaged build.
    std::optional<std::filesystem::path> source_root;
    // The fighter renderer's effect classes (with the battle view's ranged
    // attack kinds, which the renderer draws for the caster classes) and the
    // battle view's power kinds; none when the view is not part of the build.
    std::optional<std::vector<std::string>> fx_classes;
    std::optional<std::vector<std::string>> power_kinds;
    // A battle view object for the seal and power-drawing checks; none when
    // the view is not part of the build.
    BattleViewFactory battle_view;
    // The fighter's weapon colours; none when the view is not part of the build.
    std::optional<WeaponColours> weapon_colours;
    // The art checks of the battle view's packaged pictures, by the runner's
    // places for them; each empty when the view is not part of the build:
    // the figures, props and foe fighting styles; the sheet fallback, orphaned
    // import descriptions, outline and back banner; the foe sheets; the foot
    // line and walk strips (the last check of the loot chain).
    std::function<void(ToolContext&)> figure_checks;
    std::function<void(ToolContext&)> fallback_and_outline_checks;
    std::function<void(ToolContext&)> foe_sprite_check;
    std::function<void(ToolContext&)> foot_line_check;
    // The loot chain's checks of the battle view and the hero windows, by
    // check name; a name without an entry is a pending row.
    std::map<std::string, std::function<void(ToolContext&)>, std::less<>> view_checks;
    // The title theme's check over the program's package; empty when the
    // build carries no package of sounds.
    std::function<void(ToolContext&)> title_music_check;
    // The translation catalogue with its compiled catalogues, and the HUD's
    // number routines with the language switch; the translation and number
    // checks print their skip lines without them.
    const services::Translations* catalogue = nullptr;
    NumberTexts numbers;
    // The toast texts against the band, from the HUD's source (measured
    // with the views' font); empty when the HUD is not part of the build.
    std::function<void(ToolContext&)> toast_source_check;
    // The window service's frame cap for the focus check; none without it.
    std::optional<FocusProbe> focus;
    int64_t pid = 0;
    bool steam = FLAVOUR_STEAM;
    bool web3 = FLAVOUR_WEB3;
    bool mobile = FLAVOUR_MOBILE;
};

// One run of the self-check: the context, the environment and what the
// steps hand on to later ones.
struct SelftestRun {
    ToolContext& c;
    SelftestEnv& env;
    // The test save read back with the plain JSON reader (none when it could
    // not be read as a record); the offline step changes its "saved_at".
    std::optional<sim::StateJson> image;
    sim::StateJson offline_report = sim::StateJson::object();
    // The first determinism core, kept for the loadout step.
    std::unique_ptr<sim::SimCore> det_core;
};

// One row of the runner's table: a check or a pending row.
struct SelftestStep {
    int number;
    std::string topic;
    std::function<void(SelftestRun&)> run;  // empty: pending
    std::string missing;                    // what a pending row lacks
    bool packaged_only = false;             // runs only without the source tree
};

// The 40 steps in their order.
std::vector<SelftestStep> selftest_steps();

// Runs every step of the table in order.
void run_selftest(ToolContext& context, SelftestEnv& env);
// Runs the given table (tests hand in a table of their own).
void run_selftest_steps(SelftestRun& run, const std::vector<SelftestStep>& steps);

// The plain JSON reader of the self-check: every number read as a real, so
// a load takes the path of a save read back by such a reader. None for text
// that is not JSON.
std::optional<sim::StateJson> plain_json(std::string_view text);

// The 8-hour cap of an offline report: its "seconds_counted" at most
// 8 x 3600; a report without the figure (read as -1) fails.
bool offline_cap_holds(const sim::StateJson& report);

// A private core that emits on the live facade, reset with the seed.
std::unique_ptr<sim::SimCore> private_core(sim::SimAPI& sim, int64_t seed);
// A private core only constructed (no game set up).
std::unique_ptr<sim::SimCore> bare_core(sim::SimAPI& sim);

// ---- Inline steps and the silent-failure check
void step_save_and_reload(SelftestRun& run);
void step_offline_report(SelftestRun& run);
void step_offline_line(SelftestRun& run);
void step_broken_save(SelftestRun& run);
void step_determinism(SelftestRun& run);
void step_loadout(SelftestRun& run);
void step_coverage(SelftestRun& run);
void step_tones(SelftestRun& run);
void _check_stille_fehler(SelftestRun& run);
// The self-check's own lock file in the user data folder (never the
// player's instance.lock).
inline constexpr std::string_view SELFTEST_LOCK_NAME = "selftest_instance.lock";
inline constexpr std::string_view BROKEN_SAVE_NAME = "save_broken_test.json";

// ---- Combat, power and healing checks
void _check_money_invariants(SelftestRun& run);
void _check_power_release(SelftestRun& run);
void _check_power_ganze_truppe(SelftestRun& run);
void _check_level_cards(SelftestRun& run);
void _check_focus_target(SelftestRun& run);
void _check_heal_choice(SelftestRun& run);
void _check_downed_not_counted(SelftestRun& run);
void _check_opening_march(SelftestRun& run);
void _check_reinforcements(SelftestRun& run);
void _check_simultaneous_power(SelftestRun& run);
void _check_boss_threat(SelftestRun& run);
void _check_party_holds_line(SelftestRun& run);
void _check_formation_nach_klasse(SelftestRun& run);
void _check_alle_power_loesen_aus(SelftestRun& run);
void _check_heilwelle(SelftestRun& run);

// ---- Loot and item checks
void _check_loot(SelftestRun& run);
void _check_unseen_loot(SelftestRun& run);
void _check_equip_preview(SelftestRun& run);
void _check_besser_markierung(SelftestRun& run);
void _check_sammelverkauf(SelftestRun& run);
void _check_arten_einheitlich(SelftestRun& run);
void _check_zaehler_steigen(SelftestRun& run);
// The counter scan (source tree only; prints nothing in a packaged build):
// every achievement counts on a counter the core knows and that grows in a
// play-through. The codex check of the data-integrity family calls it.
void _check_ziele_zaehlen_auf_echten_feldern(SelftestRun& run);
// The checks that run after the loot check, in their order (pending rows
// for families this build does not carry).
std::vector<SelftestStep> loot_chain();

// ---- Progression checks
// Wins the core's current fight after exactly the seconds: nobody strikes,
// one step of that length, then every foe of the fight is killed.
void _timed_test_victory(sim::SimCore& core, double seconds);
void _check_best_times(SelftestRun& run);
void _check_progression_encounters(SelftestRun& run);
void _check_bench_preserves_progress(SelftestRun& run);
// Every dojo level of a private core survives a write and a load through the
// save service (its self-check file); the service is bound to the live core
// again on every path and the file rewritten from the live state.
void _check_dojo_vollstaendig(SelftestRun& run);
void _check_reisen(SelftestRun& run);
void _check_jedes_dojo_gebaeude_wirkt(SelftestRun& run);
void _check_jeder_ausruestungsplatz_wirkt(SelftestRun& run);
// Works on the live core: one more pending card and a free blade, then the
// balance runs' automatic play must take the card and wear a piece.
void _check_autoplay(SelftestRun& run);

// The weapon colour of each material tier (the battle view's fighter).
void _check_waffenstufen(SelftestRun& run);

// ---- Save, settings and item-wearer checks
// A crafted save with two blades and a guard on `hero_id` and two pieces on
// an unknown hero: one piece per hero and kind after the load, none lost.
void _check_traeger_beim_laden(SelftestRun& run, const std::string& hero_id);
// The chain's form: the hero id of the first party hero of a core reset
// with the loot check's seed.
void _check_traeger_beim_laden_erster_held(SelftestRun& run);
void _check_namen_kommen_aus_der_tabelle(SelftestRun& run);
void _check_namen_ganze_truppe(SelftestRun& run);
// Main file, backup and torn writes of the save service on its self-check
// files; ends with those files deleted and the service on the live core.
void _check_sicherungskopie(SelftestRun& run);
// The settings service on its self-check file: written and read back, a
// failed write keeps the change pending; ends on the emptied file.
void _check_einstellungen(SelftestRun& run);
// The retired hero display names no hero definition may carry.
inline constexpr std::array<std::string_view, 3> RETIRED_HERO_NAMES = {"Tessul", "Yorra", "Brellig"};

// ---- Offline and catch-up checks
void _check_offline_deckel(SelftestRun& run);
void _check_offline_nimmt_nichts(SelftestRun& run);
void _check_signale_der_nachrechnung(SelftestRun& run);
void _check_offline_catchup(SelftestRun& run);
// The hours of absence whose catch-up takes the given number of budgets at
// the measured milliseconds per catch-up step (at least 1 h, at most 24 h;
// 1 h when the rate is unknown).
double catch_up_hours_for_budgets(double ms_per_step, double step_seconds, double efficiency, int budgets,
                                  int budget_ms);

// ---- Data-integrity checks
// The numbered findings on the test save image (run.image): containers a
// load refuses or tolerates as a number, a damaged foe and the random state
// through a save, the step rate, the balance-path and counter scans, extreme
// values, the crypto-term scan over the data and the goal-cap scan.
void _check_codex_findings(SelftestRun& run);
// Every balance path the code reads is in data/balance.json (source tree
// only; prints nothing in a packaged build).
void _check_balance_pfade_existieren(SelftestRun& run);
// The fixed-step loop's frame-time cap follows tick/max_catchup_seconds.
void _check_takt_deckel(SelftestRun& run);
// Any argument makes a tool run; every flag of the root object does on its
// own, and no second list of flags exists in the sources.
void _check_kein_werkzeug_schreibt(SelftestRun& run);

// ---- Death, revival and roster pacing checks
void _check_tod_und_wiederbelebung(SelftestRun& run);
void _check_kader_dauert_monate(SelftestRun& run);
// The roster's price plan: gold earned up to the hours of play on the
// measured income curve, two-digit rounding, and the hours for an income.
double _kader_einkommen_bis(double hours);
int64_t _kader_gold_auf_zwei_stellen(double value);
double _kader_stunden_fuer_einkommen(double gold);
// The planned unlock cost of list positions 5 to 30 (index 0 is position 5)
// for the actual costs given; also the days reached for positions 5 and 30.
struct KaderPlan {
    std::vector<int64_t> planned;
    double first_day = 0.0;
    double last_day = 0.0;
};
KaderPlan kader_plan(const std::vector<int64_t>& actual_costs);

}  // namespace qv::tools
