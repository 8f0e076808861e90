// Achievements: the check cadence, earning in data order, paying each reward
// once (across a fast forward and a save and load), the back-pay of an image
// that lacks a claim and its caps, rewards lost with a wiped attempt, and the
// goal list.
#include <gtest/gtest.h>

#include "sim/core_door.h"
#include "economy_support.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using econtest::Game;
using econtest::lines_with;

int count_of(const std::vector<std::string>& ids, const std::string& id) {
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

TEST(Achievements, ReachedDuringAFastForwardIsEarnedAndPaidOnce) {
    spine_test::Rig rig(econtest::fixture());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    sim->set_paused(false);  // the new game of start() waited paused for its starter
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    std::vector<std::string> unlocked;
    sim->achievement_unlocked.connect([&](std::string id) { unlocked.push_back(id); });

    ASSERT_GT(sim->debug_fast_forward(120.0), 0);
    ASSERT_GE(c.kills, 1);
    EXPECT_EQ(count_of(c.earned, "first_blood"), 1);
    EXPECT_EQ(count_of(c.rewards_claimed, "first_blood"), 1);
    EXPECT_EQ(count_of(unlocked, "first_blood"), 1);
    EXPECT_EQ(lines_with(c, "★ %s"), static_cast<int>(c.earned.size()));
    EXPECT_GE(c.tamahagane, 1);

    sim->debug_fast_forward(60.0);
    EXPECT_EQ(count_of(c.earned, "first_blood"), 1);
    EXPECT_EQ(count_of(c.rewards_claimed, "first_blood"), 1);
    // Paying again or back-paying finds nothing owed.
    EXPECT_EQ(c._pay_reward(c.achievement("first_blood"), true), RewardRecord{});
    const int64_t gold_after = c.gold;
    const std::size_t lines = c.chronicle.size();
    c._pay_pending_rewards();
    EXPECT_EQ(c.gold, gold_after);
    EXPECT_EQ(c.chronicle.size(), lines);
}

TEST(Achievements, ASaveAndLoadPaysNothingAgainAndAMissingClaimIsBackPaidOnce) {
    Game g;
    g.c().fast_forward(120.0);
    ASSERT_EQ(count_of(g.c().earned, "first_blood"), 1);
    StateJson image = g.c().to_save();

    Game loaded;
    ASSERT_TRUE(loaded.c().from_save(image));
    EXPECT_EQ(loaded.c().gold, g.c().gold);
    EXPECT_EQ(loaded.c().tamahagane, g.c().tamahagane);
    EXPECT_EQ(loaded.c().rewards_claimed, g.c().rewards_claimed);
    EXPECT_EQ(lines_with(loaded.c(), "Goal rewards: +%s Gold, +%s Tamahagane"), 0);
    loaded.c().fast_forward(30.0);
    EXPECT_EQ(count_of(loaded.c().earned, "first_blood"), 1);
    EXPECT_EQ(count_of(loaded.c().rewards_claimed, "first_blood"), 1);

    // An edited image: earned, but its claim is gone.
    image["rewards_claimed"] = StateJson::array();
    Game edited;
    ASSERT_TRUE(edited.c().from_save(image));
    EXPECT_EQ(edited.c().gold, g.c().gold + 20);
    EXPECT_EQ(edited.c().tamahagane, g.c().tamahagane + 1);
    EXPECT_EQ(edited.c().rewards_claimed, std::vector<std::string>{"first_blood"});
    ASSERT_EQ(lines_with(edited.c(), "Goal rewards: +%s Gold, +%s Tamahagane"), 1);
    EXPECT_EQ(edited.c().chronicle.back().args, StateJson::array({"20", "1"}));

    Game reloaded;
    ASSERT_TRUE(reloaded.c().from_save(edited.c().to_save()));
    EXPECT_EQ(reloaded.c().gold, edited.c().gold);
    EXPECT_EQ(lines_with(reloaded.c(), "Goal rewards: +%s Gold, +%s Tamahagane"), 1);  // the saved line only
}

// The same through the facade: a game fast-forwarded in one Sim is saved and
// loaded into another, which pays and announces nothing again, neither at
// the load nor in the ticks after it.
TEST(Achievements, FacadeSaveAndLoadIntoAnotherSimPaysNothingAgain) {
    spine_test::Rig rig(econtest::fixture());
    auto first = rig.sim();
    first->start();
    first->debug_reset(7);
    first->set_paused(false);
    first->debug_fast_forward(120.0);
    ASSERT_EQ(count_of(first->core().earned, "first_blood"), 1);
    const StateJson image = first->to_save();

    auto second = rig.sim();
    second->start();
    std::vector<std::string> unlocked;
    int64_t paid = 0;
    second->achievement_unlocked.connect([&](std::string id) { unlocked.push_back(id); });
    second->gold_changed.connect([&](int64_t, int64_t delta) { paid += delta > 0 ? delta : 0; });
    ASSERT_TRUE(second->from_save(image));
    const SimCore& c = second->core();
    EXPECT_EQ(c.gold, first->core().gold);
    EXPECT_EQ(c.tamahagane, first->core().tamahagane);
    EXPECT_EQ(c.earned, first->core().earned);
    EXPECT_EQ(c.rewards_claimed, first->core().rewards_claimed);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(lines_with(c, "Goal rewards: +%s Gold, +%s Tamahagane"), 0);

    second->set_paused(false);
    second->debug_fast_forward(30.0);
    for (const std::string& id : first->core().earned) {
        EXPECT_EQ(count_of(unlocked, id), 0) << id;
        EXPECT_EQ(count_of(c.earned, id), 1) << id;
        EXPECT_EQ(count_of(c.rewards_claimed, id), 1) << id;
    }
}

// An edited image that lost a claim of a big reward is back-paid once, and
// only up to the caps of the gold in its bank: the rest is forfeited, and a
// second load of the repaired game pays nothing.
TEST(Achievements, AnEditedImageIsBackPaidOnceWithinTheCaps) {
    spine_test::Rig rig(econtest::fixture());
    rig.source.edit("data/achievements.json", [](nlohmann::json& j) {
        j["achievements"].push_back({{"id", "war_chest"}, {"name", "War Chest"}, {"stat", "kills"}, {"value", 1},
                                     {"reward", {{"gold", 80'000}, {"tamahagane", 500}}}});
    });
    auto played = rig.core();
    played->debug_reset(7);
    played->fast_forward(120.0);
    ASSERT_EQ(count_of(played->earned, "war_chest"), 1);
    ASSERT_GE(played->gold, 80'000);  // paid in full when it was reached

    StateJson image = played->to_save();
    image["gold"] = 2'000;
    image["tamahagane"] = 0;
    StateJson claims = StateJson::array();
    for (const auto& id : image["rewards_claimed"]) {
        if (id != "war_chest") claims.push_back(id);
    }
    image["rewards_claimed"] = claims;

    auto edited = rig.core();
    ASSERT_TRUE(edited->from_save(image));
    EXPECT_EQ(edited->gold, 2'000 + 50'000);   // the floor; 10 x 2,000 is less
    EXPECT_EQ(edited->tamahagane, 100);        // the tamahagane cap
    EXPECT_EQ(count_of(edited->rewards_claimed, "war_chest"), 1);
    ASSERT_EQ(lines_with(*edited, "Goal rewards: +%s Gold, +%s Tamahagane"), 1);
    EXPECT_EQ(edited->chronicle.back().args, StateJson::array({"50000", "100"}));

    auto reloaded = rig.core();
    ASSERT_TRUE(reloaded->from_save(edited->to_save()));
    EXPECT_EQ(reloaded->gold, edited->gold);
    EXPECT_EQ(reloaded->tamahagane, edited->tamahagane);
    EXPECT_EQ(lines_with(*reloaded, "Goal rewards: +%s Gold, +%s Tamahagane"), 1);  // the saved line only
}

TEST(Achievements, TheCheckRunsEveryTenthTickAndEarnsInDataOrder) {
    Game g;
    SimCore& c = g.c();
    c._ach_countdown = 0;
    c.kills = 1000;  // three achievements at once
    c._check_achievements();
    EXPECT_EQ(c.earned, (std::vector<std::string>{"first_blood", "hundred_cuts", "thousand_cuts"}));
    EXPECT_EQ(c.gold, 20 + 300 + 3000);
    EXPECT_EQ(c.tamahagane, 1 + 2);
    // Names in the journal, the id where an entry has none.
    EXPECT_EQ(c.chronicle[c.chronicle.size() - 3].args, StateJson::array({"thousand_cuts"}));

    c.waves = 25;
    for (int tick = 1; tick < SimCore::ACH_CHECK_TICKS; ++tick) {
        c._check_achievements();
        ASSERT_EQ(c.earned.size(), 3u) << "tick " << tick;
    }
    const int64_t gold = c.gold;
    c._check_achievements();
    EXPECT_EQ(c.earned.back(), "steady");
    EXPECT_EQ(c.gold, gold);  // a negative reward pays nothing
}

// The check keeps per-entry earned flags; a load into the same core with as
// many earned ids as before, but other ones, must not leave them standing.
TEST(Achievements, ALoadWithOtherEarnedIdsOfTheSameCountIsCheckedAfresh) {
    Game g;
    SimCore& c = g.c();
    c.kills = 100;
    c._ach_countdown = 0;
    c._check_achievements();
    ASSERT_EQ(c.earned, (std::vector<std::string>{"first_blood", "hundred_cuts"}));
    StateJson image = c.to_save();
    image["earned"] = StateJson::array({"first_blood", "steady"});
    ASSERT_TRUE(c.from_save(image));
    ASSERT_EQ(c.earned, (std::vector<std::string>{"first_blood", "steady"}));
    ASSERT_EQ(c.kills, 100);
    c._ach_countdown = 0;
    c._check_achievements();
    EXPECT_EQ(c.earned, (std::vector<std::string>{"first_blood", "steady", "hundred_cuts"}));
}

TEST(Achievements, EveryStatNameReadsItsCounter) {
    Game g;
    SimCore& c = g.c();
    c.kills = 1;
    c.waves = 2;
    c.honor = 3;
    c.gold_earned = 4;
    c.power_attacks = 5;
    c.power_released = 6;
    c.cards_taken = 7;
    c.loot_found = 8;
    c.loot_worn = 9;
    c.equipment_bought = 10;
    c.playtime = 11 * 60 + 59.9;
    c.bench["chiyo"] = fighttest::hero("chiyo", "klinge", 12);
    c.dojo_levels = {{"schmiede", 6}, {"schrein", 7}};
    c.heal_uses = 14;
    c.revive_uses = 15;
    c.auto_revives = 16;
    c.best_league = 16;
    c.best_stage = 18;
    const std::map<std::string_view, int64_t> want = {
        {"kills", 1},          {"waves", 2},           {"honor", 3},        {"gold_earned", 4},
        {"power_attacks", 5},  {"power_released", 6},  {"cards_taken", 7},  {"loot_found", 8},
        {"loot_worn", 9},      {"equipment_total", 10}, {"heroes", 2},      {"party_size", 2},
        {"playtime_minutes", 11}, {"level_max", 12},   {"dojo_total", 13},  {"heal_uses", 14},
        {"revive_uses", 15},   {"auto_revives", 16},   {"best_league", 17}, {"best_stage", 18},
    };
    ASSERT_EQ(want.size(), SimCore::STAT_NAMES.size());
    for (std::string_view name : SimCore::STAT_NAMES) EXPECT_EQ(c._stat(name), want.at(name)) << name;
    EXPECT_EQ(c._stat("gold"), 0);
}

TEST(Achievements, RewardsOfAWipedAttemptAreTakenBackButStayEarned) {
    Game g;
    SimCore& c = g.c();
    c.gold = 500;
    c.attempt_gold = 0;
    c.kills = 100;
    c._ach_countdown = 0;
    c._check_achievements();
    ASSERT_EQ(c.gold, 500 + 20 + 300);
    EXPECT_EQ(c.attempt_gold, 320);
    EXPECT_EQ(c.attempt_tamahagane, 1);
    c._wipe();
    EXPECT_EQ(c.gold, 500);
    EXPECT_EQ(c.tamahagane, 0);
    EXPECT_EQ(c.earned.size(), 2u);
    c._ach_countdown = 0;
    c._check_achievements();
    EXPECT_EQ(c.gold, 500);  // earned ids are never paid twice
}

TEST(Achievements, BackPayStaysWithinTheCaps) {
    struct Row {
        int64_t bank;
        int64_t pending_gold;
        int64_t pending_tamahagane;
        int64_t paid_gold;
        int64_t paid_tamahagane;
    };
    const Row rows[] = {
        {2'000, 80'000, 0, 50'000, 0},       // the floor of 50,000
        {10'000, 80'000, 0, 80'000, 0},      // cap 10 x 10,000 = 100,000
        {0, 0, 500, 0, 100},                 // tamahagane cap 100
        {SAFE_MAX - 10, 80'000, 0, 10, 0},   // never past SAFE_MAX
    };
    for (const Row& r : rows) {
        spine_test::Rig rig(econtest::fixture());
        rig.source.edit("data/achievements.json", [&](nlohmann::json& j) {
            j["achievements"] = nlohmann::json::array(
                {{{"id", "old"}, {"stat", "kills"}, {"value", 5},
                  {"reward", {{"gold", r.pending_gold}, {"tamahagane", r.pending_tamahagane}}}},
                 {{"id", "unpaid_other"}, {"stat", "kills"}, {"value", 5}}});
        });
        auto core = rig.core();
        core->debug_reset(7);
        SimCore& fresh = *core;
        fresh.gold = r.bank;
        fresh.earned = {"old", "unpaid_other", "gone_from_data"};
        fresh._pay_pending_rewards();
        EXPECT_EQ(fresh.gold, r.bank + r.paid_gold) << r.bank;
        EXPECT_EQ(fresh.tamahagane, r.paid_tamahagane) << r.bank;
        EXPECT_EQ(fresh.rewards_claimed, (std::vector<std::string>{"old", "unpaid_other"}));
        EXPECT_EQ(fresh.chronicle.back().text, "Goal rewards: +%s Gold, +%s Tamahagane");
        EXPECT_EQ(fresh.chronicle.back().args,
                  StateJson::array({std::to_string(r.paid_gold), std::to_string(r.paid_tamahagane)}));
        const std::size_t lines = fresh.chronicle.size();
        fresh._pay_pending_rewards();  // nothing pending any more: no second line
        EXPECT_EQ(fresh.chronicle.size(), lines);
    }
}

// "auto_revives" is the stock now: bought, it earns the goal; used up, the
// goal stays earned and is not offered again.
TEST(Achievements, AStockGoalStaysEarnedWhenTheStockIsUsed) {
    spine_test::Rig rig(econtest::fixture());
    rig.source.edit("data/achievements.json", [](nlohmann::json& j) {
        j["achievements"] = nlohmann::json::array(
            {{{"id", "stocked"}, {"stat", "auto_revives"}, {"value", 2}, {"reward", {{"gold", 5}}}}});
    });
    auto core = rig.core();
    core->debug_reset(7);
    SimCore& c = *core;
    c.gold = 1'000'000;
    ASSERT_TRUE(c.apply_input("buy_auto_revives", {2})->get<bool>());
    c._ach_countdown = 0;
    c._check_achievements();
    ASSERT_EQ(c.earned, std::vector<std::string>{"stocked"});
    c.auto_revives = 0;  // both used by heroes who lost their last life
    c._ach_countdown = 0;
    c._check_achievements();
    EXPECT_EQ(c.earned, std::vector<std::string>{"stocked"});
    EXPECT_EQ(c.rewards_claimed, std::vector<std::string>{"stocked"});
    EXPECT_TRUE(c.next_goals(5).empty());
}

TEST(Achievements, GoalsAreTheOpenOnesByProgress) {
    Game g;
    SimCore& c = g.c();
    c.kills = 250;
    c.waves = 20;
    const std::vector<GoalEntry> goals = c.next_goals(10);
    ASSERT_EQ(goals.size(), 4u);
    std::vector<std::string> order;
    for (const GoalEntry& goal : goals) order.push_back(goal.id);
    EXPECT_EQ(order, (std::vector<std::string>{"first_blood", "hundred_cuts", "steady", "thousand_cuts"}));
    EXPECT_DOUBLE_EQ(goals[2].progress, 0.8);
    EXPECT_DOUBLE_EQ(goals[3].progress, 0.25);
    EXPECT_EQ(goals[3].have, 250);
    EXPECT_EQ(goals[3].target, 1000);
    EXPECT_EQ(goals[3].name, "");
    EXPECT_EQ(goals[0].hint, "Defeat a foe");
    EXPECT_EQ(goals[0].reward, (RewardRecord{20, 1}));
    EXPECT_EQ(goals[2].reward, RewardRecord{});  // negatives raised to 0

    c.earned = {"first_blood"};
    const std::vector<GoalEntry> two = c.next_goals(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].id, "hundred_cuts");
    EXPECT_TRUE(c.next_goals(0).empty());
    EXPECT_TRUE(c.next_goals(-3).empty());
}

}  // namespace
}  // namespace qv::sim
