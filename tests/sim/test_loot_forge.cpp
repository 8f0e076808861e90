// Forge and synthesis: offers and prices by league, the forge on locked and
// worn pieces, fusion of three pieces, fuse-all over the inventory and over
// inventory and stash, and the grade bonus a fused piece carries.
#include <gtest/gtest.h>

#include "sim/core_door.h"
#include "loot_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

// The price is the base of 400 times the higher of the player's league and the target's liga, each
// counted from one, times a factor that is 1 for a Worn piece and 4 for a Fine one. A Worn piece
// costs 1 × 1 × 400 = 400 in league 0 and 3 × 1 × 400 = 1200 in league 2.
TEST(Forge, OffersAndPricesByLeague) {
    Game g;
    g.add("blade", 0);
    g.add("blade", 1);
    g.add("blade", 2);
    const std::optional<ForgeOffer> worn = g.c.schmiede_angebot(0);
    ASSERT_TRUE(worn.has_value());
    EXPECT_EQ(*worn, (ForgeOffer{1, "Fine", 0.12, 0, true, 400}));
    const std::optional<ForgeOffer> fine = g.c.schmiede_angebot(1);
    ASSERT_TRUE(fine.has_value());
    EXPECT_EQ(fine->liga, 1);
    // An offer exists even while the step is locked, so a caller has to read unlocked and not just
    // test that the optional has a value.
    EXPECT_FALSE(fine->unlocked);
    EXPECT_EQ(fine->preis, 3200);  // max(1, 2) × 2 × 2 × 400
    EXPECT_FALSE(g.c.schmiede_angebot(2).has_value());  // "Master" is never forged
    // Index 3 lies past the three pieces, and it gives an empty optional just as the top forgeable
    // grade does.
    EXPECT_FALSE(g.c.schmiede_angebot(3).has_value());

    g.c.gold = 100000;
    EXPECT_FALSE(g.cmd("forge_loot", {1, 1}));  // not unlocked in the first league
    g.c.league = 1;
    // Still 3200: league 1 counts as 2, the same factor the target's own liga already set in
    // league 0. From league 2 on the player's league leads, 3 × 4 × 400 = 4800.
    EXPECT_EQ(g.c.schmiede_angebot(1)->preis, 3200);
    g.c.league = 2;
    EXPECT_EQ(g.c.schmiede_angebot(1)->preis, 4800);
    EXPECT_EQ(g.c.schmiede_angebot(0)->preis, 1200);
}

TEST(Forge, ForgingALockedWornPieceRaisesItsWearerAtOnce) {
    Game g;
    // p refers to the element inside g.c.loot, so the writes below change the real piece. It must
    // not be used after the later g.add, which may reallocate the vector.
    LootItem& p = g.add("guard", 0);
    p.locked = true;
    p.held = g.id(0);
    p.affixes = {{"sturdy", 0.025}};
    g.c.gold = 500;
    g.c.attempt_loot = {p.uid};  // found in the running attempt
    const double before = g.c.hero_hp_max(g.hero(0));
    // The preview has to be taken before the forge, since it carries both the wearer's present
    // value and the value the command should lead to. The check after the command compares the
    // live hero with preview->after.
    const std::optional<ForgeEffectPreview> preview = g.c.forge_effect_preview(0);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->name, g.hero(0).name);
    EXPECT_EQ(preview->stat, "hp_max");
    EXPECT_DOUBLE_EQ(preview->before, before);

    // The arguments are the index and the grade the caller believes the piece has. That second
    // value is what stops a repeated command from forging the piece one grade further.
    ASSERT_TRUE(g.cmd("forge_loot", {0, 0}));
    EXPECT_EQ(g.c.loot[0].grad, 1);
    EXPECT_DOUBLE_EQ(g.c.loot[0].bonus, 0.12);
    EXPECT_EQ(g.c.loot[0].affixes, (std::vector<Affix>{{"sturdy", 0.025}}));
    EXPECT_TRUE(g.c.loot[0].locked);
    EXPECT_TRUE(g.c.attempt_loot.empty());  // paid for: a wipe no longer takes it back
    EXPECT_DOUBLE_EQ(g.c.hero_hp_max(g.hero(0)), preview->after);
    EXPECT_GT(preview->after, before);
    // 500 gold less the 400 for Worn to Fine in league 0. The signal carries the new total first
    // and the change second.
    EXPECT_EQ(g.c.gold, 100);
    EXPECT_EQ(g.heard.gold, (std::vector<std::pair<int64_t, int64_t>>{{100, -400}}));
    // The same command again: the piece no longer has the expected grade.
    g.c.gold = 100000;
    EXPECT_FALSE(g.cmd("forge_loot", {0, 0}));
    EXPECT_EQ(g.c.gold, 100000);

    g.add("ki", 0);
    EXPECT_FALSE(g.c.forge_effect_preview(1).has_value());  // nobody wears it
    // One gold short of the 400 price, so the refusal comes from the gold alone: piece 1 is a Worn
    // one and its grade matches the command.
    g.c.gold = 399;
    EXPECT_FALSE(g.cmd("forge_loot", {1, 0}));
}

