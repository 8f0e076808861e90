// SimPort over the live simulation facade.
#pragma once

#include "sim/sim_api.h"
#include "view/sim_port.h"

namespace qv::view {

class LiveSimPort final : public SimPort {
public:
    explicit LiveSimPort(sim::Sim& sim) : sim_(sim) {}

    std::vector<sim::PartySnapshot> party() const override { return sim_.party(); }
    std::vector<sim::FoeRecord> foes() const override { return sim_.foes(); }
    sim::WorldSnapshot world() const override { return sim_.world(); }
    sim::EconomySnapshot economy() const override { return sim_.economy(); }
    sim::EquipmentSnapshot equipment() const override { return sim_.equipment(); }
    int64_t focus_slot() const override { return sim_.focus_slot(); }
    bool is_paused() const override { return sim_.is_paused(); }
    bool marching() const override { return sim_.marching(); }
    double offline_anteil() const override { return sim_.offline_anteil(); }
    double sprint_multiplier() const override { return sim_.sprint_multiplier(); }
    int64_t clan_seed() const override { return sim_.clan_seed(); }
    bool class_ranged(const std::string& class_id) const override;
    sim::SimSignals& sim_signals() override { return sim_; }

    int64_t set_focus(int64_t foe_slot) override { return sim_.set_focus(foe_slot); }
    bool release_power(int64_t party_slot) override { return sim_.release_power(party_slot); }
    bool revive_hero(int64_t party_slot) override { return sim_.revive_hero(party_slot); }

private:
    sim::Sim& sim_;
};

}  // namespace qv::view
