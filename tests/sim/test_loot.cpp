// Drops: the grade roll and its weights, the affix roll and filter, the drop
// with its overflow into stash or sale, the boss gem drop, the attempt that a
// defeat takes back, and binding a market piece.
#include <gtest/gtest.h>

#include <map>

#include "sim/core_door.h"
#include "loot_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

// Drops, sales and market bindings run on small games whose inventory balance is patched to force
// the case at hand. Where the random draws matter, a test copies the generator first, replays the
// expected draws on the copy and compares the end states, so an extra or missing draw fails even
// when the result looks right. Signals gathered in g.heard are checked beside the state they
// report. The copy has to be taken before the call under test, and patches have to come before the
// drop they shape.
Json equal_grades() {
    return Json::array({{{"name", "Worn"}, {"weight", 1.0}, {"bonus", 0.06}},
                        {{"name", "Fine"}, {"weight", 1.0}, {"bonus", 0.12}},
                        {{"name", "Master"}, {"weight", 1.0}, {"bonus", 0.2}},
                        {{"name", "Ancient"}, {"weight", 1.0}, {"bonus", 0.32}}});
}

// With the first three weights at zero, Ancient holds the whole total.
Json only_top_grade() {
    Json g = equal_grades();
    for (std::size_t i = 0; i < 3; ++i) g[i]["weight"] = 0.0;
    return g;
}

// ---- Grade roll ------------------------------------------------------------------------------

TEST(LootGrades, LeagueShiftsEqualWeightsGeometrically) {
    Game g;
    g.patch_inventory({{"grades", equal_grades()}});
    // The factor per grade step is 1 + 0.16 × league, here 1.32, so a higher league favours the
    // better grades.
    g.c.league = 2;  // each grade weighs 1.32^i
    std::map<int64_t, int> counts;
    // At this sample size the standard error of a share is below 0.0025, so the tolerance of 0.01
    // leaves about four of them.
    const int n = 40000;
    for (int i = 0; i < n; ++i) counts[g.c._wuerfle_grad()] += 1;
    // The weights 1, 1.32, 1.7424 and 2.3 add up to about 6.362; the first share is 1 / 6.362 =
    // 0.157 and the last 2.3 / 6.362 = 0.362.
    const double expected[] = {0.157, 0.208, 0.274, 0.362};
    for (int64_t grade = 0; grade < 4; ++grade) {
        EXPECT_NEAR(counts[grade] / double(n), expected[grade], 0.01) << grade;
    }
}

TEST(LootGrades, OneDrawAgainstThePackagedWeights) {
    // League index 1: 60, 28 × 1.16, 10 × 1.16², 2 × 1.16³.
    Game g;
    g.c.league = 1;
    const double w[] = {60.0, 28.0 * 1.16, 10.0 * 1.16 * 1.16, 2.0 * 1.16 * 1.16 * 1.16};
    const double total = w[0] + w[1] + w[2] + w[3];
    std::map<int64_t, int> seen;
    for (int i = 0; i < 500; ++i) {
        // A fresh copy per round starts from the same state as the real roll, so both see the same
        // number.
        Rng copy = g.c.rng;
        // The walk takes weights off until nothing is left. With a total of about 109.06, a draw
        // of 0.7 gives 76.34; less 60 leaves 16.34, and less 32.48 falls below zero, which means
        // grade 1.
        double rest = copy.randf() * total;
        // The top grade is the fallback, should rounding leave a tiny rest after the last weight.
        int64_t expected = 3;
        for (int64_t k = 0; k < 4; ++k) {
            rest -= w[k];
            if (rest <= 0.0) {
                expected = k;
                break;
            }
        }
        ASSERT_EQ(g.c._wuerfle_grad(), expected);
        ASSERT_EQ(g.c.rng.state(), copy.state());  // exactly one draw
        seen[expected] += 1;
    }
    EXPECT_EQ(seen.size(), 4u);  // the sample reached every grade
}

