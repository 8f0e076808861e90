// Every signal through which the simulation reports what happened, in the
// order of their declaration. SimAPI carries them; a core made without a
// facade (a replay verifier, a background reload) emits on a private set that
// nobody listens to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/records.h"
#include "sim/signal.h"

namespace qv::sim {

// What the arguments carry:
//   simulated                  dt, after every live step
//   replay_segment_ready       ReplaySegment
//   hero_attacked              hero slot, foe slot, damage, is crit
//   foe_attacked               foe slot, hero slot, damage
//   foe_killed                 foe slot, gold, xp
//   hero_power_attack          slot, kind, total, targets, hits
//   hero_power_ready           hero slot
//   hero_card_ready            hero slot, pending cards
//   focus_changed              foe slot, -1 = none
//   loot_found                 grade, kind
//   loot_seen_changed          unseen count
//   loot_kept                  grade, foe slot (-1 = none)
//   hero_downed                hero slot, revive seconds (0 = out)
//   hero_revived               hero slot
//   danger_changed             in danger, seconds left
//   hero_leveled               hero slot, level
//   hero_recruited             hero slot (-1 = bench), hero id
//   equipment_upgraded         slot id, tier
//   dojo_upgraded              building id, level
//   wave_started               league id, wave, is boss, foe count
//   wave_cleared               league id, wave, seconds, is record
//   league_changed             league id, index
//   honor_gained               total honour
//   gold_changed               gold, delta
//   offline_progress_ready     OfflineReport
//   achievement_unlocked       id
//   save_written               emitted by the save service
// Every signal, once: its name, then its argument types. The struct below
// declares them from this list, and for_each_signal walks it.
#define QV_SIM_SIGNAL_LIST(X) \
    X(simulated, double) \
    X(replay_segment_ready, StateJson) \
    X(hero_attacked, int64_t, int64_t, int64_t, bool) \
    X(foe_attacked, int64_t, int64_t, int64_t) \
    X(foe_killed, int64_t, int64_t, int64_t) \
    X(hero_power_attack, int64_t, std::string, int64_t, int64_t, int64_t) \
    X(hero_power_ready, int64_t) \
    X(hero_card_ready, int64_t, int64_t) \
    X(loot_changed) \
    X(formation_changed) \
    X(formation_presets_changed) \
    X(equipment_sets_changed) \
    X(training_changed) \
    X(focus_changed, int64_t) \
    X(loot_found, int64_t, std::string) \
    X(loot_seen_changed, int64_t) \
    X(loot_kept, int64_t, int64_t) \
    X(hero_downed, int64_t, double) \
    X(hero_revived, int64_t) \
    X(party_wiped) \
    X(party_defeated, WipeReport) \
    X(danger_changed, bool, double) \
    X(hero_leveled, int64_t, int64_t) \
    X(hero_recruited, int64_t, std::string) \
    X(equipment_upgraded, std::string, int64_t) \
    X(dojo_upgraded, std::string, int64_t) \
    X(wave_started, std::string, int64_t, bool, int64_t) \
    X(wave_cleared, std::string, int64_t, double, bool) \
    X(league_changed, std::string, int64_t) \
    X(honor_gained, int64_t) \
    X(gold_changed, int64_t, int64_t) \
    X(offline_progress_ready, StateJson) \
    X(achievement_unlocked, std::string) \
    X(save_written)

struct SimSignals {
    SimSignals() = default;
    SimSignals(const SimSignals&) = delete;
    SimSignals& operator=(const SimSignals&) = delete;

#define QV_SIM_SIGNAL_DECLARE(name, ...) Signal<__VA_ARGS__> name;
    QV_SIM_SIGNAL_LIST(QV_SIM_SIGNAL_DECLARE)
#undef QV_SIM_SIGNAL_DECLARE
};

// The number of signals in the list.
#define QV_SIM_SIGNAL_COUNT(name, ...) +1
inline constexpr int SIM_SIGNAL_COUNT = 0 QV_SIM_SIGNAL_LIST(QV_SIM_SIGNAL_COUNT);
#undef QV_SIM_SIGNAL_COUNT

// Calls f(name, signal) for every signal in declaration order (an observer
// that connects to each one by name).
template <class F>
void for_each_signal(SimSignals& s, F&& f) {
#define QV_SIM_SIGNAL_VISIT(name, ...) f(std::string_view(#name), s.name);
    QV_SIM_SIGNAL_LIST(QV_SIM_SIGNAL_VISIT)
#undef QV_SIM_SIGNAL_VISIT
}

}  // namespace qv::sim
