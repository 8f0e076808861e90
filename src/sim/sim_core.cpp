/*
 * Brings a game to its first playable moment and answers the small rules about lives, revive
 * prices and loot uids. load_or_start_new tries the loader first and falls back to _new_game(0),
 * then spawns an encounter if none stands and pauses while a starter is still to be chosen.
 * choose_starter ends that wait: it benches the other provisional heroes, spawns again and lifts
 * the pause. The random generator has to be seeded before heroes are made, because each new hero
 * draws from it. Code here that rewrites heroes or upgrades also marks a stat event, since kept
 * stats are valid only while the memo serial stands.
 */
#include "sim/sim_core.h"

#include <algorithm>
#include <charconv>

#include "sim/balance_paths.h"
#include "sim/json_read.h"

namespace qv::sim {

SimCore::SimCore(const SimEnv& env) : d(env.data, env.log), env_(env) {}

SimCore::SimCore(const SimEnv& env, SimSignals& signals, CoreHost* host)
    : d(env.data, env.log), env_(env), signals_(&signals), host_(host) {}

// ---- Start of a game ------------------------------------------------------------

void SimCore::load_or_start_new(SaveLoader* loader) {
    const StatEvent stat_event(_memo.serial);
    if (!d.is_valid()) {
        env_.log.error("SimCore: Datentabellen ungültig, Simulation startet nicht");
        return;
    }
    started_new_ = false;
    // With no loader, or when the loader refuses, the game starts new; started_new_ stays false
    // only after a successful load.
    if (loader == nullptr || !loader->load_into(*this)) {
        _new_game(0);
        started_new_ = true;
    }
    // A loaded game that brought its foes along keeps its encounter; spawning here regardless
    // would replace or add to it.
    if (foes.empty()) _spawn_wave();
    // Not a command: the first-run pause is part of the new game's set-up.
    if (starter_selection_pending) _paused = true;
    // The new game's replay segment begins here, after the first spawn and the
    // pause, so that re-running from its checkpoint needs nothing else.
    if (started_new_ && host_ != nullptr) host_->new_game_started(*this);
}

void SimCore::_reset_to_start_values() {
    _stat_event();
    // Assigning through the base class replaces the SimState part alone. The data tables, the
    // links to signals and host, the memos and the driver fields stay, and a field newly added to
    // SimState is reset without a line here.
    static_cast<SimState&>(*this) = SimState{};
}

void SimCore::_new_game(int64_t seed) {
    // A real new game starts from the start values of every field, so that
    // nothing of a refused save image (the full load path may have written
    // part of the state before refusing) or an earlier game survives. The
    // unseen count is noted first, so the windows still hear that the old
    // pieces are gone.
    const int64_t unseen_before = unseen_loot();
    // Seed 0 stands for a real new game. With any other seed the fields not set below, such as
    // foes, waves and playtime, keep their old values, and debug_reset clears them itself.
    if (seed == 0) _reset_to_start_values();

    sim_tick = 0;
    input_log.clear();
    starter_selection_pending = seed == 0;
    seed_value = seed != 0 ? seed : env_.clock.unix_seconds();
    // Has to come before the starters are made below, as their first cooldowns are drawn from this
    // generator.
    rng.seed(static_cast<uint64_t>(seed_value));

    deaths = 0;
    deaths_by_stage.clear();
    attempt_gold = 0;
    attempt_loot.clear();
    attempt_gems.clear();
    attempt_tamahagane = 0;
    gold = honor = kills = league = heal_uses = 0;
    wave = 1;
    encounter_in_wave = 1;
    best_times.clear();
    _attempt_seconds = -1.0;
    auto_revives = revive_uses = 0;
    boss_halten = false;
    _boss_pity_stage.clear();
    _boss_pity_failures = 0;
    _boss_pity_last_drop_playtime = -1.0;
    _wipe_streak_stage.clear();
    _wipe_streak = 0;

    loot.clear();
    sold_loot.clear();
    stash.clear();
    gems.clear();
    _offline_gems = 0;
    next_loot_uid = 1;
    bound_server_ids.clear();
    tamahagane = 0;
    _gold_rest = 0.0;
    _xp_rest.clear();
    equipment_sets.clear();
    // Runs after the inventory is emptied, so the count noted at the top is compared with 0.
    _emit_loot_seen_changed(unseen_before);

    power_released = cards_taken = loot_found = loot_worn = 0;
    chronicle.clear();
    chapter_rewards_claimed.clear();
    best_league = 0;
    // Needs league and wave set first: league 0 and wave 1 give stage 1.
    best_stage = stage_now();

    mastery_ranks.clear();
    mastery_level_ups = 0;
    _last_band = -1;

    equipment.clear();
    for (const auto& slot : d.equipment_slot_ids()) equipment[slot] = 0;
    dojo_levels.clear();
    for (const auto& building : d.dojo_building_ids()) dojo_levels[building] = 0;

    unlocked.clear();
    party.clear();
    bench.clear();
    unavailable_heroes.clear();
    formation_presets.clear();
    // The clamp comes before the cast, because a negative size from the data would turn into a
    // huge unsigned number and lift the limit.
    const auto max_size = static_cast<std::size_t>(std::max<int64_t>(0, d.bi(bal::PARTY_MAX_SIZE)));
    for (const Json* def : d.starter_heroes()) {
        if (party.size() >= max_size) break;
        unlocked.push_back(jr::text_or(*def, "id", ""));
        party.push_back(_make_hero(*def));
    }
}

bool SimCore::choose_starter(const std::string& hero_id) {
    if (!starter_selection_pending) return false;
    const StatEvent stat_event(_memo.serial);
    const Json* chosen = nullptr;
    for (const Json* def : d.starter_heroes()) {
        if (jr::text_or(*def, "id", "") == hero_id) {
            chosen = def;
            break;
        }
    }
    if (chosen == nullptr) return false;
    bench.clear();
    for (const auto& hero : party) {
        // The other starters keep their records and stay in the unlocked list, so they remain
        // available from the bench. The chosen one is made afresh, which draws from the generator
        // once more.
        if (hero.hero_id != hero_id) bench[hero.hero_id] = hero;
    }
    party.clear();
    party.push_back(_make_hero(*chosen));
    starter_selection_pending = false;
    _spawn_wave();
    _paused = false;
    return true;
}

void SimCore::debug_reset(int64_t seed) {
    const StatEvent stat_event(_memo.serial);
    _new_game(seed);
    // The old foes go before _spawn_wave below, since _new_game leaves them standing for a
    // non-zero seed.
    foes.clear();
    waves = 0;
    playtime = 0.0;

    _offline_rest = 0.0;
    _offline_gesamt = 0.0;
    _offline_before = StateJson::object();
    _saved_at_boden = 0;
    _offline_loot.clear();
    _offline_gold_delta = _offline_kills_delta = _offline_honor_delta = 0;
    _holt_nach = false;
    // The empty report replaces whatever the host was last told about a catch-up of the earlier
    // game.
    if (host_ != nullptr && !muted()) host_->offline_report(*this, StateJson::object());

    earned.clear();
    rewards_claimed.clear();
    _earned_set.clear();
    _ach_slots.clear();
    gold_earned = power_attacks = equipment_bought = 0;
    _ach_countdown = 0;

    _spawn_wave();
}

bool SimCore::debug_mark_out(int64_t slot) {
    if (slot < 0 || slot >= static_cast<int64_t>(party.size())) return false;
    const StatEvent stat_event(_memo.serial);
    HeroRecord& h = party[static_cast<std::size_t>(slot)];
    h.hp = 0.0;
    h.down = 0.0;
    h.lives = 0;
    h.out = true;
    h.last_life_loss = playtime;
    sig().hero_downed.emit(slot, 0.0);
    return true;
}

HeroRecord SimCore::_make_hero(const Json& definition) {
    HeroRecord h;
    h.hero_id = jr::text_or(definition, "id", "");
    h.name = jr::text_or(definition, "name", "?");
    h.class_id = jr::text_or(definition, "class", "klinge");
    h.level = 1;
    h.xp = 0;
    h.ki = 0.0;
    h.hp = 0.0;  // set once the record is complete
    // Takes one draw from the game's generator, so making one hero more or in another order shifts
    // every later random result.
    h.cooldown = rng.randf() * 0.5;
    h.down = 0.0;
    h.lives = hero_lives();
    // Places the last loss one full cooldown before play time 0: with a cooldown of 30 seconds it
    // is -30, so a fresh hero starts with no cooldown pending.
    h.last_life_loss = -hero_life_loss_cooldown();
    h.out = false;
    h.x = d.b(bal::FIELD_HERO_START_FRESH);
    h.elements.clear();
    h.hp = hero_hp_max(h);
    return h;
}

// ---- Lives, revives, loot uids ------------------------------------------------------

int64_t SimCore::hero_lives() const { return std::max<int64_t>(1, d.bi(bal::ECONOMY_HERO_LIVES)); }

double SimCore::hero_life_loss_cooldown() const {
    return std::max(0.0, d.b(bal::ECONOMY_HERO_LIFE_LOSS_COOLDOWN_SECONDS));
}

int64_t SimCore::auto_revive_cap() const { return std::max<int64_t>(0, d.bi(bal::ECONOMY_AUTO_REVIVE_CAP)); }

int64_t SimCore::revive_hero_cost() const { return revive_hero_cost_for(revive_uses); }

int64_t SimCore::revive_hero_cost_for(int64_t uses) const {
    // Negative uses count as 0, and the price stops rising once the step limit is reached.
    const int64_t steps =
        std::min(std::max<int64_t>(0, uses), std::max<int64_t>(0, d.bi(bal::ECONOMY_REVIVE_COST_MAX_STEPS)));
    const int64_t stages_per_league = waves_per_league() + 1;
    // Subtracting 1 keeps a league's last stage in that league. With 10 waves a league has 11
    // stages: stage 22 gives 21 / 11 = 1, stage 23 gives 22 / 11 = 2.
    int64_t best = stages_per_league > 0 ? (best_stage - 1) / stages_per_league : 0;
    const int64_t last = d.league_count() - 1;
    best = std::max(best, league);
    best = std::min(best, last);
    // The floor must follow the cap: with an empty league table the last index is -1, and this
    // brings it back to 0.
    best = std::max<int64_t>(best, 0);

    const double foe_gold = jr::num_or(d.league_at(best), "foe_gold", 6.0);
    const double scaled_honor = std::min(static_cast<double>(honor), d.b(bal::HONOR_SCALE_CAP));
    const double unit = foe_gold * det_pow(d.b(bal::HONOR_FOE_SCALE_PER_HONOR), scaled_honor);
    // The price follows the gold of a number of foes in the best league reached, but does not
    // start below the base cost.
    double base = std::max(d.b(bal::ECONOMY_REVIVE_BASE_COST), unit * d.b(bal::ECONOMY_REVIVE_FOES));
    if (best >= d.bi(bal::ECONOMY_REVIVE_UPPER_FROM_LEAGUE)) base *= d.b(bal::ECONOMY_REVIVE_UPPER_MULT);
    const double raw = base * det_pow(d.b(bal::ECONOMY_REVIVE_COST_GROWTH), static_cast<double>(steps));
    // With a base of 100, a growth of 1.5 and 3 steps, raw is 337.5 and the price 338. It is at
    // least 1, so no revive is free.
    return std::max<int64_t>(1, safe_int(round_half_away(raw)));
}

std::string SimCore::_allocate_loot_uid() {
    // Uids are the counter in decimal, starting at "1". They stay unique only while the counter
    // never falls back below a uid still in use.
    std::string uid = std::to_string(next_loot_uid);
    next_loot_uid += 1;
    return uid;
}

bool SimCore::_valid_loot_uid(const std::string& v) {
    // Refuses "0" and "007", so a number has exactly one spelling. Fifteen digits also fit a
    // 64-bit integer and a double without loss.
    if (v.empty() || v.size() > 15 || v.front() == '0') return false;
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SimCore::_valid_loot_uid(const StateJson& value) {
    // A JSON number is refused even if its digits would pass; only strings count as uids.
    return value.is_string() && _valid_loot_uid(value.get_ref<const std::string&>());
}

// ---- Stages -----------------------------------------------------------------------

int64_t SimCore::stage_now() const { return league * (waves_per_league() + 1) + wave; }

}  // namespace qv::sim
