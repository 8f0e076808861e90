// The scripted game of the HUD tests: the battle view's fake with the
// roster, loot, dojo, goals and the HUD's commands, each command recorded
// and applied as the game would for the cases the tests build.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../../view/fake_sim_port.h"

namespace hud_test {

// Queries answer straight from fields and inherited lists that a test fills in beforehand, and
// commands add one line of text to `commands`, built by cat() when there are arguments. Commands
// that end in log() report success and change nothing else. The party swap and the loot commands
// that sell several pieces, equip or unequip also edit the lists, so a later query shows their
// effect. A loot piece is addressed by its position in loot_list, so indices a test holds go stale
// once a sale has removed pieces.
class HudPort : public qv::view::testing::FakeSimPort {
public:
    std::string next_recruit_id;
    std::vector<qv::sim::GoalEntry> goal_list;
    std::vector<qv::sim::ChronicleEntry> chronicle_list;
    int64_t focus_cost = 45;
    bool danger = false;

    std::string next_recruit() const override { return next_recruit_id; }
    std::vector<qv::sim::LootView> loot() const override {
        auto out = loot_list;
        // The index is stamped on the copy from the current position, whatever the test stored
        // there. After a sale closes a gap, the next call therefore hands out fresh indices that
        // fit the commands.
        for (size_t i = 0; i < out.size(); ++i) out[i].index = int64_t(i);
        return out;
    }
    std::vector<qv::sim::GoalEntry> next_goals(int64_t n) const override {
        auto out = goal_list;
        // A list shorter than n is returned whole. A negative n is raised to 0 before the cast,
        // which would otherwise turn it into a huge size.
        if (int64_t(out.size()) > n) out.resize(size_t(std::max<int64_t>(0, n)));
        return out;
    }
    std::vector<qv::sim::ChronicleEntry> chronicle() const override { return chronicle_list; }
    double card_bonus(const std::string& kind) const override {
        return kind == "blade" ? 0.05 : kind == "guard" ? 0.06 : 0.04;
    }
    int64_t heal_focus_cost() const override { return focus_cost; }
    bool in_danger() const override { return danger; }

    bool use_heal_wave() override { return log("use_heal_wave"); }
    bool use_heal_focus() override { return log("use_heal_focus"); }
    void mark_loot_seen() override {
        commands.push_back("mark_loot_seen");
        unseen = 0;
    }
    bool buy_equipment(const std::string& id) override { return log(cat({"buy_equipment", id})); }
    bool upgrade_dojo(const std::string& id) override { return log(cat({"upgrade_dojo", id})); }
    bool recruit_next_hero() override { return log("recruit_next_hero"); }
    // As the game does for the tests' cases: the bench hero takes the slot,
    // the replaced one goes to the bench.
    bool swap_party_member(int64_t slot, const std::string& id) override {
        // Recorded before the slot is looked up, so a swap that returns false still shows in
        // `commands`.
        commands.push_back(cat({"swap_party_member", std::to_string(slot), id}));
        for (auto& h : party_list) {
            // The match is on the entry's slot field, not on its position in party_list.
            if (h.slot != slot) continue;
            for (auto& r : roster_list) {
                // Both tests run on each roster entry in this order, so swapping a hero for itself
                // clears the flag and sets it again. The loop has to finish before h.hero_id is
                // overwritten below, as it still needs the replaced hero's id.
                if (r.hero_id == h.hero_id) r.in_party = false;
                if (r.hero_id == id) r.in_party = true;
            }
            h.hero_id = id;
            h.name = id;
            return true;
        }
        return false;
    }
    bool take_card(int64_t slot, const std::string& kind) override {
        return log(cat({"take_card", std::to_string(slot), kind}));
    }
    bool buy_auto_revives(int64_t n) override { return log(cat({"buy_auto_revives", std::to_string(n)})); }
    bool sell_loot(int64_t i) override { return log(cat({"sell_loot", std::to_string(i)})); }
    // Sells the unlocked, unworn pieces at the indices; the gold gained.
    int64_t sell_loot_many(const std::vector<int64_t>& list) override {
        std::vector<std::string> parts{"sell_loot_many"};
        for (int64_t i : list) parts.push_back(std::to_string(i));
        commands.push_back(cat(parts));
        int64_t gold = 0;
        std::vector<qv::sim::LootView> kept;
        for (size_t i = 0; i < loot_list.size(); ++i) {
            const auto& p = loot_list[i];
            // Indices refer to the list as it was before the sale. Looking each position up in
            // `list` means a repeated index pays once and one out of range is ignored. With {0, 2}
            // and piece 2 locked, only piece 0 is paid for, and the old pieces 1 and 2 move to
            // positions 0 and 1.
            const bool sold = std::find(list.begin(), list.end(), int64_t(i)) != list.end() && !p.locked && p.held.empty();
            if (sold) gold += p.wert;
            else kept.push_back(p);
        }
        loot_list = kept;
        return gold;
    }
    bool equip_loot(int64_t i, const std::string& id) override {
        commands.push_back(cat({"equip_loot", std::to_string(i), id}));
        // A worn piece is refused rather than moved, so it has to be unequipped first. The range
        // test comes first because it guards the element access.
        if (i < 0 || i >= int64_t(loot_list.size()) || !loot_list[size_t(i)].held.empty()) return false;
        // held and traeger are set together here and cleared together in unequip_loot(); the
        // checks read held.
        loot_list[size_t(i)].held = id;
        loot_list[size_t(i)].traeger = id;
        return true;
    }
    bool unequip_loot(int64_t i) override {
        commands.push_back(cat({"unequip_loot", std::to_string(i)}));
        if (i < 0 || i >= int64_t(loot_list.size()) || loot_list[size_t(i)].held.empty()) return false;
        loot_list[size_t(i)].held.clear();
        loot_list[size_t(i)].traeger.clear();
        return true;
    }

    qv::sim::RosterEntry& add_roster(std::string id, bool unlocked, bool in_party, int64_t cost = 0,
                                     bool gate_ok = true) {
        qv::sim::RosterEntry r;
        r.hero_id = id;
        r.name = id;
        r.unlocked = unlocked;
        r.in_party = in_party;
        r.unlock_cost = cost;
        r.gate.ok = gate_ok;
        r.gate.kind = gate_ok ? "" : "league";
        roster_list.push_back(r);
        // Refers to the stored entry, not to the local r, so a test can set further fields through
        // it. Use it before the roster grows again.
        return roster_list.back();
    }

    // The words joined by spaces.
    static std::string cat(const std::vector<std::string>& words) {
        std::string out;
        for (const auto& w : words) {
            // The space goes in front of a word once there is text, so none trails: {"take_card",
            // "1", "blade"} gives "take_card 1 blade".
            if (!out.empty()) out.push_back(' ');
            out.append(w);
        }
        return out;
    }

private:
    bool log(std::string s) {
        commands.push_back(std::move(s));
        return true;
    }
};

}  // namespace hud_test
