// Every signal through which the simulation reports what happened, in the
// order of their declaration. SimAPI carries them; a core made without a
// facade (a replay verifier, a background reload) emits on a private set that
// nobody listens to.
#pragma once

#include <cstdint>
#include <string>

#include "sim/records.h"
#include "sim/signal.h"

namespace qv::sim {

struct SimSignals {
    SimSignals() = default;
    SimSignals(const SimSignals&) = delete;
    SimSignals& operator=(const SimSignals&) = delete;

    Signal<double> simulated;                        // dt, after every live step
    Signal<StateJson> replay_segment_ready;          // ReplaySegment
    Signal<int64_t, int64_t, int64_t, bool> hero_attacked;  // hero slot, foe slot, damage, is crit
    Signal<int64_t, int64_t, int64_t> foe_attacked;  // foe slot, hero slot, damage
    Signal<int64_t, int64_t, int64_t> foe_killed;    // foe slot, gold, xp
    Signal<int64_t, std::string, int64_t, int64_t, int64_t> hero_power_attack;  // slot, kind, total, targets, hits
    Signal<int64_t> hero_power_ready;                // hero slot
    Signal<int64_t, int64_t> hero_card_ready;        // hero slot, pending cards
    Signal<> loot_changed;
    Signal<> formation_changed;
    Signal<> formation_presets_changed;
    Signal<> equipment_sets_changed;
    Signal<> training_changed;
    Signal<int64_t> focus_changed;                   // foe slot, -1 = none
    Signal<int64_t, std::string> loot_found;         // grade, kind
    Signal<int64_t> loot_seen_changed;               // unseen count
    Signal<int64_t, int64_t> loot_kept;              // grade, foe slot (-1 = none)
    Signal<int64_t, double> hero_downed;             // hero slot, revive seconds (0 = out)
    Signal<int64_t> hero_revived;                    // hero slot
    Signal<> party_wiped;
    Signal<WipeReport> party_defeated;
    Signal<bool, double> danger_changed;             // in danger, seconds left
    Signal<int64_t, int64_t> hero_leveled;           // hero slot, level
    Signal<int64_t, std::string> hero_recruited;     // hero slot (-1 = bench), hero id
    Signal<std::string, int64_t> equipment_upgraded; // slot id, tier
    Signal<std::string, int64_t> dojo_upgraded;      // building id, level
    Signal<std::string, int64_t, bool, int64_t> wave_started;   // league id, wave, is boss, foe count
    Signal<std::string, int64_t, double, bool> wave_cleared;    // league id, wave, seconds, is record
    Signal<std::string, int64_t> league_changed;     // league id, index
    Signal<int64_t> honor_gained;                    // total honour
    Signal<int64_t, int64_t> gold_changed;           // gold, delta
    Signal<StateJson> offline_progress_ready;        // OfflineReport
    Signal<std::string> achievement_unlocked;        // id
    Signal<> save_written;                           // emitted by the save service
};

}  // namespace qv::sim