// ---- Synthesis -----------------------------------------------------------------------------------

TEST(Synthesis, OfferProposesTheFrontPiecesAndAlwaysTheAskedOne) {
    Game g;
    for (int i = 0; i < 6; ++i) g.add("ki", 1);
    g.c.loot[3].locked = true;
    g.c.loot[4].held = g.id(0);
    const std::optional<SynthesisOffer> offer = g.c.synthese_angebot(5);
    ASSERT_TRUE(offer.has_value());
    // Pieces 3 and 4 are out, which leaves 0, 1, 2 and 5. The asked piece 5 takes one of the three
    // places and the two lowest free indices fill the others, so 2 is counted below but not
    // proposed.
    EXPECT_EQ(offer->indices, (std::vector<int64_t>{0, 1, 5}));
    EXPECT_EQ(offer->count, 4);
    EXPECT_EQ(offer->ziel_grad, 2);
    EXPECT_EQ(offer->name, "Master");
    EXPECT_DOUBLE_EQ(offer->bonus, 0.2);
    EXPECT_FALSE(g.c.synthese_angebot(3).has_value());  // locked
    EXPECT_FALSE(g.c.synthese_angebot(4).has_value());  // worn
    g.add("ki", 3);
    EXPECT_FALSE(g.c.synthese_angebot(6).has_value());  // top grade
    // The grade 3 piece just added does not count towards grade 1, so the number agrees with
    // offer->count.
    EXPECT_EQ(g.c.synthese_bereit("ki", 1, false), 4);
}

TEST(Synthesis, FusionRefusesBadSelectionsAndChangesNothing) {
    Game g;
    g.add("blade", 0);
    g.add("blade", 0);
    g.add("blade", 0);
    g.add("blade", 0).locked = true;
    g.add("blade", 0).held = g.id(0);
    g.add("blade", 1);
    g.add("guard", 0);
    const std::vector<LootItem> before = g.c.loot;
    // Each row holds the command's arguments: indices, kind and grade. Pieces 0 to 2 with "blade"
    // and 0 would be a valid call. The rows without a remark try two indices, four indices, index
    // 9 beyond the seven pieces, and a kind or grade that the chosen pieces do not have.
    const StateJson refused[] = {
        {StateJson::array({0, 1, 1}), "blade", 0},  // an index twice
        {StateJson::array({0, 1, 3}), "blade", 0},  // locked
        {StateJson::array({0, 1, 4}), "blade", 0},  // worn
        {StateJson::array({0, 1, 5}), "blade", 0},  // another grade
        {StateJson::array({0, 1, 6}), "blade", 0},  // another kind
        {StateJson::array({0, 1}), "blade", 0},
        {StateJson::array({0, 1, 2, 5}), "blade", 0},
        {StateJson::array({0, 1, 9}), "blade", 0},
        {StateJson::array({0, 1, 2}), "guard", 0},
        {StateJson::array({0, 1, 2}), "sword", 0},
        {StateJson::array({0, 1, 2}), "blade", 3},
    };
    for (const StateJson& args : refused) EXPECT_FALSE(g.cmd("synthesize_loot", args)) << args.dump();
    // Compares whole pieces, so a refusal that had already removed or altered one before it
    // noticed the bad index would show here.
    EXPECT_EQ(g.c.loot, before);
}

TEST(Synthesis, FusionReplacesThreePiecesWithAnUnseenHigherOne) {
    Game g;
    g.add("blade", 0).gems = std::vector<std::string>{"ruby"};  // grade 0 has no socket: nothing returns
    // The worn guard sits between the blades, so taking out 0, 2 and 3 has to move it from index 1
    // to index 0 without touching it.
    g.add("guard", 2).held = g.id(0);
    g.add("blade", 0);
    g.add("blade", 0);
    g.c.loot[2].engraving = "wisdom";
    g.c.attempt_loot = {g.c.loot[0].uid};
    // Read before the command, because the fusion itself takes the next uid for its result.
    const int64_t next_uid = g.c.next_loot_uid;
    // The indices come unsorted on purpose. Removal has to cope with any order, since erasing a
    // low index first would shift the higher ones.
    ASSERT_TRUE(g.cmd("synthesize_loot", {StateJson::array({3, 0, 2}), "blade", 0}));
    ASSERT_EQ(g.c.loot.size(), 2u);
    EXPECT_EQ(g.c.loot[0].art, "guard");
    const LootItem& fused = g.c.loot[1];
    EXPECT_EQ(fused.uid, std::to_string(next_uid));
    EXPECT_EQ(fused.grad, 1);
    EXPECT_DOUBLE_EQ(fused.bonus, 0.12);
    EXPECT_EQ(fused.affixes.size(), 1u);
    EXPECT_FALSE(fused.seen);
    EXPECT_FALSE(fused.engraving.has_value());
    EXPECT_TRUE(g.c.attempt_loot.empty());  // neither the pieces nor the result are listed
    // The signal carries the number of unseen pieces, here the fused one alone.
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{1});
    EXPECT_TRUE(g.c.gems.empty());
}

