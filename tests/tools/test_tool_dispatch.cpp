// The dispatch of a run's arguments to a tool mode and its exit status.
#include <gtest/gtest.h>

#include "tools/tool_dispatch.h"
#include "tools_support.h"

namespace qv::tools {
namespace {

struct Outcome {
    int status = -1;
    std::vector<std::string> out;
    std::string err;
};

Outcome dispatch(const std::vector<std::string>& list) {
    tools_test::LiveGame game;
    std::ostringstream out;
    std::ostringstream err;
    ToolContext context{*game.sim, out, err, spine_test::packaged_data(), {}};
    const ToolArgs args(list);
    Outcome o;
    o.status = run_tool_mode(pick_tool_mode(args), args, context);
    o.out = tools_test::lines_of(out.str());
    o.err = err.str();
    return o;
}

TEST(ToolDispatch, TheFirstModeInOrderRunsAndEndsWithStatusZero) {
    // "--selftest" comes later in the order: the balance run runs, status 0.
    const Outcome o = dispatch({"--selftest", "--balance", "--neu", "--minutes", "0"});
    EXPECT_EQ(o.status, 0);
    ASSERT_FALSE(o.out.empty());
    EXPECT_TRUE(tools_test::starts_with(o.out.front(), "min | liga"));
    EXPECT_TRUE(tools_test::starts_with(o.out.back(), "[ok] keine Überläufe"));
    EXPECT_TRUE(o.err.empty());
}

TEST(ToolDispatch, AFailingBalanceVerdictStillEndsWithStatusZero) {
    const Outcome o = dispatch({"--balance", "--weiter", "/nonexistent/cp.json"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, std::vector<std::string>{"[FEHLER] --weiter: Checkpoint /nonexistent/cp.json nicht lesbar"});
}

TEST(ToolDispatch, AModeThatIsNotBuiltSaysSoAndFails) {
    const Outcome o = dispatch({"--selftest"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(o.err, "quorvanth: --selftest is not built yet.\n");
}

}  // namespace
}  // namespace qv::tools
