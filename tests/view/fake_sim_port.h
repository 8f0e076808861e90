// A scripted stand-in for the game: the tests fill the records the views
// return and read back the commands the view issued.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "view/sim_port.h"

namespace qv::view::testing {

class FakeSimPort final : public SimPort {
public:
    std::vector<sim::PartySnapshot> party_list;
    std::vector<sim::FoeRecord> foe_list;
    sim::WorldSnapshot world_rec;
    sim::EconomySnapshot economy_rec;
    sim::EquipmentSnapshot equipment_rec;
    int64_t focus = -1;
    bool paused = false;
    std::map<std::string, bool> ranged_classes{{"bogen", true}, {"magier", true}, {"beam", true},
                                               {"feuer", true}, {"frost", true}};
    std::vector<int64_t> focus_calls, release_calls, revive_calls;
    sim::SimSignals signals_;

    std::vector<sim::PartySnapshot> party() const override { return party_list; }
    std::vector<sim::FoeRecord> foes() const override { return foe_list; }
    sim::WorldSnapshot world() const override { return world_rec; }
    sim::EconomySnapshot economy() const override { return economy_rec; }
    sim::EquipmentSnapshot equipment() const override { return equipment_rec; }
    int64_t focus_slot() const override { return focus; }
    bool is_paused() const override { return paused; }
    bool marching() const override { return false; }
    double offline_anteil() const override { return 1.0; }
    double sprint_multiplier() const override { return 1.7; }
    int64_t clan_seed() const override { return 7; }
    bool class_ranged(const std::string& c) const override {
        const auto it = ranged_classes.find(c);
        return it != ranged_classes.end() && it->second;
    }
    sim::SimSignals& sim_signals() override { return signals_; }

    // As the game does: the focused slot, or one that names no foe, clears.
    int64_t set_focus(int64_t slot) override {
        focus_calls.push_back(slot);
        bool exists = false;
        for (const auto& f : foe_list) exists = exists || f.slot == slot;
        focus = (slot == focus || !exists) ? -1 : slot;
        return focus;
    }
    bool release_power(int64_t slot) override {
        release_calls.push_back(slot);
        if (paused) return false;
        for (auto& h : party_list) {
            if (h.slot == slot && h.power_ready && !h.is_down) {
                h.power_ready = false;
                return true;
            }
        }
        return false;
    }
    bool revive_hero(int64_t slot) override {
        revive_calls.push_back(slot);
        return false;
    }

    sim::PartySnapshot& add_hero(int64_t slot, std::string id, std::string cls, double x) {
        sim::PartySnapshot h;
        h.slot = slot;
        h.hero_id = std::move(id);
        h.name = h.hero_id;
        h.class_id = std::move(cls);
        h.x = x;
        h.hp = 100;
        h.hp_max = 100;
        h.lives = 3;
        h.lives_max = 3;
        party_list.push_back(h);
        return party_list.back();
    }
    sim::FoeRecord& add_foe(int64_t slot, double x, std::string sprite = "foe_ashigaru",
                            std::string kind = "klinge") {
        sim::FoeRecord f;
        f.slot = slot;
        f.x = x;
        f.sprite = std::move(sprite);
        f.kampfart = std::move(kind);
        f.hp = 50;
        f.hp_max = 50;
        f.ranged = f.kampfart == "bogen" || f.kampfart == "beam" || f.kampfart == "feuer" || f.kampfart == "frost";
        foe_list.push_back(f);
        return foe_list.back();
    }
};

}  // namespace qv::view::testing