TEST(LootGrades, EmptyTableRollsZeroWithoutDrawing) {
    Game g;
    g.patch_inventory({{"grades", Json::array()}});
    // The state is noted after the patch, so the check covers the roll alone: with no grades to
    // choose from, the stream of random numbers must not move.
    const int64_t before = g.c.rng.state();
    EXPECT_EQ(g.c._wuerfle_grad(), 0);
    EXPECT_EQ(g.c.rng.state(), before);
}

// ---- Affixes -----------------------------------------------------------------------------------

TEST(LootAffixes, RollPicksDistinctIdsFromTheSortedPool) {
    Game g;
    Rng copy = g.c.rng;
    std::vector<std::string> ids = {"focused", "keen", "sturdy", "swift"};  // sorted pool
    // The second pick runs over the three ids left once the first is gone, which is what keeps the
    // two affixes distinct. The order of the pool matters, because a pick is an index into it.
    const std::string first = ids[copy.pick(4)];
    std::erase(ids, first);
    const std::string second = ids[copy.pick(3)];

    const std::vector<Affix> rolled = g.c._wuerfle_affixe(3);  // "Ancient": two affixes
    ASSERT_EQ(rolled.size(), 2u);
    EXPECT_EQ(rolled[0].id, first);
    EXPECT_EQ(rolled[1].id, second);
    const std::map<std::string, double> per_grade = {
        {"focused", 0.03}, {"keen", 0.02}, {"sturdy", 0.025}, {"swift", -0.015}};
    // An affix is worth its per-grade value times the grade index plus one. At grade 3 that is
    // four times: keen gives 0.08, and swift, which is negative, gives -0.06.
    for (const Affix& a : rolled) EXPECT_DOUBLE_EQ(a.value, per_grade.at(a.id) * 4.0);
    EXPECT_EQ(g.c.rng.state(), copy.state());

    // Rolls that yield no affix, whether by the table or by a grade outside it, must leave the
    // random stream where it was.
    const int64_t before = g.c.rng.state();
    EXPECT_TRUE(g.c._wuerfle_affixe(0).empty());   // per_grade 0
    EXPECT_TRUE(g.c._wuerfle_affixe(9).empty());   // outside the list
    EXPECT_TRUE(g.c._wuerfle_affixe(-1).empty());
    EXPECT_EQ(g.c.rng.state(), before);
}

TEST(LootAffixes, OnlyTheFirstValidEntryOfEachIdCounts) {
    Game g;
    LootItem p;
    p.affixes = {{"keen", 0.5},                  // beyond 0.02 × 4 grades
                 {"keen", 0.04},                 // the first valid keen
                 {"keen", 0.06},                 // a second keen
                 {"mystic", 0.01},               // not in the pool
                 {"swift", std::nan("")},        // not finite
                 {"swift", -0.06}};              // |value| = bound: counts
    // A refused entry does not use up its id: keen 0.5 is over the bound of 0.08, so 0.04 still
    // counts, and only then is 0.06 a duplicate. For swift the NaN is passed over and -0.06,
    // exactly at the bound, is taken.
    const std::vector<Affix> valid = g.c.affixe_von(p);
    ASSERT_EQ(valid.size(), 2u);
    EXPECT_EQ(valid[0], (Affix{"keen", 0.04}));
    EXPECT_EQ(valid[1], (Affix{"swift", -0.06}));
}

// ---- Drops ---------------------------------------------------------------------------------------

TEST(LootDrops, OrdinaryFoesDropNothing) {
    Game g;
    const int64_t before = g.c.rng.state();
    // Without the boss flag and with -1 as the last argument there is no drop; later tests pass a
    // grade of 0 or more there to get one from an ordinary foe.
    g.c._beute(false, 3, -1);
    EXPECT_TRUE(g.c.loot.empty());
    EXPECT_EQ(g.c.unseen_loot(), 0);
    EXPECT_EQ(g.c.loot_found, 0);
    EXPECT_EQ(g.c.rng.state(), before);
    EXPECT_TRUE(g.heard.found.empty());
}

