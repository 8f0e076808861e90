// The dispatch of a run's arguments to a tool mode and its exit status.
#include <gtest/gtest.h>

#include <optional>

#include "services/settings.h"
#include "sim/core_door.h"
#include "tools/tool_dispatch.h"
#include "tools_support.h"

namespace qv::tools {
namespace {

// Holds what one dispatch leaves behind: the exit status, the lines of normal output and the raw
// error text, kept apart because the tests expect certain messages on one stream only.
struct Outcome {
    int status = -1;
    std::vector<std::string> out;
    std::string err;
};

// Takes the arguments through mode choice and run on a fresh game. No operations are filled into
// the context, so modes that depend on them show their "not built" behaviour here. The streams are
// local, so their text is copied into the outcome before returning.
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
    // The checkpoint cannot be read, and the failure shows only in the printed line. Whoever calls
    // the balance run must read its output, since the status is 0 either way.
    const Outcome o = dispatch({"--balance", "--weiter", "/nonexistent/cp.json"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, std::vector<std::string>{"[FEHLER] --weiter: Checkpoint /nonexistent/cp.json nicht lesbar"});
}

TEST(ToolDispatch, AModeThatIsNotBuiltSaysSoAndFails) {
    for (const char* flag : {"--mem", "--griptest", "--trailer", "--ability-video", "--spielgefuehl-video", "--kapsel",
                             "--vfxsheet", "--monsheet"}) {
        // Each flag runs with no operation in place: the message goes to the error stream and
        // normal output stays empty.
        const Outcome o = dispatch({flag});
        EXPECT_EQ(o.status, 1) << flag;
        EXPECT_TRUE(o.out.empty()) << flag;
        EXPECT_EQ(o.err, std::string("quorvanth: ") + flag + " is not built yet.\n");
    }
    // A self-check whose suite is missing counts that as a failure.
    const Outcome o = dispatch({"--selftest"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, (std::vector<std::string>{"  [ok] Replay: keine Eingabe mitten im Takt (0)", "SELFTEST failures=1"}));
    EXPECT_EQ(o.err, "quorvanth: the self-check suite is not built yet.\n");
}

// Every mode with its operations in place: what runs, in which order, and
// the exit status (1 exactly when a check failed).
TEST(ToolDispatch, EveryModeRunsItsOperationsInOrder) {
    // One run: the arguments, the recorded calls in order, the failures that a failing operation
    // adds, and the expected status. Two failures still give status 1, so the status is no count.
    struct Row {
        std::vector<std::string> args;
        std::vector<std::string> calls;
        int failing_checks;
        int status;
    };
    // The folder or file after a flag is used as given. Where it is absent or the next element is
    // another option, as in "--trailer --language de", the user folder takes its place.
    const std::vector<Row> rows = {
        {{"--asset-selftest"}, {"spell", "pixel"}, 0, 0},
        {{"--asset-selftest"}, {"spell", "pixel"}, 1, 1},
        {{"--selftest"}, {"selftest"}, 0, 0},
        {{"--selftest"}, {"selftest"}, 2, 1},
        {{"--mem"}, {"view", "wait 6", "memory"}, 0, 0},
        {{"--griptest"}, {"view", "wait 0", "klanzeilen", "grip"}, 0, 0},
        {{"--griptest"}, {"view", "wait 0", "klanzeilen", "grip"}, 1, 1},
        {{"--trailer", "/tmp/t"}, {"trailer /tmp/t"}, 0, 0},
        {{"--trailer"}, {"trailer /user"}, 0, 0},
        {{"--trailer", "--language", "de"}, {"trailer /user"}, 0, 0},
        {{"--trailer", "out/"}, {"trailer out/"}, 0, 0},
        {{"--ability-video", "--neu"}, {"ability /user"}, 0, 0},
        {{"--spielgefuehl-video"}, {"feel"}, 0, 0},
        {{"--kapsel", "caps"}, {"capsules caps"}, 0, 0},
        {{"--vfxsheet"}, {"vfxsheet", "capture /user/vfx.png"}, 0, 0},
        {{"--monsheet", "m.png"}, {"monsheet", "capture m.png"}, 0, 0},
    };
    for (const Row& r : rows) {
        // Game, streams, call list and context are new for each row, so failures from one row
        // cannot change the status of the next.
        tools_test::LiveGame game;
        std::ostringstream out, err;
        std::vector<std::string> calls;
        ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
        c.user_dir = "/user";
        const int failing = r.failing_checks;
        // Makes an operation that records its name and, if told to, adds the row's failures. The
        // inner lambda copies name, fails and failing, because the parameters of op are gone by
        // the time the mode calls it; calls is shared by reference.
        auto op = [&calls, failing](std::string name, bool fails) {
            return [&calls, name, fails, failing](ToolContext& ctx) {
                calls.push_back(name);
                if (fails) ctx.fails += failing;
            };
        };
        // Also records the folder it receives, which is how the rows can tell a given path from
        // the default.
        auto folder = [&calls](std::string name) {
            return [&calls, name](ToolContext&, const std::filesystem::path& f) { calls.push_back(name + " " + f.string()); };
        };
        // Only this one of the two asset checks can fail, yet the failing row expects both calls:
        // a failure in the first must not stop the second.
        c.ops.check_spell_vfx = op("spell", true);
        c.ops.check_pixelfx = op("pixel", false);
        c.ops.run_selftest = op("selftest", true);
        c.ops.report_memory = op("memory", false);
        c.ops.sammle_klanzeilen = op("klanzeilen", false);
        c.ops.run_grip_test = op("grip", true);
        c.ops.render_trailer = folder("trailer");
        c.ops.render_ability_video = folder("ability");
        c.ops.render_capsules = folder("capsules");
        c.ops.render_spielgefuehl_video = op("feel", false);
        c.ops.build_vfx_sheet = op("vfxsheet", false);
        c.ops.build_mon_sheet = op("monsheet", false);
        // Returns true for a view that was built; the rows for the memory and grip modes expect it
        // before everything else.
        c.ops.build_view = [&calls] { calls.push_back("view"); return true; };
        // Cut to whole seconds so that the recorded text reads "wait 6" and not a decimal number.
        c.ops.wait = [&calls](double s) { calls.push_back("wait " + std::to_string(int(s))); };
        c.ops.capture = [&calls](const std::string& p) { calls.push_back("capture " + p); };
        const ToolArgs args(r.args);
        const int status = run_tool_mode(pick_tool_mode(args), args, c);
        // Compares the whole list, so a missing, extra or misplaced call fails the row.
        EXPECT_EQ(calls, r.calls) << r.args[0];
        EXPECT_EQ(status, r.status) << r.args[0] << " failing " << r.failing_checks;
        EXPECT_TRUE(err.str().empty()) << err.str();
    }
}

TEST(ToolDispatch, AssetSelfTestPrintsItsLines) {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    // Only mobile is set; the expected build line shows that the other two flags are false unless
    // set.
    c.ops.mobile = true;
    c.ops.check_spell_vfx = [](ToolContext& ctx) { ++ctx.fails; };
    c.ops.check_pixelfx = [](ToolContext&) {};
    const ToolArgs args({"--asset-selftest"});
    EXPECT_EQ(run_tool_mode(pick_tool_mode(args), args, c), 1);
    EXPECT_EQ(tools_test::lines_of(out.str()),
              (std::vector<std::string>{"=== Asset-Selbsttest ===", "  [build] steam=false web3=false mobile=true",
                                        "SELFTEST failures=1"}));
}

TEST(ToolDispatch, ACommandInsideATickFailsTheCheck) {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    // The first run is the passing one, with the counter of a fresh game at 0.
    check_keine_eingabe_im_takt(c);
    EXPECT_EQ(c.fails, 0);
    // Writes straight into the live state of the game, so the second run of the check sees 2
    // commands.
    sim::CoreDoor::live(*game.sim).eingaben_im_takt = 2;
    check_keine_eingabe_im_takt(c);
    // The two commands count as one failed check; their number appears only in the printed line.
    // The stream was not emptied, so it holds the lines of both runs.
    EXPECT_EQ(c.fails, 1);
    EXPECT_EQ(out.str(),
              "  [ok] Replay: keine Eingabe mitten im Takt (0)\n  [FEHLER] Replay: keine Eingabe mitten im Takt (2)\n");
}

TEST(ToolDispatch, CaptureSizeOfBreite) {
    struct Row {
        std::vector<std::string> args;
        std::optional<std::pair<int, int>> size;
    };
    using P = std::pair<int, int>;
    // A height that is absent, not positive or not whole falls back to one derived from the width.
    // Both derived values fit 0.29 of the width, cut to a whole number: 820 gives 237.8 and so
    // 237, 1000 gives 290. An unusable width, such as one too large for an int, gives no size at
    // all.
    const std::vector<Row> rows = {
        {{"--screenshot", "--breite", "820"}, P{820, 237}},
        {{"--breite", "820", "300"}, P{820, 300}},
        {{"--breite", "820", "--reich"}, P{820, 237}},  // the next option is no height
        {{"--breite", "820", "-5"}, P{820, 237}},
        {{"--breite", "820", "0"}, P{820, 237}},
        {{"--breite", "820", "2.5"}, P{820, 237}},
        {{"--breite", "1000"}, P{1000, 290}},
        {{"--breite"}, std::nullopt},
        {{"--breite", "wide"}, std::nullopt},
        {{"--breite", "-820"}, std::nullopt},
        {{"--breite", "99999999999"}, std::nullopt},
        {{"--screenshot"}, std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(capture_size(ToolArgs(r.args)), r.size) << ::testing::PrintToString(r.args);
}

TEST(ToolDispatch, CaptureOptionsForceEnglishUnlessLanguageIsGiven) {
    struct Row {
        std::vector<std::string> args;
        bool english;
    };
    // The flag --language counts even without a value, as the screenshot row shows, but not beside
    // --probe, which stays English. Options that capture nothing, such as --balance, leave the
    // language alone.
    const std::vector<Row> rows = {
        {{}, false},
        {{"--probe"}, true},
        {{"--griptest"}, true},
        {{"--screenshot"}, true},
        {{"--trailer", "x"}, true},
        {{"--ability-video"}, true},
        {{"--spielgefuehl-video"}, true},
        {{"--kapsel"}, true},
        {{"--monsheet"}, true},
        {{"--vfxsheet"}, true},
        {{"--screenshot", "--language"}, false},
        {{"--probe", "--language"}, true},
        {{"--balance"}, false},
        {{"--sprache", "de"}, false},
    };
    for (const Row& r : rows) {
        // The raw list is passed on directly, without ToolArgs, and is printed on failure to
        // identify the row.
        EXPECT_EQ(services::Settings::forces_english(r.args), r.english) << ::testing::PrintToString(r.args);
    }
}

}  // namespace
}  // namespace qv::tools
