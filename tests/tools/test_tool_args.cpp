// The argument list, the option reading of the balance run and the dispatch order.
#include <gtest/gtest.h>

#include "tools/balance_run.h"
#include "tools/tool_args.h"
#include "tools/tool_mode.h"

namespace qv::tools {
namespace {

TEST(ToolArgs, FlagValueIsTheElementAfterTheFirstOccurrence) {
    const ToolArgs args({"--trailer", "--language", "--trailer", "b"});
    EXPECT_TRUE(args.has("--language"));
    EXPECT_FALSE(args.has("--lang"));
    EXPECT_EQ(args.value("--trailer"), "--language");  // whatever that element is
    EXPECT_EQ(args.value("--language"), "--trailer");
    EXPECT_FALSE(ToolArgs({"--minutes"}).value("--minutes").has_value());  // standing last: absent
    EXPECT_FALSE(ToolArgs().is_tool_run());
    EXPECT_TRUE(ToolArgs({"--whatever"}).is_tool_run());  // any argument, known or not
}

TEST(ToolArgs, TheAccountSwitchMarkerAloneIsANormalRun) {
    const char* restarted[] = {"quorvanth", "--account-switch"};
    EXPECT_FALSE(ToolArgs::from_main(2, restarted).is_tool_run());
    EXPECT_EQ(pick_tool_mode(ToolArgs::from_main(2, restarted)), ToolMode::Normal);
    const char* test_run[] = {"quorvanth", "--account-switch", "--market-test", "--account-switch=x"};
    EXPECT_EQ(ToolArgs::from_main(4, test_run).list(), (std::vector<std::string>{"--market-test", "--account-switch=x"}));
}

TEST(ToolArgs, NumbersAreReadOnlyWhenWrittenInFull) {
    EXPECT_EQ(parse_whole("42"), 42);
    EXPECT_EQ(parse_whole("-3"), -3);
    EXPECT_EQ(parse_whole("+7"), 7);
    for (const char* bad : {"", "4.5", "12abc", "abc", "99999999999999999999", "+"}) {
        EXPECT_FALSE(parse_whole(bad).has_value()) << bad;
    }
    EXPECT_EQ(parse_real("0.5"), 0.5);
    EXPECT_EQ(parse_real("1e-3"), 1e-3);
    for (const char* bad : {"", "abc", "2s", "nan", "inf", "-inf", "1e999"}) {
        EXPECT_FALSE(parse_real(bad).has_value()) << bad;
    }
}

TEST(ToolMode, FirstFlagInDispatchOrderWins) {
    struct Case {
        std::vector<std::string> args;
        ToolMode mode;
    };
    const Case cases[] = {
        {{}, ToolMode::Normal},
        {{"--screenshot"}, ToolMode::Normal},  // read by the normal start, no tool mode
        {{"--unknown"}, ToolMode::Normal},
        {{"--selftest", "--balance"}, ToolMode::Balance},
        {{"--balance", "--offlinevergleich"}, ToolMode::Offlinevergleich},
        {{"--monsheet", "--trailer"}, ToolMode::Trailer},
        {{"--minutes", "5", "--balance", "--neu"}, ToolMode::Balance},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick_tool_mode(ToolArgs(c.args)), c.mode) << testing::PrintToString(c.args);
    }
    EXPECT_EQ(tool_mode_flag(ToolMode::Balance), "--balance");
    EXPECT_EQ(tool_mode_flag(ToolMode::Normal), "");
}

TEST(BalanceOptions, DefaultsAndValues) {
    BalanceOptions o = read_balance_options(ToolArgs({"--balance"}));
    EXPECT_EQ(o.minutes, 60);
    EXPECT_EQ(o.step, 0.0);
    EXPECT_EQ(o.bis_ehre, 0);
    EXPECT_FALSE(o.weiter || o.sichern || o.echtzeit_min || o.neu);
    EXPECT_TRUE(o.refusal.empty());

    o = read_balance_options(ToolArgs({"--balance", "--minutes", "240", "--step", "3", "--bis-ehre", "2", "--weiter",
                                       "a.json", "--sichern", "b.json", "--echtzeit-min", "5", "--neu"}));
    EXPECT_EQ(o.minutes, 240);
    EXPECT_EQ(o.step, 3.0);
    EXPECT_EQ(o.bis_ehre, 2);
    EXPECT_EQ(o.weiter, "a.json");
    EXPECT_EQ(o.sichern, "b.json");
    EXPECT_EQ(o.echtzeit_min, 5);
    EXPECT_TRUE(o.neu);

    // A value that is no number reads as 0; standing last counts as absent.
    o = read_balance_options(ToolArgs({"--minutes", "viele", "--step", "schnell", "--echtzeit-min", "x"}));
    EXPECT_EQ(o.minutes, 0);
    EXPECT_EQ(o.step, 0.0);
    EXPECT_EQ(o.echtzeit_min, 0);
    EXPECT_TRUE(o.refusal.empty());
    EXPECT_EQ(read_balance_options(ToolArgs({"--balance", "--minutes"})).minutes, 60);
}

// Refused only where the simulation could not count a chunk's steps (its
// fast forward would run none): any smaller step runs, however long it takes.
TEST(BalanceOptions, StepSoSmallThatAChunkNeedsTooManyTicksIsRefused) {
    struct Case {
        const char* step;
        bool refused;
    };
    const Case cases[] = {
        {"0.00001", false},  // 999,999 ticks per 10-s chunk
        {"2e-15", false},    // 5e15 ticks: still countable
        {"1e-15", true},     // 1e16 ticks: beyond what the fast forward counts
        {"1e-300", true},
        {"4.9e-324", true},  // 10 / S is infinite
        {"0", false},        // the simulation's own step
        {"-1", false},
        {"nan", false},      // no number: 0
        {"100", false},      // no tick per chunk: the game stands, but the run ends
    };
    for (const Case& c : cases) {
        const BalanceOptions o = read_balance_options(ToolArgs({"--balance", "--step", c.step}));
        EXPECT_EQ(!o.refusal.empty(), c.refused) << c.step;
        if (c.refused) {
            EXPECT_EQ(o.refusal.rfind("[FEHLER] --step ", 0), 0u) << o.refusal;
            EXPECT_NE(o.refusal.find(c.step), std::string::npos) << o.refusal;
        }
    }
}

TEST(BalanceMarks, FixedMarksThenDoublingThenTheRunLength) {
    using V = std::vector<int64_t>;
    EXPECT_EQ(balance_marks(2), (V{1, 2}));
    EXPECT_EQ(balance_marks(0), (V{0}));  // printed as no row: not above the minutes so far
    EXPECT_EQ(balance_marks(60), (V{1, 3, 5, 10, 20, 40, 60}));
    EXPECT_EQ(balance_marks(90), (V{1, 3, 5, 10, 20, 40, 60, 90}));
    EXPECT_EQ(balance_marks(500), (V{1, 3, 5, 10, 20, 40, 60, 120, 180, 360, 500}));
    EXPECT_EQ(balance_marks(1440), (V{1, 3, 5, 10, 20, 40, 60, 120, 180, 360, 720, 1440}));
    const V huge = balance_marks(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(huge.back(), std::numeric_limits<int64_t>::max());
    EXPECT_LT(huge.size(), 80u);
}

TEST(BalanceCheckpointFile, RoundTripAndMissingCounts) {
    BalanceCheckpoint c;
    c.cp = sim::StateJson{{"sim_version", "x"}, {"gold", 0.1}};
    c.elapsed = 120;
    c.ehre = 2;
    c.ligen = 4;
    const std::string text = write_balance_checkpoint(c);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_LT(text.find("\"cp\""), text.find("\"elapsed\""));  // sorted keys
    const auto back = read_balance_checkpoint(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cp, c.cp);
    EXPECT_EQ(back->elapsed, 120);
    EXPECT_EQ(back->ehre, 2);
    EXPECT_EQ(back->ligen, 4);

    const auto bare = read_balance_checkpoint(R"({"cp":{}})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->elapsed, 0);
    EXPECT_EQ(bare->ehre, 0);
    EXPECT_EQ(bare->ligen, 0);

    for (const char* bad : {"", "[1]", "{\"cp\":", "42", R"({"elapsed":-5})", R"({"elapsed":"7"})"}) {
        EXPECT_FALSE(read_balance_checkpoint(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace qv::tools
