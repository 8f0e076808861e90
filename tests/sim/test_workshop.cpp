// The gold and Tamahagane workshop: reforge, buying and setting gems into
// sockets, salvage with its yields and caps, and the affix-and-gem bonus the
// stats read.
#include <gtest/gtest.h>

#include "loot_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

TEST(Workshop, ReforgeRollsNewAffixesForGold) {
    Game g;
    // Starts with a known affix, so the later check shows that reforging replaces the list: one
    // affix remains, not the old one plus a new one.
    g.add("blade", 2).affixes = {{"keen", 0.06}};
    const std::string uid = g.c.loot[0].uid;
    EXPECT_EQ(g.c.reforge_cost(0), 450);
    EXPECT_EQ(g.c.reforge_grund(0), "not enough gold");
    g.c.gold = 1000;
    EXPECT_EQ(g.c.reforge_grund(0), "");
    // Puts the piece and 700 gold on the attempt's books. The price of 450 then comes off both
    // amounts: 1000 becomes 550 and 700 becomes 250.
    g.c.attempt_loot = {uid};
    g.c.attempt_gold = 700;

    // Copying the generator before the command predicts the roll without advancing the game's own
    // state. This holds only while the choice of affix is the first draw reforging makes; an
    // earlier draw would break the prediction.
    Rng copy = g.c.rng;
    // The order matters, because pick(4) yields an index into it. The old affix "keen" is still a
    // candidate, so a reforge may return the same id.
    const std::vector<std::string> ids = {"focused", "keen", "sturdy", "swift"};
    const std::string expected = ids[copy.pick(4)];
    ASSERT_TRUE(g.cmd("reforge_loot", {0, uid}));
    EXPECT_EQ(g.c.gold, 550);
    EXPECT_EQ(g.c.attempt_gold, 250);
    EXPECT_TRUE(g.c.attempt_loot.empty());  // worked on: secured
    ASSERT_EQ(g.c.loot[0].affixes.size(), 1u);
    EXPECT_EQ(g.c.loot[0].affixes[0].id, expected);
    EXPECT_EQ(g.c.chronicle.back().text, "Reforged %s %s");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Master", "Blade"}));
    // Each heard pair is the new total followed by the change, here 550 and -450.
    EXPECT_EQ(g.heard.gold, (std::vector<std::pair<int64_t, int64_t>>{{550, -450}}));
}

TEST(Workshop, ReforgeReasonsAndAStaleUid) {
    Game g;
    g.c.gold = 100000;
    g.add("ki", 0);
    g.add("ki", 1).locked = true;
    g.add("ki", 1);
    EXPECT_EQ(g.c.reforge_grund(9), "invalid item");
    EXPECT_EQ(g.c.reforge_grund(1), "protected");
    EXPECT_EQ(g.c.reforge_grund(0), "no effects");  // grade 0 takes no affixes
    // Index 2 is a piece that can be reforged, but the uid belongs to index 1. Both must name the
    // same piece, so an index that has shifted cannot spend gold on the wrong one.
    EXPECT_FALSE(g.cmd("reforge_loot", {2, g.c.loot[1].uid}));
    EXPECT_FALSE(g.cmd("reforge_loot", {2, "abc"}));
    EXPECT_EQ(g.c.gold, 100000);
    EXPECT_TRUE(g.cmd("reforge_loot", {2, g.c.loot[2].uid}));
}

