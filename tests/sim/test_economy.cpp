// Spending gold and arranging the clan: equipment tiers and dojo levels with
// their price growth and caps, heals, the revive ladder, recruiting behind
// gates, party swaps, formation presets, travel, the boss challenge and the
// chapter rewards. Commands go through apply_input, as the windows' do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "sim/core_door.h"
#include "economy_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using econtest::Game;
using econtest::lines_with;

bool cmd(SimCore& c, const char* name, StateJson args = StateJson::array()) {
    const auto r = c.apply_input(name, args);
    return r && r->is_boolean() && r->get<bool>();
}

// ---- Equipment and dojo --------------------------------------------------------------

TEST(EconomyPrices, EachPurchaseCostsTheNextStepUntilTheCap) {
    Game g;
    SimCore& c = g.c();
    ASSERT_TRUE(c.d.is_valid()) << (g.log.errors.empty() ? "" : g.log.errors.front());
    struct Row {
        const char* command;
        const char* id;
        std::vector<int64_t> prices;  // then refused
    };
    // Equipment: cost0 x cost_mult^(tier - 1), cap 4 tiers at honour 0 (tier 3
    // is the last). Dojo: cost0 x cost_mult^level, rounded, up to "max".
    const Row rows[] = {
        {"buy_equipment", "armor", {100, 200, 400}},
        {"buy_equipment", "blade", {50, 150, 450}},
        {"upgrade_dojo", "schmiede", {200, 300, 450}},
        {"upgrade_dojo", "schrein", {100, 200, 400, 800, 1600}},
        {"buy_equipment", "sandals", {}},  // no such slot
        {"upgrade_dojo", "tor", {}},       // no such building
    };
    c.gold = 1'000'000;
    for (const Row& r : rows) {
        for (int64_t price : r.prices) {
            const int64_t before = c.gold;
            ASSERT_TRUE(cmd(c, r.command, {r.id})) << r.id;
            EXPECT_EQ(before - c.gold, price) << r.id;
        }
        const int64_t before = c.gold;
        EXPECT_FALSE(cmd(c, r.command, {r.id})) << r.id << " past its cap";
        EXPECT_EQ(c.gold, before);
    }
    EXPECT_EQ(c.equipment.at("armor"), 3);
    EXPECT_EQ(c.dojo_levels.at("schrein"), 5);
    EXPECT_EQ(c.equipment_bought, 6);

    // Honour opens one more tier per honour (cap_per_honor 1) and two more
    // dojo levels (dojo/cap_per_honor 2).
    c.honor = 1;
    int64_t before = c.gold;
    EXPECT_TRUE(cmd(c, "buy_equipment", {"armor"}));
    EXPECT_EQ(before - c.gold, 800);
    EXPECT_FALSE(cmd(c, "buy_equipment", {"armor"}));
    before = c.gold;
    EXPECT_TRUE(cmd(c, "upgrade_dojo", {"schmiede"}));
    EXPECT_EQ(before - c.gold, 675);  // 200 x 1.5^3
}

TEST(EconomyPrices, ShortGoldRefusesLogsAndChangesNothing) {
    Game g;
    SimCore& c = g.c();
    c.gold = 99;
    c.attempt_gold = 99;
    EXPECT_FALSE(cmd(c, "buy_equipment", {"armor"}));
    EXPECT_FALSE(cmd(c, "upgrade_dojo", {"schmiede"}));
    EXPECT_EQ(c.gold, 99);
    EXPECT_EQ(c.equipment.at("armor"), 0);
    ASSERT_EQ(c.input_log.size(), 2u);
    EXPECT_EQ(c.input_log.back().c, "upgrade_dojo");
    EXPECT_EQ(c.input_log.back().t, c.sim_tick);

    // Spent gold leaves the attempt, so a wipe cannot take it back twice.
    c.gold = 150;
    EXPECT_TRUE(cmd(c, "buy_equipment", {"armor"}));
    EXPECT_EQ(c.gold, 50);
    EXPECT_EQ(c.attempt_gold, 0);
}

TEST(EconomyPrices, HarmonyAnnouncesTheFirstMaterialAndEachNewBand) {
    Game g;
    SimCore& c = g.c();
    c.gold = 1'000'000;
    const double hp_before = c.party[0].hp;
    ASSERT_TRUE(cmd(c, "buy_equipment", {"armor"}));
    // The band is still 0, but a new game has announced nothing yet.
    ASSERT_EQ(lines_with(c, "The whole clan now fields %s gear"), 1);
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"Oak"}));
    EXPECT_EQ(c._last_band, 0);
    // A bought maximum does not heal.
    EXPECT_EQ(c.party[0].hp, hp_before);
    EXPECT_GT(c.hero_hp_max(c.party[0]), hp_before);

    for (int i = 0; i < 2; ++i) ASSERT_TRUE(cmd(c, "buy_equipment", {"armor"}));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(cmd(c, "buy_equipment", {"blade"}));
    EXPECT_EQ(lines_with(c, "The whole clan now fields %s gear"), 1);  // blade still Oak
    ASSERT_TRUE(cmd(c, "buy_equipment", {"blade"}));                     // both at tier 3: Iron
    EXPECT_EQ(c.harmony_band(), 1);
    EXPECT_EQ(lines_with(c, "The whole clan now fields %s gear"), 2);
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"Iron"}));
}

