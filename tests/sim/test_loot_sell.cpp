// Selling singly and in bulk, the buy-back list (twenty entries, newest first
// in the view), and marking pieces seen.
#include <gtest/gtest.h>

#include "sim/core_door.h"
#include "loot_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

// The value is sell_base × (grade + 1) × (league + 1), with a base of 40 here. A Worn piece in
// league 0 gives 40 × 1 × 1 = 40, a Master piece in league 2 gives 40 × 3 × 3 = 360. An index past
// the end is worth 0.
TEST(LootSell, SellValueFollowsTheCurrentLeague) {
    Game g;
    g.add("blade", 0);
    g.add("ki", 2);
    EXPECT_EQ(g.c.loot_wert(0), 40);
    g.c.league = 2;
    EXPECT_EQ(g.c.loot_wert(1), 360);
    EXPECT_EQ(g.c.loot_wert(2), 0);
    g.patch_inventory({{"sell_base", 0.001}});
    EXPECT_EQ(g.c.loot_wert(0), 1);  // never below 1
}

TEST(LootSell, SellingAWornBladeTakesItsBonusAwayAndFillsTheBuyBackEntry) {
    Game g;
    const double bare = g.c.hero_damage(g.hero(0));
    LootItem& p = g.add("blade", 2);
    p.held = g.id(0);
    p.locked = false;
    p.seen = false;
    p.gems = std::vector<std::string>{"ruby"};
    p.engraving = "fortune";
    p.affixes = {{"keen", 0.06}};
    // Copied out because p refers to the element in g.c.loot and dangles once the sale has erased
    // it.
    const std::string uid = p.uid;
    ASSERT_GT(g.c.hero_damage(g.hero(0)), bare);

    ASSERT_TRUE(g.cmd("sell_loot", {0}));
    EXPECT_DOUBLE_EQ(g.c.hero_damage(g.hero(0)), bare);
    EXPECT_EQ(g.c.gold, 120);
    EXPECT_EQ(g.c.gold_earned, 120);
    EXPECT_EQ(g.c.gems["ruby"], 1);
    ASSERT_EQ(g.c.sold_loot.size(), 1u);
    const SoldEntry& e = g.c.sold_loot[0];
    EXPECT_EQ(e.price, 120);
    EXPECT_EQ(e.item.uid, uid);
    EXPECT_EQ(e.item.held, "");
    EXPECT_TRUE(e.item.seen);
    // The ruby went to the stock with the sale. An entry that kept it would hand out the same gem
    // a second time on buy-back.
    EXPECT_FALSE(e.item.gems.has_value());
    EXPECT_EQ(e.item.engraving, "fortune");
    EXPECT_EQ(g.c.chronicle.back().text, "Sold %s %s for %s gold");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Master", "Blade", "120"}));
    EXPECT_EQ(g.heard.gold, (std::vector<std::pair<int64_t, int64_t>>{{120, 120}}));
    // The sold piece was the one unseen piece, so the sale also reports the new unseen count of 0.
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{0});

    // Back it comes: affixes and engraving, no gems, seen, unworn.
    ASSERT_TRUE(g.cmd("buy_back_loot", {0}));
    ASSERT_EQ(g.c.loot.size(), 1u);
    EXPECT_EQ(g.c.loot[0].uid, uid);
    EXPECT_EQ(g.c.loot[0].affixes, (std::vector<Affix>{{"keen", 0.06}}));
    EXPECT_EQ(g.c.loot[0].engraving, "fortune");
    EXPECT_FALSE(g.c.loot[0].gems.has_value());
    EXPECT_EQ(g.c.loot[0].held, "");
    EXPECT_EQ(g.c.gold, 0);
    EXPECT_EQ(g.heard.gold.back(), (std::pair<int64_t, int64_t>{0, -120}));
    EXPECT_TRUE(g.c.sold_loot.empty());
}

