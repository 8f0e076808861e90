// The main loop drives the simulation, the frame signal and the services'
// timers once per frame, and runs on while the window is hidden.
#include "app/main_loop.h"
#include "desktop_support.h"
#include "sim/sim_core.h"

using namespace desktop_test;

namespace {

TEST(MainLoop, EachFrameStepsTheSimulationRunsPostedWorkAndSignals) {
    Rig rig;
    rig.start();
    qv::app::MainLoop loop(*rig.sim, *rig.settings, rig.save.get());
    std::vector<double> frames;
    int repaints = 0;
    QObject::connect(&loop, &qv::app::MainLoop::frame, [&](double dt) { frames.push_back(dt); });
    QObject::connect(&loop, &qv::app::MainLoop::repaint_requested, [&] { ++repaints; });
    bool posted_ran = false;
    rig.sim->post([&] { posted_ran = true; });

    const int64_t tick0 = rig.sim->core().sim_tick;
    loop.start();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    loop.stop();

    EXPECT_TRUE(posted_ran);
    EXPECT_GE(loop.frames(), 3);
    EXPECT_EQ(static_cast<int64_t>(frames.size()), loop.frames());
    EXPECT_EQ(repaints, loop.frames());
    for (double dt : frames) EXPECT_GE(dt, 0.0);
    // About 0.4 s of frames at 20 steps a second.
    EXPECT_GT(rig.sim->core().sim_tick, tick0);
}

TEST(MainLoop, SettingsFlushRunsThroughTheLoop) {
    Rig rig;
    rig.start();
    qv::app::MainLoop loop(*rig.sim, *rig.settings, rig.save.get());
    rig.settings->set_value(K::UI_FX, false);
    loop.run_frame();
    EXPECT_TRUE(rig.settings->is_dirty());  // the 5-s timer has not run out
    rig.clock.advance_ms(5000);
    loop.run_frame();
    EXPECT_FALSE(rig.settings->is_dirty());
    rig.clock.advance_ms(30000);
    loop.run_frame();
    EXPECT_TRUE(fs::exists(rig.dir / "save.json"));  // the 30-s autosave
}

}  // namespace