TEST(LootDrops, BossDropIsKeptUnseenAndFollowsTheDrawOrder) {
    Game g;
    // The expected draws: grade, kind, one per affix, gem chance, gem pick.
    Rng copy = g.c.rng;
    // These are the unshifted weights, which add up to the 100 used below.
    const double w[] = {60.0, 28.0, 10.0, 2.0};
    double rest = copy.randf() * 100.0;
    int64_t grade = 3;
    for (int64_t k = 0; k < 4; ++k) {
        rest -= w[k];
        if (rest <= 0.0) {
            grade = k;
            break;
        }
    }
    const std::string kind(SimCore::ARTEN[copy.pick(3)]);
    // Affix count by grade. The replay must shrink the pool from 4 to 3 for a second affix, as the
    // real roll does, to stay in step.
    const int affixes[] = {0, 1, 1, 2};
    for (int k = 0; k < affixes[grade]; ++k) copy.pick(static_cast<uint32_t>(4 - k));
    // The second draw, for the choice of gem, happens only when the chance of 0.25 hits; drawing
    // it regardless would leave the copy one step ahead.
    if (copy.randf() < 0.25) copy.randf();

    g.c._beute(true, 2, -1);
    ASSERT_EQ(g.c.loot.size(), 1u);
    const LootItem& p = g.c.loot[0];
    EXPECT_EQ(p.grad, grade);
    EXPECT_EQ(p.art, kind);
    EXPECT_DOUBLE_EQ(p.bonus, g.c._grade_bonus(grade));
    EXPECT_EQ(p.affixes.size(), static_cast<std::size_t>(affixes[grade]));
    EXPECT_FALSE(p.seen);
    EXPECT_EQ(g.c.rng.state(), copy.state());
    EXPECT_EQ(g.c.loot_found, 1);
    // The uid is noted for the running attempt, which is how a defeat finds the pieces to take
    // back.
    EXPECT_EQ(g.c.attempt_loot, std::vector<std::string>{p.uid});
    // The second value is the 2 passed to the drop, handed through unchanged.
    EXPECT_EQ(g.heard.kept, (std::vector<std::pair<int64_t, int64_t>>{{grade, 2}}));
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{1});
    EXPECT_EQ(g.heard.found, (std::vector<std::pair<int64_t, std::string>>{{grade, kind}}));
}

TEST(LootDrops, NoRoomAnywhereSellsTheDropAtOnce) {
    Game g;
    // A stash_slots of -24 leaves the stash no room, where -23 in a later test leaves one place.
    // With no slots in the list either, a sale is the last way out.
    g.patch_inventory({{"slots", 0}, {"stash_slots", -24}});
    g.c._beute(true, 0, -1);
    EXPECT_TRUE(g.c.loot.empty());
    EXPECT_TRUE(g.c.stash.empty());
    EXPECT_EQ(g.c.loot_found, 1);
    EXPECT_EQ(g.heard.found.size(), 1u);
    // A find is reported whatever becomes of the piece, but the kept signal is for drops that stay
    // in the list.
    EXPECT_TRUE(g.heard.kept.empty());
    EXPECT_TRUE(g.heard.seen_changed.empty());
    ASSERT_EQ(g.heard.gold.size(), 1u);
    EXPECT_GT(g.c.gold, 0);
    ASSERT_EQ(g.c.sold_loot.size(), 1u);
    // The sold piece was still listed: its proceeds now are.
    EXPECT_TRUE(g.c.attempt_loot.empty());
    EXPECT_EQ(g.c.attempt_gold, g.c.gold);
}

TEST(LootDrops, OverflowMovesTheOlderEqualPieceToTheStash) {
    Game g;
    g.patch_inventory({{"slots", 1}, {"grades", only_top_grade()}});
    g.add("guard", 3);
    const std::string older = g.c.loot[0].uid;
    // Both pieces are grade 3, so the grade cannot decide which one leaves and age does.
    g.c._beute(false, -1, 3);
    ASSERT_EQ(g.c.loot.size(), 1u);
    ASSERT_EQ(g.c.stash.size(), 1u);
    EXPECT_EQ(g.c.stash[0].uid, older);
    EXPECT_TRUE(g.c.stash[0].seen);
    EXPECT_FALSE(g.c.loot[0].seen);
    EXPECT_EQ(g.heard.kept, (std::vector<std::pair<int64_t, int64_t>>{{3, -1}}));
    // The piece in the stash counts as seen, so the new arrival alone makes up the count of 1.
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{1});
    // Both lines: the move and the top-grade find.
    ASSERT_GE(g.c.chronicle.size(), 2u);
    // The order of the lines is part of the check: the move is written before the find. The size
    // check above keeps this index from wrapping below zero.
    const auto& moved = g.c.chronicle[g.c.chronicle.size() - 2];
    EXPECT_EQ(moved.text, "Moved %s %s to stash");
    EXPECT_EQ(moved.args, StateJson::array({"Ancient", "Guard"}));
    EXPECT_EQ(g.c.chronicle.back().text, "%s %s found");
    const std::string word = SimCore::_kind_charm_word(g.c.loot[0].art);
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Ancient", word}));
}