// ---- Heals and revives -------------------------------------------------------------------

TEST(EconomyHeals, PartyHealSkipsTheDownedAndSingleHealPicksTheMostHurt) {
    Game g;
    SimCore& c = g.c();
    HeroRecord& aki = c.party[0];
    HeroRecord& bo = c.party[1];
    const double aki_max = c.hero_hp_max(aki);
    const double bo_max = c.hero_hp_max(bo);
    ASSERT_EQ(c.heal_wave_cost(), 50);  // max(30, foe gold 5 x 10)
    ASSERT_EQ(c.heal_focus_cost(), 23); // 50 x 0.45 rounded

    aki.hp = aki_max * 0.5;
    bo.hp = 0.0;
    bo.down = 4.0;
    c.gold = 50;
    EXPECT_TRUE(cmd(c, "use_heal_wave"));
    EXPECT_DOUBLE_EQ(aki.hp, aki_max);  // 50 % + 60 %, capped at the maximum
    EXPECT_EQ(bo.hp, 0.0);
    EXPECT_EQ(c.gold, 0);
    EXPECT_EQ(c.heal_uses, 1);

    aki.hp = aki_max * 0.9;
    c.gold = 49;
    EXPECT_FALSE(cmd(c, "use_heal_wave"));  // short of gold
    c.gold = 1000;
    aki.hp = aki_max;
    EXPECT_FALSE(cmd(c, "use_heal_wave"));   // nobody standing misses health
    EXPECT_FALSE(cmd(c, "use_heal_focus"));
    EXPECT_EQ(c.gold, 1000);

    bo.down = 0.0;
    aki.hp = aki_max - 10.0;
    bo.hp = bo_max - 30.0;
    EXPECT_TRUE(cmd(c, "use_heal_focus"));
    EXPECT_EQ(bo.hp, bo_max);
    EXPECT_EQ(aki.hp, aki_max - 10.0);
    EXPECT_EQ(c.gold, 1000 - 23);

    bo.hp = bo_max - 10.0;  // a tie goes to the lower slot
    EXPECT_TRUE(cmd(c, "use_heal_focus"));
    EXPECT_EQ(aki.hp, aki_max);
    EXPECT_EQ(bo.hp, bo_max - 10.0);
    EXPECT_EQ(c.heal_uses, 3);
}

TEST(EconomyRevives, LadderPricesPaidAndPrepaidRevives) {
    Game g;
    SimCore& c = g.c();
    EXPECT_EQ(c.economy_snapshot().revive_cost_ladder, (std::vector<int64_t>{3000, 4650, 7208, 11172, 17316}));

    EXPECT_FALSE(cmd(c, "revive_hero", {1}));  // not out
    HeroRecord& bo = c.party[1];
    bo.out = true;
    bo.lives = 0;
    bo.hp = 0.0;
    c.gold = 2999;
    EXPECT_FALSE(cmd(c, "revive_hero", {1}));
    EXPECT_FALSE(cmd(c, "revive_hero", {2}));  // no such slot
    c.gold = 3000;
    EXPECT_TRUE(cmd(c, "revive_hero", {1}));
    EXPECT_EQ(c.gold, 0);
    EXPECT_FALSE(bo.out);
    EXPECT_EQ(bo.lives, 5);
    EXPECT_EQ(bo.hp, c.hero_hp_max(bo));
    EXPECT_EQ(c.revive_uses, 1);
    EXPECT_EQ(c.economy_snapshot().next_revive_cost, 4650);

    // Three prepaid revives at revive_uses 2 cost the steps 2, 3 and 4.
    c.revive_uses = 2;
    c.gold = 7208 + 11172 + 17316;
    EXPECT_EQ(c.auto_revives_cost(3), c.gold);
    EXPECT_TRUE(cmd(c, "buy_auto_revives", {3}));
    EXPECT_EQ(c.gold, 0);
    EXPECT_EQ(c.auto_revives, 3);
    EXPECT_EQ(c.revive_uses, 5);

    // Past the last step every revive costs the top price; the stock stops at 20.
    c.gold = 1'000'000;
    EXPECT_FALSE(cmd(c, "buy_auto_revives", {0}));
    EXPECT_FALSE(cmd(c, "buy_auto_revives", {-2}));
    EXPECT_FALSE(cmd(c, "buy_auto_revives", {18}));
    EXPECT_EQ(c.auto_revives_cost(17), 17 * 17316);
    EXPECT_TRUE(cmd(c, "buy_auto_revives", {17}));
    EXPECT_EQ(c.auto_revives, 20);
    EXPECT_EQ(c.gold, 1'000'000 - 17 * 17316);
}

// ---- Recruiting --------------------------------------------------------------------------

