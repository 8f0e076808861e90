// The stash: storing and taking one or all, its capacity, selling and
// salvaging from it, commands refused for a changed list, and loading it
// from a save.
#include <gtest/gtest.h>

#include "loot_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

TEST(Stash, StoreAndTakeOneKeepOrderAndMakePiecesPlain) {
    Game g;
    // The only unseen piece: storing it sets seen and sends one report with the value 0, since no
    // unseen piece is left in the inventory.
    g.add("blade", 1).seen = false;
    g.add("guard", 0);
    const std::string first = g.c.loot[0].uid;
    ASSERT_TRUE(g.cmd("store_loot", {0, first}));
    ASSERT_EQ(g.c.stash.size(), 1u);
    EXPECT_TRUE(g.c.stash[0].seen);
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{0});
    EXPECT_EQ(g.c.loot[0].art, "guard");  // the list moved up

    // Taking it back appends it to the inventory and reports nothing.
    ASSERT_TRUE(g.cmd("take_from_stash", {0, first}));
    EXPECT_TRUE(g.c.stash.empty());
    EXPECT_EQ(g.c.loot.back().uid, first);
    EXPECT_EQ(g.heard.seen_changed.size(), 1u);
}

// Each command carries an index and the uid the window showed there. It runs only when both still
// belong together, so a click on an outdated list cannot move, sell or salvage a different piece.
TEST(Stash, CommandsRefuseWhenThePieceAtTheIndexChanged) {
    Game g;
    g.add("blade", 0);
    g.add("guard", 0);
    const std::string uid0 = g.c.loot[0].uid;
    const std::string uid1 = g.c.loot[1].uid;
    ASSERT_TRUE(g.cmd("store_loot", {0, uid0}));
    // The window still shows the old list: index 0 now holds the guard.
    EXPECT_FALSE(g.cmd("store_loot", {0, uid0}));
    for (const char* bad : {"", "0", "01", "x", "1234567890123456"}) EXPECT_FALSE(g.cmd("store_loot", {0, bad}));
    ASSERT_TRUE(g.cmd("store_loot", {0, uid1}));
    EXPECT_FALSE(g.cmd("take_from_stash", {0, uid1}));
    EXPECT_FALSE(g.cmd("sell_from_stash", {1, uid0}));
    EXPECT_FALSE(g.cmd("salvage_from_stash", {0, uid1}));
    EXPECT_EQ(g.c.stash.size(), 2u);
    EXPECT_TRUE(g.cmd("take_from_stash", {1, uid1}));
}

TEST(Stash, StoreReasonsAndTheCapacity) {
    Game g;
    EXPECT_EQ(g.c.lager_deckel(), 72);
    g.add("blade", 0).held = g.id(0);
    g.add("blade", 0).locked = true;
    g.add("blade", 0);
    // An empty reason means the piece can be stored. Index 3 is one past the three pieces and gets
    // a reason instead of an access beyond the list.
    EXPECT_EQ(g.c.einlager_grund(3), "invalid item");
    EXPECT_EQ(g.c.einlager_grund(0), "assigned");
    EXPECT_EQ(g.c.einlager_grund(1), "protected");
    EXPECT_EQ(g.c.einlager_grund(2), "");
    for (int i = 0; i < 72; ++i) g.stash("ki", 0);
    EXPECT_EQ(g.c.einlager_grund(2), "stash full");  // the 73rd
    EXPECT_FALSE(g.cmd("store_loot", {2, g.c.loot[2].uid}));

    // The setting shifts the capacity: -21 leaves room for 3 in a later test, so -30 would give
    // -6, which is held at 0. Without any room even an empty stash counts as full.
    g.patch_inventory({{"stash_slots", -30}});
    EXPECT_EQ(g.c.lager_deckel(), 0);
    g.c.stash.clear();
    EXPECT_EQ(g.c.einlager_grund(2), "stash full");
}

TEST(Stash, StoreAllPassesLockedAndWornPieces) {
    Game g;
    g.add("blade", 0).locked = true;
    g.add("guard", 0).seen = false;
    g.add("ki", 0).held = g.id(0);
    g.add("ki", 1);
    EXPECT_EQ(g.count_cmd("store_all_loot", StateJson::array()), 2);
    ASSERT_EQ(g.c.loot.size(), 2u);
    EXPECT_TRUE(g.c.loot[0].locked);
    EXPECT_EQ(g.c.loot[1].held, g.id(0));
    EXPECT_EQ(g.c.stash[0].art, "guard");
    EXPECT_EQ(g.c.stash[1].art, "ki");
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{0});
    EXPECT_EQ(g.count_cmd("store_all_loot", StateJson::array()), 0);
    EXPECT_EQ(g.heard.seen_changed.size(), 1u);

    // It stops at a full stash and keeps the moves made.
    g.patch_inventory({{"stash_slots", -21}});  // room for 3
    // Both remaining pieces can now be stored, but two of the three places are taken, so the call
    // moves one and leaves the other.
    g.c.loot[0].locked = false;
    g.c.loot[1].held = "";
    EXPECT_EQ(g.c.alle_einlagern(), 1);
    EXPECT_EQ(g.c.loot.size(), 1u);
}