TEST(LootDrops, ReplacingAnUnseenPieceLeavesTheCountAlone) {
    Game g;
    g.patch_inventory({{"slots", 1}});
    // One unseen piece leaves as another arrives, so the count goes from 1 to 1 and there is no
    // change to signal.
    g.add("ki", 0).seen = false;
    g.c._beute(false, 4, 1);
    EXPECT_EQ(g.c.unseen_loot(), 1);
    EXPECT_TRUE(g.heard.seen_changed.empty());
    EXPECT_EQ(g.heard.kept.size(), 1u);
}

TEST(LootDrops, OnlyFreePiecesLeaveAndLockedOrWornOnesMayKeepTheListOver) {
    Game g;
    g.patch_inventory({{"slots", 2}});
    g.add("blade", 0).locked = true;
    g.add("guard", 1);
    g.add("ki", 0).held = g.id(0);
    // Four pieces over two slots: the Fine guard leaves first, then the new piece.
    g.c._beute(false, -1, 2);
    // The new grade 2 piece leaves although the blade and the ki are only grade 0, because one is
    // locked and the other worn. As it did not stay in the list, no kept signal follows.
    ASSERT_EQ(g.c.stash.size(), 2u);
    EXPECT_EQ(g.c.stash[0].art, "guard");
    EXPECT_EQ(g.c.stash[1].grad, 2);
    EXPECT_EQ(g.c.loot.size(), 2u);
    EXPECT_TRUE(g.heard.kept.empty());

    g.patch_inventory({{"slots", 1}});
    g.c._beute(false, -1, 0);  // only the new piece is free: the list stays over
    // Two protected pieces stay over a single slot: the limit gives way before a locked or worn
    // piece is moved. The third piece in the stash is the new one.
    EXPECT_EQ(g.c.loot.size(), 2u);
    EXPECT_TRUE(g.c.loot[0].locked);
    EXPECT_EQ(g.c.loot[1].held, g.id(0));
    EXPECT_EQ(g.c.stash.size(), 3u);
}

TEST(LootDrops, WithTheStashFullAPieceWhoseGemsCannotReturnIsNotSold) {
    Game g;
    g.patch_inventory({{"slots", 1}, {"stash_slots", -24}});
    LootItem& socketed = g.add("blade", 1);
    socketed.gems = std::vector<std::string>{"ruby"};
    // Selling a socketed piece gives its gems back to the stock, and 999 is the most the stock
    // holds. The ruby would be lost, so the choice passes to the next free piece, even though that
    // one is better.
    g.c.gems["ruby"] = 999;
    g.c._beute(false, -1, 2);  // the weaker socketed piece stays, the new one is sold
    ASSERT_EQ(g.c.loot.size(), 1u);
    EXPECT_EQ(g.c.loot[0].grad, 1);
    EXPECT_EQ(g.c.sold_loot.size(), 1u);
    EXPECT_EQ(g.c.gems["ruby"], 999);
}