TEST(EconomyRoster, RecruitWalksTheListAndStopsAtTheFirstEligibleHero) {
    Game g;
    SimCore& c = g.c();
    c.gold = 100;  // goro (50) is affordable, but chiyo (300) comes first
    EXPECT_FALSE(cmd(c, "recruit_next_hero"));
    EXPECT_EQ(c.unlocked.size(), 2u);
    EXPECT_EQ(c.gold, 100);

    c.gold = 300;
    EXPECT_TRUE(cmd(c, "recruit_next_hero"));
    ASSERT_EQ(c.party.size(), 3u);
    EXPECT_EQ(c.party[2].hero_id, "chiyo");
    EXPECT_EQ(c.party[2].x, c._anchor_x(2, c.party[2]));
    EXPECT_EQ(c.gold, 0);
    EXPECT_EQ(c.chronicle.back().text, "%s joined the clan");
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"Chiyo"}));
    EXPECT_FALSE(cmd(c, "unlock_hero", {"chiyo"}));  // already unlocked
    EXPECT_FALSE(cmd(c, "unlock_hero", {"nobody"}));
}

// next_recruit names the hero recruit_next_hero takes: list order, gated
// heroes skipped, a cheaper later hero not preferred.
TEST(EconomyRoster, NextRecruitIsTheHeroTheRecruitTakes) {
    Game g;
    SimCore& c = g.c();
    EXPECT_EQ(c.next_recruit(), "chiyo");
    c.gold = 300;
    ASSERT_TRUE(cmd(c, "recruit_next_hero"));
    // dai (league 1) and emi (level 10) are gated; fumi comes before goro.
    EXPECT_EQ(c.next_recruit(), "fumi");
    c.gold = 1000;
    ASSERT_TRUE(cmd(c, "recruit_next_hero"));
    EXPECT_EQ(c.party.size() + c.bench.size(), 4u);
    EXPECT_EQ(c.next_recruit(), "goro");
    c.best_league = 1;
    EXPECT_EQ(c.next_recruit(), "dai");
    for (const char* id : {"dai", "goro"}) {
        c.gold = 1000;
        ASSERT_TRUE(cmd(c, "unlock_hero", {id}));
    }
    // Only the level-gated hero is left: nobody may be recruited.
    EXPECT_EQ(c.next_recruit(), "");
    c.gold = 1000;
    EXPECT_FALSE(cmd(c, "recruit_next_hero"));
}

TEST(EconomyRoster, GatesOfLeagueAndLevel) {
    Game g;
    SimCore& c = g.c();
    c.gold = 10'000;
    const HeroGate dai = c.hero_gate("dai");
    EXPECT_FALSE(dai.ok);
    EXPECT_EQ(dai.kind, "league");
    EXPECT_EQ(dai.league, 1);
    EXPECT_EQ(dai.league_name, "Iron League");
    EXPECT_FALSE(cmd(c, "unlock_hero", {"dai"}));
    c.best_league = 1;
    EXPECT_TRUE(c.hero_gate("dai").ok);

    const HeroGate emi = c.hero_gate("emi");
    EXPECT_EQ(emi.kind, "level");
    EXPECT_EQ(emi.level_max, 10);
    EXPECT_EQ(emi.league, -1);
    EXPECT_FALSE(cmd(c, "unlock_hero", {"emi"}));
    c.party[1].level = 10;
    EXPECT_TRUE(cmd(c, "unlock_hero", {"emi"}));

    EXPECT_EQ(c.hero_gate("nobody"), (HeroGate{false, "unknown", -1, "", 0}));
    EXPECT_EQ(c.hero_gate("goro"), HeroGate{});
}

TEST(EconomyRoster, AFifthHeroGoesToTheBenchAndTheFacadeSignals) {
    spine_test::Rig rig(econtest::fixture());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    std::vector<std::pair<int64_t, std::string>> recruited;
    std::vector<int64_t> deltas;
    int formation_signals = 0;
    sim->hero_recruited.connect([&](int64_t slot, std::string id) { recruited.emplace_back(slot, id); });
    sim->gold_changed.connect([&](int64_t, int64_t delta) { deltas.push_back(delta); });
    sim->formation_changed.connect([&] { ++formation_signals; });
    c.gold = 2000;
    EXPECT_TRUE(sim->unlock_hero("goro"));
    EXPECT_TRUE(sim->unlock_hero("chiyo"));
    EXPECT_TRUE(sim->unlock_hero("fumi"));
    EXPECT_EQ(recruited, (std::vector<std::pair<int64_t, std::string>>{{2, "goro"}, {3, "chiyo"}, {-1, "fumi"}}));
    EXPECT_EQ(deltas, (std::vector<int64_t>{-50, -300, -1000}));
    EXPECT_EQ(c.party.size(), 4u);
    EXPECT_EQ(c.bench.count("fumi"), 1u);
    EXPECT_EQ(formation_signals, 0);  // recruiting is no formation change

    EXPECT_TRUE(sim->swap_party_member(0, "fumi"));
    EXPECT_EQ(formation_signals, 1);
    EXPECT_FALSE(sim->swap_party_member(0, "fumi"));  // already in the party
    EXPECT_EQ(formation_signals, 1);
}

// ---- Party swaps ----------------------------------------------------------------------------