TEST(Workshop, InsertingWithoutStockBuysTheGemAndSocketsFillFrontFirst) {
    Game g;
    g.add("guard", 3);  // two sockets
    const std::string uid = g.c.loot[0].uid;
    g.c.gold = 2000;
    EXPECT_EQ(g.c.gem_cost("ruby"), 800);
    // Socket 1 is accepted although socket 0 is still empty; the request names a socket within the
    // piece's two, not the place where the gem ends up.
    EXPECT_EQ(g.c.stein_grund(0, uid, 1, "ruby"), "");
    ASSERT_TRUE(g.cmd("insert_gem", {0, uid, 1, "ruby"}));  // lands in socket 0
    EXPECT_EQ(g.c.gold, 1200);
    // The bought gem goes straight into the piece, so the stock stays at 0 while the price of 800
    // is paid.
    EXPECT_EQ(g.c.gems["ruby"], 0);
    EXPECT_EQ(g.c.loot[0].gems, std::vector<std::string>{"ruby"});
    EXPECT_EQ(g.heard.gold, (std::vector<std::pair<int64_t, int64_t>>{{1200, -800}}));

    EXPECT_EQ(g.c.stein_grund(0, uid, 0, "ruby"), "same gem");
    EXPECT_EQ(g.c.stein_grund(0, uid, 2, "ruby"), "invalid socket");
    EXPECT_EQ(g.c.stein_grund(0, uid, -1, "ruby"), "invalid socket");
    EXPECT_EQ(g.c.stein_grund(0, uid, 0, "opal"), "unknown gem");
    EXPECT_EQ(g.c.stein_grund(0, "99", 0, "jade"), "invalid item");
    EXPECT_EQ(g.c.stein_grund(1, uid, 0, "jade"), "invalid item");

    // A jade over the ruby destroys the ruby.
    g.c.gems["jade"] = 2;
    // One of the two jades in stock was gained in this attempt. Setting one lowers both counts, 2
    // to 1 and 1 to 0, and costs no gold because stock is used before buying.
    g.c.attempt_gems["jade"] = 1;
    ASSERT_TRUE(g.cmd("insert_gem", {0, uid, 0, "jade"}));
    EXPECT_EQ(g.c.loot[0].gems, std::vector<std::string>{"jade"});
    EXPECT_EQ(g.c.gems["ruby"], 0);
    EXPECT_EQ(g.c.gems["jade"], 1);
    EXPECT_EQ(g.c.attempt_gems["jade"], 0);
    EXPECT_EQ(g.c.gold, 1200);

    // No ruby is in stock, so setting one means buying it, and 799 is one short of the price of
    // 800.
    g.c.gold = 799;
    EXPECT_EQ(g.c.stein_grund(0, uid, 1, "ruby"), "not enough gold");
    EXPECT_FALSE(g.cmd("insert_gem", {0, uid, 1, "ruby"}));
}

TEST(Workshop, ALockedPieceTakesGemsAndMalformedEntriesDropOnTheNextInsert) {
    Game g;
    LootItem& p = g.add("blade", 3);
    p.locked = true;
    p.gems = std::vector<std::string>{"ruby", "opal", "jade"};  // "opal" is no catalogue gem
    EXPECT_EQ(g.c.steine_von(g.c.loot[0]), (std::vector<std::string>{"ruby", "jade"}));
    g.c.gems["pearl"] = 1;
    // The socket index counts the valid gems, not the raw entries. With "opal" filtered out the
    // list is ruby, jade, so index 1 replaces the jade and the result is ruby, pearl.
    ASSERT_TRUE(g.cmd("insert_gem", {0, g.c.loot[0].uid, 1, "pearl"}));
    EXPECT_EQ(g.c.loot[0].gems, (std::vector<std::string>{"ruby", "pearl"}));
    EXPECT_EQ(g.c.reforge_grund(0), "protected");
}

