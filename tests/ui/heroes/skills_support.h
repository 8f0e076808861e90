// The scripted game of the skills window, the mastery view and the defeat
// notice: the fake game with gold upgrade offers, training gates, skill
// tiers and slots and the mastery record, each command recorded in
// `commands` ("buy_fighter_upgrade id attack", "train_hero id blade",
// "set_skill_slot id 1 nagi", "raise_mastery node", "use_heal_wave", ...)
// and applied as the game would for the cases the tests build.
#pragma once

#include <QApplication>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../view/fake_sim_port.h"
#include "ui/frame/window_context.h"
#include "ui/heroes/hero_windows.h"
#include "view/assets.h"

namespace skills_test {

using qv::sim::StateJson;

// Extends the fake port with tables that a test fills: queries answer from them, and the commands
// that succeed in buying, training, slotting or raising mastery write back, so a window sees the
// result on its next read. Each command override logs itself before it checks anything, so refused
// calls appear in the log too. The Skills fixture ties this together: it points the window context
// at the port, then seeds prices, tiers and three fighters with offers and slots.
class SkillsPort : public qv::view::testing::FakeSimPort {
public:
    // hero id -> path -> offer (affordable follows the gold when read).
    std::map<std::string, std::map<std::string, qv::sim::FighterUpgradeOffer>> offers;
    // An entry here replaces the gate computed from the hero's cards, and train_hero asks the same
    // gate, so a test can force either answer.
    std::map<std::string, qv::sim::TrainingGate> gates;  // "hero:kind"; default from the points waiting
    std::vector<qv::sim::SkillTierEntry> tiers;
    std::map<std::string, qv::sim::SkillSlotsInfo> slot_infos;
    std::map<std::string, std::string> kind_names{{"iai", "Iai strike"}, {"nagi", "Sweeping cut"}, {"beam", "Ki beam"}};
    qv::sim::MasteryTree mastery_rec;
    // The Skills constructor copies this price into economy_rec once, so a later change here does
    // not reach the record. focus_cost is read on each call instead.
    int64_t heal_wave_price = 30;
    int64_t focus_cost = 45;
    int64_t heal_focus_cost() const override { return focus_cost; }