TEST(EconomyRoster, SwapsKeepRecordsAndNeverLeaveOnlyOutHeroes) {
    Game g;
    SimCore& c = g.c();
    c.bench["bo"] = c.party[1];
    c.party.pop_back();
    HeroRecord& bo = c.bench.at("bo");
    bo.out = true;
    bo.lives = 0;

    struct Row {
        int64_t slot;
        const char* id;
        const char* why;
    };
    const Row refused[] = {
        {0, "bo", "an out hero would replace the only standing one"},
        {-1, "bo", "negative slot"},
        {2, "bo", "neither a slot nor the next free one"},
        {0, "aki", "already in the party"},
        {0, "chiyo", "not unlocked"},
    };
    for (const Row& r : refused) EXPECT_FALSE(cmd(c, "swap_party_member", {r.slot, r.id})) << r.why;
    EXPECT_EQ(spine_test::party_ids(c), std::vector<std::string>{"aki"});

    EXPECT_TRUE(cmd(c, "swap_party_member", {1, "bo"}));  // appending: aki still stands
    EXPECT_EQ(spine_test::party_ids(c), (std::vector<std::string>{"aki", "bo"}));
    EXPECT_TRUE(c.bench.empty());
    EXPECT_EQ(c.party[1].x, 60.0 - 7.0 - 16.0);  // ranged anchor of slot 1

    // A hero unlocked without a record gets a fresh one; the hero it replaces
    // keeps its whole state on the bench.
    c.party[0].hp = 12.5;
    c.party[0].ki = 0.75;
    c.unlocked.push_back("chiyo");
    EXPECT_TRUE(cmd(c, "swap_party_member", {0, "chiyo"}));
    EXPECT_EQ(spine_test::party_ids(c), (std::vector<std::string>{"chiyo", "bo"}));
    EXPECT_EQ(c.party[0].level, 1);
    EXPECT_EQ(c.party[0].x, 60.0);
    ASSERT_EQ(c.bench.count("aki"), 1u);
    EXPECT_EQ(c.bench.at("aki").hp, 12.5);
    EXPECT_EQ(c.bench.at("aki").ki, 0.75);
}

// ---- Formation presets --------------------------------------------------------------------

TEST(EconomyRoster, FormationPresetsSaveCheckAndApply) {
    Game g;
    SimCore& c = g.c();
    EXPECT_TRUE(cmd(c, "save_formation", {0}));
    EXPECT_EQ(c.formation_presets.at("0"), (std::vector<std::string>{"aki", "bo"}));
    EXPECT_FALSE(cmd(c, "save_formation", {3}));
    EXPECT_FALSE(cmd(c, "save_formation", {-1}));
    EXPECT_FALSE(cmd(c, "clear_formation", {1}));  // nothing stored there

    c.gold = 350;
    ASSERT_TRUE(cmd(c, "unlock_hero", {"chiyo"}));
    ASSERT_TRUE(cmd(c, "unlock_hero", {"goro"}));
    EXPECT_FALSE(c.can_apply_formation(0));  // two ids for a party of four
    EXPECT_FALSE(cmd(c, "apply_formation", {0}));

    c.party[0].hp = 7.0;  // states travel with the heroes
    c.formation_presets["1"] = {"goro", "chiyo", "bo", "aki"};
    c.formation_presets["2"] = {"goro", "chiyo", "bo", "fumi"};  // fumi is not recruited
    EXPECT_FALSE(c.can_apply_formation(2));
    c.formation_presets["2"] = {"goro", "goro", "bo", "aki"};
    EXPECT_FALSE(c.can_apply_formation(2));
    EXPECT_FALSE(c.can_apply_formation(5));
    ASSERT_TRUE(cmd(c, "apply_formation", {1}));
    EXPECT_EQ(spine_test::party_ids(c), (std::vector<std::string>{"goro", "chiyo", "bo", "aki"}));
    for (std::size_t i = 0; i < c.party.size(); ++i) {
        EXPECT_EQ(c.party[i].x, c._anchor_x(static_cast<int64_t>(i), c.party[i])) << i;
    }
    EXPECT_EQ(c.party[3].hp, 7.0);
    EXPECT_TRUE(c.bench.empty());

    for (HeroRecord& h : c.party) h.out = true;
    EXPECT_TRUE(c.can_apply_formation(1));
    EXPECT_FALSE(cmd(c, "apply_formation", {1}));  // nobody could fight
    EXPECT_TRUE(cmd(c, "clear_formation", {1}));
    EXPECT_EQ(c.formation_presets.count("1"), 0u);
}

// ---- Travel, boss, chapter rewards ----------------------------------------------------------

