// Conversion, engravings and inscriptions: prices and reasons, and the
// bonuses that reach kill gold, experience, critical hits and salvage.
#include <gtest/gtest.h>

#include "sim/core_door.h"
#include "loot_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

// The expected values are those of applying the upper bound first and the lower bound last. With
// lo 0.0 and hi -0.5, 0.1 is first cut to -0.5 and then raised to 0.0. std::clamp is undefined for
// such bounds, and the bonus tests further down do get them from the data.
TEST(LootClamp, TheLowerBoundWinsWhenBoundsAreReversed) {
    EXPECT_EQ(clamp_low_wins(0.3, 0.0, 0.25), 0.25);
    EXPECT_EQ(clamp_low_wins(-0.3, 0.0, 0.25), 0.0);
    EXPECT_EQ(clamp_low_wins(0.1, 0.0, 0.25), 0.1);
    EXPECT_EQ(clamp_low_wins(0.1, 0.0, -0.5), 0.0);   // reversed: lo
    EXPECT_EQ(clamp_low_wins(-1.0, 0.0, -0.5), 0.0);
    // NaN compares false with every number, so a clamp built from plain comparisons could hand it
    // through; here it has to land on the lower bound.
    EXPECT_EQ(clamp_low_wins(std::nan(""), 0.0, 1.0), 0.0);
    EXPECT_EQ(clamp_low_wins(int64_t{5}, int64_t{1}, int64_t{999}), 5);
    EXPECT_EQ(clamp_low_wins(int64_t{5000}, int64_t{1}, int64_t{999}), 999);
    EXPECT_EQ(clamp_low_wins(int64_t{5}, int64_t{10}, int64_t{2}), 10);
}

// ---- Conversion ------------------------------------------------------------------------------------

TEST(LootConvert, AMasterBladeBecomesAGuardForNineTamahagane) {
    Game g;
    LootItem& p = g.add("blade", 2);
    p.affixes = {{"keen", 0.06}};
    p.gems = std::vector<std::string>{"ruby"};
    p.engraving = "wisdom";
    const std::string uid = p.uid;
    g.c.tamahagane = 10;
    // Seeded above zero to show that the payment also lowers this counter, and that it ends at 0
    // instead of 4 - 9 = -5.
    g.c.attempt_tamahagane = 4;
    EXPECT_EQ(g.c.wandel_kosten(0), 9);
    // Index 1 is past the end of the list. The price query answers 0 there, so a price of 0 does
    // not mean that the conversion is free; wandel_grund tells whether it is possible.
    EXPECT_EQ(g.c.wandel_kosten(1), 0);
    ASSERT_TRUE(g.cmd("convert_loot", {0, uid, "guard"}));
    const LootItem& q = g.c.loot[0];
    EXPECT_EQ(q.art, "guard");
    EXPECT_EQ(q.grad, 2);
    EXPECT_EQ(q.affixes, (std::vector<Affix>{{"keen", 0.06}}));
    EXPECT_EQ(q.gems, std::vector<std::string>{"ruby"});
    EXPECT_EQ(q.engraving, "wisdom");
    EXPECT_EQ(g.c.tamahagane, 1);
    EXPECT_EQ(g.c.attempt_tamahagane, 0);
    // The format text is kept apart from its arguments, which name the grade, the kind before and
    // the kind after the conversion.
    EXPECT_EQ(g.c.chronicle.back().text, "Converted %s %s to %s");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Master", "Blade", "Guard"}));
}

TEST(LootConvert, ReasonsInTheirOrder) {
    Game g;
    g.add("ki", 0);
    g.add("ki", 0).held = g.id(0);
    g.c.loot[1].locked = true;
    g.add("ki", 0).locked = true;
    EXPECT_EQ(g.c.wandel_grund(5, "blade"), "invalid item");
    EXPECT_EQ(g.c.wandel_grund(0, "sword"), "unknown type");
    EXPECT_EQ(g.c.wandel_grund(0, "ki"), "same type");
    EXPECT_EQ(g.c.wandel_grund(1, "blade"), "assigned");  // worn and locked
    EXPECT_EQ(g.c.wandel_grund(2, "blade"), "protected");
    EXPECT_EQ(g.c.wandel_grund(0, "blade"), "not enough tamahagane");
    g.c.tamahagane = 3;
    EXPECT_EQ(g.c.wandel_grund(0, "blade"), "");
    // Index 0 is convertible now, so the foreign uid alone causes this refusal, and the unchanged
    // 3 shows that nothing was paid.
    EXPECT_FALSE(g.cmd("convert_loot", {0, g.c.loot[2].uid, "blade"}));  // another uid
    EXPECT_EQ(g.c.tamahagane, 3);
}

