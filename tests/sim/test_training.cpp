// Training cards and fighter upgrades: what a card or a rank adds, the level
// gate of higher card ranks, upgrade prices and their cap, the health
// upgrade's effect on current health, and data whose factors would break the
// stat formulas.
#include <gtest/gtest.h>

#include "sim/core_door.h"
#include "economy_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using econtest::Game;

// One hero is carried through the whole test, so each block relies on the level, cards and ranks
// the block before it left behind.
TEST(TrainingCards, EachRankAddsItsShareAndHigherRanksWaitForTheTierLevel) {
    Game g;
    SimCore& c = g.c();
    HeroRecord& aki = c.party[0];
    aki.level = 5;
    aki.cards = 2;
    aki.hp = c.hero_hp_max(aki);

    // The gate's fields run open, reason, rank, needed level, tier id and tier name. With no blade
    // card taken yet, the gate describes rank 1, which needs only level 1.
    const TrainingGate first = c.training_gate("aki", "blade");
    EXPECT_EQ(first, (TrainingGate{true, "", 1, 1, "t1", "Novice"}));
    const double damage = c.hero_damage(aki);
    // The preview is read before any card is spent. Its promised factor of 1.08 is checked again
    // on the real damage after the card is taken, so the two calculations cannot drift apart.
    const std::optional<TrainingPreview> preview = c.hero_training_preview("aki", "blade");
    ASSERT_TRUE(preview);
    EXPECT_DOUBLE_EQ(preview->before, damage);
    EXPECT_NEAR(preview->after, damage * 1.08, 1e-9);
    EXPECT_TRUE(preview->available);
    EXPECT_FALSE(preview->blocked);

    // This goes through the named input with JSON arguments, while later blocks call train_hero
    // and take_card directly. The input's result is optional and has to be unwrapped before the
    // bool inside it can be read.
    ASSERT_TRUE(c.apply_input("take_card", {0, "blade"})->get<bool>());
    EXPECT_EQ(aki.card_blade, 1);
    EXPECT_EQ(aki.cards, 1);
    EXPECT_EQ(c.cards_taken, 1);
    EXPECT_NEAR(c.hero_damage(aki), damage * 1.08, 1e-9);

    // Rank 2 belongs to the tier that opens at level 10.
    const TrainingGate second = c.training_gate("aki", "blade");
    EXPECT_EQ(second, (TrainingGate{false, "level", 2, 10, "t2", "Adept"}));
    // One card is still in hand, and the preview stays available while the level gate blocks it. A
    // caller has to look at both flags.
    EXPECT_TRUE(c.training_preview(0, "blade")->blocked);
    EXPECT_TRUE(c.training_preview(0, "blade")->available);
    EXPECT_FALSE(c.apply_input("take_card", {0, "blade"})->get<bool>());
    EXPECT_EQ(aki.cards, 1);

    // A guard card raises the maximum, not the current health.
    const double hp = aki.hp;
    // Both values must be read before the guard card is taken, because the maximum is recalculated
    // from the card ranks. That card is also aki's last one, which is why the ki gate then answers
    // "no point".
    const double hp_max = c.hero_hp_max(aki);
    ASSERT_TRUE(c.train_hero("aki", "guard"));
    EXPECT_NEAR(c.hero_hp_max(aki), hp_max * 1.08, 1e-9);
    EXPECT_EQ(aki.hp, hp);
    EXPECT_EQ(c.training_gate("aki", "ki").reason, "no point");

    // Level 10 opens rank 2, and the card has to be handed out again because guard used the last
    // one. The total of 3 counts blade, guard and blade; the refused attempt at level 5 added
    // nothing.
    aki.level = 10;
    aki.cards = 1;
    EXPECT_TRUE(c.take_card(0, "blade"));
    EXPECT_EQ(aki.card_blade, 2);
    EXPECT_EQ(c.cards_taken, 3);
}

