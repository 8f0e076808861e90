// Equipping and unequipping, the equip preview, equipment sets, and the
// inventory view's wearer names and upgrade hint.
#include <gtest/gtest.h>

#include "sim/core_door.h"
#include "loot_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

TEST(LootEquip, ANewBladeReplacesTheOldOneAndTheStatsSeeIt) {
    Game g;
    const std::string hero = g.id(0);
    const double bare = g.c.hero_damage(g.hero(0));
    g.add("blade", 0);
    g.add("blade", 3);
    g.add("guard", 1);
    ASSERT_TRUE(g.cmd("equip_loot", {0, hero}));
    // The grade's bonus multiplies the bare damage: 0.06 for Worn here, 0.32 for Ancient below.
    // After the swap the 1.06 must be gone, not multiplied in with the 1.32.
    EXPECT_DOUBLE_EQ(g.c.hero_damage(g.hero(0)), bare * 1.06);
    ASSERT_TRUE(g.cmd("equip_loot", {2, hero}));
    ASSERT_TRUE(g.cmd("equip_loot", {1, hero}));
    EXPECT_EQ(g.c.loot[0].held, "");
    EXPECT_EQ(g.c.loot[1].held, hero);
    EXPECT_EQ(g.c.loot[2].held, hero);
    EXPECT_EQ(g.c._getragene_arten(hero), (std::vector<std::string>{"blade", "guard"}));
    EXPECT_DOUBLE_EQ(g.c.hero_damage(g.hero(0)), bare * 1.32);
    // Two pieces are worn, so this is no count: loot_worn holds the index of the piece put on
    // last, here 1.
    EXPECT_EQ(g.c.loot_worn, 1);

    ASSERT_TRUE(g.cmd("unequip_loot", {1}));
    EXPECT_DOUBLE_EQ(g.c.hero_damage(g.hero(0)), bare);
    EXPECT_FALSE(g.cmd("unequip_loot", {1}));  // nobody wears it now
    EXPECT_FALSE(g.cmd("unequip_loot", {7}));
}

TEST(LootEquip, ReasonsInTheirOrder) {
    Game g;
    const std::string bench = g.bench(2);
    g.add("blade", 0).held = g.id(0);
    g.add("sword", 0);
    g.add("ki", 0);
    EXPECT_EQ(g.c._equip_grund(5, g.id(0)), "invalid item");
    // A kind the rules do not know is refused with the same reason as an index past the list.
    EXPECT_EQ(g.c._equip_grund(1, g.id(0)), "invalid item");
    EXPECT_EQ(g.c._equip_grund(0, g.id(0)), "already worn");
    EXPECT_EQ(g.c._equip_grund(0, g.id(1)), "worn by another hero");
    EXPECT_EQ(g.c._equip_grund(2, "nobody"), "hero unavailable");
    EXPECT_EQ(g.c._equip_grund(2, bench), "");
    EXPECT_FALSE(g.cmd("equip_loot", {0, g.id(1)}));
    EXPECT_EQ(g.c.loot[0].held, g.id(0));  // never moved directly
    EXPECT_TRUE(g.cmd("equip_loot", {2, bench}));
    EXPECT_EQ(g.c.loot_worn, 2);
    // A hero that is benched but no longer unlocked is unavailable.
    std::erase(g.c.unlocked, bench);
    // An unworn guard at index 3, a kind the bench hero does not have on, so that the hero is the
    // only possible reason.
    g.add("guard", 0);
    EXPECT_EQ(g.c._equip_grund(3, bench), "hero unavailable");
}

TEST(LootEquip, EquippingClampsHealthToTheNewMaximum) {
    Game g;
    g.add("guard", 3);
    ASSERT_TRUE(g.cmd("equip_loot", {0, g.id(0)}));
    // Fills health to the maximum that counts the guard. Once the guard is off, health left at
    // that value could exceed the new maximum, so unequip_loot has to cut it.
    g.c.party[0].hp = g.c.hero_hp_max(g.hero(0));
    ASSERT_TRUE(g.cmd("unequip_loot", {0}));
    EXPECT_DOUBLE_EQ(g.c.party[0].hp, g.c.hero_hp_max(g.hero(0)));
}

