// The view's seam over the real game: its views are the facade's own, its
// commands reach the facade, and its signals are the facade's; an arena view
// over it keeps the game's inputs out of the ticks.
#include <gtest/gtest.h>

#include <QWidget>

#include "../sim/spine_support.h"
#include "view/arena_view.h"
#include "view/live_sim_port.h"
#include "view/qt_canvas.h"

#include <QImage>
#include <QPainter>

namespace qv::view {
namespace {

TEST(LiveSimPort, ForwardsViewsCommandsAndSignals) {
    spine_test::Rig rig;
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(20260809);
    sim->debug_fast_forward(5);
    LiveSimPort port(*sim);
    EXPECT_EQ(port.party(), sim->party());
    EXPECT_EQ(port.foes(), sim->foes());
    EXPECT_EQ(port.world(), sim->world());
    EXPECT_EQ(port.economy(), sim->economy());
    EXPECT_EQ(port.focus_slot(), sim->focus_slot());
    EXPECT_EQ(port.is_paused(), sim->is_paused());
    EXPECT_EQ(port.offline_anteil(), sim->offline_anteil());
    EXPECT_EQ(port.starter_selection_pending(), sim->starter_selection_pending());
    EXPECT_EQ(&port.sim_signals(), static_cast<sim::SimSignals*>(sim.get()));
    EXPECT_FALSE(port.class_ranged("no_such_class"));
    ASSERT_FALSE(port.foes().empty());
    const int64_t slot = port.foes().front().slot;
    port.set_focus(slot);
    EXPECT_EQ(sim->focus_slot(), slot);
    port.set_focus(slot);  // the game toggles
    EXPECT_EQ(sim->focus_slot(), -1);
    EXPECT_FALSE(port.revive_hero(0));  // nobody is out
}

TEST(LiveSimPort, ArenaViewOnTheRealGameKeepsCommandsOutOfTicks) {
    spine_test::Rig rig;
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(20260809);
    LiveSimPort port(*sim);
    QWidget window;
    window.resize(480, 220);
    auto* view = new ArenaView(port, {}, &window);
    view->setGeometry(0, 0, 480, 220);
    view->enter_scene();
    QImage img(480, 220, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < 600; ++frame) {
        sim->frame_step(1.0 / 30);
        if (frame % 30 == 0) {
            img.fill(Qt::black);
            QPainter painter(&img);
            QtCanvas canvas(painter);
            view->paint_pass(canvas);
        }
    }
    EXPECT_EQ(sim->core().eingaben_im_takt, 0);
    EXPECT_GT(view->state().motion_time, 15.0);
    bool subline = false;
    // The subline (wave marks and honour title) is drawn from the real game.
    for (const auto& line : view->letzte_zeilen)
        subline = subline || (line.text.find("◆") != std::string::npos && line.text.find("Ronin") != std::string::npos);
    EXPECT_TRUE(subline);
}

}  // namespace
}  // namespace qv::view