TEST(Stash, TakeAllFillsTheInventoryFromTheFront) {
    Game g;
    for (int i = 0; i < 20; ++i) g.add("blade", 0);
    for (int i = 0; i < 30; ++i) g.stash("guard", i % 4);
    const std::string front = g.c.stash[0].uid;
    // The inventory holds 24 pieces and has 20, so the first 4 of the stash move over and are
    // appended behind the old ones.
    EXPECT_EQ(g.count_cmd("take_all_from_stash", StateJson::array()), 4);
    EXPECT_EQ(g.c.loot.size(), 24u);
    EXPECT_EQ(g.c.stash.size(), 26u);
    EXPECT_EQ(g.c.loot[20].uid, front);
    EXPECT_EQ(g.count_cmd("take_all_from_stash", StateJson::array()), 0);
    EXPECT_FALSE(g.cmd("take_from_stash", {0, g.c.stash[0].uid}));  // no room
}

TEST(Stash, SellingFromTheStashPaysLikeTheInventoryWithoutBuyBack) {
    Game g;
    g.c.league = 1;
    g.stash("blade", 2).gems = std::vector<std::string>{"ruby"};
    const std::string uid = g.c.stash[0].uid;
    EXPECT_EQ(g.c.lager_wert(0), g.c._wert_fuer_grad(2));
    EXPECT_EQ(g.c.lager_wert(1), 0);
    ASSERT_TRUE(g.cmd("sell_from_stash", {0, uid}));
    EXPECT_EQ(g.c.gold, 240);
    EXPECT_EQ(g.c.gems["ruby"], 1);
    EXPECT_TRUE(g.c.sold_loot.empty());
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Master", "Blade", "240"}));
    EXPECT_EQ(g.heard.gold.size(), 1u);

    g.stash("ki", 1).gems = std::vector<std::string>{"topaz"};
    // The gem count is at its limit, and the piece would return another topaz. Both commands
    // refuse, so the piece stays and its gem is not lost.
    g.c.gems["topaz"] = 999;
    EXPECT_FALSE(g.cmd("sell_from_stash", {0, g.c.stash[0].uid}));
    EXPECT_FALSE(g.cmd("salvage_from_stash", {0, g.c.stash[0].uid}));
    EXPECT_TRUE(g.c.lager_zerlegen_voll(0));
    EXPECT_FALSE(g.c.lager_zerlegen_voll(1));
}

TEST(Stash, SalvagingFromTheStashYieldsTamahaganeAndReturnsGems) {
    Game g;
    g.stash("guard", 3).gems = std::vector<std::string>{"jade", "pearl"};
    const std::string uid = g.c.stash[0].uid;
    EXPECT_EQ(g.c.lager_shards(0), 8);
    EXPECT_EQ(g.c.lager_shards(1), 0);
    // Lists the piece as loot of the running attempt. Salvaging then takes its uid off
    // attempt_loot and books the 8 Tamahagane under attempt_tamahagane.
    g.c.attempt_loot = {uid};
    ASSERT_TRUE(g.cmd("salvage_from_stash", {0, uid}));
    EXPECT_EQ(g.c.tamahagane, 8);
    EXPECT_EQ(g.c.gems["jade"], 1);
    EXPECT_EQ(g.c.gems["pearl"], 1);
    EXPECT_TRUE(g.c.stash.empty());
    EXPECT_EQ(g.c.attempt_tamahagane, 8);  // a wipe takes the yield back instead
    EXPECT_TRUE(g.c.attempt_loot.empty());
    EXPECT_EQ(g.c.chronicle.back().text, "Salvaged %s %s for %s Tamahagane");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Ancient", "Guard", "8"}));

    g.stash("guard", 3);
    // Seven below the maximum leaves no room for a yield of 8. The command refuses the whole
    // salvage rather than paying out a part.
    g.c.tamahagane = SimCore::TAMAHAGANE_MAX - 7;
    EXPECT_TRUE(g.c.lager_zerlegen_voll(0));
    EXPECT_FALSE(g.cmd("salvage_from_stash", {0, g.c.stash[0].uid}));
}