// ---- Engravings -------------------------------------------------------------------------------------

TEST(LootEngrave, PricePerGradeReplacementAndReasons) {
    Game g;
    g.add("blade", 2);
    const std::string uid = g.c.loot[0].uid;
    g.c.tamahagane = 100;
    EXPECT_EQ(g.c.gravur_kosten(0, "prosperity"), 6);  // shards 2 × 3
    EXPECT_EQ(g.c.gravur_kosten(0, "nothing"), 0);
    EXPECT_EQ(g.c.gravur_grund(0, "nothing"), "unknown engraving");
    ASSERT_TRUE(g.cmd("engrave_loot", {0, uid, "prosperity"}));
    EXPECT_EQ(g.c.tamahagane, 94);
    EXPECT_EQ(g.c.gravur_grund(0, "prosperity"), "same engraving");
    EXPECT_FALSE(g.cmd("engrave_loot", {0, uid, "prosperity"}));
    ASSERT_TRUE(g.cmd("engrave_loot", {0, uid, "fortune"}));
    // Fortune costs 94 - 79 = 15, which is 5 shards × 3 for grade 2; the 6 paid for prosperity are
    // not credited.
    EXPECT_EQ(g.c.tamahagane, 79);  // the full price again
    EXPECT_EQ(g.c.loot[0].engraving, "fortune");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Master", "Blade"}));
    g.c.tamahagane = 0;
    EXPECT_EQ(g.c.gravur_grund(0, "wisdom"), "not enough tamahagane");
    EXPECT_EQ(g.c.gravur_grund(4, "wisdom"), "invalid item");
}

// Writes the wearer straight into the piece, past the checks of equip_loot. The reference points
// into the loot vector: use it at once, because adding the next piece may move the elements.
LootItem& wear(Game& g, const std::string& kind, int64_t grade, const std::string& hero) {
    LootItem& p = g.add(kind, grade);
    p.held = hero;
    return p;
}

TEST(LootEngrave, ThePartyGoldBonusIsCapped) {
    Game g;  // three party heroes with a 0.1 gold engraving each
    for (std::size_t slot = 0; slot < 3; ++slot) wear(g, "blade", 0, g.id(slot)).engraving = "fortune";
    EXPECT_DOUBLE_EQ(g.c._gravur_bonus("gold_mult"), 0.25);
    // A cap the data gives below zero: the lower bound wins.
    g.patch_inventory({{"engraving_bonus_cap", -0.1}});
    EXPECT_EQ(g.c._gravur_bonus("gold_mult"), 0.0);
}

TEST(LootEngrave, BenchEngravingsCountOnlyForTheirOwnHero) {
    Game g;
    const std::string benched = g.bench(2);
    wear(g, "blade", 0, g.id(0)).engraving = "fortune";
    wear(g, "blade", 0, g.id(1)).engraving = "prosperity";
    wear(g, "blade", 0, benched).engraving = "fortune";
    wear(g, "guard", 0, benched).engraving = "enlightenment";
    wear(g, "ki", 0, "").engraving = "wisdom";  // nobody wears it
    // Fortune on hero 0 gives 0.1 and prosperity on hero 1 gives 0.05. The benched hero's own
    // fortune is left out, otherwise the sum would be 0.25.
    EXPECT_NEAR(g.c._gravur_bonus("gold_mult"), 0.15, 1e-12);
    // The result for a bench hero mixes two scopes: gold is the party's sum, while experience
    // comes from that hero's own pieces.
    const EngravingBonuses b = g.c.hero_engraving_bonuses(benched);
    EXPECT_NEAR(b.gold_mult, 0.15, 1e-12);  // always the party's
    EXPECT_DOUBLE_EQ(b.xp_mult, 0.15);
    EXPECT_EQ(g.c._gravur_bonus("xp_mult", g.id(0)), 0.0);
    // An engraving the catalogue no longer holds gives nothing.
    g.patch_inventory({{"engravings", {{"fortune", nullptr}}}});
    EXPECT_NEAR(g.c._gravur_bonus("gold_mult"), 0.05, 1e-12);
    EXPECT_EQ(g.c.gravur_von(g.c.loot[0]), "");
}

