// The state hash: SHA-256 of the canonical JSON of a record built from the
// core (gold, party experience, stage, league, wave, encounter, kills, the
// party and foe records, the generator state and a checkpoint without its
// stamp). Two runs that reach the same state give the same 64 hex digits on
// every machine. Hashing changes nothing in the core.
#pragma once

#include <string>

#include "sim/canonical_json.h"
#include "sim/records.h"

namespace qv::sim {

class SimCore;

// The record that is hashed.
StateJson state_hash_input(const SimCore& core);
// 64 lowercase hexadecimal digits.
std::string state_hash(const SimCore& core);

}  // namespace qv::sim