TEST(EconomyTravel, TravelOnlyToReachedStagesAndTheCurrentPlaceIsANoOp) {
    Game g;
    SimCore& c = g.c();
    const std::vector<FoeRecord> foes = c.foes;
    const uint64_t rng_before = c.rng.state();
    EXPECT_TRUE(cmd(c, "travel_to", {0, 1}));
    EXPECT_EQ(c.foes, foes);  // no respawn
    EXPECT_EQ(c.rng.state(), rng_before);

    // Each row refused by its own rule alone: where a bound is tested, every
    // stage counts as reached, so "not reached yet" cannot refuse it first.
    struct Row {
        int64_t league;
        int64_t wave;
        int64_t best_stage;
        const char* why;
    };
    const int64_t everything = 1000;
    const Row refused[] = {
        {0, 2, 1, "one stage beyond best_stage"}, {-1, 1, everything, "no such league"},
        {2, 1, everything, "no such league"},     {0, 0, everything, "wave below 1"},
        {0, 10, everything, "past the boss wave"}, {1, 10, everything, "past the boss wave"},
    };
    for (const Row& r : refused) {
        c.best_stage = r.best_stage;
        EXPECT_FALSE(cmd(c, "travel_to", {r.league, r.wave})) << r.why;
        EXPECT_EQ(c.league, 0) << r.why;
        EXPECT_EQ(c.wave, 1) << r.why;
    }
    c.best_stage = 1;
    EXPECT_FALSE(cmd(c, "challenge_boss"));

    c.best_stage = 9;  // the boss of league 0 was reached
    c.attempt_gold = 40;
    c._wipe_streak = 2;
    EXPECT_TRUE(cmd(c, "travel_to", {0, 4}));
    EXPECT_EQ(c.wave, 4);
    EXPECT_EQ(c.encounter_in_wave, 1);
    EXPECT_EQ(c.attempt_gold, 0);  // the attempt's gains are safe now
    EXPECT_EQ(c._wipe_streak, 0);
    EXPECT_FALSE(c.foes.empty());
    EXPECT_EQ(c.best_stage, 9);

    EXPECT_TRUE(cmd(c, "challenge_boss"));
    const WorldSnapshot w = c.world_snapshot();
    EXPECT_EQ(w.wave, 9);
    EXPECT_TRUE(w.is_boss);
    EXPECT_EQ(w.encounters_per_wave, 1);
    EXPECT_EQ(w.encounter_event, "");
}

TEST(EconomyTravel, ChapterRewardAfterTheBossIsPaidOnce) {
    Game g;
    SimCore& c = g.c();
    EXPECT_EQ(c.chapter_reward_value(0), 2500);
    EXPECT_EQ(c.chapter_reward_value(1), 0);
    EXPECT_EQ(c.chapter_reward_value(7), 0);
    c.best_stage = 9;
    EXPECT_FALSE(c.chapter_reward_claimable(0));
    c.best_stage = 10;  // with 8 waves per league: the first wave of league 1
    EXPECT_TRUE(c.chapter_reward_claimable(0));

    c.gold = 100;
    const int64_t earned_before = c.gold_earned;
    EXPECT_EQ(c.apply_input("claim_chapter_reward", {0}), StateJson(2500));
    EXPECT_EQ(c.gold, 2600);
    EXPECT_EQ(c.gold_earned, earned_before);
    EXPECT_TRUE(c.chapter_reward_claimed(0));
    EXPECT_EQ(c.chronicle.back().args, StateJson::array({"2500"}));
    EXPECT_EQ(c.apply_input("claim_chapter_reward", {0}), StateJson(0));
    EXPECT_EQ(c.gold, 2600);

    c.best_stage = 19;  // league 1 beaten, but its reward is 0
    EXPECT_FALSE(c.chapter_reward_claimable(1));
    EXPECT_EQ(c.apply_input("claim_chapter_reward", {1}), StateJson(0));

    Game near_cap;
    near_cap.c().best_stage = 10;
    near_cap.c().gold = SAFE_MAX - 100;
    EXPECT_EQ(near_cap.c().claim_chapter_reward(0), 0);  // would pass the bound
    EXPECT_FALSE(near_cap.c().chapter_reward_claimed(0));
}

// ---- The whole economy on the packaged data --------------------------------------------------

// What the facade announced while the player spent.
struct Heard {
    int64_t gold_delta_sum = 0;
    std::vector<std::pair<std::string, int64_t>> equipment;
    std::vector<std::pair<std::string, int64_t>> dojo;
    std::vector<std::pair<int64_t, std::string>> recruited;
    std::vector<std::pair<std::string, int64_t>> leagues;
    std::vector<int64_t> revived;
    int formation = 0;
    int presets = 0;
    int training = 0;

    void listen(SimAPI& sim) {
        sim.gold_changed.connect([this](int64_t, int64_t delta) { gold_delta_sum += delta; });
        sim.equipment_upgraded.connect([this](std::string id, int64_t tier) { equipment.emplace_back(id, tier); });
        sim.dojo_upgraded.connect([this](std::string id, int64_t level) { dojo.emplace_back(id, level); });
        sim.hero_recruited.connect([this](int64_t slot, std::string id) { recruited.emplace_back(slot, id); });
        sim.league_changed.connect([this](std::string id, int64_t index) { leagues.emplace_back(id, index); });
        sim.hero_revived.connect([this](int64_t slot) { revived.push_back(slot); });
        sim.formation_changed.connect([this] { ++formation; });
        sim.formation_presets_changed.connect([this] { ++presets; });
        sim.training_changed.connect([this] { ++training; });
    }
};

