// A core over the packaged data for the item tests, with a recorder of the
// item signals and small helpers that put pieces into the lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fight_support.h"
#include "sim/sim_core.h"

namespace qv::sim::loottest {

// What the item signals reported, in order.
struct Heard {
    std::vector<std::pair<int64_t, std::string>> found;  // grade, kind
    std::vector<std::pair<int64_t, int64_t>> kept;       // grade, foe slot
    std::vector<int64_t> seen_changed;                   // unseen count
    std::vector<std::pair<int64_t, int64_t>> gold;       // gold, delta
    int loot_changed = 0;

    void listen(SimSignals& s) {
        s.loot_found.connect([this](int64_t g, const std::string& k) { found.emplace_back(g, k); });
        s.loot_kept.connect([this](int64_t g, int64_t slot) { kept.emplace_back(g, slot); });
        s.loot_seen_changed.connect([this](int64_t n) { seen_changed.push_back(n); });
        s.gold_changed.connect([this](int64_t g, int64_t delta) { gold.emplace_back(g, delta); });
        s.loot_changed.connect([this] { ++loot_changed; });
    }
};

// Starts a fixed-seed game on the packaged data: the three starter heroes
// crimson_ronin, blossom_ghost and azure_knight stand in the party.
struct Game {
    explicit Game(int64_t seed = 7) : world(QV_SOURCE_DIR), c(*world.core) {
        c.debug_reset(seed);
        heard.listen(c.sig());
    }

    // Merges each top-level section of the patch into the loaded balance.
    void patch(const Json& p) { world.patch_balance(p); }
    void patch_inventory(const Json& inv) { patch(Json{{"inventory", inv}}); }

    // Appends a seen, free piece with a fresh uid and its grade's bonus.
    LootItem& add(const std::string& kind, int64_t grade, std::vector<LootItem>* list = nullptr) {
        LootItem p;
        p.uid = c._allocate_loot_uid();
        p.art = kind;
        p.grad = grade;
        p.bonus = c._grade_bonus(grade);
        auto& target = list != nullptr ? *list : c.loot;
        target.push_back(p);
        return target.back();
    }
    LootItem& stash(const std::string& kind, int64_t grade) { return add(kind, grade, &c.stash); }

    const HeroRecord& hero(std::size_t slot) const { return c.party[slot]; }
    const std::string& id(std::size_t slot) const { return c.party[slot].hero_id; }

    // Moves a party hero to the bench (it stays unlocked).
    std::string bench(std::size_t slot) {
        HeroRecord h = c.party[slot];
        c.party.erase(c.party.begin() + static_cast<std::ptrdiff_t>(slot));
        c.bench[h.hero_id] = h;
        return h.hero_id;
    }

    bool cmd(const std::string& name, const StateJson& args) {
        auto r = c.apply_input(name, args);
        return r && r->is_boolean() && r->get<bool>();
    }
    int64_t count_cmd(const std::string& name, const StateJson& args) {
        auto r = c.apply_input(name, args);
        return r && r->is_number_integer() ? r->get<int64_t>() : -1;
    }

    fighttest::World world;
    SimCore& c;
    Heard heard;
};

}  // namespace qv::sim::loottest