TEST(LootEquip, PreviewShowsTheOwnStatAndWhatIsTakenOff) {
    Game g;
    const std::string hero = g.id(0);
    g.add("ki", 0).held = hero;
    g.add("ki", 3);
    g.c.loot[1].affixes = {{"keen", 0.08}};  // an affix that also moves damage
    const EquipPreview p = g.c.equip_preview(1, hero);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.grund, "");
    // verliert names the worn piece that would come off. Display text calls the kind ki Charm,
    // while the chronicle argument for it is Ki.
    EXPECT_EQ(p.verliert, "Worn Charm");
    ASSERT_EQ(p.vorher.count("ki_rate"), 1u);
    // The ratio cancels the hero's base value and leaves 1.32 / 1.06, about 1.245, for the
    // exchange of grades.
    EXPECT_NEAR(p.nachher.at("ki_rate") / p.vorher.at("ki_rate"), 1.32 / 1.06, 1e-12);
    ASSERT_EQ(p.nachher.count("damage"), 1u);
    EXPECT_NEAR(p.nachher.at("damage"), p.vorher.at("damage") * 1.08, 1e-9 * p.vorher.at("damage"));
    EXPECT_EQ(p.vorher.count("hp_max"), 0u);  // unchanged: left out
    EXPECT_EQ(g.c.loot[1].held, "");          // a preview changes nothing

    const EquipPreview refused = g.c.equip_preview(0, hero);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.grund, "already worn");
    // vorher stays empty on a refusal, so callers must test ok before they use at(), which throws
    // for a missing key.
    EXPECT_TRUE(refused.vorher.empty());
}

// ---- Sets ----------------------------------------------------------------------------------------

TEST(LootSets, ASavedGuardOnlySetTakesOffWhatWasPutOnSince) {
    Game g;
    const std::string hero = g.id(0);
    g.add("guard", 1);
    ASSERT_TRUE(g.cmd("equip_loot", {0, hero}));
    ASSERT_TRUE(g.cmd("save_equipment_set", {hero, 1}));
    // A set maps the kind to a uid, not to an index, so it still finds its pieces after others
    // were sold or moved.
    EXPECT_EQ(g.c.equipment_sets[hero]["1"], (std::map<std::string, std::string>{{"guard", g.c.loot[0].uid}}));

    g.add("blade", 0);
    g.add("ki", 0);
    ASSERT_TRUE(g.cmd("unequip_loot", {0}));
    ASSERT_TRUE(g.cmd("equip_loot", {1, hero}));
    ASSERT_TRUE(g.cmd("equip_loot", {2, hero}));

    const EquipmentSetOffer offer = g.c.equipment_set_offer(hero, 1);
    EXPECT_TRUE(offer.ok);
    EXPECT_EQ(offer.reason, "Ready. Empty saved slots will be unequipped.");
    // The offer lists only the pieces to put on, here the guard at index 0. Blade and ki have no
    // saved uid, so applying the set takes them off.
    EXPECT_EQ(offer.indices, std::vector<int64_t>{0});
    ASSERT_TRUE(g.cmd("apply_equipment_set", {hero, 1}));
    EXPECT_EQ(g.c._getragene_arten(hero), std::vector<std::string>{"guard"});
    EXPECT_EQ(g.c.loot[1].held, "");
    EXPECT_EQ(g.c.loot[2].held, "");
}

TEST(LootSets, OfferNamesWhatStandsInTheWay) {
    Game g;
    const std::string hero = g.id(0);
    EXPECT_EQ(g.c.equipment_set_offer(hero, 0).reason, "Empty set slot.");
    // Slots 0 to 2 exist; a slot past them gets the same answer as an unsaved one.
    EXPECT_EQ(g.c.equipment_set_offer(hero, 3).reason, "Empty set slot.");

    g.add("blade", 0).held = hero;
    g.add("ki", 1).held = hero;
    ASSERT_TRUE(g.c.save_equipment_set(hero, 0));
    // The blade goes to the stash: the set misses it.
    g.c.loot[0].held = "";
    // Storing closes the gap in the list, so the ki piece moves from index 1 to 0.
    ASSERT_TRUE(g.cmd("store_loot", {0, g.c.loot[0].uid}));
    EquipmentSetOffer offer = g.c.equipment_set_offer(hero, 0);
    EXPECT_FALSE(offer.ok);
    // saved and ok are separate: the set is still stored, with both pieces listed, although it
    // cannot be applied.
    EXPECT_TRUE(offer.saved);
    EXPECT_EQ(offer.reason, "Missing Blade. It may have been sold or consumed.");
    EXPECT_EQ(offer.pieces.size(), 2u);
    EXPECT_FALSE(g.cmd("apply_equipment_set", {hero, 0}));

    // Back from the stash (at the end of the list), the set applies again.
    ASSERT_TRUE(g.cmd("take_from_stash", {0, g.c.stash[0].uid}));
    offer = g.c.equipment_set_offer(hero, 0);
    EXPECT_TRUE(offer.ok);
    EXPECT_EQ(offer.indices, (std::vector<int64_t>{1, 0}));  // blade, then ki
    g.c.loot[1].held = g.id(1);
    EXPECT_EQ(g.c.equipment_set_offer(hero, 0).reason, "Blade is assigned to another fighter.");
    g.c.loot[1].held = "";
    g.c.loot[0].held = g.id(1);
    EXPECT_EQ(g.c.equipment_set_offer(hero, 0).reason, "Charm is assigned to another fighter.");

    // The hero left the game.
    g.c.party.erase(g.c.party.begin());
    // The ki piece is still held by another hero from the step above, so the missing hero is
    // reported before any trouble with the pieces.
    EXPECT_EQ(g.c.equipment_set_offer(hero, 0).reason, "Fighter unavailable.");
}

