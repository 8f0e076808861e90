// The command layer: the command table, argument normalisation, applying and
// logging.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "spine_support.h"

namespace {

using qv::sim::ArgCode;
using qv::sim::SimCore;
using spine_test::Rig;
using spine_test::StateJson;

// Joins a signature's argument codes with commas, so two texts and a whole number come out as
// "s,s,i". A command without arguments gives an empty text, which is why its expected entry ends
// right after the colon.
std::string codes_text(const qv::sim::CommandSignature& s) {
    // Indexed by the numeric value of ArgCode, so this order must follow the order of that enum's
    // values. A code added there needs its letter here, or the lookup below reads past the array.
    static const char* const names[] = {"s", "i", "b", "ia", "d"};
    std::string out;
    for (ArgCode c : s.args()) {
        if (!out.empty()) out += ",";
        out += names[static_cast<int>(c)];
    }
    return out;
}

// A replay re-applies commands by name; a wrong code here would reject them.
TEST(CommandTable, HoldsTheFiftyFiveCommandsInTableOrderWithTheirCodes) {
    // Compared entry by entry with the table, so position counts as well as name and codes. A
    // command that is added, moved or given other arguments needs the same change at the same
    // place here.
    const char* const expected[] = {
        "buy_fighter_upgrade:s,s", "buy_equipment:s", "upgrade_dojo:s", "raise_mastery:s", "raise_element:s,s",
        "reset_elements:s", "unlock_hero:s", "recruit_next_hero:", "set_skill_slot:s,i,s", "choose_starter:s",
        "swap_party_member:i,s", "save_equipment_set:s,i", "clear_equipment_set:s,i", "apply_equipment_set:s,i",
        "save_formation:i", "clear_formation:i", "apply_formation:i", "travel_to:i,i", "claim_chapter_reward:i",
        "set_boss_hold:b", "challenge_boss:", "use_heal_wave:", "use_heal_focus:", "revive_hero:i",
        "buy_auto_revives:i", "release_power:i", "release_all_power:", "take_card:i,s", "train_hero:s,s",
        "mark_loot_seen:", "forge_loot:i,i", "reforge_loot:i,s", "buy_gem:s", "insert_gem:i,s,i,s",
        "salvage_loot:i,s", "bind_market_item:s,d", "store_loot:i,s", "store_all_loot:", "take_from_stash:i,s",
        "take_all_from_stash:", "sell_from_stash:i,s", "salvage_from_stash:i,s", "convert_loot:i,s,s",
        "engrave_loot:i,s,s", "inscribe_loot:i,s,s", "synthesize_loot:ia,s,i", "synthesize_all_loot:s,i,b",
        "equip_loot:i,s", "unequip_loot:i", "set_loot_locked:i,b", "sell_loot:i", "sell_loot_many:ia",
        "buy_back_loot:i", "set_focus:i", "set_paused:b"};
    // Stops the test on a mismatch, because the loop below indexes `expected` with the table's own
    // size.
    ASSERT_EQ(std::size(expected), SimCore::INPUT_SIGNATURES.size());
    // Collects each name once. A repeated name would leave the set smaller than the table, which
    // the last check catches.
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < SimCore::INPUT_SIGNATURES.size(); ++i) {
        const auto& s = SimCore::INPUT_SIGNATURES[i];
        EXPECT_EQ(std::string(s.name) + ":" + codes_text(s), expected[i]);
        EXPECT_NE(s.apply, nullptr) << s.name;
        names.insert(s.name);
    }
    EXPECT_EQ(names.size(), SimCore::INPUT_SIGNATURES.size());
}

// One argument list and what normalising it must give. In both JSON fields a plain braced list
// builds an array, so {true} is the list [true], while a braced list of text-and-value pairs
// builds a record.
struct NormCase {
    const char* command;
    StateJson args;
    std::optional<StateJson> expected;  // nullopt = rejected
};