std::vector<std::string> ids_of(const std::vector<PartySnapshot>& heroes) {
    std::vector<std::string> ids;
    for (const PartySnapshot& p : heroes) ids.push_back(p.hero_id);
    return ids;
}

// The packaged game, fast-forwarded into its second league, spends its gold
// through the facade's commands on everything the economy offers: chapter
// rewards, equipment tiers, dojo levels, the four fighter upgrades, training
// cards, recruits (a paid one, a refused one, a free one for the bench), party
// swaps and presets, both heals, a paid and prepaid revives, boss hold and
// challenge, travel and pause. Each command sends the signals the windows wait for,
// the gold_changed deltas add up to the change of the gold, and afterwards
// every snapshot describes the game it bought.
TEST(EconomyPlay, FastForwardedGameSpendsOnEverythingAndTheSnapshotsShowIt) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    sim->set_paused(false);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    ASSERT_TRUE(c.d.is_valid());
    const int64_t W = c.waves_per_league();
    // Play into the second league, then hold before its boss: forty minutes
    // of earning there, while the prices that follow the best league stay put.
    for (int i = 0; i < 240 && c.best_stage < W + 2; ++i) sim->debug_fast_forward(5.0);
    ASSERT_GE(c.best_stage, W + 2) << "the first league's boss is beaten";
    sim->set_boss_hold(true);
    EXPECT_TRUE(sim->boss_hold());
    sim->debug_fast_forward(2400.0);
    // Clearing the last normal wave counts the boss stage as reached, but the
    // party never enters it.
    ASSERT_LE(c.best_stage, 2 * (W + 1)) << "the hold keeps the party out of the second boss wave";
    ASSERT_EQ(c.league, 1);
    ASSERT_EQ(c.party.size(), 3u) << "the three starters";
    const std::vector<std::string> starters = spine_test::party_ids(c);
    const std::string lead = starters[0];
    ASSERT_GT(c.party[0].cards.value_or(0), 0);
    ASSERT_GT(c.party[1].cards.value_or(0), 0);

    Heard heard;
    heard.listen(*sim);
    const int64_t gold_before = c.gold;
    const std::vector<int64_t> ladder = sim->economy().revive_cost_ladder;
    ASSERT_EQ(ladder.size(), 5u);

    // The chapter reward of the beaten league, once; the next league's boss
    // still stands.
    ASSERT_GT(c.chapter_reward_value(1), 0);
    EXPECT_FALSE(c.chapter_reward_claimable(1));
    EXPECT_EQ(sim->claim_chapter_reward(1), 0);
    EXPECT_EQ(sim->claim_chapter_reward(0), c.chapter_reward_value(0));
    EXPECT_EQ(sim->claim_chapter_reward(0), 0);
    EXPECT_EQ(c.gold, gold_before + c.chapter_reward_value(0));

    // One tier of every slot (the first purchase names the first material),
    // one level of every building, and two more of the forge.
    for (const std::string& slot : c.d.equipment_slot_ids()) EXPECT_TRUE(sim->buy_equipment(slot)) << slot;
    EXPECT_FALSE(sim->buy_equipment("no_such_slot"));
    EXPECT_EQ(lines_with(c, "The whole clan now fields %s gear"), 1);
    for (const std::string& building : c.d.dojo_building_ids()) EXPECT_TRUE(sim->upgrade_dojo(building)) << building;
    EXPECT_TRUE(sim->upgrade_dojo("schmiede"));
    EXPECT_TRUE(sim->upgrade_dojo("schmiede"));
    EXPECT_EQ(heard.equipment.size(), c.d.equipment_slot_ids().size());
    EXPECT_EQ(heard.dojo.back(), (std::pair<std::string, int64_t>{"schmiede", 3}));

    // The four fighter upgrades of the lead, and cards of two kinds.
    for (const char* path : {"attack", "health", "speed", "ability"}) {
        const auto offer = sim->fighter_upgrade_offer(lead, path);
        ASSERT_TRUE(offer && offer->affordable) << path;
        const int64_t gold = c.gold;
        EXPECT_TRUE(sim->buy_fighter_upgrade(lead, path)) << path;
        EXPECT_EQ(gold - c.gold, offer->cost) << path;
    }
    EXPECT_TRUE(sim->take_card(0, "blade"));
    EXPECT_TRUE(sim->train_hero(starters[1], "guard"));
    EXPECT_FALSE(sim->train_hero(starters[1], "fire"));
    EXPECT_EQ(heard.training, 4 + 2);

    // Recruits: the next hero in the list, then a refusal because the one after
    // it is far too dear (no later hero is tried), then a free hero, who goes
    // to the bench of a full party.
    std::string next_recruit;
    for (const RosterEntry& r : sim->roster()) {
        if (next_recruit.empty() && !r.unlocked && r.gate.ok) next_recruit = r.hero_id;
    }
    EXPECT_TRUE(sim->recruit_next_hero());
    const int64_t gold_at_refusal = c.gold;
    EXPECT_FALSE(sim->recruit_next_hero());
    EXPECT_EQ(c.gold, gold_at_refusal);
    EXPECT_TRUE(sim->unlock_hero("crimson_warlord"));
    EXPECT_EQ(heard.recruited,
              (std::vector<std::pair<int64_t, std::string>>{{3, next_recruit}, {-1, "crimson_warlord"}}));

    // Arranging: a preset of the four, a swap with the bench, the preset back.
    const std::vector<std::string> four = spine_test::party_ids(c);
    EXPECT_TRUE(sim->save_formation(0));
    EXPECT_TRUE(sim->swap_party_member(0, "crimson_warlord"));
    EXPECT_EQ(spine_test::party_ids(c)[0], "crimson_warlord");
    EXPECT_TRUE(sim->can_apply_formation(0));
    EXPECT_TRUE(sim->apply_formation(0));
    EXPECT_EQ(spine_test::party_ids(c), four);
    EXPECT_TRUE(sim->save_formation(2));
    EXPECT_TRUE(sim->clear_formation(2));
    EXPECT_FALSE(sim->clear_formation(2));
    EXPECT_EQ(heard.formation, 2);
    EXPECT_EQ(heard.presets, 3);

    // Heals and revives. The blows that make them needed are set directly,
    // on a party that stands at full health.
    for (HeroRecord& h : c.party) {
        h.down = 0.0;
        h.hp = c.hero_hp_max(h);
    }
    EXPECT_FALSE(sim->use_heal_wave());  // nobody misses health
    c.party[2].hp = 1.0;
    EXPECT_TRUE(sim->use_heal_focus());
    EXPECT_EQ(c.party[2].hp, c.hero_hp_max(c.party[2]));
    c.party[1].hp = 1.0;
    c.party[3].hp = 1.0;
    EXPECT_TRUE(sim->use_heal_wave());
    EXPECT_GT(c.party[1].hp, 1.0);
    EXPECT_GT(c.party[3].hp, 1.0);
    EXPECT_FALSE(sim->revive_hero(1));  // nobody is out
    c.party[1].out = true;
    c.party[1].lives = 0;
    c.party[1].hp = 0.0;
    const int64_t uses = c.revive_uses;
    const int64_t gold_before_revive = c.gold;
    EXPECT_TRUE(sim->revive_hero(1));
    EXPECT_EQ(gold_before_revive - c.gold, ladder[static_cast<std::size_t>(std::min<int64_t>(uses, 4))]);
    EXPECT_EQ(heard.revived, std::vector<int64_t>{1});
    EXPECT_FALSE(sim->party()[1].is_out);
    EXPECT_EQ(sim->party()[1].lives, sim->party()[1].lives_max);
    EXPECT_TRUE(sim->buy_auto_revives(1));
    EXPECT_FALSE(sim->buy_auto_revives(c.auto_revive_cap()));  // the stock would pass its cap

    // Travel to a reached stage (the attempt's gold is safe then), never past it.
    EXPECT_TRUE(sim->travel_to(1, 1));
    EXPECT_EQ(c.attempt_gold, 0);
    EXPECT_FALSE(sim->travel_to(4, 1));
    EXPECT_EQ(heard.leagues, (std::vector<std::pair<std::string, int64_t>>{{"eisen", 1}}));

    // Every purchase, heal, revive and claim told the windows its delta.
    EXPECT_EQ(c.gold - gold_before, heard.gold_delta_sum);
    EXPECT_GE(c.gold, 0);

    // The boss hold keeps the party on the last normal wave; the challenge
    // enters the boss wave. A paused game does not move.
    EXPECT_TRUE(sim->travel_to(0, W));
    sim->debug_fast_forward(90.0);
    EXPECT_EQ(sim->world().league_index, 0);
    EXPECT_FALSE(sim->world().is_boss);
    EXPECT_TRUE(sim->challenge_boss());
    EXPECT_TRUE(sim->world().is_boss);
    sim->set_boss_hold(false);
    sim->set_paused(true);
    const double playtime = c.playtime;
    const int64_t kills = c.kills;
    sim->debug_fast_forward(10.0);
    EXPECT_EQ(c.playtime, playtime);
    EXPECT_EQ(c.kills, kills);
    EXPECT_TRUE(sim->is_paused());

    // ---- What every snapshot says about it.
    const EconomySnapshot e = sim->economy();
    EXPECT_EQ(e.gold, c.gold);
    EXPECT_EQ(e.party_max, 4);
    EXPECT_EQ(e.auto_revives, 1);
    EXPECT_EQ(e.revive_uses, uses + 2);
    EXPECT_EQ(e.next_revive_cost, ladder[static_cast<std::size_t>(std::min<int64_t>(uses + 2, 4))]);
    EXPECT_EQ(e.revive_cost_ladder.size(), 5u);
    EXPECT_EQ(e.heal_wave_cost, c.heal_wave_cost());
    EXPECT_EQ(e.harmony_band, 0);
    EXPECT_EQ(e.harmony_material, "Oak");
    EXPECT_EQ(e.kills_total, c.kills);
    EXPECT_EQ(e.honor_title, "Ronin");
    EXPECT_EQ(e.honor_cap, 6);
    EXPECT_EQ(c.heal_uses, 2);

    const EquipmentSnapshot equipment = sim->equipment();
    ASSERT_EQ(equipment.size(), c.d.equipment_slot_ids().size());
    for (const auto& [slot, view] : equipment) {
        EXPECT_EQ(view.tier, 1) << slot;
        EXPECT_EQ(view.label, c.d.tier(slot, 1).label) << slot;
        EXPECT_FALSE(view.is_max) << slot;
        EXPECT_EQ(view.next_cost, c.d.tier(slot, 2).cost) << slot;
        EXPECT_EQ(view.next_label, c.d.tier(slot, 2).label) << slot;
    }
    const DojoSnapshot dojo = sim->dojo();
    ASSERT_EQ(dojo.size(), c.d.dojo_building_ids().size());
    for (const auto& [building, view] : dojo) {
        EXPECT_EQ(view.level, building == "schmiede" ? 3 : 1) << building;
        EXPECT_EQ(view.max_level, 10) << building;
        EXPECT_EQ(view.next_cost, c.dojo_level_cost(building)) << building;
        // Every packaged building has an effect line with its value filled in.
        EXPECT_NE(view.effect_text.find("(now +"), std::string::npos) << building << ": " << view.effect_text;
    }
    EXPECT_EQ(dojo.at("schmiede").effect_text, "+5% damage per level  (now +15%)");
    EXPECT_EQ(sim->dojo_visual_tier(), 1);  // seven levels in all, the second threshold is 6

    const std::vector<PartySnapshot> party = sim->party();
    ASSERT_EQ(ids_of(party), four);
    EXPECT_EQ(party[3].hero_id, next_recruit);
    EXPECT_EQ(party[0].card_blade, 1);
    EXPECT_EQ(party[1].card_guard, 1);
    for (const PartySnapshot& p : party) EXPECT_LE(p.hp, p.hp_max + 1e-9) << p.hero_id;
    for (const char* path : {"attack", "health", "speed", "ability"}) {
        EXPECT_EQ(sim->fighter_upgrade_offer(lead, path)->rank, 1) << path;
        EXPECT_EQ(sim->fighter_upgrade_offer(starters[1], path)->rank, 0) << path;
    }
    std::vector<std::string> with_bench = four;
    with_bench.push_back("crimson_warlord");
    EXPECT_EQ(ids_of(sim->training_fighters()), with_bench);
    EXPECT_EQ(ids_of(sim->equipment_recipients()), with_bench);
    EXPECT_EQ(sim->hero_details("crimson_warlord")->slot, -1);
    EXPECT_FALSE(sim->hero_details("kaede"));

    for (const RosterEntry& r : sim->roster()) {
        const bool unlocked = std::count(c.unlocked.begin(), c.unlocked.end(), r.hero_id) == 1;
        const bool in_party = std::count(four.begin(), four.end(), r.hero_id) == 1;
        EXPECT_EQ(r.unlocked, unlocked) << r.hero_id;
        EXPECT_EQ(r.in_party, in_party) << r.hero_id;
        if (r.hero_id == "crimson_warlord") {
            EXPECT_EQ(r.unlock_cost, 0);
        }
    }
    EXPECT_EQ(sim->formation_presets(), (FormationPreset{{"0", four}}));

    const WorldSnapshot w = sim->world();
    EXPECT_EQ(w.league_index, 0);
    EXPECT_EQ(w.league_id, "holz");
    EXPECT_TRUE(w.is_boss);
    EXPECT_EQ(w.wave, W + 1);
    EXPECT_EQ(w.encounters_per_wave, 1);
    EXPECT_EQ(w.best_stage, c.best_stage);
    EXPECT_EQ(w.league_count, 5);
    EXPECT_FALSE(sim->foes().empty());

    for (const GoalEntry& goal : sim->next_goals(50)) {
        EXPECT_EQ(std::count(c.earned.begin(), c.earned.end(), goal.id), 0) << goal.id;
    }
    const std::vector<Json> completed = sim->completed_goals();
    ASSERT_EQ(completed.size(), c.earned.size());
    if (!completed.empty()) {
        EXPECT_EQ(completed.front()["id"], c.earned.back());
    }

    // The loadout code carries the same party, tiers and levels.
    const Json loadout = SimCore::decode_loadout(c.loadout_code());
    ASSERT_EQ(loadout["party"].size(), 4u);
    for (std::size_t i = 0; i < four.size(); ++i) EXPECT_EQ(loadout["party"][i]["id"], four[i]) << i;
    for (const std::string& slot : c.d.equipment_slot_ids()) EXPECT_EQ(loadout["eq"][slot], 1) << slot;
    EXPECT_EQ(loadout["dojo"]["schmiede"], 3);

    // No snapshot holds an infinite or undefined number.
    EXPECT_TRUE(econtest::all_finite(StateJson(sim->training_fighters())));
    EXPECT_TRUE(econtest::all_finite(StateJson(e)));
    EXPECT_TRUE(econtest::all_finite(StateJson(w)));
    EXPECT_TRUE(econtest::all_finite(StateJson(equipment)));
    EXPECT_TRUE(econtest::all_finite(StateJson(dojo)));
    EXPECT_TRUE(econtest::all_finite(StateJson(sim->foes())));
}

}  // namespace
}  // namespace qv::sim