TEST(LootSets, SaveRefusesBrokenWearAndClearReportsWhatWasThere) {
    Game g;
    const std::string hero = g.bench(1);  // bench heroes have sets too
    EXPECT_TRUE(g.cmd("save_equipment_set", {hero, 2}));  // wearing nothing: an empty set
    EXPECT_TRUE(g.c.equipment_sets[hero]["2"].empty());
    EXPECT_FALSE(g.cmd("save_equipment_set", {hero, 3}));
    EXPECT_FALSE(g.cmd("save_equipment_set", {"nobody", 0}));
    g.add("blade", 0).held = hero;
    g.add("blade", 1).held = hero;  // two of one kind (an old image)
    // A set has room for one uid per kind, so two blades cannot be stored. The refusal must leave
    // the earlier empty set in place.
    EXPECT_FALSE(g.cmd("save_equipment_set", {hero, 2}));
    EXPECT_TRUE(g.c.equipment_sets[hero]["2"].empty());  // unchanged

    EXPECT_TRUE(g.cmd("clear_equipment_set", {hero, 2}));
    EXPECT_FALSE(g.cmd("clear_equipment_set", {hero, 2}));
    EXPECT_FALSE(g.cmd("clear_equipment_set", {hero, -1}));
    // With its last set gone, the hero's own entry is removed too. count is used here because
    // operator[] would create the entry it asks for.
    EXPECT_EQ(g.c.equipment_sets.count(hero), 0u);
}

// ---- Inventory view ------------------------------------------------------------------------------------

TEST(LootView, WearerNamesAndTheUpgradeHint) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    HeroRecord benched = c.party[2];
    c.party.pop_back();
    c.bench[benched.hero_id] = benched;

    auto piece = [&](const std::string& kind, double bonus, const std::string& held) {
        LootItem p;
        p.uid = c._allocate_loot_uid();
        p.art = kind;
        p.grad = 1;
        p.bonus = bonus;
        p.held = held;
        c.loot.push_back(p);
    };
    piece("blade", 0.08, c.party[0].hero_id);
    piece("blade", 0.10, "");
    piece("guard", 0.12, benched.hero_id);
    piece("guard", 0.01, "");
    const std::vector<LootView> v = sim->loot();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].traeger, c.party[0].name);
    EXPECT_EQ(v[2].traeger, benched.name);
    EXPECT_EQ(v[1].index, 1);
    EXPECT_EQ(v[1].name, "Fine");
    EXPECT_EQ(v[1].wert, 80);
    EXPECT_TRUE(v[1].besser);   // better than the 0.08 blade, nothing lost
    EXPECT_FALSE(v[0].besser);  // worn
    EXPECT_FALSE(v[2].besser);  // worn (by a bench hero)
    EXPECT_TRUE(v[3].besser);   // the second hero wears no guard: anything beats 0
    EXPECT_TRUE(v[1].bound);
    EXPECT_FALSE(v[1].tradable);

    // A loss in another stat on the first hero moves the hint on to the next.
    c.loot[0].affixes = {{"keen", 0.02}};
    c.loot[1].affixes.clear();
    const std::vector<LootView> w = sim->loot();
    // For the first hero the swap gains 0.02 in the blade's bonus but loses the 0.02 of keen, so
    // it is no upgrade there.
    EXPECT_TRUE(w[1].besser);  // the second hero wears no blade
    c.party.pop_back();        // now only the first hero is active
    // The benched hero wears no blade either, yet the hint is off: only the active party is asked.
    EXPECT_FALSE(sim->loot()[1].besser);
}

}  // namespace
}  // namespace qv::sim
