// Waves, pacing and league progress: spawning an encounter, the per-league
// pacing and seeded encounter events, reinforcements, stage numbers and best
// times, and the advance after an encounter is cleared.
//
// Generator draws within one spawn, in this order: the foe count of a plain
// wave, the reinforcement plan (drawn and then undone), and per foe its
// archetype, its first cooldown and its sprite. Pacing variant, event, ambush
// size, rest length and the normal-wave drop come from stable hashes instead,
// so they never shift the generator.
#include <algorithm>
#include <cmath>
#include <string>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"
#include "sim/stable_hash.h"

namespace qv::sim {

namespace {

bool is_mage_style(std::string_view style) { return style == "beam" || style == "feuer" || style == "frost"; }

// _is_midboss_wave admits waves 2, 4 and 6 only, so the fallback title is the one for wave 6.
const char* midboss_title(int64_t wave) {
    if (wave == 2) return "Vanguard";
    if (wave == 4) return "Champion";
    return "Warden";
}

}  // namespace

// What all foes of one encounter share. _spawn_wave fills it before the first _make_foe call;
// archetypes and wave_floor keep their defaults for a boss, which is why _make_foe tests is_boss
// before it picks an archetype.
struct SimCore::SpawnPlan {
    bool is_boss = false;
    bool is_midboss = false;
    double foe_scale = 1.0;
    double wave_factor = 1.0;
    double pause = 0.0;
    double wave_floor = 0.0;
    std::vector<const Json*> archetypes;
};

// ---- Stage numbers ------------------------------------------------------------------

std::string SimCore::_time_stage(int64_t league_index, int64_t wave_number) const {
    // Honor, league and wave packed into one number; the extra wave per league is the boss. With 3
    // leagues and 6 waves, honor 1, league 2, wave 7 gives (1*3+2)*7+7 = 42, and honor 2, league
    // 0, wave 1 follows with 43, so stages in range never share a key. Changing the league or wave
    // count shifts the keys of stored times.
    const int64_t w1 = d.waves_per_league() + 1;
    const int64_t key = sat_add(sat_mul(sat_add(sat_mul(honor, d.league_count()), league_index), w1), wave_number);
    return std::to_string(key);
}

double SimCore::best_time(int64_t league_index, int64_t wave_number) const {
    // Both range checks guard against aliasing: league index 3 of 3 at honor 0 would build the
    // same key as league 0 at honor 1. The lookup uses the current honor, and 0.0 means that no
    // time is stored.
    if (league_index < 0 || league_index >= d.league_count()) return 0.0;
    if (wave_number < 1 || wave_number > d.waves_per_league() + 1) return 0.0;
    auto it = best_times.find(_time_stage(league_index, wave_number));
    return it == best_times.end() ? 0.0 : it->second;
}

int64_t SimCore::encounters_for(int64_t league_index, int64_t wave_number) const {
    int64_t n = std::max<int64_t>(1, d.bi(bal::PROGRESSION_ENCOUNTERS_PER_WAVE));
    if (league_index == 0) {
        const Json* early = jr::member(jr::object_or_empty(d.balance(), "progression"), "early_encounters");
        if (early != nullptr && early->is_array() && wave_number >= 1 &&
            wave_number <= static_cast<int64_t>(early->size())) {
            const Json& e = (*early)[static_cast<std::size_t>(wave_number - 1)];
            const int64_t v = e.is_number() ? checked_trunc_i64(e.get<double>()).value_or(n) : n;
            // The early list can only shorten a wave. With 5 encounters configured and a list of
            // [2, 3, 9], waves 1 to 3 get 2, 3 and 5; an entry that is no number leaves the 5 in
            // place.
            n = std::clamp<int64_t>(v, 1, n);
        }
    }
    return n;
}

bool SimCore::_is_midboss_wave() const {
    if (wave > d.waves_per_league()) return false;
    if (wave != 2 && wave != 4 && wave != 6) return false;
    // Only the last encounter of such a wave is the midboss; the ones before it are plain and use
    // the pacing pattern.
    return encounter_in_wave >= encounters_for(league, wave);
}

// ---- Pacing --------------------------------------------------------------------------

const Json* SimCore::_pacing_liga() const {
    const Json& list = jr::list_or_empty(jr::object_or_empty(d.balance(), "pacing"), "leagues");
    if (list.empty()) return nullptr;
    // Leagues beyond the end of the list share its last entry. The empty check above has to come
    // first, because the upper clamp bound would otherwise be -1.
    const auto idx = static_cast<std::size_t>(std::clamp<int64_t>(league, 0, static_cast<int64_t>(list.size()) - 1));
    return list[idx].is_object() ? &list[idx] : nullptr;
}

const Json& SimCore::_pacing_muster(const Json& entry) const {
    const Json& variants = jr::list_or_empty(entry, "variants");
    // An entry without variants is its own pattern and carries groups and pauses directly. An
    // unusable variant yields the empty record instead, so _pacing_beat finds no groups there.
    if (variants.empty()) return entry;
    const auto idx = static_cast<std::size_t>(pacing_variant_index(wave));
    if (idx >= variants.size() || !variants[idx].is_object()) return DataTables::empty_record();
    return variants[idx];
}

int64_t SimCore::pacing_variant_index() const { return pacing_variant_index(wave); }

int64_t SimCore::pacing_variant_index(int64_t wave_number) const {
    const Json* entry = _pacing_liga();
    if (entry == nullptr) return 0;
    const auto n = static_cast<int64_t>(jr::list_or_empty(*entry, "variants").size());
    if (n < 2) return 0;
    // Replays the choice from wave 1, so the result needs no stored state and two waves in a row
    // never share a variant. With 3 variants and raw values 2, 2, 0 the waves get 2, 0, 1: the
    // second is moved on from 2 to 0, which then makes the third collide and move to 1. The start
    // value -1 matches no raw value, and the shift needs at least two variants to change anything.
    int64_t v = -1;
    for (int64_t i = 1; i <= std::max<int64_t>(1, wave_number); ++i) {
        const int64_t raw = static_cast<int64_t>(stable_hash({seed_value, honor, league, i, std::string("variante")})) % n;
        v = raw == v ? (raw + 1) % n : raw;
    }
    return v;
}

SimCore::Beat SimCore::_pacing_beat() const {
    const Json* entry = _pacing_liga();
    if (entry == nullptr) return {};
    const Json& pattern = _pacing_muster(*entry);
    const Json& groups = jr::list_or_empty(pattern, "groups");
    if (groups.empty()) return {};
    const Json& pauses = jr::list_or_empty(pattern, "pauses");
    // The pattern repeats when a wave has more encounters than groups: with 4 groups, encounter 6
    // takes index 5 % 4 = 1.
    const auto i = static_cast<std::size_t>(std::max<int64_t>(1, encounter_in_wave) - 1) % groups.size();
    const double w = static_cast<double>(std::max<int64_t>(1, wave) - 1);
    const double growth = jr::num_or(*entry, "wave_growth", 0.0);
    const int64_t max_group = std::max<int64_t>(1, jr::whole_or_i64(*entry, "max_group", 5));
    const double shrink = jr::num_or(*entry, "pause_shrink", 0.0);
    Beat beat;
    // Group size grows per wave and stays within 1 and max_group. A group of 3 with growth 0.1 in
    // wave 5 gives 3 * 1.4 = 4.2, so 4 foes.
    beat.count = std::clamp<int64_t>(safe_int(round_half_away(jr::num_of(groups[i], 0.0) * (1.0 + growth * w))), 1,
                                     max_group);
    if (!pauses.empty()) {
        // The index is already wrapped to the groups, so a shorter pause list repeats within one
        // pass. The factor shrinks per wave and stops at 0: a pause of 2.0 with shrink 0.05 in
        // wave 5 becomes 2.0 * 0.8 = 1.6.
        beat.pause = jr::num_of(pauses[i % pauses.size()], 0.0) * std::max(0.0, 1.0 - shrink * w);
    }
    beat.pause = std::max(0.0, beat.pause);
    return beat;
}

// ---- Events ---------------------------------------------------------------------------

double SimCore::_ereignis_wert(std::string_view type, std::string_view key, double fallback) const {
    const Json& types = jr::object_or_empty(jr::object_or_empty(jr::object_or_empty(d.balance(), "pacing"), "events"), "types");
    return jr::num_or(jr::object_or_empty(types, type), key, fallback);
}

std::string SimCore::encounter_event() const { return encounter_event(encounter_in_wave); }

// Pure function of seed, progress and encounter number, so asking repeatedly gives the same answer
// and touches no generator. An empty string stands for no event.
std::string SimCore::encounter_event(int64_t encounter) const {
    const Json& events = jr::object_or_empty(jr::object_or_empty(d.balance(), "pacing"), "events");
    const Json& types = jr::object_or_empty(events, "types");
    if (types.empty()) return "";
    const int64_t w = d.waves_per_league();
    if (wave > w || _is_midboss_wave()) return "";
    if (jr::flag_or(events, "skip_first_wave", true) && wave == 1 && league == 0 && honor == 0) return "";
    const Json* entry = _pacing_liga();
    const auto groups = entry == nullptr ? 0 : static_cast<int64_t>(jr::list_or_empty(_pacing_muster(*entry), "groups").size());
    const int64_t k = std::max<int64_t>(1, encounter) - 1;
    // Encounters are cut into cycles of at least 3, each with at most one event. With 4 groups and
    // 10 encounters the cycles hold 4, 4 and 2, and the last is too short for an event.
    const int64_t z = std::max<int64_t>(3, groups);
    const int64_t c = k / z;
    const int64_t lc = std::min(z, encounters_for(league, wave) - c * z);
    if (lc < 3) return "";
    // One hash per cycle, not per encounter, so every encounter of the cycle agrees on where the
    // event falls. Its parts serve three rolls: the remainder by 1000 for the chance, h / 1000 for
    // the position, h / 997 for the type.
    const uint32_t h = stable_hash({seed_value, honor, league, wave, c, std::string("ereignis")});
    if (static_cast<double>(h % 1000) / 1000.0 >= jr::num_or(events, "chance_per_cycle", 0.0)) return "";
    // The position runs from 1 to lc - 1, so the first encounter of a cycle never has the event.
    // In a cycle of 4, (h / 1000) % 3 = 2 puts it on the fourth encounter.
    if (k % z != 1 + static_cast<int64_t>((h / 1000) % static_cast<uint32_t>(lc - 1))) return "";
    double total = 0.0;
    for (const auto& t : types) total += std::max(0.0, jr::num_or(t, "weight", 1.0));
    double roll = std::fmod(static_cast<double>(h / 997), std::max(1.0, total));
    for (auto it = types.begin(); it != types.end(); ++it) {
        // Weighted pick by subtraction, with negative weights counted as 0 here and in the total
        // alike. Weights 1, 2, 1 and a roll of 3 leave 2, then 0, then -1, so the third type wins.
        roll -= std::max(0.0, jr::num_or(*it, "weight", 1.0));
        if (roll < 0.0) return it.key();
    }
    return "";
}

// Runs after the foes are built, so its multipliers act on top of the hit point floors. Elite and
// beute change only the front foe, while hinterhalt adds foes.
void SimCore::_ereignis_anwenden(const std::string& event) {
    if (foes.empty() || event.empty()) return;
    FoeRecord& first = foes.front();
    if (event == "elite") {
        const double hp_mult = _ereignis_wert("elite", "hp_mult", 2.5);
        first.hp *= hp_mult;
        // Current and maximum hit points scale together, so the foe still starts at full health.
        first.hp_max *= hp_mult;
        first.damage *= _ereignis_wert("elite", "dmg_mult", 1.4);
        first.gold = safe_int(static_cast<double>(first.gold) * _ereignis_wert("elite", "gold_mult", 5.0));
        first.xp = safe_int(static_cast<double>(first.xp) * _ereignis_wert("elite", "xp_mult", 3.0));
        first.height += 6;
        first.ereignis = "elite";
    } else if (event == "beute") {
        const double share = _ereignis_wert("beute", "hp_share", 0.5);
        first.hp *= share;
        first.hp_max *= share;
        // _spawn_wave has cut the group to one foe for this event, so an encounter with it deals
        // no damage from its foe record.
        first.damage = 0.0;
        first.gold = safe_int(static_cast<double>(first.gold) * _ereignis_wert("beute", "gold_mult", 12.0));
        first.flieht = _ereignis_wert("beute", "flee_seconds", 6.0);
        first.kampfart = "klinge";
        first.ranged = false;
        first.ereignis = "beute";
    } else if (event == "hinterhalt") {
        const int64_t lo = safe_int(round_half_away(_ereignis_wert("hinterhalt", "count_min", 2.0)));
        const int64_t span = safe_int(round_half_away(_ereignis_wert("hinterhalt", "count_max", 3.0) -
                                                      _ereignis_wert("hinterhalt", "count_min", 2.0)));
        const uint32_t h = stable_hash({seed_value, waves, std::string("hinterhalt")});
        // With a minimum of 2 and a maximum of 3 the span is 1, and h % 2 gives 2 or 3 foes. The
        // clamp keeps the divisor at 1 or more when the maximum lies below the minimum.
        const int64_t n = lo + static_cast<int64_t>(h % static_cast<uint32_t>(std::clamp<int64_t>(span + 1, 1, INT32_MAX)));
        // A copy, because the loop inserts at the front of foes and would otherwise pick its own
        // additions as templates. The fixed size t also starts the new slots right after those of
        // the original group.
        const std::vector<FoeRecord> templates = foes;
        const auto t = static_cast<int64_t>(templates.size());
        for (int64_t k = 0; k < n; ++k) {
            FoeRecord copy = templates[static_cast<std::size_t>(k % t)];
            copy.slot = t + k;
            copy.x = d.b(bal::FIELD_HERO_START_AMBUSH) - 10.0 - static_cast<double>(k) * d.b(bal::FIELD_RANK_SPACING);
            copy.ranged = false;
            copy.ereignis = "hinterhalt";
            // Each further copy stands one spacing lower in x and goes in front of the one before,
            // so the vector begins with the ambusher farthest back, followed by the original
            // group.
            foes.insert(foes.begin(), std::move(copy));
        }
    }
    // "ruhe" only lengthened the pause before the group arrives.
}

// ---- Spawn -------------------------------------------------------------------------------

std::pair<int64_t, int64_t> SimCore::_foe_count_range(const Json& lg) const {
    const Json* fc = jr::member(lg, "foe_count");
    const auto n = (fc != nullptr && fc->is_array()) ? static_cast<int64_t>(fc->size()) : 0;
    // A missing or short foe_count is logged and replaced, so bad data costs the intended numbers
    // but not the spawn.
    if (fc == nullptr || n < 2) {
        env().log.error("[sim] leagues.json: foe_count der Liga " + std::to_string(league) + " hat " + std::to_string(n) +
                  " Werte statt 2 — nehme [1, 2].");
        return {1, 2};
    }
    const auto lo = checked_trunc_i64(jr::num_of((*fc)[0], 1.0)).value_or(1);
    const auto hi = checked_trunc_i64(jr::num_of((*fc)[1], 2.0)).value_or(2);
    return {lo, hi};
}

// Builds one foe from the shared plan and the league record. The order of the random draws in here
// is part of the outcome: moving one changes the values of all later draws. A boss draws only its
// cooldown.
FoeRecord SimCore::_make_foe(const SpawnPlan& plan, int64_t i) {
    const Json& lg = d.league_at(league);
    const Json& leagues = d.leagues();
    const Json* arch = &DataTables::empty_record();
    if (!plan.is_boss && !plan.archetypes.empty()) {
        arch = plan.archetypes[rng.pick(static_cast<uint32_t>(plan.archetypes.size()))];
    }
    double hp_factor = jr::num_or(*arch, "hp_mult", 1.0);
    double dmg_factor = jr::num_or(*arch, "dmg_mult", 1.0);
    if (plan.is_midboss) {
        // A midboss takes the highest hit point and damage factors of the league, each on its own:
        // archetypes with 1.0/1.4 and 1.5/0.8 give 1.5 and 1.4. The drawn archetype still decides
        // sprite, style and range.
        for (const Json* a : plan.archetypes) {
            hp_factor = std::max(hp_factor, jr::num_or(*a, "hp_mult", 1.0));
            dmg_factor = std::max(dmg_factor, jr::num_or(*a, "dmg_mult", 1.0));
        }
    }
    double hp_mult = plan.wave_factor * plan.foe_scale;
    double reward_mult = 1.0;
    if (plan.is_boss) {
        // The wave factor is left out for a boss, unlike for a midboss: 38 base hit points with
        // wave scaling 0.15 in wave 4 give a midboss 38 * 1.45 * 2.5 = 137.75 before the other
        // factors.
        hp_mult = jr::num_or(leagues, "boss_hp_mult", 5.0) * plan.foe_scale;
        reward_mult = jr::num_or(leagues, "boss_reward_mult", 7.0);
    } else if (plan.is_midboss) {
        hp_mult = plan.wave_factor * jr::num_or(leagues, "midboss_hp_mult", 2.5) * plan.foe_scale;
        reward_mult = jr::num_or(leagues, "midboss_reward_mult", 3.0);
    }
    const double foe_hp = jr::num_or(lg, "foe_hp", 38.0);
    FoeRecord f;
    f.slot = i;
    f.hp = foe_hp * hp_mult * hp_factor;
    const double kind_mult = plan.is_boss ? jr::num_or(leagues, "boss_damage_mult", 1.8)
                                          : d.b(bal::COMBAT_FOE_DAMAGE_SCALE) *
                                                (plan.is_midboss ? jr::num_or(leagues, "midboss_damage_mult", 1.35) : 1.0);
    // Damage carries no wave factor; within a league it changes by wave only through the early
    // table below.
    f.damage = jr::num_or(lg, "foe_damage", 3.0) * dmg_factor * plan.foe_scale * kind_mult;
    f.cooldown = 0.4 + rng.randf() * 0.6;
    if (league == 0 && honor == 0) {
        const Json& early = jr::list_or_empty(jr::object_or_empty(d.balance(), "combat"), "early_wave_damage");
        if (!early.empty()) {
            // Waves past the end of the table keep its last entry: with [0.5, 0.8, 1.0], wave 5
            // uses 1.0.
            const auto idx = std::min<std::size_t>(static_cast<std::size_t>(std::max<int64_t>(wave - 1, 0)), early.size() - 1);
            f.damage *= jr::num_of(early[idx], 1.0);
        }
    }
    if (plan.is_boss) {
        // Floors come after all multipliers, including the early reduction, so nothing above can
        // push a boss below them. They only ever raise a value.
        const BossFloors floors = _boss_threat(d.b(bal::COMBAT_BOSS_ATTACK_COOLDOWN));
        f.hp = std::max(f.hp, floors.hp);
        f.damage = std::max(f.damage, floors.damage);
    } else {
        f.hp = std::max(f.hp, plan.wave_floor);
    }
    // Set once the floors are applied; taken earlier, it could lie below the current hit points.
    f.hp_max = f.hp;
    f.is_boss = plan.is_boss;
    f.is_midboss = plan.is_midboss;
    if (plan.is_boss) {
        f.name = jr::text_or(lg, "boss_name", "Boss");
        f.sprite = jr::text_or(lg, "boss_sprite", "foe");
        f.height = 46;
    } else {
        f.name = plan.is_midboss ? jr::text_or(lg, "name", "League") + " " + midboss_title(wave)
                                 : jr::text_or(*arch, "name", "Ronin");
        f.sprite = _bild_fuer(*arch);
        f.kampfart = jr::text_or(*arch, "kampfart", "");
        f.ranged = jr::flag_or(*arch, "ranged", false);
        f.height = plan.is_midboss ? 54 : jr::whole_or_i64(*arch, "height", 40);
    }
    f.gold = safe_int(round_half_away(jr::num_or(lg, "foe_gold", 6.0) * reward_mult * plan.foe_scale));
    // Based on the league's raw foe_hp, so archetypes, wave growth and floors do not raise the
    // reward: 38 * 0.22 = 8.36 gives 8, and a midboss at factor 3 gives 25.
    f.xp = safe_int(round_half_away(foe_hp * 0.22 * reward_mult * plan.foe_scale));
    const double pace = is_mage_style(f.kampfart) ? 1.0 : d.b(bal::FIELD_SPRINT_MULTIPLIER);
    // The pause is turned into distance rather than a timer. A pause of 2 at speed 30 and sprint
    // multiplier 1.5 moves the start 90 further out; mage styles use pace 1.0, so their added
    // distance is the plain one.
    f.x = d.b(bal::FIELD_FOE_START) + static_cast<double>(i) * d.b(bal::FIELD_RANK_SPACING) +
          (f.ranged ? d.b(bal::FIELD_RANGED_SETBACK) : 0.0) + plan.pause * d.b(bal::FIELD_FOE_ADVANCE_SPEED) * pace;
    return f;
}

std::string SimCore::_bild_fuer(const Json& arch) {
    const Json& sprites = jr::list_or_empty(arch, "sprites");
    if (!sprites.empty()) {
        // The draw happens for any non-empty list, even if the entry picked is no string and the
        // single sprite is used after all.
        const Json& s = sprites[rng.pick(static_cast<uint32_t>(sprites.size()))];
        if (s.is_string()) return s.get<std::string>();
    }
    return jr::text_or(arch, "sprite", "foe");
}

// Replaces all foes with the next encounter. Settles the event and the count first, since the hit
// point floor needs the count, then builds the foes, starts the attempt and applies the event.
// preserve_attempt is true when the wave goes on, so its time and loot tallies continue.
void SimCore::_spawn_wave(bool preserve_attempt) {
    const StatEvent stat_event(_memo.serial);
    foes.clear();
    const Json& lg = d.league_at(league);
    SpawnPlan plan;
    plan.is_boss = wave > d.waves_per_league();
    plan.is_midboss = _is_midboss_wave();
    plan.foe_scale = _foe_scale();
    plan.wave_factor = 1.0 + static_cast<double>(wave - 1) * jr::num_or(d.leagues(), "wave_scaling", 0.15);
    const bool plain = !plan.is_boss && !plan.is_midboss;

    Beat beat;
    if (plain) beat = _pacing_beat();
    std::string event;
    if (beat.count > 0) event = encounter_event(encounter_in_wave);
    // An event overrides the beat before it enters the plan: beute comes alone, and hinterhalt
    // arrives without a pause.
    if (event == "beute") beat.count = 1;
    if (event == "hinterhalt") beat.pause = 0.0;
    if (event == "ruhe") {
        const double lo = _ereignis_wert("ruhe", "pause_min", 6.0);
        const int64_t span = safe_int(round_half_away(_ereignis_wert("ruhe", "pause_max", 8.0) - lo));
        const uint32_t h = stable_hash({seed_value, waves, std::string("ruhe")});
        const auto extra = static_cast<double>(h % static_cast<uint32_t>(std::clamp<int64_t>(span + 1, 1, INT32_MAX)));
        // Takes the longer of both pauses, so the event never shortens the beat. With 6.0 and 8.0
        // the span is 2 and h % 3 adds 0 to 2, which gives 6, 7 or 8.
        beat.pause = std::max(beat.pause, lo + extra);
    }
    plan.pause = beat.pause;

    int64_t count = 1;
    if (beat.count > 0) {
        count = beat.count;
    } else if (plain) {
        const auto [lo, hi] = _foe_count_range(lg);
        count = rng.randi_range(lo, hi);
    }

    _wave_initial_foes = count;
    _reinforcements_planned = false;
    _reinforcements_done = false;
    if (plain && wave >= d.bi(bal::REINFORCEMENTS_AB_WELLE)) {
        // The decision is needed now, but the state is put back so that the foes below draw the
        // same numbers whether or not this wave may get reinforcements.
        const int64_t saved = rng.state();
        _reinforcements_planned = rng.randf() < std::clamp(d.b(bal::REINFORCEMENTS_CHANCE), 0.0, 1.0);
        rng.set_state(saved);
    }

    if (!plan.is_boss) plan.archetypes = d.foe_archetypes_for(lg);
    if (!plan.is_boss) plan.wave_floor = _wave_hp_floor(count);
    for (int64_t i = 0; i < count; ++i) foes.push_back(_make_foe(plan, i));

    if (!preserve_attempt) _begin_attempt();
    _ereignis_anwenden(event);
    // Ambushers raise the starting number that the reinforcement threshold is measured against: 3
    // foes plus 2 ambushers count as 5.
    _wave_initial_foes = std::max(_wave_initial_foes, static_cast<int64_t>(foes.size()));
    const std::string id = jr::text_or(lg, "id", "");
    sig().wave_started.emit(id.empty() ? "holz" : id, wave, plan.is_boss, static_cast<int64_t>(foes.size()));
}

void SimCore::_begin_attempt() {
    // Remembers which stage the clock belongs to; _record_best_time drops the time if the stage no
    // longer matches. A start value of -1.0 marks an attempt that gives no time.
    _attempt_stage = _time_stage(league, wave);
    _attempt_seconds = _holt_nach ? -1.0 : 0.0;
    attempt_gold = 0;
    attempt_loot.clear();
    attempt_gems.clear();
    attempt_tamahagane = 0;
    _wave_gold = 0;
}

// ---- Reinforcements ------------------------------------------------------------------

bool SimCore::_maybe_reinforce() {
    if (_reinforcements_done || !_reinforcements_planned || foes.empty()) return false;
    // Compared as fractions: with 5 foes at the start and a threshold of 0.5, the limit is 2.5 and
    // the call goes through once 2 are left.
    const double threshold =
        static_cast<double>(_wave_initial_foes) * std::clamp(d.b(bal::REINFORCEMENTS_SCHWELLE), 0.0, 1.0);
    if (static_cast<double>(foes.size()) > threshold) return false;
    const StatEvent stat_event(_memo.serial);
    // Set before the templates are checked, so a wave with nothing but event foes left gives up
    // its reinforcements for good.
    _reinforcements_done = true;
    std::vector<FoeRecord> templates;
    int64_t top = foes.front().slot;
    for (const FoeRecord& f : foes) {
        top = std::max(top, f.slot);
        // Event foes are no templates; a copy would carry over their changed values and their
        // event mark.
        if (!f.ereignis.has_value()) templates.push_back(f);
    }
    if (templates.empty()) return false;
    // At least one foe comes, even with a share of 0. 5 starting foes at 0.5 give 2.5, rounded to
    // 3.
    const int64_t count = std::max<int64_t>(
        1, safe_int(round_half_away(static_cast<double>(_wave_initial_foes) *
                                    std::max(0.0, d.b(bal::REINFORCEMENTS_ANTEIL)))));
    for (int64_t i = 0; i < count; ++i) {
        FoeRecord copy = templates[static_cast<std::size_t>(i) % templates.size()];
        // Numbering continues above the highest slot still present, so no living foe shares a slot
        // with a newcomer.
        copy.slot = top + 1 + i;
        // Templates may be wounded and well advanced, so health, cooldown and position are set
        // afresh.
        copy.hp = copy.hp_max;
        copy.cooldown = d.b(bal::COMBAT_FOE_ATTACK_COOLDOWN);
        copy.x = d.b(bal::FIELD_FOE_START) + static_cast<double>(i) * d.b(bal::FIELD_RANK_SPACING) +
                 (copy.ranged ? d.b(bal::FIELD_RANGED_SETBACK) : 0.0);
        foes.push_back(std::move(copy));
    }
    note("Reinforcements!");
    const std::string id = jr::text_or(d.league_at(league), "id", "");
    // Reports only the newcomers, whereas _spawn_wave reports the whole group.
    sig().wave_started.emit(id.empty() ? "holz" : id, wave, false, count);
    return true;
}

// ---- Advance -------------------------------------------------------------------------------

void SimCore::_next_wave() {
    const StatEvent stat_event(_memo.serial);
    const int64_t w = d.waves_per_league();
    _wipe_streak_stage.clear();
    _wipe_streak = 0;
    // Raised before anything is rolled, so the drop below and the events of the next spawn hash
    // the new number and differ from one encounter to the next.
    waves = sat_add(waves, 1);
    if (wave <= w && encounter_in_wave < encounters_for(league, wave)) {
        encounter_in_wave += 1;
        _spawn_wave(true);
        return;
    }
    if (wave > w) {
        _boss_pity_stage.clear();
        _boss_pity_failures = 0;
    } else {
        const uint32_t h = stable_hash({seed_value, waves, league, wave});
        const double chance = std::clamp(d.b(bal::INVENTORY_NORMAL_WAVE_DROP_CHANCE), 0.0, 1.0);
        // The roll ends at 0.999999, so a chance of 1.0 hits every time and 0.0 never does.
        if (static_cast<double>(h % 1'000'000) / 1'000'000.0 < chance) _beute(false, -1, _wuerfle_grad());
    }
    encounter_in_wave = 1;
    // Needs the old wave number, because the attempt's stage is compared with the current one;
    // _first_clear needs the new one. Moving the increment across either call breaks it.
    _record_best_time();
    _attempt_seconds = -1.0;
    wave += 1;
    _first_clear();
    _wave_gold = 0;
    // With 6 waves, clearing wave 6 leads to 7 and straight back to 6, so the last normal wave
    // repeats. The new best stage has already been counted by then.
    if (boss_halten && wave == w + 1) wave = w;
    if (wave > w + 1) _past_boss();
    _spawn_wave(false);
}

void SimCore::_record_best_time() {
    if (_holt_nach || _attempt_seconds <= 0.0 || _attempt_stage != _time_stage(league, wave)) return;
    const std::string key = _attempt_stage;
    auto it = best_times.find(key);
    // Only a strictly shorter time is a record. The signal goes out for slower clears too, with
    // the flag false.
    const bool record = it == best_times.end() || _attempt_seconds < it->second;
    if (record) best_times[key] = _attempt_seconds;
    const std::string id = jr::text_or(d.league_at(league), "id", "");
    sig().wave_cleared.emit(id, wave, _attempt_seconds, record);
}

void SimCore::_first_clear() {
    const int64_t before = best_stage;
    // The stage is raised before the bonus is worked out, so each new stage pays at most once,
    // even if the bonus rounds to 0. With 200 gold from the wave and a rate of 0.25 it is 50.
    best_stage = std::max(best_stage, stage_now());
    if (best_stage <= before) return;
    const double rate = jr::num_or(jr::object_or_empty(d.balance(), "economy"), "first_clear_gold_rate", 0.0);
    const int64_t bonus = safe_int(round_half_away(static_cast<double>(_wave_gold) * rate));
    if (bonus <= 0) return;
    const int64_t added = add_capped(gold, bonus);
    add_capped(gold_earned, bonus);
    note("First clear: +%s gold", StateJson::array({std::to_string(bonus)}));
    if (!_holt_nach) sig().gold_changed.emit(gold, added);
}

// Called with the wave already beyond the boss. Moves to the next league, or from the last one
// back to the first with one more honor.
void SimCore::_past_boss() {
    wave = 1;
    if (league < d.league_count() - 1) {
        league += 1;
        const Json& lg = d.league_at(league);
        if (league > best_league) {
            best_league = league;
            note("Broke into the %s", StateJson::array({jr::text_or(lg, "name", "")}));
        }
        sig().league_changed.emit(jr::text_or(lg, "id", ""), league);
        return;
    }
    // At the cap honor stays as it is, but the run still wraps to the first league.
    if (static_cast<double>(honor) < d.b(bal::HONOR_SCALE_CAP)) {
        honor += 1;
        note("Cleared the Master league — now %s", StateJson::array({honor_title()}));
        if (!_holt_nach) sig().honor_gained.emit(honor);
    }
    league = 0;
    sig().league_changed.emit(jr::text_or(d.league_at(0), "id", ""), 0);
}

}  // namespace qv::sim