TEST(Workshop, BuyingGemsStopsAtTheCap) {
    Game g;
    g.c.league = 1;
    g.c.gold = 10000;
    EXPECT_EQ(g.c.gem_cost("topaz"), 1400);
    EXPECT_EQ(g.c.gem_cost("opal"), 0);
    ASSERT_TRUE(g.cmd("buy_gem", {"topaz"}));
    EXPECT_EQ(g.c.gems["topaz"], 1);
    EXPECT_EQ(g.c.gold, 8600);
    // A bought gem enters the stock but not the attempt's gems.
    EXPECT_TRUE(g.c.attempt_gems.empty());
    // At 999 another topaz is refused although the 8600 gold left would cover its price of 1400.
    g.c.gems["topaz"] = 999;
    EXPECT_FALSE(g.cmd("buy_gem", {"topaz"}));
    EXPECT_FALSE(g.cmd("buy_gem", {"opal"}));
    g.c.gold = 5;
    EXPECT_FALSE(g.cmd("buy_gem", {"ruby"}));
    // Only the one successful purchase reported a gold change; the three refused ones reported
    // nothing.
    EXPECT_EQ(g.heard.gold.size(), 1u);
}

TEST(Workshop, AffixesAndGemsOfWornPiecesAddUpPerStat) {
    Game g;
    const std::string hero = g.id(0);
    for (const char* kind : {"blade", "guard"}) {
        LootItem& p = g.add(kind, 3);
        p.held = hero;
        p.affixes = {{"keen", 0.04}};
        p.gems = std::vector<std::string>{"ruby"};
    }
    // Replaces the ruby's effect so that it feeds the same stat as "keen". Each of the two pieces
    // then gives 0.04 + 0.05 = 0.09, which makes 0.18 for the hero.
    g.patch_inventory({{"sockets", {{"gems", {{"ruby", {{"stat", "damage_mult"}, {"value", 0.05}, {"cost", 1}}}}}}}});
    EXPECT_NEAR(g.c._affix_bonus(g.hero(0), "damage_mult"), 0.18, 1e-12);
    EXPECT_EQ(g.c._affix_bonus(g.hero(0), "hp_mult"), 0.0);
    EXPECT_EQ(g.c._affix_bonus(g.hero(1), "damage_mult"), 0.0);
    HeroRecord nobody;
    nobody.hero_id = "";
    EXPECT_EQ(g.c._affix_bonus(nobody, "damage_mult"), 0.0);
    // A swift affix shortens the strike interval.
    const double before = g.c.hero_cooldown(g.hero(0));
    g.c.loot[0].affixes.push_back({"swift", -0.06});
    EXPECT_NEAR(g.c.hero_cooldown(g.hero(0)), before * 0.94, 1e-12);
}

// ---- Salvage -----------------------------------------------------------------------------------------

TEST(Workshop, SalvageYieldsPerGradeAndRefusesOverACap) {
    Game g;
    g.add("blade", 2).gems = std::vector<std::string>{"ruby"};
    g.c.loot[0].engraving = "wisdom";
    // Marking the piece unseen lets its removal change the number of unseen pieces, which is
    // reported below as 0.
    g.c.loot[0].seen = false;
    const std::string uid = g.c.loot[0].uid;
    const std::optional<SalvagePreview> p = g.c.zerlege_vorschau(0);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, (SalvagePreview{uid, 4, 1, "wisdom", "", ""}));
    EXPECT_FALSE(g.c.zerlege_vorschau(1).has_value());

    ASSERT_TRUE(g.cmd("salvage_loot", {0, uid}));
    EXPECT_EQ(g.c.tamahagane, 4);
    EXPECT_EQ(g.c.gems["ruby"], 1);
    EXPECT_TRUE(g.c.loot.empty());
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{0});
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Master", "Blade", "4"}));

    g.add("guard", 3);
    g.c.tamahagane = 999'999'990;
    EXPECT_EQ(g.c.zerlege_vorschau(0)->reason, "");  // 8 still fits
    // The grade 3 piece yields 8: 999,999,990 + 8 still fits, while 999,999,993 + 8 =
    // 1,000,000,001 does not. Salvage is then refused outright instead of cutting the yield.
    g.c.tamahagane = 999'999'993;
    EXPECT_EQ(g.c.zerlege_vorschau(0)->reason, "materials_full");
    EXPECT_FALSE(g.cmd("salvage_loot", {0, g.c.loot[0].uid}));
    g.c.tamahagane = 0;
    // With the shards back at 0, only the ruby can block: its stock is already 999 and salvage
    // would return one more. Selling is refused in this state too.
    g.c.loot[0].gems = std::vector<std::string>{"ruby"};
    g.c.gems["ruby"] = 999;
    EXPECT_EQ(g.c.zerlege_vorschau(0)->reason, "materials_full");
    EXPECT_FALSE(g.cmd("sell_loot", {0}));
}

