// The battle view's headless checks of the loot chain that need no view:
// the arena's tuning requests on the packaged data, the declared-member scan
// of the overlay check, and the rows that run an environment's view check or
// print their skip line.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/check_harness.h"
#include "tools/selftest_arena.h"
#include "tools_support.h"

using namespace qv;
using namespace qv::tools;
using tools_test::lines_of;
using tools_test::lines_with;

namespace {

struct ChainRun {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    SelftestEnv env;
    SelftestRun run{c, env, std::nullopt, sim::StateJson::object(), nullptr};
};

}  // namespace

TEST(ArenaTuning, EveryRequestHoldsOnThePackagedData) {
    ChainRun r;
    _check_ebrinths_ansagen(r.run);
    const std::vector<std::string> lines = lines_of(r.out.str());
    ASSERT_EQ(lines.size(), 8u) << r.out.str();
    EXPECT_EQ(lines_with(lines, "  [ok] Ebrinth").size(), 8u) << r.out.str();
    EXPECT_EQ(r.c.fails, 0);
    // The defaults' figures: 7 field units of spacing, a boss at 1.0925 x 60 / 48.3 of 46.
    EXPECT_EQ(lines[0], "  [ok] Ebrinth 12.08. (Abstand): 30.5 px zwischen Helden, Figur ist ~30 px breit");
    EXPECT_EQ(lines[6], "  [ok] Ebrinth 11.08. (Riese nicht zu gross): 62.4 px gegen 60.0 px Truppe (Fenster 1,0–1,33×)");
}

TEST(OverlayScan, FindsDeclaredFieldsByPrefixAndNamesTheUnlisted) {
    const std::string header = R"(
class View {
public:
    void _flash_now();                 // a function, not a field
    double _flash = 0.0;
    double _wipe{};
    std::optional<PowerRecord> _power;
    std::vector<PowerRecord> _powers, _unrelated;
    // double _power_commented = 0;
    /* std::vector<int> _enemy_block; */
    std::vector<PowerRecord> _enemy_powers;
    std::map<std::string, int> _power_glow_extra;
    int _other = 0;
    static constexpr const char* OVERLAY[] = {"_flash"};
};
)";
    const std::vector<std::string> found =
        declared_members_with_prefix(header, {"_flash", "_wipe", "_power", "_enemy_power"});
    EXPECT_EQ(found, (std::vector<std::string>{"_flash", "_wipe", "_power", "_powers", "_enemy_powers", "_power_glow_extra"}));
    const std::vector<std::string_view> listed = {"_flash", "_wipe", "_power", "_powers", "_enemy_powers"};
    EXPECT_EQ(missing_from_list(found, listed), (std::vector<std::string>{"_power_glow_extra"}));
    EXPECT_TRUE(declared_members_with_prefix("int a;\nvoid _flash();\n", {"_flash"}).empty());
}

TEST(ViewStep, RunsTheEnvironmentsCheckOrPrintsTheSkipLine) {
    ChainRun r;
    const auto step = view_step("_check_x", "Thema", "the family");
    step(r.run);
    int calls = 0;
    r.env.view_checks["_check_x"] = [&calls](ToolContext& c) {
        ++calls;
        _check(c, "gelaufen", true);
    };
    step(r.run);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines_of(r.out.str()),
              (std::vector<std::string>{"  [SKIP] Thema: not built yet (the family)", "  [ok] gelaufen"}));
}