TEST(LootDrops, CatchingUpCountsInsteadOfSignalling) {
    Game g;
    g.patch_inventory({{"slots", 1}});
    g.add("ki", 0);
    g.c._holt_nach = true;
    g.c._beute(false, -1, 1);
    EXPECT_TRUE(g.heard.kept.empty());
    EXPECT_TRUE(g.heard.seen_changed.empty());
    EXPECT_EQ(g.heard.found.size(), 1u);  // still reported
    // The old ki moved to the stash during catch-up is counted here, in place of a line or signal
    // of its own.
    EXPECT_EQ(g.c._offline_lager, 1);
    ASSERT_EQ(g.c._offline_loot.size(), 1u);
    EXPECT_EQ(g.c._offline_loot[0].uid, g.c.loot[0].uid);
    // A later drop that pushes the first out: the tally forgets it.
    g.c._beute(false, -1, 2);
    // Two drops were found but the tally holds one, since it lists what is still in the inventory
    // and not what was found on the way.
    ASSERT_EQ(g.c._offline_loot.size(), 1u);
    EXPECT_EQ(g.c._offline_loot[0].grad, 2);
}

TEST(LootDrops, GemDropStopsAtTheStockCap) {
    Game g;
    // A chance of 1 and a weight on ruby alone make the outcome certain, so the test needs no
    // replay of the draws.
    g.patch_inventory({{"sockets", {{"gem_drop", {{"chance", 1.0}, {"amount", 3}, {"weights", {{"ruby", 1}, {"jade", 0}, {"topaz", 0}, {"pearl", 0}}}}}}}});
    g.c._beute(true, 0, -1);
    EXPECT_EQ(g.c.gems["ruby"], 3);
    EXPECT_EQ(g.c.attempt_gems["ruby"], 3);
    EXPECT_EQ(g.c.chronicle.back().text, "Boss dropped %s gems");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"3"}));

    g.c.gems["ruby"] = 999;
    // The first drop's tally is cleared, so that an entry found below could only come from the
    // drop at the cap.
    g.c.attempt_gems.clear();
    const std::size_t lines = g.c.chronicle.size();
    g.c._wuerfle_stein_drop();
    EXPECT_EQ(g.c.gems["ruby"], 999);
    EXPECT_EQ(g.c.attempt_gems.count("ruby"), 0u);
    EXPECT_EQ(g.c.chronicle.size(), lines);

    // The stock is emptied again because a full one would take no gems and leave nothing to count.
    // While catching up, the three gems go into the offline tally and no chronicle line is
    // written.
    g.c.gems["ruby"] = 0;
    g.c._holt_nach = true;
    g.c._wuerfle_stein_drop();
    EXPECT_EQ(g.c._offline_gems, 3);
    EXPECT_EQ(g.c.chronicle.size(), lines);
}

TEST(LootDrops, GemDropDrawsTheChanceEvenWhenItCannotHit) {
    Game g;
    // Even at a chance of 0 the number is drawn, so the random stream moves the same way as for a
    // miss at any other chance.
    g.patch_inventory({{"sockets", {{"gem_drop", {{"chance", 0.0}}}}}});
    Rng copy = g.c.rng;
    copy.randf();
    g.c._wuerfle_stein_drop();
    EXPECT_EQ(g.c.rng.state(), copy.state());
    EXPECT_TRUE(g.c.gems.empty());

    g.patch_inventory({{"sockets", {{"gem_drop", nullptr}}}});  // no record: no draw at all
    const int64_t before = g.c.rng.state();
    g.c._wuerfle_stein_drop();
    EXPECT_EQ(g.c.rng.state(), before);
}

// ---- The attempt ------------------------------------------------------------------------------------

TEST(LootAttempt, DefeatTakesBackFreeDropsButNotWornOrSoldForGold) {
    Game g;
    g.c._beute(false, -1, 0);
    g.c._beute(false, -1, 0);
    g.c._beute(false, -1, 0);
    ASSERT_EQ(g.c.loot.size(), 3u);
    const std::string worn = g.c.loot[0].uid;
    ASSERT_TRUE(g.cmd("equip_loot", {0, g.id(0)}));  // equipping secures the piece
    const int64_t gold_before = g.c.gold;
    // Index 2 is the third drop. The first is worn by now and the second stays free, so the defeat
    // below meets one worn, one free and one sold piece.
    ASSERT_TRUE(g.cmd("sell_loot", {2}));
    EXPECT_EQ(g.c.attempt_gold, g.c.gold - gold_before);

    // The free piece goes, and the sale is undone on the gold side: attempt_gold is taken off
    // again, which brings gold back to its value before the sale.
    g.c._wipe();
    ASSERT_EQ(g.c.loot.size(), 1u);
    EXPECT_EQ(g.c.loot[0].uid, worn);
    EXPECT_EQ(g.c.gold, gold_before);  // the sale's gold went back instead of the piece
}

