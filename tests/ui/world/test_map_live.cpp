// The map window over the real game from the mid-game save: "Enter" on a
// reached earlier stage travels and the selection follows the party; the
// boss hold goes on and off; a ready chapter reward pays its gold; no
// command is ever sent while a tick runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <QPushButton>

#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/world/map_window.h"
#include "view/assets.h"

using namespace qv;

namespace {

struct LiveMap : fixtures::MidgameGame {
    std::unique_ptr<ui::MapWindow> w;
    LiveMap() {
        view::Assets::set_root(QV_PACKAGE_DIR);
        w = std::make_unique<ui::MapWindow>(*port);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1100, 820);
        w->show();
        QApplication::processEvents();
    }
    ~LiveMap() {
        w.reset();
        view::Assets::set_root({});
    }
    // Plays frames, letting the window's queued refreshes run between them.
    void play(double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            sim->frame_step(0.25);
            QApplication::processEvents();
            ASSERT_EQ(sim->core().eingaben_im_takt, 0);
        }
    }
    template <class W>
    W* child(const char* name) {
        return w->findChild<W*>(name);
    }
};

}  // namespace

TEST(MapLive, EnterTravelsAndTheSelectionFollows) {
    LiveMap g;
    const sim::WorldSnapshot start = g.sim->world();
    ASSERT_GE(start.best_stage, 10);  // past league 1
    EXPECT_EQ(g.w->ziel(), (ui::map::Stage{start.league_index, start.wave}));
    g.w->_auswaehlen(0, 3);
    QPushButton* enter = g.child<QPushButton>("EnterDestination");
    ASSERT_NE(enter, nullptr);
    ASSERT_TRUE(enter->isEnabled());
    enter->click();
    QApplication::processEvents();
    const sim::WorldSnapshot there = g.sim->world();
    EXPECT_EQ(there.league_index, 0);
    EXPECT_EQ(there.wave, 3);
    EXPECT_EQ(enter->text(), "Current");
    // The party fights on; the selection follows it wave by wave.
    g.play(240);
    const sim::WorldSnapshot later = g.sim->world();
    EXPECT_EQ(g.w->ziel(), (ui::map::Stage{later.league_index, later.wave}));
    EXPECT_NE(later.wave, 3);
}

TEST(MapLive, BossHoldOnAndOff) {
    LiveMap g;
    QCheckBox* hold = g.child<QCheckBox>("DestinationBossHold");
    ASSERT_NE(hold, nullptr);
    const bool before = g.sim->boss_hold();
    hold->click();
    EXPECT_EQ(g.sim->boss_hold(), !before);
    g.play(2);
    EXPECT_EQ(hold->isChecked(), !before);
    hold->click();
    EXPECT_EQ(g.sim->boss_hold(), before);
}

TEST(MapLive, ReadyChapterRewardPaysItsGold) {
    LiveMap g;
    const sim::ChapterRewardState reward = g.sim->chapter_reward(0);
    ASSERT_TRUE(reward.claimable);
    ASSERT_GT(reward.value, 0);
    const int64_t gold = g.sim->economy().gold;
    QPushButton* claim = g.child<QPushButton>("ChapterRewardsClaim0");
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(claim->isEnabled());
    claim->click();
    EXPECT_EQ(g.sim->economy().gold, gold + reward.value);
    EXPECT_EQ(claim->text(), "Claimed");
    EXPECT_FALSE(claim->isEnabled());
    EXPECT_TRUE(g.sim->chapter_reward(0).claimed);
    g.play(5);
    // The packaged first-clear rate reaches the rewards line.
    const double rate = g.sim->first_clear_gold_rate();
    ASSERT_GT(rate, 0.0);
    QLabel* first = g.child<QLabel>("DestinationInlineRewards");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QString("First clear: +%1% of the stage's gold").arg(std::llround(rate * 100)));
}