    std::optional<qv::sim::FighterUpgradeOffer> fighter_upgrade_offer(const std::string& id,
                                                                      const std::string& path) const override {
        // Looked up with find, so asking for an unknown hero or path yields no offer and adds no
        // entry.
        const auto h = offers.find(id);
        if (h == offers.end()) return std::nullopt;
        const auto p = h->second.find(path);
        if (p == h->second.end()) return std::nullopt;
        // Works on a copy, so both flags are computed afresh on each read and a change of gold
        // shows at once. At rank 8 of 8 available is false, whatever the gold.
        auto o = p->second;
        o.available = o.rank < o.max_rank;
        o.affordable = economy_rec.gold >= o.cost;
        return o;
    }
    bool buy_fighter_upgrade(const std::string& id, const std::string& path) override {
        commands.push_back("buy_fighter_upgrade " + id + " " + path);
        const auto o = fighter_upgrade_offer(id, path);
        // The tests run from left to right, so the offer is only dereferenced once it is known to
        // exist. A refusal leaves gold and offer as they were.
        if (refuse_commands || !o || !o->available || !o->affordable) return false;
        economy_rec.gold -= o->cost;
        // The offer above is a copy, so the purchase is written to the stored one. Gold is charged
        // at the old cost before it doubles: from 500 gold, ranks at 100 and 200 leave 200, and
        // the third at 400 is refused.
        auto& stored = offers[id][path];
        stored.rank += 1;
        stored.cost *= 2;
        return true;
    }
    qv::sim::TrainingGate training_gate(const std::string& id, const std::string& kind) const override {
        if (const auto it = gates.find(id + ":" + kind); it != gates.end()) return it->second;
        qv::sim::TrainingGate g;
        const auto h = hero_details(id);
        // The comma expression sets the reason and then returns g, with its other fields at their
        // defaults.
        if (!h) return g.reason = "unknown hero", g;
        // Names the rank that training would reach, one above the current one, so a blade rank of
        // 2 gives 3. A kind other than blade or guard counts as ki.
        g.rank = (kind == "blade" ? h->card_blade : kind == "guard" ? h->card_guard : h->card_ki) + 1;
        g.ok = h->cards > 0;
        g.reason = g.ok ? "" : "no point";
        return g;
    }
    std::optional<qv::sim::TrainingPreview> hero_training_preview(const std::string& id,
                                                                  const std::string& kind) const override {
        const auto h = hero_details(id);
        if (!h) return std::nullopt;
        qv::sim::TrainingPreview p;
        // Here a kind other than ki or guard falls back to damage. The preview adds 5 percent, so
        // a damage of 20 becomes 21.
        p.before = kind == "ki" ? h->ki_rate : kind == "guard" ? h->hp_max : h->damage;
        p.after = p.before * 1.05;
        return p;
    }
    bool train_hero(const std::string& id, const std::string& kind) override {
        commands.push_back("train_hero " + id + " " + kind);
        if (refuse_commands || !training_gate(id, kind).ok) return false;
        // The fighter may stand in the party or on the bench, so both lists are searched, by
        // reference so that the change stays.
        for (auto* list : {&party_list, &bench_list})
            for (auto& h : *list)
                if (h.hero_id == id) {
                    h.cards -= 1;
                    (kind == "blade" ? h.card_blade : kind == "guard" ? h.card_guard : h.card_ki) += 1;
                }
        return true;
    }
    std::vector<qv::sim::SkillTierEntry> skill_tiers() const override { return tiers; }
    std::optional<qv::sim::SkillTierEntry> skill_tier_for_level(int64_t level) const override {
        // The last match wins, so the tiers must be sorted by rising min_level. With tiers
        // starting at 1, 10 and 20, level 12 gets the second; a level below the first gets none.
        std::optional<qv::sim::SkillTierEntry> out;
        for (const auto& t : tiers)
            if (t.min_level <= level) out = t;
        return out;
    }
    std::optional<qv::sim::SkillSlotsInfo> skill_slots_info(const std::string& id) const override {
        const auto it = slot_infos.find(id);
        if (it == slot_infos.end()) return std::nullopt;
        return it->second;
    }
    std::string skill_kind_name(const std::string& kind) const override {
        const auto it = kind_names.find(kind);
        // A kind without a name is returned as its own key.
        return it == kind_names.end() ? kind : it->second;
    }
    // As the game does: closed slot, outside the pool, empty first slot, duplicate.
    qv::sim::SkillSlotResult set_skill_slot(const std::string& id, int64_t slot, const std::string& kind) override {
        commands.push_back("set_skill_slot " + id + " " + std::to_string(slot) + " " + kind);
        const auto refuse = [](const char* why) { return qv::sim::SkillSlotResult{false, why, std::nullopt}; };
        auto it = slot_infos.find(id);
        if (it == slot_infos.end()) return refuse("unknown hero");
        qv::sim::SkillSlotsInfo& info = it->second;
        // Must come before the slot is used as an index, since a negative number would turn into a
        // huge one in the cast.
        if (slot < 0 || slot > 2) return refuse("slot");
        if (!info.slots[size_t(slot)].open) return refuse("locked");
        // An empty kind clears a slot, which is allowed for slots 1 and 2 but not for slot 0.
        if (kind.empty() && slot == 0) return refuse("empty");
        const auto& pool = info.pool;
        if (!kind.empty() && std::find(pool.begin(), pool.end(), kind) == pool.end()) return refuse("not in pool");
        // The slot itself is skipped, so setting the kind it already holds succeeds. With iai in
        // slot 0, iai is refused for slot 1 while nagi is accepted.
        for (int64_t i = 0; i < 3; ++i)
            if (i != slot && !kind.empty() && info.slots[size_t(i)].kind == kind) return refuse("duplicate");
        info.slots[size_t(slot)].kind = kind;
        return {true, "", std::nullopt};
    }
    qv::sim::MasteryTree mastery() const override { return mastery_rec; }
    bool raise_mastery(const std::string& node) override {
        commands.push_back("raise_mastery " + node);
        const auto n = mastery_rec.nodes.find(node);
        if (refuse_commands || n == mastery_rec.nodes.end()) return false;
        // Both limits are checked before either number changes, so a raise cannot take the free
        // points below 0 or the rank above max.
        if (mastery_rec.points_free < 1 || n->second.rank >= n->second.max) return false;
        n->second.rank += 1;
        mastery_rec.points_free -= 1;
        return true;
    }
    bool use_heal_wave() override {
        commands.push_back("use_heal_wave");
        // Only the log and the answer matter here; no gold is taken and no one is healed.
        return !refuse_commands;
    }
    bool use_heal_focus() override {
        commands.push_back("use_heal_focus");
        return !refuse_commands;
    }
    bool release_power(int64_t slot) override {
        commands.push_back("release_power " + std::to_string(slot));
        return FakeSimPort::release_power(slot);
    }
};

// Two fighters in the party, one on the bench, the default eight gold
// ranks per path, three tiers and three slots.
struct Skills {
    SkillsPort port;
    qv::ui::StandInRecording recording;
    // Holds the port's address, so it is declared after the port: members are built in this order
    // and destroyed in reverse, and the context goes first.
    qv::ui::WindowContextScope context{[this] {
        qv::ui::WindowContext c;
        c.sim = &port;
        return c;
    }()};

