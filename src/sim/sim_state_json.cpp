// The state as one record: the save image's state part (_stand), the replay
// checkpoint (the same plus the private values an exact continuation needs)
// and the save stamp. A new state field is one line in _state_keys, or in
// one of the field lists of state_fields.h that the loader reads too.
#include <algorithm>

#include "sim/balance_paths.h"
#include "sim/sim_core.h"
#include "sim/state_fields.h"

namespace qv::sim {

// Collects the core's fields into JSON in layers: one function gathers the keys that the stand and
// the checkpoint share, and each of the two adds its own on top. A full save nests a complete
// checkpoint beside the stand, so the shared fields appear in it twice. The gathering itself is
// const and reads no clock; the calls that ask for the stamp are not const, because the stamp may
// raise _saved_at_boden.
StateJson SimCore::_state_keys() const {
    StateJson s = StateJson::object();
    s["version"] = SAVE_VERSION;
    s["seed"] = seed_value;
    s["rng_state"] = rng.state();
    s["foes"] = foes;
    s["wave_initial_foes"] = _wave_initial_foes;
    s["reinforcements_done"] = _reinforcements_done;
    s["reinforcements_planned"] = _reinforcements_planned;
    s["deaths"] = deaths;
    s["deaths_by_stage"] = deaths_by_stage;
    s["attempt_gold"] = attempt_gold;
    s["attempt_loot"] = attempt_loot;
    s["attempt_gems"] = attempt_gems;
    s["attempt_tamahagane"] = attempt_tamahagane;
    s["gold"] = gold;
    s["honor"] = honor;
    s["kills"] = kills;
    s["league"] = league;
    s["wave"] = wave;
    s["encounter_in_wave"] = encounter_in_wave;
    s["heal_uses"] = heal_uses;
    s["auto_revives"] = auto_revives;
    s["revive_uses"] = revive_uses;
    s["boss_halten"] = boss_halten;
    s["boss_pity_stage"] = _boss_pity_stage;
    s["boss_pity_failures"] = _boss_pity_failures;
    s["boss_pity_last_drop_playtime"] = _boss_pity_last_drop_playtime;
    s["wipe_streak_stage"] = _wipe_streak_stage;
    s["wipe_streak"] = _wipe_streak;
    s["chronicle"] = chronicle;
    s["best_league"] = best_league;
    s["best_stage"] = best_stage;
    s["best_times"] = best_times;
    s["playtime"] = playtime;
    s["earned"] = earned;
    s["rewards_claimed"] = rewards_claimed;
    s["chapter_rewards_claimed"] = chapter_rewards_claimed;
    s["starter_selection_pending"] = starter_selection_pending;
    s["loot"] = loot;
    s["sold_loot"] = sold_loot;
    s["stash"] = stash;
    s["gems"] = gems;
    // Written as decimal text, so a uid above 2^53 keeps every digit even in a reader that holds
    // numbers as doubles.
    s["next_loot_uid"] = std::to_string(next_loot_uid);
    s["bound_server_ids"] = bound_server_ids;
    s["tamahagane"] = tamahagane;
    s["equipment"] = equipment;
    s["dojo"] = dojo_levels;
    s["mastery"] = mastery_ranks;
    s["mastery_level_ups"] = mastery_level_ups;
    s["unlocked"] = unlocked;
    s["party"] = party;
    s["bench"] = bench;
    s["unavailable_heroes"] = unavailable_heroes;
    s["formation_presets"] = formation_presets;
    s["equipment_sets"] = equipment_sets;
    // Runs after the lines above, so a COUNTERS entry that reused one of their keys would replace
    // that value.
    state_fields::each(state_fields::COUNTERS, [&](const auto& f) { s[f.key] = this->*(f.member); });
    return s;
}

StateJson SimCore::_stand() {
    StateJson s = _state_keys();
    s["saved_at"] = saved_at_fuer_stand();
    return s;
}

// Depends on the state alone: two calls without a change in between give equal records, whatever
// the time. The _finite_image pass is left to checkpoint().
StateJson SimCore::checkpoint_without_stamp() const {
    StateJson c = _state_keys();
    c["sim_version"] = std::string(SIM_VERSION);
    c["rng_state"] = rng.state_text();  // exact, where the number may not be
    state_fields::each(state_fields::CHECKPOINT, [&](const auto& f) { c[f.key] = this->*(f.member); });
    return c;
}

StateJson SimCore::checkpoint() {
    StateJson c = checkpoint_without_stamp();
    c["saved_at"] = saved_at_fuer_stand();
    _finite_image(c);
    return c;
}

StateJson SimCore::to_save() {
    StateJson image = _stand();
    _finite_image(image);
    // Attached after the pass over image, since checkpoint() has already run its own. Its stamp is
    // taken second, so it can be later than the outer saved_at but not earlier.
    image["replay_checkpoint"] = checkpoint();
    return image;
}

int64_t SimCore::saved_at_fuer_stand() {
    // The floor only rises: with a floor of 10000 and a clock set back to 9000, it stays at 10000.
    _saved_at_boden = std::max(_saved_at_boden, env_.clock.unix_seconds());
    int64_t stamp = _saved_at_boden - std::max<int64_t>(0, standby_schuld);
    if (_offline_rest > 0.0) {
        const double efficiency = std::max(0.01, d.b(bal::OFFLINE_EFFICIENCY));
        // Turns credited rest back into real time. With floor 10000, standby_schuld 50, rest 300
        // and efficiency 0.5, the stamp is 10000 - 50 - 600 = 9350. The lower bound of 0.01 keeps
        // the divisor above zero.
        stamp -= safe_int(_offline_rest / efficiency);
    }
    return stamp;
}

}  // namespace qv::sim
