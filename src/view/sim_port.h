// SimPort: the one seam through which the battle view (and later the HUD and
// the windows) reach the game. Read views are copies; the three commands are
// the only changes the view asks for. LiveSimPort forwards to sim::Sim; tests
// use a scripted fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/records.h"
#include "sim/sim_signals.h"
#include "sim/snapshot_records.h"

namespace qv::view {

class SimPort {
public:
    virtual ~SimPort() = default;

    virtual std::vector<sim::PartySnapshot> party() const = 0;
    virtual std::vector<sim::FoeRecord> foes() const = 0;
    virtual sim::WorldSnapshot world() const = 0;
    virtual sim::EconomySnapshot economy() const = 0;
    virtual sim::EquipmentSnapshot equipment() const = 0;
    virtual int64_t focus_slot() const = 0;
    virtual bool is_paused() const = 0;
    virtual bool marching() const = 0;
    virtual double offline_anteil() const = 0;
    virtual double sprint_multiplier() const = 0;
    virtual int64_t clan_seed() const = 0;
    // The `ranged` flag of the class; false for a class id that names none.
    virtual bool class_ranged(const std::string& class_id) const = 0;
    virtual sim::SimSignals& sim_signals() = 0;

    virtual int64_t set_focus(int64_t foe_slot) = 0;
    virtual bool release_power(int64_t party_slot) = 0;
    virtual bool revive_hero(int64_t party_slot) = 0;
};

}  // namespace qv::view