TEST(LootEngrave, KillsPayTheGoldAndExperienceBonusesWithTheirRemainders) {
    Game g;
    ASSERT_FALSE(g.c.foes.empty());
    FoeRecord& foe = g.c.foes[0];
    // Writes through foe come before the push_back below: the copy then has the same values, and
    // push_back may move the vector and leave foe dangling.
    foe.is_boss = foe.is_midboss = false;
    foe.gold = 100;
    foe.xp = 10;
    if (g.c.foes.size() == 1) g.c.foes.push_back(foe);  // the kill must not clear the encounter
    g.c._reinforcements_done = true;
    wear(g, "blade", 0, g.id(0)).engraving = "fortune";        // party gold +0.1
    wear(g, "guard", 0, g.id(1)).engraving = "enlightenment";  // this hero's experience +0.15
    const int64_t gold = g.c.gold;
    const int64_t xp0 = g.hero(0).xp, xp1 = g.hero(1).xp, xp2 = g.hero(2).xp;
    g.c._kill_foe(0);
    EXPECT_EQ(g.c.gold, gold + 110);
    EXPECT_NEAR(g.c._gold_rest, 0.0, 1e-9);
    EXPECT_EQ(g.hero(0).xp, xp0 + 10);
    EXPECT_EQ(g.hero(1).xp, xp1 + 11);  // 1.5 extra: 1 paid, 0.5 carried
    EXPECT_EQ(g.hero(2).xp, xp2 + 10);
    // The remainder is kept under the hero's id, apart from the party's single _gold_rest, because
    // the experience bonus differs from hero to hero.
    EXPECT_NEAR(g.c._xp_rest[g.id(1)], 0.5, 1e-12);
}

// ---- Inscriptions -----------------------------------------------------------------------------------

TEST(LootInscribe, OnlyAncientPiecesAtTheEntrysPrice) {
    Game g;
    g.add("ki", 2);
    g.add("ki", 3);
    const std::string uid = g.c.loot[1].uid;
    // 11 covers the 10 of hawk_eye but not thunder_seal, so one stock serves both the refusal and
    // the success.
    g.c.tamahagane = 11;
    EXPECT_EQ(g.c.inschrift_grund(0, "hawk_eye"), "not ancient");
    EXPECT_EQ(g.c.inschrift_grund(2, "hawk_eye"), "invalid item");
    EXPECT_EQ(g.c.inschrift_grund(1, "nothing"), "unknown inscription");
    EXPECT_EQ(g.c.inschrift_kosten(1, "hawk_eye"), 10);
    EXPECT_EQ(g.c.inschrift_kosten(0, "hawk_eye"), 10);  // whatever the grade
    EXPECT_EQ(g.c.inschrift_grund(1, "thunder_seal"), "not enough tamahagane");
    ASSERT_TRUE(g.cmd("inscribe_loot", {1, uid, "hawk_eye"}));
    EXPECT_EQ(g.c.tamahagane, 1);
    EXPECT_EQ(g.c.loot[1].inscription, "hawk_eye");
    // Only 1 Tamahagane is left, less than the price of 10, so this answer also shows that the
    // check for the same inscription comes before the price check.
    EXPECT_EQ(g.c.inschrift_grund(1, "hawk_eye"), "same inscription");
    EXPECT_EQ(g.c.chronicle.back().text, "Inscribed %s %s");
    EXPECT_EQ(g.c.chronicle.back().args, StateJson::array({"Ancient", "Ki"}));
    EXPECT_FALSE(g.cmd("inscribe_loot", {0, g.c.loot[0].uid, "hawk_eye"}));
}