// Both heroes hold a card, so no refusal here can be explained by a lack of cards.
TEST(TrainingCards, RefusalsSpendNothing) {
    Game g;
    SimCore& c = g.c();
    c.party[0].cards = 1;
    c.bench["chiyo"] = fighttest::hero("chiyo", "klinge");
    c.bench["chiyo"].cards = 1;

    EXPECT_EQ(c.training_gate("aki", "fire").reason, "unknown kind");
    EXPECT_EQ(c.training_gate("nobody", "blade").reason, "unknown hero");
    EXPECT_FALSE(c.training_gate("nobody", "blade").tier.has_value());
    EXPECT_FALSE(c.take_card(0, "fire"));
    // Slots 2 and -1 lie outside the party on either side and must be refused, not used as an
    // index.
    EXPECT_FALSE(c.take_card(2, "blade"));
    EXPECT_FALSE(c.take_card(-1, "blade"));
    EXPECT_FALSE(c.train_hero("chiyo", "blade"));  // on the bench but never recruited
    EXPECT_FALSE(c.hero_training_preview("aki", "fire"));
    EXPECT_FALSE(c.hero_training_preview("nobody", "ki"));
    EXPECT_FALSE(c.training_preview(2, "ki"));
    EXPECT_EQ(c.party[0].cards, 1);
    EXPECT_EQ(c.cards_taken, 0);

    // Only the unlocked list changes, and the same hero can now train. The card spent here is the
    // one from the start of the test, so the earlier refusal did not consume it.
    c.unlocked.push_back("chiyo");  // a recruited bench hero trains by id
    EXPECT_TRUE(c.train_hero("chiyo", "ki"));
    EXPECT_EQ(c.bench.at("chiyo").card_ki, 1);
}

TEST(TrainingCards, FacadeSignalsOnlyAfterSuccess) {
    spine_test::Rig rig(econtest::fixture());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    int changed = 0;
    sim->training_changed.connect([&] { ++changed; });
    EXPECT_FALSE(sim->take_card(0, "blade"));  // no card yet
    EXPECT_EQ(changed, 0);
    // The card is written straight into the core behind the facade, so the only signal counted
    // afterwards comes from take_card.
    qv::sim::CoreDoor::live(*sim).party[0].cards = 1;
    EXPECT_TRUE(sim->take_card(0, "blade"));
    EXPECT_EQ(changed, 1);
}

// ---- Fighter upgrades ------------------------------------------------------------------

TEST(FighterUpgrades, PricesGrowByTheFactorUpToTheRankCap) {
    spine_test::Rig rig(econtest::fixture());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    std::vector<int64_t> deltas;
    int changed = 0;
    sim->gold_changed.connect([&](int64_t, int64_t delta) { deltas.push_back(delta); });
    sim->training_changed.connect([&] { ++changed; });

    const std::optional<FighterUpgradeOffer> offer = sim->fighter_upgrade_offer("aki", "attack");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->name, "Sharpening");
    EXPECT_EQ(offer->max_rank, 8);
    EXPECT_EQ(offer->hero_id, "aki");
    EXPECT_EQ(offer->kind, "attack");
    EXPECT_NEAR(offer->gain_percent, 4.0, 1e-9);
    EXPECT_FALSE(offer->affordable);
    EXPECT_FALSE(sim->buy_fighter_upgrade("aki", "attack"));

    c.gold = 1'000'000;
    // Each price is 100 x 1.8^rank, rounded to a whole number: rank 3 gives 583.2, so 583, and
    // rank 4 gives 1049.76, so 1050. All eight add up to 13650, so gold never runs short.
    const int64_t prices[] = {100, 180, 324, 583, 1050, 1890, 3401, 6122};
    for (int64_t rank = 0; rank < 8; ++rank) {
        const auto o = sim->fighter_upgrade_offer("aki", "attack");
        ASSERT_TRUE(o);
        EXPECT_EQ(o->rank, rank);
        EXPECT_EQ(o->cost, prices[rank]) << "rank " << rank;
        EXPECT_TRUE(o->available);
        ASSERT_TRUE(sim->buy_fighter_upgrade("aki", "attack"));
    }
    // At the cap an offer is still returned, with equal values before and after. It is missing
    // only for an unknown path or hero, as checked below.
    const auto capped = sim->fighter_upgrade_offer("aki", "attack");
    EXPECT_FALSE(capped->available);
    EXPECT_EQ(capped->after, capped->before);
    EXPECT_FALSE(sim->buy_fighter_upgrade("aki", "attack"));
    EXPECT_EQ(c.party[0].upgrades.at("attack"), 8);
    // Eight purchases give eight signals; the refusals for lack of gold and at the cap give none.
    EXPECT_EQ(changed, 8);
    ASSERT_EQ(deltas.size(), 8u);
    EXPECT_EQ(deltas[2], -324);

    EXPECT_FALSE(sim->fighter_upgrade_offer("aki", "luck"));
    EXPECT_FALSE(sim->fighter_upgrade_offer("nobody", "attack"));
    // Strikes per second grow by exactly the path's gain.
    EXPECT_NEAR(sim->fighter_upgrade_offer("bo", "speed")->gain_percent, 3.0, 1e-9);
}