TEST(Stash, StoredPiecesOfADroppedAttemptStayListed) {
    Game g;
    g.c._beute(false, -1, 0);
    const std::string uid = g.c.loot[0].uid;
    ASSERT_TRUE(g.cmd("store_loot", {0, uid}));
    // The uid stays listed after the move, and the wipe then removes the piece from the stash.
    // Storing loot does not save it from a lost attempt.
    EXPECT_EQ(g.c.attempt_loot, std::vector<std::string>{uid});
    g.c._wipe();
    EXPECT_TRUE(g.c.stash.empty());
}

// ---- Loading ---------------------------------------------------------------------------------------------

StateJson stored_piece(int64_t uid, const std::string& kind = "blade", double grade = 1) {
    return StateJson{{"uid", std::to_string(uid)}, {"art", kind}, {"grad", grade}, {"bonus", 9.0}};
}

TEST(Stash, LoadingTakesTheFirstValidPiecesUpToTheCapacity) {
    Game g;
    StateJson list = StateJson::array();
    list.push_back(stored_piece(5));            // repeats an inventory uid: dropped
    list.push_back(StateJson("no record"));
    list.push_back(stored_piece(900, "sword"));
    list.push_back(stored_piece(901, "ki", 4)); // outside the grade table
    list.push_back(stored_piece(902, "ki", -0.5));  // whole part 0: kept
    list.push_back(stored_piece(902));           // repeats the one before
    list.push_back(StateJson{{"uid", "07"}, {"art", "ki"}, {"grad", 0}});
    for (int i = 0; i < 80; ++i) list.push_back(stored_piece(1000 + i));
    // Holds the uids already taken by the inventory; loading checks against it and adds the uid of
    // each piece it keeps.
    std::set<std::string> used = {"5"};
    g.c._lade_lager(list, used);
    // After the kept 902 only 71 of the 80 records fit, 1000 to 1070. The set then has 73 entries,
    // the 5 and the 72 kept pieces, so uids beyond the capacity are not reserved.
    ASSERT_EQ(g.c.stash.size(), 72u);
    EXPECT_EQ(g.c.stash[0].uid, "902");
    EXPECT_EQ(g.c.stash[0].grad, 0);
    EXPECT_EQ(g.c.stash[1].uid, "1000");
    EXPECT_EQ(g.c.stash.back().uid, "1070");
    EXPECT_EQ(used.size(), 73u);
    EXPECT_DOUBLE_EQ(g.c.stash[1].bonus, 0.12);  // taken anew from the grade

    // Input that is no list empties the stash, so loading replaces the old content rather than
    // adding to it.
    g.c._lade_lager(StateJson(3), used);
    EXPECT_TRUE(g.c.stash.empty());
}

TEST(Stash, LoadedPiecesAreUnwornUnlockedSeenAndValid) {
    Game g;
    StateJson entry = stored_piece(3, "guard", 3);
    entry["held"] = "crimson_ronin";
    entry["locked"] = true;
    entry["seen"] = false;
    // The first affix of an id wins, so sturdy keeps 0.1. A text as value and an entry that is no
    // record are dropped.
    entry["affixes"] = StateJson::array({{{"id", "sturdy"}, {"value", 0.1}},
                                         {{"id", "sturdy"}, {"value", 0.05}},
                                         {{"id", "keen"}, {"value", "big"}},
                                         7});
    // The number is skipped without using up a socket, so ruby and jade fill the two and pearl is
    // left out.
    entry["gems"] = StateJson::array({"ruby", 5, "jade", "pearl"});  // two sockets
    entry["engraving"] = "gone";
    entry["inscription"] = "hawk_eye";
    entry["bound"] = true;
    entry["server_item_id"] = "m-1";
    std::set<std::string> used;
    g.c._lade_lager(StateJson::array({entry}), used);
    ASSERT_EQ(g.c.stash.size(), 1u);
    const LootItem& p = g.c.stash[0];
    EXPECT_EQ(p.held, "");
    EXPECT_FALSE(p.locked);
    EXPECT_TRUE(p.seen);
    EXPECT_EQ(p.affixes, (std::vector<Affix>{{"sturdy", 0.1}}));
    EXPECT_EQ(p.gems, (std::vector<std::string>{"ruby", "jade"}));
    EXPECT_EQ(p.engraving, "");
    EXPECT_EQ(p.inscription, "hawk_eye");
    EXPECT_EQ(p.bound, true);
    EXPECT_EQ(p.server_item_id, "m-1");
    EXPECT_DOUBLE_EQ(p.bonus, 0.32);

    // An inscription on a piece that is no longer ancient reads as none.
    StateJson lower = stored_piece(4, "guard", 2);
    lower["inscription"] = "hawk_eye";
    g.c._lade_lager(StateJson::array({lower}), used);
    EXPECT_EQ(g.c.stash[0].inscription, "");
    EXPECT_FALSE(g.c.stash[0].gems.has_value());
}

}  // namespace
}  // namespace qv::sim