// The values of matching pieces are summed, and the cap is taken from whichever of them stands
// last in the loot list. The order of the list therefore affects the result, which the swap below
// makes visible.
TEST(LootInscribe, CritBonusTakesTheCapOfTheLastMatchingPiece) {
    Game g;
    g.patch_inventory({{"inscriptions",
                        {{"eye_a", {{"stat", "crit_add"}, {"value", 0.03}, {"cap", 0.05}, {"shards", 1}}},
                         {"eye_b", {{"stat", "crit_add"}, {"value", 0.03}, {"cap", 0.08}, {"shards", 1}}}}}});
    const std::string hero = g.id(0);
    const double bare = g.c.crit_chance(&g.hero(0));
    wear(g, "blade", 3, hero).inscription = "eye_a";
    wear(g, "guard", 3, hero).inscription = "eye_b";
    // 0.03 + 0.03 = 0.06 stays below 0.08, the cap of eye_b, which is last.
    EXPECT_NEAR(g.c._inschrift_bonus("crit_add", hero), 0.06, 1e-12);
    EXPECT_NEAR(g.c.crit_chance(&g.hero(0)) - bare, 0.06, 1e-12);
    std::swap(g.c.loot[0], g.c.loot[1]);
    // After the swap eye_a is last, and its cap of 0.05 cuts the same 0.06.
    EXPECT_NEAR(g.c._inschrift_bonus("crit_add", hero), 0.05, 1e-12);
    EXPECT_EQ(g.c._inschrift_bonus("crit_add", g.id(1)), 0.0);
    EXPECT_NEAR(g.c._inschrift_bonus("crit_add"), 0.05, 1e-12);  // the party's

    // Not ancient any more, or dropped from the catalogue: no bonus.
    g.c.loot[0].grad = 2;
    // Since the swap, index 0 is the guard with eye_b. At grade 2 it drops out, which leaves the
    // 0.03 of eye_a.
    EXPECT_NEAR(g.c._inschrift_bonus("crit_add", hero), 0.03, 1e-12);
    g.patch_inventory({{"inscriptions", {{"eye_a", nullptr}}}});
    EXPECT_EQ(g.c._inschrift_bonus("crit_add", hero), 0.0);
    EXPECT_EQ(g.c.inschrift_von(g.c.loot[1]), "");
    // A cap below zero: the lower bound wins.
    g.c.loot[0].grad = 3;
    g.patch_inventory({{"inscriptions", {{"eye_b", {{"cap", -0.2}}}}}});
    EXPECT_EQ(g.c._inschrift_bonus("crit_add", hero), 0.0);
}

TEST(LootInscribe, PowerInscriptionsStrengthenThePowerStrike) {
    Game g;
    const std::string hero = g.id(0);
    wear(g, "blade", 3, hero).inscription = "thunder_seal";
    EXPECT_DOUBLE_EQ(g.c._inschrift_bonus("power_mult", hero), 0.15);
    wear(g, "guard", 3, hero).inscription = "thunder_seal";
    wear(g, "ki", 3, hero).inscription = "thunder_seal";
    EXPECT_DOUBLE_EQ(g.c._inschrift_bonus("power_mult", hero), 0.3);  // 0.45 capped
}

TEST(LootCatalogues, FacadeCataloguesAndPrices) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    // Writes to the running core behind the facade, without a command, so that the catalogue
    // prices are read in a known league.
    qv::sim::CoreDoor::live(*sim).league = 1;
    const StateJson gems = sim->gem_catalog();
    EXPECT_EQ(gems["ruby"], (StateJson{{"stat", "damage_mult"}, {"value", 0.04}, {"cost", 1600}}));
    EXPECT_EQ(gems.size(), 4u);
    EXPECT_EQ(sim->engraving_catalog()["wisdom"], (StateJson{{"stat", "xp_mult"}, {"value", 0.08}, {"shards", 2}}));
    const StateJson inscriptions = sim->inscription_catalog();
    EXPECT_EQ(inscriptions.size(), 3u);  // "min_grade" is no entry
    EXPECT_EQ(inscriptions["hawk_eye"]["cap"], 0.08);
    EXPECT_EQ(sim->stash_capacity(), 72);
    EXPECT_EQ(sim->inventory_capacity(), 24);
}

}  // namespace
}  // namespace qv::sim