// Buying health adds the growth of the maximum to the current health, except for a downed hero,
// who must not be revived by it.
TEST(FighterUpgrades, HealthUpgradeKeepsFullHealthFullAndLeavesTheDownedDown) {
    Game g;
    SimCore& c = g.c();
    c.gold = 10'000;
    HeroRecord& aki = c.party[0];
    HeroRecord& bo = c.party[1];
    aki.hp = c.hero_hp_max(aki);
    bo.hp = 0.0;
    bo.down = 3.0;
    const double bo_max = c.hero_hp_max(bo);

    ASSERT_TRUE(c.buy_fighter_upgrade("aki", "health"));
    EXPECT_DOUBLE_EQ(aki.hp, c.hero_hp_max(aki));
    ASSERT_TRUE(c.buy_fighter_upgrade("bo", "health"));
    EXPECT_EQ(bo.hp, 0.0);
    EXPECT_NEAR(c.hero_hp_max(bo), bo_max * 1.05, 1e-9);

    // A wounded hero gains the same absolute amount as the maximum does, not a proportional share.
    // The old maximum must be read before the purchase.
    aki.hp = 10.0;
    const double before = c.hero_hp_max(aki);
    ASSERT_TRUE(c.buy_fighter_upgrade("aki", "health"));
    EXPECT_NEAR(aki.hp, 10.0 + c.hero_hp_max(aki) - before, 1e-9);
}

// A gain of -1 makes a path's factor 0, which the strike interval divides by;
// an enormous gain overflows. Such factors count as 1, and no hero value,
// offer or state number becomes infinite or NaN.
TEST(FighterUpgrades, BrokenGainsAndSharesNeverMakeStatsInfinite) {
    // With a factor of 1 + gain, the first rank would give 0 for -1.0 and -1.5 for -2.5, while
    // 1e300 aims at overflow.
    for (const double gain : {-1.0, -2.5, 1e300}) {
        Game g;
        SimCore& c = g.c();
        g.patch_balance(Json{
            {"fighter_upgrades",
             {{"paths",
               {{"attack", {{"gain", gain}}}, {"health", {{"gain", gain}}}, {"speed", {{"gain", gain}}},
                {"ability", {{"gain", gain}}}}}}},
            {"power", {{"card_blade", -1.0}, {"card_guard", gain}, {"card_ki", -1.0}}},
        });
        c.gold = 1'000'000;
        for (const char* path : {"attack", "health", "speed", "ability"}) {
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(c.buy_fighter_upgrade("aki", path)) << path;
            const auto offer = c.fighter_upgrade_offer("aki", path);
            EXPECT_TRUE(std::isfinite(offer->gain_percent)) << path << " gain " << gain;
            EXPECT_TRUE(std::isfinite(offer->before) && std::isfinite(offer->after)) << path;
        }
        // Ranks are written directly, which skips the level gate and the card cost, so the broken
        // card shares take effect together with the broken upgrade gains.
        c.party[0].card_blade = 1;
        c.party[0].card_guard = 2;
        c.party[0].card_ki = 1;
        const HeroRecord& aki = c.party[0];
        // Being finite is not enough: a zero or negative stat would pass isfinite, so the sign is
        // checked too.
        for (double v : {c.hero_hp_max(aki), c.hero_damage(aki), c.hero_ki_rate(aki), c.hero_cooldown(aki)}) {
            EXPECT_TRUE(std::isfinite(v) && v > 0.0) << "gain " << gain << " value " << v;
        }
        // Running the fight lets the stats flow into everything derived from them before the
        // checkpoint and the snapshot are searched.
        c.fast_forward(20.0);
        EXPECT_TRUE(econtest::all_finite(c.checkpoint_without_stamp())) << "gain " << gain;
        EXPECT_TRUE(econtest::all_finite(StateJson(c.party_snapshot(true)))) << "gain " << gain;
    }
}

}  // namespace
}  // namespace qv::sim