    Skills() {
        qv::view::Assets::set_root(QV_PACKAGE_DIR);
        qv::ui::HeroWindows::register_openers();
        port.economy_rec.gold = 500;
        port.economy_rec.heal_wave_cost = port.heal_wave_price;
        port.economy_rec.next_revive_cost = 300;
        port.tiers = {
            {"novice", "Novice", 1, 1, 9},
            {"adept", "Adept", 4, 10, 19},
            {"master", "Master", 8, 20, -1},
        };
        add("crimson_ronin", 0);
        add("blossom_ghost", 1);
        add("azure_knight", -1);
    }
    ~Skills() {
        // The root is shared beyond this object, so it is reset here and does not carry over into
        // the next test.
        qv::view::Assets::set_root({});
    }

    // A slot of 0 or more puts the fighter in the party, and a negative one, such as -1, on the
    // bench.
    void add(const std::string& id, int64_t slot) {
        qv::sim::PartySnapshot h;
        h.slot = slot;
        h.hero_id = id;
        h.name = id;
        h.class_id = "klinge";
        h.level = 12;
        h.hp = 120;
        h.hp_max = 120;
        h.damage = 20;
        h.ki_rate = 0.05;
        h.attack_speed = 1.2;
        h.lives = 3;
        h.lives_max = 3;
        h.xp = 40;
        h.xp_needed = 100;
        (slot >= 0 ? port.party_list : port.bench_list).push_back(h);
        // Every fighter gets the same offer on each path. The numbers agree with each other: 10
        // raised by 12.9 percent is 11.29. A purchase changes rank and cost but not these three.
        for (const char* path : {"attack", "health", "speed", "ability"}) {
            qv::sim::FighterUpgradeOffer o;
            o.name = std::string(path) + " path";
            o.rank = 0;
            o.max_rank = 8;
            o.cost = 100;
            o.before = 10;
            o.after = 11.29;
            o.gain_percent = 12.9;
            o.hero_id = id;
            o.kind = path;
            port.offers[id][path] = o;
        }
        qv::sim::SkillSlotsInfo& info = port.slot_infos[id];
        // Slot 0 holds iai, slot 1 is open and empty, and slot 2 is closed, so info.open has to
        // say 2.
        info.slots = {{"iai", true, 1, "Novice"}, {"", true, 10, "Adept"}, {"", false, 20, "Master"}};
        info.pool = {"iai", "nagi", "beam"};
        info.open = 2;
        info.next = "iai";
    }
    // An id found in neither list gives the first party member instead of failing. The reference
    // points into a vector, so a later add() can invalidate it.
    qv::sim::PartySnapshot& hero(const std::string& id) {
        for (auto* list : {&port.party_list, &port.bench_list})
            for (auto& h : *list)
                if (h.hero_id == id) return h;
        return port.party_list.front();
    }
};

}  // namespace skills_test