// ---- Market binding ------------------------------------------------------------------------------------

StateJson payload(const std::string& id, const std::string& kind = "blade", const std::string& grade = "Master") {
    return StateJson{{"itemId", id}, {"art", kind}, {"grade", grade}, {"price", 120}};
}

TEST(LootMarket, BindsOncePerServerIdEvenAfterTheSale) {
    Game g;
    EXPECT_TRUE(g.c.bind_market_item("srv-1", payload("srv-1")));
    ASSERT_EQ(g.c.loot.size(), 1u);
    const LootItem& p = g.c.loot[0];
    EXPECT_EQ(p.art, "blade");
    EXPECT_EQ(p.grad, 2);
    EXPECT_DOUBLE_EQ(p.bonus, 0.2);
    EXPECT_EQ(p.affixes.size(), 1u);
    EXPECT_FALSE(p.seen);
    EXPECT_EQ(p.bound, true);
    EXPECT_EQ(p.server_item_id, "srv-1");
    EXPECT_TRUE(g.c.attempt_loot.empty());  // a wipe never takes it
    EXPECT_EQ(g.c.bound_server_ids, std::vector<std::string>{"srv-1"});
    EXPECT_TRUE(g.heard.seen_changed.empty());  // binding reports nothing itself

    EXPECT_FALSE(g.c.bind_market_item("srv-1", payload("srv-1")));
    // With the piece sold, the inventory no longer shows the id; bound_server_ids still does, so
    // the same purchase cannot be bound twice.
    ASSERT_TRUE(g.c.verkaufe_loot(0));
    EXPECT_FALSE(g.c.bind_market_item("srv-1", payload("srv-1")));
    EXPECT_TRUE(g.c.loot.empty());
}

TEST(LootMarket, RefusesWhatDoesNotMatchAndChangesNothing) {
    Game g;
    const std::string long_id(129, 'x');
    struct Case {
        std::string id;
        StateJson body;
    };
    // In order: an empty id, one too long, an id that differs from the payload's, an unknown kind,
    // an unknown grade, no grade, and a grade given as a number instead of its name.
    const Case cases[] = {
        {"", payload("")},
        {long_id, payload(long_id)},
        {"a", payload("b")},
        {"a", payload("a", "sword")},
        {"a", payload("a", "ki", "Legendary")},
        {"a", StateJson{{"itemId", "a"}, {"art", "ki"}}},
        {"a", StateJson{{"itemId", "a"}, {"art", "ki"}, {"grade", 3}}},
    };
    // A refusal must come before a uid is handed out or an affix is drawn; otherwise a rejected
    // call would still change later drops.
    const int64_t uid_before = g.c.next_loot_uid;
    const int64_t rng_before = g.c.rng.state();
    for (const Case& c : cases) EXPECT_FALSE(g.c.bind_market_item(c.id, c.body)) << c.body.dump();
    EXPECT_TRUE(g.c.loot.empty());
    EXPECT_TRUE(g.c.bound_server_ids.empty());
    EXPECT_EQ(g.c.next_loot_uid, uid_before);
    EXPECT_EQ(g.c.rng.state(), rng_before);

    // A piece already carrying the id (say from an older game image) blocks it.
    g.add("ki", 0).server_item_id = "dup";
    EXPECT_FALSE(g.c.bind_market_item("dup", payload("dup")));
}

