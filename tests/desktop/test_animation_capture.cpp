// The animation capture: its script of strikes, its stage on the live core,
// a whole run over a real battle view, and the end without a battle view.
#include <gtest/gtest.h>

#include <QApplication>

#include <sstream>

#include "app/animation_capture.h"
#include "platform/folder_data_source.h"
#include "services/cosmetics.h"
#include "services/settings.h"
#include "sim/host.h"
#include "sim/sim_core.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/fighter.h"
#include "view/live_sim_port.h"
#include "../services/temp_dir.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// Walks the whole script and collects the strike frames. Hero strikes come 30 frames apart from
// frame 2, so the twelfth falls on 2 + 11 * 30 = 332; foe strikes come 45 apart from frame 12, so
// the eighth falls on 12 + 7 * 45 = 327. Both switch between slots 0 and 1, which is why the last
// of each even count belongs to slot 1.
TEST(AnimationCapture, HeroAndFoeStrikesAlternateTheirHeroes) {
    std::vector<std::pair<int, int>> heroes, foes;  // frame, hero slot
    for (int n = 0; n < ANIMCAP_FRAMES; ++n) {
        const AnimcapBeat b = animcap_beat(n);
        if (b.hero_strikes) heroes.emplace_back(n, *b.hero_strikes);
        if (b.foe_strikes) foes.emplace_back(n, *b.foe_strikes);
    }
    ASSERT_EQ(heroes.size(), 12u);
    ASSERT_EQ(foes.size(), 8u);
    EXPECT_EQ(heroes[0], std::make_pair(2, 0));
    EXPECT_EQ(heroes[1], std::make_pair(32, 1));
    EXPECT_EQ(heroes[2], std::make_pair(62, 0));
    EXPECT_EQ(heroes.back(), std::make_pair(332, 1));
    EXPECT_EQ(foes[0], std::make_pair(12, 0));
    EXPECT_EQ(foes[1], std::make_pair(57, 1));
    EXPECT_EQ(foes.back(), std::make_pair(327, 1));
}

// The order of the members matters: env is built from data, log and clock, and sim from env, so
// each must be declared after what it uses. The constructor starts the simulation, so a test gets
// a running core.
struct Live {
    sim::FakeClock clock;
    sim::NullLogSink log;
    platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    sim::SimEnv env{data, log, clock};
    sim::SimAPI sim{env, sim::SimOptions{}};
    Live() { sim.start(); }
};

// Pins the stage by exact values. Comparing the doubles with == holds here because whole numbers
// of this size have an exact double form.
TEST(AnimationCapture, TheStageHoldsTwoHeroesAndTheTestFoeAndThePausedGame) {
    Live live;
    stage_animation_capture(live.sim);
    const sim::SimCore& core = live.sim.core();
    ASSERT_EQ(core.party.size(), 2u);
    EXPECT_EQ(core.party[0].hero_id, "yorra_quor");
    EXPECT_EQ(core.party[1].hero_id, "tessul");
    EXPECT_EQ(core.party[0].x, 44.0);
    EXPECT_EQ(core.party[1].x, 34.0);
    EXPECT_EQ(core.party[1].hp, 1000000.0);
    ASSERT_EQ(core.foes.size(), 1u);
    EXPECT_EQ(core.foes[0].sprite, "foe_ki_quor_test");
    EXPECT_EQ(core.foes[0].height, 44);
    EXPECT_EQ(core.foes[0].cooldown, 999.0);
    EXPECT_TRUE(live.sim.is_paused());
}

// With a finder that returns null the run must end by itself on its first frame, with status 3,
// one error line and an empty report.
TEST(AnimationCapture, WithoutABattleViewItSaysSoAndEndsWithThree) {
    tools::FrameSource frames;
    std::ostringstream out, err;
    // No expected exit status is -1, so this value means that quit has not been called yet.
    int status = -1;
    AnimcapHooks hooks;
    hooks.find_arena = [] { return static_cast<view::ArenaView*>(nullptr); };
    hooks.quit = [&status](int s) { status = s; };
    tools::WaitingCheck run = animation_capture_run(frames, out, err, std::move(hooks));
    EXPECT_EQ(status, -1) << "nothing before the first frame";
    frames.fire(ANIMCAP_STEP);
    EXPECT_TRUE(run.done());
    EXPECT_EQ(status, 3);
    EXPECT_EQ(err.str(), "Animation capture could not find ArenaView\n");
    EXPECT_TRUE(out.str().empty());
}

// The assets root, the fighter caches and the cosmetics set-up are static state shared by the
// whole test binary, so they are set before the stage and the view are built and put back at the
// end.
TEST(AnimationCapture, AWholeRunPlaysItsScriptFrameByFrameAndNamesThreeClips) {
    Live live;
    test::TempDir dir;
    services::Settings settings(dir.path(), {}, live.clock, live.log, {}, true);
    view::Assets::set_root(QV_PACKAGE_DIR);
    view::Fighter::forget_caches();
    services::Cosmetics::setup({fs::path(QV_PACKAGE_DIR), {}, {}, {}});
    stage_animation_capture(live.sim);
    view::LiveSimPort port(live.sim);
    view::ArenaView arena(port);
    arena.enter_scene();
    tools::FrameSource frames;
    std::ostringstream out, err;
    int status = -1;
    AnimcapHooks hooks;
    hooks.find_arena = [&arena] { return &arena; };
    hooks.quit = [&status](int s) { status = s; };
    hooks.quit_when_done = true;
    tools::WaitingCheck run = animation_capture_run(frames, out, err, std::move(hooks));
    frames.fire(ANIMCAP_STEP);
    EXPECT_EQ(out.str(), "ANIMATION_ROUND2_CAPTURE build=release viewport=480x140 fighters=3\n");
    // The first frame above printed the header. After ANIMCAP_FRAMES fired frames the run is still
    // open, and one more ends it, so a whole run takes ANIMCAP_FRAMES + 1.
    for (int n = 0; n < ANIMCAP_FRAMES - 1; ++n) frames.fire(ANIMCAP_STEP);
    EXPECT_FALSE(run.done());
    frames.fire(ANIMCAP_STEP);
    ASSERT_TRUE(run.done());
    EXPECT_EQ(status, 0);
    const std::string text = out.str();
    const std::size_t done = text.find("ANIMATION_ROUND2_DONE yorra=");
    ASSERT_NE(done, std::string::npos) << text;
    EXPECT_NE(text.find(" tessul=", done), std::string::npos);
    EXPECT_NE(text.find(" foe=", done), std::string::npos);
    // Every unit struck, so each has a clip of its own.
    EXPECT_EQ(arena.state().attack_clips.count(0), 1u);
    // Clips are keyed by unit: the two hero slots use 0 and 1, and the foe uses 1000.
    EXPECT_EQ(arena.state().attack_clips.count(1), 1u);
    EXPECT_EQ(arena.state().attack_clips.count(1000), 1u);
    EXPECT_TRUE(err.str().empty()) << err.str();
    view::Assets::set_root({});
    view::Fighter::forget_caches();
    services::Cosmetics::setup({});
}

}  // namespace
}  // namespace qv::app
