/*
 * Copies chosen fields of a core into one JSON object and hashes its canonical text, so a value
 * left out of that object cannot change the hash.
 */
#include "sim/sim_hash.h"

#include "sim/sha256.h"
#include "sim/sim_core.h"

namespace qv::sim {

StateJson state_hash_input(const SimCore& core) {
    StateJson xp = StateJson::array();
    // Party order is kept, so the position of each number tells which hero it belongs to.
    for (const auto& hero : core.party) xp.push_back(hero.xp);
    StateJson h = StateJson::object();
    h["gold"] = core.gold;
    h["xp"] = std::move(xp);
    h["stage"] = core.stage_now();
    h["league"] = core.league;
    h["wave"] = core.wave;
    h["encounter"] = core.encounter_in_wave;
    h["kills"] = core.kills;
    h["heroes"] = core.party;
    h["foes"] = core.foes;
    h["rng_state"] = core.rng.state_text();
    h["checkpoint"] = core.checkpoint_without_stamp();
    return h;
}

std::string state_hash(const SimCore& core) { return sha256_hex(canonical_json(state_hash_input(core))); }

}  // namespace qv::sim
