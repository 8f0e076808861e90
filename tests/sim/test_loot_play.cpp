// The items in play: a fast-forwarded game finds pieces, and every workshop
// operation works on them by command while the hero stats see the bonuses.
// Run twice, the same seed and commands give the same state.
#include <gtest/gtest.h>

#include "loot_support.h"
#include "sim/sim_hash.h"

namespace qv::sim {
namespace {

using loottest::Game;

int64_t index_of(const SimCore& c, const std::string& uid) {
    for (std::size_t i = 0; i < c.loot.size(); ++i) {
        if (c.loot[i].uid == uid) return static_cast<int64_t>(i);
    }
    return -1;
}

StateJson market(const std::string& id, const std::string& kind, const std::string& grade) {
    return StateJson{{"itemId", id}, {"art", kind}, {"grade", grade}};
}

std::string play(Game& g) {
    SimCore& c = g.c;
    c.fast_forward(1800.0);
    EXPECT_GT(c.loot_found, 0);
    g.count_cmd("take_all_from_stash", StateJson::array());
    if (c.loot.empty()) {
        ADD_FAILURE() << "half an hour found nothing";
        return "";
    }
    EXPECT_TRUE(g.cmd("mark_loot_seen", StateJson::array()));
    EXPECT_EQ(c.unseen_loot(), 0);
    c.gold = 2'000'000;
    c.tamahagane = 1000;
    const std::string a = c.party[0].hero_id;
    const std::string b = c.party[1].hero_id;

    // A found piece on the second hero: its stat rises by at least the grade bonus.
    const LootItem found = c.loot[0];
    auto stat = [&](const HeroRecord& h, const std::string& kind) {
        return kind == "blade" ? c.hero_damage(h) : kind == "guard" ? c.hero_hp_max(h) : c.hero_ki_rate(h);
    };
    const double stat_before = stat(c.party[1], found.art);
    EXPECT_TRUE(g.cmd("equip_loot", {0, b}));
    EXPECT_GE(stat(c.party[1], found.art), stat_before * (1.0 + found.bonus) * (1.0 - 1e-12));
    StateJson everything = StateJson::array();
    for (std::size_t i = 0; i < c.loot.size(); ++i) everything.push_back(i);
    g.count_cmd("sell_loot_many", StateJson::array({everything}));
    EXPECT_EQ(c.loot.size(), 1u);  // the worn piece stays

    // Four bound Master guards; three fuse into an Ancient one.
    for (const char* id : {"m1", "m2", "m3", "m4"}) {
        EXPECT_TRUE(g.cmd("bind_market_item", {id, market(id, "guard", "Master")})) << id;
    }
    const auto first = static_cast<int64_t>(c.loot.size()) - 4;
    EXPECT_TRUE(g.cmd("synthesize_loot", {StateJson::array({first, first + 1, first + 2}), "guard", 2}));
    const std::string ancient = c.loot.back().uid;
    const std::string master = c.loot[c.loot.size() - 2].uid;
    EXPECT_EQ(c.loot.back().grad, 3);

    // Worn by the first hero, the Ancient guard raises health; inscribed, crit;
    // a jade adds to the health bonus; an engraving to the party's gold.
    const double hp_before = c.hero_hp_max(c.party[0]);
    const double crit_before = c.crit_chance(&c.party[0]);
    EXPECT_TRUE(g.cmd("equip_loot", {index_of(c, ancient), a}));
    EXPECT_GT(c.hero_hp_max(c.party[0]), hp_before * 1.3);
    EXPECT_TRUE(g.cmd("inscribe_loot", {index_of(c, ancient), ancient, "hawk_eye"}));
    EXPECT_NEAR(c.crit_chance(&c.party[0]) - crit_before, 0.03, 1e-12);
    const double hp_bonus = c._affix_bonus(c.party[0], "hp_mult");
    const double hp_worn = c.hero_hp_max(c.party[0]);
    EXPECT_TRUE(g.cmd("insert_gem", {index_of(c, ancient), ancient, 0, "jade"}));
    EXPECT_NEAR(c._affix_bonus(c.party[0], "hp_mult") - hp_bonus, 0.05, 1e-12);
    EXPECT_NEAR(c.hero_hp_max(c.party[0]) / hp_worn, (1.0 + hp_bonus + 0.05) / (1.0 + hp_bonus), 1e-12);
    EXPECT_TRUE(g.cmd("engrave_loot", {index_of(c, ancient), ancient, "fortune"}));
    EXPECT_DOUBLE_EQ(c._gravur_bonus("gold_mult"), 0.1);
    // The next kill pays the engraving's tenth on top of the foe's gold.
    if (!c.foes.empty()) {
        FoeRecord& foe = c.foes[0];
        foe.is_boss = foe.is_midboss = false;
        foe.gold = 100;
        if (c.foes.size() == 1) c.foes.push_back(foe);  // the kill must not clear the encounter
        c._reinforcements_done = true;
        c._gold_rest = 0.0;
        const int64_t gold_before_kill = c.gold;
        c._kill_foe(0);
        EXPECT_EQ(c.gold - gold_before_kill, 110);
    } else {
        ADD_FAILURE() << "no foe stands after the fast forward";
    }
    EXPECT_TRUE(g.cmd("reforge_loot", {index_of(c, ancient), ancient}));
    EXPECT_TRUE(g.cmd("save_equipment_set", {a, 0}));
    EXPECT_TRUE(g.cmd("unequip_loot", {index_of(c, ancient)}));
    EXPECT_DOUBLE_EQ(c.hero_hp_max(c.party[0]), hp_before);
    EXPECT_TRUE(g.cmd("apply_equipment_set", {a, 0}));
    EXPECT_GT(c.hero_hp_max(c.party[0]), hp_before * 1.3);
    EXPECT_TRUE(g.cmd("unequip_loot", {index_of(c, ancient)}));
    EXPECT_TRUE(g.cmd("convert_loot", {index_of(c, ancient), ancient, "blade"}));
    EXPECT_TRUE(g.cmd("set_loot_locked", {index_of(c, ancient), true}));
    EXPECT_FALSE(g.cmd("salvage_loot", {index_of(c, ancient), ancient}));
    EXPECT_TRUE(g.cmd("set_loot_locked", {index_of(c, ancient), false}));

    // The leftover Master guard: stored, taken, sold, bought back, salvaged.
    EXPECT_TRUE(g.cmd("store_loot", {index_of(c, master), master}));
    EXPECT_TRUE(g.cmd("take_from_stash", {static_cast<int64_t>(c.stash.size()) - 1, master}));
    EXPECT_TRUE(g.cmd("sell_loot", {index_of(c, master)}));
    EXPECT_TRUE(g.cmd("buy_back_loot", {static_cast<int64_t>(c.sold_loot.size()) - 1}));
    EXPECT_TRUE(g.cmd("salvage_loot", {index_of(c, master), master}));
    EXPECT_TRUE(g.cmd("salvage_loot", {index_of(c, ancient), ancient}));

    // A forge on a fresh Worn piece; stash sale and salvage; a gem bought.
    EXPECT_TRUE(g.cmd("bind_market_item", {"m5", market("m5", "ki", "Worn")}));
    EXPECT_TRUE(g.cmd("bind_market_item", {"m6", market("m6", "blade", "Fine")}));
    const std::string worn = c.loot[c.loot.size() - 2].uid;
    EXPECT_TRUE(g.cmd("forge_loot", {index_of(c, worn), 0}));
    EXPECT_EQ(c.loot[static_cast<std::size_t>(index_of(c, worn))].grad, 1);
    EXPECT_GE(g.count_cmd("store_all_loot", StateJson::array()), 2);
    EXPECT_TRUE(g.cmd("sell_from_stash", {0, c.stash[0].uid}));
    EXPECT_TRUE(g.cmd("salvage_from_stash", {0, c.stash[0].uid}));
    EXPECT_TRUE(g.cmd("buy_gem", {"ruby"}));

    // Three bound Worn blades, one of them stored, fused over both lists; the
    // Fine result is sold, and the set saved earlier is cleared.
    for (const char* id : {"m7", "m8", "m9"}) {
        EXPECT_TRUE(g.cmd("bind_market_item", {id, market(id, "blade", "Worn")})) << id;
    }
    EXPECT_TRUE(g.cmd("store_loot", {static_cast<int64_t>(c.loot.size()) - 1, c.loot.back().uid}));
    EXPECT_EQ(g.count_cmd("synthesize_all_loot", {"blade", 0, true}), 1);
    EXPECT_EQ(c.loot.back().grad, 1);
    EXPECT_TRUE(g.cmd("sell_loot", {static_cast<int64_t>(c.loot.size()) - 1}));
    EXPECT_TRUE(g.cmd("clear_equipment_set", {a, 0}));
    EXPECT_TRUE(c.stash.empty());
    EXPECT_EQ(c.loot.size(), 1u);
    EXPECT_EQ(c.loot[0].held, b);

    c.fast_forward(600.0);  // the fight goes on with what is worn now
    return state_hash(c);
}

TEST(LootPlay, AFastForwardedGameWorksItsItemsByCommandAndReplaysTheSame) {
    Game first(4242);
    Game second(4242);
    const std::string a = play(first);
    const std::string b = play(second);
    EXPECT_EQ(a, b);
    EXPECT_GE(first.c.input_log.size(), 30u);
}

}  // namespace
}  // namespace qv::sim
