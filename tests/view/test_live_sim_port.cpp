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

// The party is one shared list between two changes of the game: repeated
// reads do not build it again, and the read after a command or a step shows
// the new state, while a view taken before keeps the party as it was.
TEST(LiveSimPort, PartyIsOneListUntilACommandOrAStep) {
    spine_test::Rig rig;
    auto sim = rig.sim();
    sim->start();
    LiveSimPort port(*sim);
    const PartyView choice = port.party();  // the heroes to choose from
    EXPECT_TRUE(port.party().same_list(choice));
    const std::vector<sim::PartySnapshot> choice_copy = choice;

    ASSERT_TRUE(port.choose_starter("aki"));  // a command
    const PartyView chosen = port.party();
    EXPECT_FALSE(chosen.same_list(choice));
    EXPECT_EQ(chosen, sim->core().party_snapshot());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(choice, choice_copy);  // the earlier view is unchanged
    EXPECT_TRUE(port.party().same_list(chosen));

    sim->frame_step(0.25);  // a frame's steps
    const PartyView stepped = port.party();
    EXPECT_FALSE(stepped.same_list(chosen));
    EXPECT_EQ(stepped, sim->core().party_snapshot());
    EXPECT_NE(stepped, chosen);
    EXPECT_TRUE(port.party().same_list(stepped));

    // A handler of a signal inside a tick reads the state of that moment.
    bool all_current = true;
    int reads = 0;
    auto link = sim->hero_attacked.connect_scoped([&](int64_t, int64_t, int64_t, bool) {
        ++reads;
        all_current = all_current && port.party() == sim->core().party_snapshot();
    });
    for (int i = 0; i < 200 && reads < 20; ++i) sim->frame_step(0.25);
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(all_current);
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
