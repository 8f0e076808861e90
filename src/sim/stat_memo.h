// The stat memos of the fight: what a tick reads again and again and what
// changes only with a stat input (a hero's hp_max, the factors every hero
// shares, the class facts and strike stats per party slot, the flat dojo
// values). Pure memos: every answer is bit-identical to computing it anew.
//
// Validity: an entry holds only while the stat serial and the data
// generation are unchanged, so it lasts from tick to tick until something
// can have touched a stat input. The serial moves on entry and exit of every
// way the state changes from outside a tick (apply_input, the loads, a new
// game or reset, the starter choice) and on every tick event that can touch
// a stat input: kills and their rewards, powers, downs, wipes, waves,
// reinforcements, achievements (StatEvent). Code that writes state fields
// directly (tests, tools) calls SimCore::stat_inputs_changed() afterwards;
// builds without NDEBUG check every memo answer against computing it anew,
// so a missed move fails there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/records.h"

namespace qv::sim {

// hero_hp_max(party[slot]) for the reads the fight repeats every tick
// (regeneration, the danger check).
struct HpMemo {
    uint64_t serial = 0;  // 0 never matches: the serial starts at 1
    uint64_t generation = 0;
    const HeroRecord* hero = nullptr;
    double value = 0.0;
};

// The factors of hero_hp_max that are the same for every hero, read once per
// serial for all heroes of the party.
struct HpShared {
    double armor = 0.0;     // tier value of "armor" (fallback 55)
    double guard = 0.0;     // tier value of "guard" (fallback 0)
    double harmony = 1.0;   // 1 + band * per-band bonus
    double tor_flat = 0.0;  // _dojo_flat("tor")
    double mastery = 0.0;   // _mastery_bonus("hp_mult")
    double synergy = 0.0;   // _element_synergy_bonus("hp_mult")
    double honor = 1.0;     // honor_mult()
};

// The buildings the fight names, by their index in DOJO_IDS.
enum class Dojo : uint8_t { Tor, Teestube, Schmiede, Schrein, Halle };
inline constexpr std::array<std::string_view, 5> DOJO_IDS{"tor", "teestube", "schmiede", "schrein", "halle"};

// Facts the tick reads every step that change only with stat inputs: per
// party slot the class facts and the favoured building. Read only inside a
// tick, where the state changes only by tick events and commands, which move
// the serial; outside a tick every query reads the state itself.
struct SlotFacts {
    const HeroRecord* hero = nullptr;  // nullptr: not read yet
    int8_t favours = -1;               // index into DOJO_IDS; -1: another or none
    bool ranged = false;
    bool taunt = false;
    bool mage_walk = false;
    // The strike's stats of the live inventory, each read when first asked
    // (bit set in `known`, in the order of the fields).
    uint8_t known = 0;
    double damage = 0.0;
    double cooldown = 0.0;
    double crit = 0.0;
    double ki_rate = 0.0;
    // TickFacts::worn holds this slot's pieces (read when first asked).
    bool worn_known = false;
};

// The slot facts and the flat dojo values of one serial and generation.
struct TickFacts {
    uint64_t serial = 0;
    uint64_t generation = 0;
    uint8_t dojo_known = 0;  // bit i set: dojo_flat[i] holds DOJO_IDS[i]
    bool equipment_known = false;  // the equipment view was checked against the levels
    std::array<double, 5> dojo_flat{};
    std::vector<SlotFacts> slots;
    // By party slot, the indices of the live inventory's pieces its hero
    // holds, in inventory order (valid while the slot's worn_known is set).
    std::vector<std::vector<uint32_t>> worn;
};

// Every memo of one core with the serial they are valid for.
struct StatMemos {
    uint64_t serial = 1;
    std::vector<HpMemo> hp;  // by party slot
    HpShared shared;
    uint64_t shared_serial = 0;
    uint64_t shared_generation = 0;
    // The sum of the party's hp_max in slot order, for this party size.
    uint64_t total_serial = 0;
    uint64_t total_generation = 0;
    std::size_t total_size = 0;
    double total = 0.0;
    mutable TickFacts tick;  // filled by const queries during a tick
};

// Moves the serial on entry and on exit of a tick event.
class StatEvent {
public:
    explicit StatEvent(uint64_t& serial) : serial_(serial) { ++serial_; }
    ~StatEvent() { ++serial_; }
    StatEvent(const StatEvent&) = delete;
    StatEvent& operator=(const StatEvent&) = delete;

private:
    uint64_t& serial_;
};

}  // namespace qv::sim