// Runs each case through find_command and normalize_args, the steps that turn a name and raw
// arguments into a checked list. Whole numbers are accepted strictly between -9e15 and 9e15:
// 8999999999999999 passes and 9000000000000000 does not, whether it arrives as a real or as an
// integer.
TEST(CommandNormaliser, AcceptsOnlyMatchingKindsAndNormalisesWholeReals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A default-made value is JSON null. The case that uses it passes a list holding one null
    // where a text is wanted.
    const StateJson none;
    const NormCase cases[] = {
        {"set_paused", {true}, StateJson{true}},
        {"set_paused", {1}, std::nullopt},               // a number is no bool
        {"set_paused", {"true"}, std::nullopt},
        {"set_paused", StateJson::array(), std::nullopt},  // wrong count
        {"set_paused", {true, false}, std::nullopt},
        {"travel_to", {2.0, 3.0}, StateJson{2, 3}},
        {"travel_to", {2.5, 3}, std::nullopt},
        {"travel_to", {-0.0, 1}, StateJson{0, 1}},
        {"travel_to", {nan, 1}, std::nullopt},
        {"travel_to", {inf, 1}, std::nullopt},
        {"travel_to", {9e15, 1}, std::nullopt},          // the bound itself is out
        {"travel_to", {-9e15, 1}, std::nullopt},
        {"travel_to", {8999999999999999.0, 1}, StateJson{8999999999999999LL, 1}},
        {"travel_to", {9000000000000000LL, 1}, std::nullopt},  // whole numbers keep the same bound
        {"travel_to", {-8999999999999999LL, 1}, StateJson{-8999999999999999LL, 1}},
        {"travel_to", {std::numeric_limits<uint64_t>::max(), 1}, std::nullopt},
        {"travel_to", {"2", 3}, std::nullopt},
        {"travel_to", {true, 3}, std::nullopt},
        {"buy_equipment", {"blade"}, StateJson{"blade"}},
        {"buy_equipment", {7}, std::nullopt},
        {"buy_equipment", StateJson::array({none}), std::nullopt},
        {"sell_loot_many", StateJson::array({StateJson::array()}), StateJson::array({StateJson::array()})},
        {"sell_loot_many", {{1, 2.0, 3}}, StateJson{{1, 2, 3}}},
        {"sell_loot_many", {{1, 2.5}}, std::nullopt},
        {"sell_loot_many", {5}, std::nullopt},
        {"bind_market_item", {"id7", {{"itemId", "id7"}, {"art", "ki"}}},
         StateJson{"id7", {{"itemId", "id7"}, {"art", "ki"}}}},
        {"bind_market_item", {"id7", {1, 2}}, std::nullopt},
        {"recruit_next_hero", StateJson::array(), StateJson::array()},
        {"recruit_next_hero", {0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto* sig = SimCore::find_command(c.command);
        ASSERT_NE(sig, nullptr) << c.command;
        const auto got = SimCore::normalize_args(*sig, c.args);
        // Both sides must agree on accepted or rejected before either is dereferenced below. The
        // argument dump tells apart the many cases that share one command.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.command << " " << c.args.dump();
        if (!got) continue;
        // JSON equality compares numbers by value, so 2.0 would equal 2 here. The kind therefore
        // needs the separate check that follows.
        EXPECT_EQ(*got, *c.expected) << c.command;
        // Whole numbers come out as integers, never as reals.
        for (const auto& v : *got) EXPECT_FALSE(v.is_number_float()) << c.command;
    }
    EXPECT_EQ(SimCore::find_command("no_such_command"), nullptr);
    // The arguments must be a list. A record is rejected even though it holds one bool, just as
    // set_paused wants.
    EXPECT_EQ(SimCore::normalize_args(*SimCore::find_command("set_paused"), StateJson{{"a", true}}), std::nullopt);
}

// Gives each test its own core, reset the same way, so the log, the tick and the counters of one
// test never reach the next.
class CommandLog : public ::testing::Test {
protected:
    // Must stay above `core`: members are initialised in declaration order, and `core` is made by
    // calling this rig.
    Rig rig;
    std::unique_ptr<SimCore> core = rig.core();
    void SetUp() override { core->debug_reset(5); }
};

TEST_F(CommandLog, RejectedCommandsAreNeitherAppliedNorLogged) {
    // An empty result means the command was rejected before it ran. A command that ran and was
    // refused by its own rule returns a value such as false instead. The three calls cover a wrong
    // argument kind, an unknown name and arguments that are no list.
    EXPECT_EQ(core->apply_input("set_paused", {1}), std::nullopt);
    EXPECT_EQ(core->apply_input("no_such_command", StateJson::array()), std::nullopt);
    EXPECT_EQ(core->apply_input("set_paused", StateJson::object()), std::nullopt);
    EXPECT_FALSE(core->_paused);
    EXPECT_TRUE(core->input_log.empty());
}

TEST_F(CommandLog, AppliedCommandsAreLoggedWithTickAndNormalisedArgumentsWhetherOrNotTheySucceed) {
    // The tick is set by hand so that the log entries can be told apart by time: the first command
    // is stamped 41, the three after the next assignment fall in tick 42.
    core->sim_tick = 41;
    EXPECT_EQ(core->apply_input("set_paused", {true}), StateJson(true));
    EXPECT_TRUE(core->_paused);
    core->sim_tick = 42;
    // Not enough gold: refused by its rule, logged all the same.
    EXPECT_EQ(core->apply_input("buy_equipment", {"blade"}), StateJson(false));
    // The outer list is the argument list and the inner one its single argument, an empty list of
    // indices. Selling nothing is a valid call that answers 0.
    EXPECT_EQ(core->apply_input("sell_loot_many", StateJson::array({StateJson::array()})), StateJson(0));
    // Only acceptance matters here, not the command's answer. The reals 0.0 and 1.0 are passed so
    // that the log can be checked for integers below.
    EXPECT_EQ(core->apply_input("travel_to", {0.0, 1.0}).has_value(), true);

    // All four calls count, including the refused purchase and the sale of nothing. The assertion
    // also guards the indexing that follows.
    ASSERT_EQ(core->input_log.size(), 4u);
    EXPECT_EQ(core->input_log[0], (qv::sim::InputLogEntry{41, "set_paused", {true}}));
    EXPECT_EQ(core->input_log[1], (qv::sim::InputLogEntry{42, "buy_equipment", {"blade"}}));
    EXPECT_EQ(core->input_log[2].a, StateJson::array({StateJson::array()}));
    EXPECT_TRUE(core->input_log[3].a[0].is_number_integer());
    // None of these calls came while a tick was running, so the counter stays at zero.
    EXPECT_EQ(core->eingaben_im_takt, 0);
}

TEST_F(CommandLog, KeepsAtMostFiveThousandEntriesDroppingTheOldest) {
    // One call more than the log can hold, with ticks 0 to 5000. The entry of tick 0 has to go,
    // which leaves tick 1 in front and tick 5000 at the back.
    for (int64_t i = 0; i < 5001; ++i) {
        core->sim_tick = i;
        // has_value() is asked rather than the answer itself, so the test depends only on the
        // command being accepted and logged.
        ASSERT_TRUE(core->apply_input("set_boss_hold", {i % 2 == 0}).has_value());
    }
    ASSERT_EQ(core->input_log.size(), SimCore::INPUT_LOG_MAX);
    EXPECT_EQ(core->input_log.front().t, 1);
    EXPECT_EQ(core->input_log.back().t, 5000);
}

TEST_F(CommandLog, CommandsHandledByTheLayerItself) {
    // The arguments are well formed, so the command is accepted and logged, but index 0 points at
    // nothing while the loot list is empty.
    EXPECT_EQ(core->apply_input("set_loot_locked", {0, true}), StateJson(false));  // no piece yet
    qv::sim::LootItem piece;
    piece.uid = "1";
    piece.art = "blade";
    core->loot.push_back(piece);
    EXPECT_EQ(core->apply_input("set_loot_locked", {0, true}), StateJson(true));
    EXPECT_TRUE(core->loot[0].locked);
    // With one piece in the list only index 0 is valid. Index 1 lies just past the end and -1
    // before the start, and both answer false instead of touching memory.
    EXPECT_EQ(core->apply_input("set_loot_locked", {1, true}), StateJson(false));
    EXPECT_EQ(core->apply_input("set_loot_locked", {-1, true}), StateJson(false));
    EXPECT_EQ(core->apply_input("set_boss_hold", {true}), StateJson(true));
    EXPECT_TRUE(core->boss_halten);
    // Five calls were made, four for the lock and one for the boss. The three that answered false
    // are in the log as well.
    EXPECT_EQ(core->input_log.size(), 5u);
}

TEST_F(CommandLog, ACommandDuringATickIsCountedAndStillApplied) {
    // The flag is set by hand to stand for a running tick and taken back right after the call, so
    // only this one command falls inside it.
    core->_im_takt = true;  // as inside a tick's signal handler
    EXPECT_EQ(core->apply_input("set_boss_hold", {true}), StateJson(true));
    core->_im_takt = false;
    EXPECT_TRUE(core->boss_halten);
    // The counter only records that a command came during a tick. It does not hold the command
    // back, which is applied and logged like any other.
    EXPECT_EQ(core->eingaben_im_takt, 1);
    EXPECT_EQ(core->input_log.size(), 1u);
}

}  // namespace