TEST(Synthesis, GemsThatWouldOverflowTheStockRefuseTheFusion) {
    Game g;
    for (int i = 0; i < 3; ++i) g.add("ki", 1);
    g.c.loot[0].gems = std::vector<std::string>{"jade"};
    g.c.loot[1].gems = std::vector<std::string>{"jade"};
    // Two jades come back from the sockets: 998 + 2 = 1000 is over the limit of 999 and refuses
    // the whole fusion, while 997 + 2 = 999 just fits. No gem is dropped to make a fusion
    // possible.
    g.c.gems["jade"] = 998;
    EXPECT_FALSE(g.cmd("synthesize_loot", {StateJson::array({0, 1, 2}), "ki", 1}));
    EXPECT_EQ(g.c.loot.size(), 3u);
    g.c.gems["jade"] = 997;
    EXPECT_TRUE(g.cmd("synthesize_loot", {StateJson::array({0, 1, 2}), "ki", 1}));
    EXPECT_EQ(g.c.gems["jade"], 999);
}

TEST(Synthesis, FuseAllOverTheInventoryLeavesTheRemainder) {
    Game g;
    for (int i = 0; i < 7; ++i) g.add("guard", 0);
    // Seven pieces make two groups of three with one left over. The two Fine results are not fused
    // further, as the counts below show, and a second run finds only the one Worn guard and
    // returns 0.
    EXPECT_EQ(g.count_cmd("synthesize_all_loot", {"guard", 0, false}), 2);
    EXPECT_EQ(g.c.synthese_bereit("guard", 0, false), 1);
    EXPECT_EQ(g.c.synthese_bereit("guard", 1, false), 2);
    EXPECT_EQ(g.count_cmd("synthesize_all_loot", {"guard", 0, false}), 0);
    EXPECT_EQ(g.count_cmd("synthesize_all_loot", {"guard", 3, false}), 0);
}

TEST(Synthesis, FuseAllWithTheStashTakesTheInventoryFirstAndFillsFromTheStash) {
    Game g;
    for (int i = 0; i < 23; ++i) g.add("ki", 2);
    g.add("blade", 1);  // a full inventory of 24
    g.stash("guard", 1);
    g.stash("blade", 1);
    g.stash("blade", 1);
    // One blade in the inventory and two in the stash; neither list alone would be enough for a
    // fusion.
    EXPECT_EQ(g.c.synthese_bereit("blade", 1, true), 3);
    const std::string inv_uid = g.c.loot[23].uid;
    EXPECT_EQ(g.count_cmd("synthesize_all_loot", {"blade", 1, true}), 1);
    ASSERT_EQ(g.c.stash.size(), 1u);
    EXPECT_EQ(g.c.stash[0].art, "guard");
    // 24 - 1 + 1: the blade consumed from the inventory frees the slot its result takes, although
    // the inventory was full when the command began.
    ASSERT_EQ(g.c.loot.size(), 24u);
    EXPECT_NE(g.c.loot[23].uid, inv_uid);
    EXPECT_EQ(g.c.loot[23].grad, 2);
    EXPECT_FALSE(g.c.loot[23].seen);  // the inventory had room again
    EXPECT_EQ(g.heard.seen_changed, std::vector<int64_t>{1});
}

TEST(Synthesis, FuseAllWithTheStashPutsResultsInTheStashWhenTheInventoryIsFull) {
    Game g;
    // None of the 24 pieces is a blade, so the fusions free no slot and the results have to go
    // elsewhere.
    for (int i = 0; i < 24; ++i) g.add("ki", 2);
    for (int i = 0; i < 7; ++i) g.stash("blade", 0);
    EXPECT_EQ(g.c._synthetisiere_alle_mit_lager("blade", 0), 2);
    // Seven less six consumed, plus two results. The leftover Worn blade stays at index 0 and the
    // results are appended behind it.
    ASSERT_EQ(g.c.stash.size(), 3u);
    EXPECT_EQ(g.c.stash[1].grad, 1);
    // A result placed in the stash is marked seen, so the unseen count does not change and no
    // signal follows.
    EXPECT_TRUE(g.c.stash[2].seen);
    EXPECT_TRUE(g.heard.seen_changed.empty());
    EXPECT_EQ(g.c._synthetisiere_alle_mit_lager("blade", 3), 0);
    EXPECT_EQ(g.c._synthetisiere_alle_mit_lager("sword", 0), 0);
}