TEST(LootSell, RefusedSalesChangeNothing) {
    Game g;
    g.add("blade", 0).locked = true;
    g.add("guard", 1).gems = std::vector<std::string>{"jade"};
    // The stock of jades is full, so selling piece 1 would have nowhere to put its gem and is
    // refused. The other three refusals are the locked piece and the indices 2 and -1, both out of
    // range.
    g.c.gems["jade"] = 999;
    EXPECT_FALSE(g.cmd("sell_loot", {0}));
    EXPECT_FALSE(g.cmd("sell_loot", {1}));
    EXPECT_FALSE(g.cmd("sell_loot", {2}));
    EXPECT_FALSE(g.cmd("sell_loot", {-1}));
    EXPECT_EQ(g.c.loot.size(), 2u);
    EXPECT_EQ(g.c.gold, 0);
    EXPECT_TRUE(g.heard.gold.empty());
}

TEST(LootSell, BulkSaleSkipsRepeatsAndWhatItMayNotSell) {
    Game g;
    g.add("blade", 0);                           // 0: sold
    g.add("guard", 0).held = g.id(0);            // 1: worn
    g.add("ki", 1);                              // 2: sold (named twice)
    g.add("ki", 0).locked = true;                // 3: locked
    g.add("blade", 1).gems = std::vector<std::string>{"ruby", "ruby"};  // 4: one socket, one ruby
    g.c.gems["ruby"] = 998;
    // The outer array is the argument list and the inner one its single argument, the indices.
    const int64_t sum = g.count_cmd("sell_loot_many", StateJson::array({StateJson::array({0, 2, 2, 1, 3, 9, 4})}));
    // Pieces 0, 2 and 4 at 40, 80 and 80. The repeated 2 pays once, and index 9 is skipped without
    // spoiling the rest of the sale.
    EXPECT_EQ(sum, 40 + 80 + 80);
    EXPECT_EQ(g.c.gems["ruby"], 999);  // the one socketed ruby went back
    ASSERT_EQ(g.c.loot.size(), 2u);
    EXPECT_EQ(g.c.loot[0].art, "guard");
    EXPECT_EQ(g.c.loot[1].art, "ki");
    EXPECT_EQ(g.c.gold, 200);
    // The whole batch sends one gold signal, not one per piece, and the empty list below sends
    // none.
    ASSERT_EQ(g.heard.gold.size(), 1u);
    EXPECT_EQ(g.c.chronicle.back().text, "Sold %s equipment pieces for %s gold");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"3", "200"}));
    // Highest index first into the buy-back list.
    ASSERT_EQ(g.c.sold_loot.size(), 3u);
    // Pieces are taken out from the highest index down, so the earlier indices stay valid: 4, then
    // 2, then 0.
    EXPECT_EQ(g.c.sold_loot[0].item.grad, 1);
    EXPECT_EQ(g.c.sold_loot[0].item.art, "blade");
    EXPECT_EQ(g.c.sold_loot[1].item.art, "ki");
    EXPECT_EQ(g.c.sold_loot[2].item.art, "blade");

    EXPECT_EQ(g.count_cmd("sell_loot_many", StateJson::array({StateJson::array()})), 0);
    EXPECT_EQ(g.heard.gold.size(), 1u);
}