TEST(LootMarket, FullInventoryBindsIntoTheStashAndFullBothRefuse) {
    Game g;
    g.patch_inventory({{"slots", 1}, {"stash_slots", -23}});  // stash of 1
    g.add("ki", 0);
    EXPECT_TRUE(g.c.can_bind_market_item());
    EXPECT_TRUE(g.c.bind_market_item("s1", payload("s1", "guard", "Worn")));
    ASSERT_EQ(g.c.stash.size(), 1u);
    // As with an overflow, a piece that lands in the stash is marked seen, while one bound into
    // the list starts unseen.
    EXPECT_TRUE(g.c.stash[0].seen);
    EXPECT_FALSE(g.c.can_bind_market_item());
    EXPECT_FALSE(g.c.bind_market_item("s2", payload("s2")));
}

TEST(LootMarket, OversizedOrDeepPayloadsNeverReachTheStateOrTheLog) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    int changed = 0;
    sim->loot_changed.connect([&] { ++changed; });
    const std::size_t log_before = sim->core().input_log.size();

    StateJson big = payload("big");
    big["note"] = std::string(70 * 1024, 'x');
    EXPECT_FALSE(sim->bind_market_item("big", big));
    StateJson deep = payload("deep");
    StateJson* at = &deep;
    // Assignment returns the new child, which becomes the parent for the next round, so this
    // builds a chain of 40 objects inside one another.
    for (int i = 0; i < 40; ++i) at = &((*at)["n"] = StateJson::object());
    EXPECT_FALSE(sim->bind_market_item("deep", deep));
    EXPECT_EQ(sim->core().input_log.size(), log_before);
    // The command layer refuses them too, for any caller.
    EXPECT_FALSE(qv::sim::CoreDoor::live(*sim).apply_input("bind_market_item", StateJson::array({"big", big})).has_value());
    EXPECT_FALSE(qv::sim::CoreDoor::live(*sim).apply_input("bind_market_item", StateJson::array({"deep", deep})).has_value());
    EXPECT_EQ(sim->core().input_log.size(), log_before);
    EXPECT_TRUE(sim->core().loot.empty());

    // A good payload is logged reduced to what the binding reads.
    EXPECT_TRUE(sim->bind_market_item("ok", payload("ok")));
    // A count of 1 also shows that the refused calls above sent no signal.
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(sim->core().input_log.size(), log_before + 1);
    // The price is gone from the logged arguments, so what the log stores for a binding does not
    // grow with unused fields.
    EXPECT_EQ(sim->core().input_log.back().a,
              StateJson::array({"ok", {{"itemId", "ok"}, {"art", "blade"}, {"grade", "Master"}}}));
    EXPECT_EQ(sim->loot().size(), 1u);
}

TEST(LootMarket, PayloadBoundsSitAtTheirLimits) {
    StateJson at_limit = payload("x");
    // The added text is what an empty pad field costs in the dump; the rest of the limit is filled
    // with letters that take one byte each.
    const std::size_t base = at_limit.dump().size() + std::string(R"(,"pad":"")").size();
    at_limit["pad"] = std::string(MARKET_PAYLOAD_MAX_BYTES - base, 'p');
    ASSERT_EQ(at_limit.dump().size(), MARKET_PAYLOAD_MAX_BYTES);
    EXPECT_TRUE(read_market_payload(at_limit).has_value());
    at_limit["pad"] = at_limit["pad"].get<std::string>() + "p";
    EXPECT_FALSE(read_market_payload(at_limit).has_value());
    // Escapes count as written: 11000 control characters are 66000 bytes.
    StateJson escaped = payload("x");
    escaped["pad"] = std::string(11000, '\x01');
    EXPECT_FALSE(read_market_payload(escaped).has_value());

    StateJson nested = payload("x");
    StateJson* at = &nested;
    // The payload itself is level one, so starting at 1 and stopping before the maximum makes the
    // innermost object sit exactly at the allowed depth.
    for (int depth = 1; depth < MARKET_PAYLOAD_MAX_DEPTH; ++depth) at = &((*at)["n"] = StateJson::object());
    EXPECT_TRUE(read_market_payload(nested).has_value());
    (*at)["n"] = StateJson::array();
    // An empty list one level further down is enough to be refused: lists count as levels just as
    // objects do, even with nothing in them.
    EXPECT_FALSE(read_market_payload(nested).has_value());
    EXPECT_FALSE(read_market_payload(StateJson::array()).has_value());
}

}  // namespace
}  // namespace qv::sim