TEST(Synthesis, AFusedPieceWithoutAGradeBonusKeepsTheLoadingFallback) {
    // A grade entry without "bonus": drops, fusion and loading all give 0.06,
    // so the fused piece's bonus does not change across a save and reload.
    Game g;
    Json grades = Json::array({{{"name", "Worn"}, {"weight", 1.0}}, {{"name", "Fine"}, {"weight", 1.0}}});
    g.patch_inventory({{"grades", grades}});
    for (int i = 0; i < 3; ++i) g.add("blade", 0);
    EXPECT_DOUBLE_EQ(g.c.synthese_angebot(0)->bonus, 0.06);
    ASSERT_TRUE(g.cmd("synthesize_loot", {StateJson::array({0, 1, 2}), "blade", 0}));
    ASSERT_EQ(g.c.loot.size(), 1u);
    EXPECT_DOUBLE_EQ(g.c.loot[0].bonus, 0.06);

    // Moves the fused blade to the stash, so that the save further down holds one fused piece in
    // each list and both loading paths are checked. It also leaves the inventory empty for the
    // next fusion.
    ASSERT_TRUE(g.cmd("store_loot", {0, g.c.loot[0].uid}));

    // Fuse-all over inventory and stash, the result left in the inventory.
    for (int i = 0; i < 3; ++i) g.stash("ki", 0);
    ASSERT_EQ(g.count_cmd("synthesize_all_loot", {"ki", 0, true}), 1);
    ASSERT_EQ(g.c.loot.size(), 1u);
    EXPECT_DOUBLE_EQ(g.c.loot[0].bonus, 0.06);

    // Saved and loaded into another game over the same data: unchanged, and
    // the game goes on to the same state as the one that was never saved.
    Game other;
    // The second game needs the same patched grades before it loads; with the default data the
    // fallback of 0.06 would not be put to the test.
    other.patch_inventory({{"grades", grades}});
    ASSERT_TRUE(other.c.from_save(g.c.to_save()));
    ASSERT_EQ(other.c.stash.size(), 1u);
    EXPECT_DOUBLE_EQ(other.c.stash[0].bonus, 0.06);
    EXPECT_EQ(other.c.stash[0].uid, g.c.stash[0].uid);
    ASSERT_EQ(other.c.loot.size(), 1u);
    EXPECT_DOUBLE_EQ(other.c.loot[0].bonus, 0.06);
    EXPECT_EQ(other.c.loot[0], g.c.loot[0]);
    ASSERT_TRUE(g.cmd("equip_loot", {0, g.id(0)}));
    ASSERT_TRUE(other.cmd("equip_loot", {0, other.id(0)}));
    EXPECT_DOUBLE_EQ(other.c.hero_ki_rate(other.hero(0)), g.c.hero_ki_rate(g.hero(0)));
}

TEST(Synthesis, FacadeAddsGemsFullAndSignalsOnlyRealFusions) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    int changed = 0;
    sim->loot_changed.connect([&] { ++changed; });
    // The pieces go straight into the core, past the facade, so they raise no loot_changed and the
    // counter stays at 0 until a real fusion.
    for (int i = 0; i < 3; ++i) {
        LootItem p;
        p.uid = c._allocate_loot_uid();
        p.art = "guard";
        p.grad = 1;
        p.gems = std::vector<std::string>{"pearl"};
        c.loot.push_back(p);
    }
    // One pearl from each of the three pieces makes 997 + 3 = 1000, one over the limit. The offer
    // still exists but reports gems_full, and fuse-all returns 0 without a signal.
    c.gems["pearl"] = 997;
    ASSERT_TRUE(sim->synthesis_offer(0).has_value());
    EXPECT_EQ(sim->synthesis_offer(0)->gems_full, true);
    EXPECT_FALSE(sim->synthesis_offer(7).has_value());
    EXPECT_EQ(sim->synthesize_all_loot("guard", 1), 0);
    EXPECT_EQ(changed, 0);
    c.gems["pearl"] = 0;
    EXPECT_EQ(sim->synthesis_offer(0)->gems_full, false);
    EXPECT_TRUE(sim->synthesize_loot({0, 1, 2}, "guard", 1));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(c.gems["pearl"], 3);
    // The fused guard is now grade 2 and counts as the one piece ready at that grade.
    EXPECT_EQ(sim->synthesis_ready_count("guard", 2, true), 1);
}

}  // namespace
}  // namespace qv::sim
