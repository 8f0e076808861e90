// Binding a market item must never make the save unloadable: the id rule of
// the binding and of the save loader is one rule (non-empty, valid UTF-8, at
// most 128 characters), and a bound id survives a save and reload exactly, so
// the same server item can never bind twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "loot_support.h"
#include "sim/json_writer.h"
#include "sim/sim_json.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

StateJson market(const std::string& id) { return StateJson{{"itemId", id}, {"art", "guard"}, {"grade", "Fine"}}; }

std::string repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

// The saved text of `c` read back into a fresh core over the same data.
bool reloads(Game& g, SimCore* into) {
    const std::string text = write_json_full_precision(g.c.to_save());
    const std::optional<StateJson> image = sim_json::parse(text);
    return image && into->from_save(*image);
}

TEST(MarketBinding, WhatBindsSurvivesSaveAndReloadAndNeverBindsTwice) {
    const std::string e_acute = "\xc3\xa9";       // 2 bytes, 1 character
    const std::string kanji = "\xe5\x88\x80";     // 3 bytes
    const std::string emoji = "\xf0\x9f\x97\xa1";  // 4 bytes
    struct Case {
        std::string id;
        bool binds;
    };
    const Case cases[] = {
        {"m1", true},
        {repeat("a", 128), true},
        {repeat("a", 129), false},
        {repeat(e_acute, 65), true},   // 130 bytes, 65 characters
        {repeat(e_acute, 128), true},  // 256 bytes
        {repeat(e_acute, 129), false},
        {repeat(kanji, 128), true},
        {repeat(emoji, 128), true},  // 512 bytes
        {repeat(emoji, 129), false},
        {"", false},
        // Not valid UTF-8: the writer would store replacement characters, so
        // the id read back would differ (or grow past the limit).
        {"m\xff", false},
        {repeat("\xff", 43), false},
        {"\xc3", false},                  // cut sequence
        {"\xc0\xaf", false},              // overlong
        {"\xed\xa0\x80", false},          // surrogate
        {"\xf4\x90\x80\x80", false},      // above U+10FFFF
        {repeat(e_acute, 64) + "\x80", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.id));
        Game g;
        ASSERT_EQ(g.cmd("bind_market_item", {k.id, market(k.id)}), k.binds);
        if (!k.binds) {
            EXPECT_TRUE(g.c.bound_server_ids.empty());
            continue;
        }
        fighttest::World other(QV_SOURCE_DIR);
        ASSERT_TRUE(reloads(g, other.core.get())) << "a bound id made the save unloadable";
        EXPECT_EQ(other.core->bound_server_ids, std::vector<std::string>{k.id});
        const auto carries = [&](const LootItem& p) { return p.server_item_id == k.id; };
        EXPECT_EQ(std::count_if(other.core->loot.begin(), other.core->loot.end(), carries) +
                      std::count_if(other.core->stash.begin(), other.core->stash.end(), carries),
                  1);
        const auto again = other.core->apply_input("bind_market_item", StateJson::array({k.id, market(k.id)}));
        ASSERT_TRUE(again && again->is_boolean());
        EXPECT_FALSE(again->get<bool>()) << "the same server item bound a second time after a reload";
    }
}

TEST(MarketBinding, PayloadTextsThatAreNotUtf8AreRefused) {
    for (const char* field : {"art", "grade"}) {
        SCOPED_TRACE(field);
        Game g;
        StateJson payload = market("m1");
        payload[field] = payload[field].get<std::string>() + "\xff";
        EXPECT_FALSE(g.cmd("bind_market_item", {"m1", payload}));
        EXPECT_EQ(read_market_payload(payload), std::nullopt);
    }
    StateJson payload = market("m\xff");
    EXPECT_EQ(read_market_payload(payload), std::nullopt);
}

TEST(MarketBinding, FacadeRefusesIdsTheSaveCouldNotKeep) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    for (const std::string& id : {std::string("m\xff"), repeat("\xff", 43), repeat("\xc3\xa9", 129), std::string()}) {
        EXPECT_FALSE(sim->bind_market_item(id, market(id))) << testing::PrintToString(id);
    }
    const std::string long_id = repeat("\xc3\xa9", 128);
    EXPECT_TRUE(sim->bind_market_item(long_id, market(long_id)));
    EXPECT_FALSE(sim->bind_market_item(long_id, market(long_id)));
}

TEST(MarketBinding, LoaderRefusesIdsByTheSameRule) {
    Game g;
    ASSERT_TRUE(g.cmd("bind_market_item", {"m1", market("m1")}));
    const StateJson good = g.c.to_save();
    for (const auto& [id, loads] : std::vector<std::pair<std::string, bool>>{
             {repeat("\xc3\xa9", 128), true}, {repeat("\xc3\xa9", 129), false}, {repeat("a", 129), false}}) {
        SCOPED_TRACE(testing::PrintToString(id));
        StateJson image = good;
        image["bound_server_ids"] = StateJson::array({id});
        fighttest::World other(QV_SOURCE_DIR);
        EXPECT_EQ(other.core->from_save(image), loads);
    }
}

}  // namespace
}  // namespace qv::sim
