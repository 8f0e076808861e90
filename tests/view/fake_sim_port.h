// A scripted stand-in for the game: the tests fill the records the views
// return, emit the simulation's signals on `signals_`, and read back the
// commands the views issued.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "view/sim_port.h"

namespace qv::view::testing {

class FakeSimPort : public SimPort {
public:
    std::vector<sim::PartySnapshot> party_list;
    std::vector<sim::FoeRecord> foe_list;
    sim::WorldSnapshot world_rec;
    sim::EconomySnapshot economy_rec;
    sim::EquipmentSnapshot equipment_rec;
    int64_t focus = -1;
    bool paused = false;
    double anteil = 1.0;  // offline catch-up share
    bool march = false;
    std::map<std::string, bool> ranged_classes{{"bogen", true}, {"magier", true}, {"beam", true},
                                               {"feuer", true}, {"frost", true}};
    std::vector<int64_t> focus_calls, release_calls, revive_calls;
    std::vector<bool> paused_calls;
    int release_all_calls = 0;
    sim::SimSignals signals_;
    sim::StateJson offline_report = sim::StateJson::object();
    bool starter_pending = false;
    std::vector<std::string> grade_names{"Common", "Rare", "Epic"};
    std::map<std::string, sim::Json> achievements;
    std::vector<sim::PartySnapshot> bench_list;

    std::vector<sim::PartySnapshot> party() const override { return party_list; }
    std::vector<sim::FoeRecord> foes() const override { return foe_list; }
    sim::WorldSnapshot world() const override { return world_rec; }
    sim::EconomySnapshot economy() const override { return economy_rec; }
    sim::EquipmentSnapshot equipment() const override { return equipment_rec; }
    int64_t focus_slot() const override { return focus; }
    bool is_paused() const override { return paused; }
    bool marching() const override { return march; }
    double offline_anteil() const override { return anteil; }
    double sprint_multiplier() const override { return 1.7; }
    int64_t clan_seed() const override { return 7; }
    bool class_ranged(const std::string& c) const override {
        const auto it = ranged_classes.find(c);
        return it != ranged_classes.end() && it->second;
    }
    sim::SimSignals& sim_signals() override { return signals_; }
    int64_t unseen = 0;
    int64_t unseen_loot() const override { return unseen; }

    sim::StateJson last_offline_report() const override { return offline_report; }
    bool starter_selection_pending() const override { return starter_pending; }
    std::vector<std::string> loot_grade_names() const override { return grade_names; }
    sim::Json achievement(const std::string& id) const override {
        const auto it = achievements.find(id);
        return it == achievements.end() ? sim::Json::object() : it->second;
    }
    // As the game does: the record's "reward" object, gold and tamahagane.
    sim::RewardRecord reward_of(const sim::Json& entry) const override {
        sim::RewardRecord r;
        if (entry.is_object() && entry.contains("reward") && entry["reward"].is_object()) {
            r.gold = entry["reward"].value("gold", int64_t{0});
            r.tamahagane = entry["reward"].value("tamahagane", int64_t{0});
        }
        return r;
    }
    std::vector<sim::PartySnapshot> equipment_recipients() const override {
        auto out = party_list;
        out.insert(out.end(), bench_list.begin(), bench_list.end());
        return out;
    }
    int64_t release_all_power() override {
        ++release_all_calls;
        int64_t n = 0;
        for (auto& h : party_list) {
            if (h.power_ready && !h.is_down && !paused) {
                h.power_ready = false;
                ++n;
            }
        }
        return n;
    }
    void set_paused(bool p) override {
        paused_calls.push_back(p);
        paused = p;
    }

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