TEST(Workshop, SalvageReasonsPutProtectionFirst) {
    Game g;
    g.add("ki", 1).locked = true;
    // This piece is both locked and worn, so the reason given shows which check comes first.
    g.c.loot[0].held = g.id(0);
    g.add("ki", 1).held = g.id(1);
    EXPECT_EQ(g.c.zerlege_vorschau(0)->reason, "protected");
    EXPECT_EQ(g.c.zerlege_vorschau(1)->reason, "assigned");
    EXPECT_FALSE(g.cmd("salvage_loot", {1, g.c.loot[1].uid}));
    // Freeing the piece leaves the wrong uid as the only cause for the next refusal.
    g.c.loot[1].held = "";
    EXPECT_FALSE(g.cmd("salvage_loot", {1, g.c.loot[0].uid}));  // a stale uid
    EXPECT_TRUE(g.cmd("salvage_loot", {1, g.c.loot[1].uid}));
}

TEST(Workshop, SelectionFullSumsYieldsAndGems) {
    Game g;
    g.add("blade", 3);
    g.add("guard", 3);
    g.add("ki", 1).gems = std::vector<std::string>{"jade"};
    // Leaves room for exactly the 8 + 8 shards of the two grade 3 pieces. The repeated 1 must
    // count once, since 24 would not fit, and the text, the unknown index 7 and the fraction are
    // skipped. Adding piece 2 then goes over.
    g.c.tamahagane = SimCore::TAMAHAGANE_MAX - 16;
    EXPECT_FALSE(g.c.zerlege_auswahl_voll(StateJson::array({0, 1, 1, "x", 7, 1.5})));
    EXPECT_TRUE(g.c.zerlege_auswahl_voll(StateJson::array({0, 1, 2})));
    g.c.tamahagane = 0;
    g.c.gems["jade"] = 999;
    // The shards have plenty of room now, so the jade alone fills the selection: its stock is at
    // 999.
    EXPECT_TRUE(g.c.zerlege_auswahl_voll(StateJson::array({2})));
    EXPECT_FALSE(g.c.zerlege_auswahl_voll(StateJson::array({0, 1})));
}

TEST(Workshop, ShardMultInscriptionsRaiseTheYieldRoundedHalfAway) {
    Game g;
    // Base 3 for grade 0, +0.5 from two party inscriptions (cap 0.6): 4.5 -> 5.
    const Json smith = {{"stat", "shard_mult"}, {"value", 0.25}, {"cap", 0.6}, {"shards", 8}};
    g.patch_inventory({{"salvage", {{"shards_per_grade", {3, 2, -4, 8}}}}, {"inscriptions", {{"smith_mark", smith}}}});
    // Two different party heroes each wear one inscribed piece, and 0.25 + 0.25 stays under the
    // cap, so the plain sum is what gets tested.
    for (std::size_t slot : {0u, 1u}) {
        LootItem& p = g.add("ki", 3);
        p.held = g.id(slot);
        p.inscription = "smith_mark";
    }
    EXPECT_DOUBLE_EQ(g.c._inschrift_bonus("shard_mult"), 0.5);
    EXPECT_EQ(g.c._shards_fuer_grad(0), 5);
    EXPECT_EQ(g.c._shards_fuer_grad(2), 0);  // a negative entry counts as 0
    // Grade 7 lies past the four entries of the table and yields 0 instead of reading beyond its
    // end.
    EXPECT_EQ(g.c._shards_fuer_grad(7), 0);
}

}  // namespace
}  // namespace qv::sim