TEST(LootSell, TheBuyBackListKeepsTwentyAndTheViewShowsThemNewestFirst) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    int changed = 0;
    sim->loot_changed.connect([&] { ++changed; });
    std::vector<std::string> uids;
    for (int i = 0; i < 21; ++i) {
        LootItem p;
        p.uid = c._allocate_loot_uid();
        p.art = "guard";
        p.grad = i % 4;
        p.bonus = c._grade_bonus(p.grad);
        c.loot.push_back(p);
        uids.push_back(p.uid);
        // Each piece is sold before the next is added, so index 0 is the one just pushed and uids
        // keeps the order of the sales.
        ASSERT_TRUE(sim->sell_loot(0));
    }
    EXPECT_EQ(changed, 0);  // sales emit no loot_changed
    ASSERT_EQ(c.sold_loot.size(), 20u);
    EXPECT_EQ(c.sold_loot.front().item.uid, uids[1]);  // the oldest went

    const std::vector<BuyBackView> view = sim->sold_loot();
    ASSERT_EQ(view.size(), 20u);
    for (std::size_t k = 0; k < 20; ++k) {
        // The stored list runs from oldest to newest and the view turns it round. Row 0 has index
        // 19 and uids[20], row 19 has index 0 and uids[1]; uids[0] was pushed out by the 21st
        // sale.
        EXPECT_EQ(view[k].index, static_cast<int64_t>(19 - k));
        EXPECT_EQ(view[k].uid, uids[20 - k]);
    }
    EXPECT_EQ(view[0].name, c._grade_name(20 % 4));
    EXPECT_EQ(view[0].price, c._wert_fuer_grad(20 % 4));

    // Buy back the newest; the view's index is the command's.
    const int64_t gold_before = c.gold;
    // The command takes the position in the stored list, so a caller must pass the row's index
    // field and not the row number.
    ASSERT_TRUE(sim->buy_back_loot(view[0].index));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(c.gold, gold_before - view[0].price);
    EXPECT_EQ(c.loot.back().uid, uids[20]);
    EXPECT_EQ(sim->sold_loot().size(), 19u);
}

TEST(LootSell, BuyBackRefusesWithoutRoomGoldOrWithTheUidPresent) {
    Game g;
    g.patch_inventory({{"slots", 1}});
    g.add("blade", 0);
    ASSERT_TRUE(g.cmd("sell_loot", {0}));
    // Fills the single slot. The sale brought in 40 gold, exactly the price, so the lack of room
    // is the one thing left to refuse the buy-back.
    g.add("ki", 0);
    EXPECT_FALSE(g.cmd("buy_back_loot", {0}));  // inventory full
    g.c.loot.clear();
    g.c.gold = 39;
    EXPECT_FALSE(g.cmd("buy_back_loot", {0}));  // too little gold
    g.c.gold = 40;
    g.add("ki", 0).uid = g.c.sold_loot[0].item.uid;
    // Makes room for a second piece, so that the duplicate uid alone causes the next refusal.
    g.patch_inventory({{"slots", 2}});
    EXPECT_FALSE(g.cmd("buy_back_loot", {0}));  // the uid is already there
    g.c.loot.clear();
    EXPECT_FALSE(g.cmd("buy_back_loot", {1}));
    // With the duplicate gone, the same entry can be bought for the 40 gold. The refused attempts
    // neither used up the entry nor took gold.
    EXPECT_TRUE(g.cmd("buy_back_loot", {0}));
}

TEST(LootSell, AfterBuyBackTheAttemptGoldNeverExceedsTheGold) {
    Game g;
    g.c._beute(false, -1, 3);  // a listed drop, sold for 160
    ASSERT_TRUE(g.cmd("sell_loot", {0}));
    // Gold from a sale counts towards the running attempt as well. Buying back has to lower both,
    // or attempt_gold would stay at 160 with no gold left.
    EXPECT_EQ(g.c.attempt_gold, 160);
    ASSERT_TRUE(g.cmd("buy_back_loot", {0}));
    EXPECT_EQ(g.c.gold, 0);
    EXPECT_EQ(g.c.attempt_gold, 0);
    EXPECT_TRUE(g.c.attempt_loot.empty());  // bought back, not listed again
}

TEST(LootSell, MarkingAllSeenReportsOnlyAChange) {
    Game g;
    g.add("blade", 0).seen = false;
    g.add("ki", 0).seen = false;
    // A copy of an unseen piece, so a count that included the stash would give 3.
    g.c.stash.push_back(g.c.loot[0]);  // stash pieces never count
    EXPECT_EQ(g.c.unseen_loot(), 2);
    ASSERT_TRUE(g.cmd("mark_loot_seen", StateJson::array()));
    // The second command succeeds too, but nothing is unseen any more, so the list of signals
    // still holds a single 0.
    ASSERT_TRUE(g.cmd("mark_loot_seen", StateJson::array()));
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{0});
}

}  // namespace
}  // namespace qv::sim
