// The defeat notice and the early upgrade offer: one notice per wipe (the
// newest), the offer's gating, its caption and its place above a notice on
// the main window's work area.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

#include "../../desktop/desktop_support.h"
#include "../heroes/skills_support.h"
#include "ui/hud/defeat_notice.h"
#include "../heroes/skills_probe.h"
#include "ui/heroes/skills_window.h"

namespace {

using qv::ui::DefeatNotice;
using skills_test::Skills;

// Feeds made-up wipes and world states to a DefeatNotice and checks the windows it puts up. A
// notice is raised by emitting party_defeated with a report from wipe(), while an offer is
// requested by calling _offer_upgrades() after setting league, wave and gold on the port. Closing,
// pressing and expiry may finish through posted events, so tests call settle() before checking
// that a window is gone. The node remembers the wave it last offered on, so a test that wants a
// second offer from the same node has to move to another wave.
qv::sim::WipeReport wipe(int64_t wave, int64_t deaths) {
    qv::sim::WipeReport r;
    // Two above the wave fallen back to, so the two numbers cannot be confused in the text:
    // wipe(1, 1) reads "back to Wave 1" and "Wave 3 deaths: 1".
    r.from_wave = wave + 2;
    r.wave = wave;
    r.deaths = deaths;
    r.wave_deaths = 1;
    r.lost_gold = 42;
    r.lost_loot = 2;
    return r;
}

// Runs three rounds because handling one event can post another. Deferred deletions are sent
// explicitly, since processEvents() called outside a running event loop does not carry them out.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// With a life of 300 ms, the first notice would end at about 300 and the second, raised at about
// 150, at about 450. The checks fall at about 350 and 550, one on each side of the second's end,
// so changing a wait or notice_ms means working these times out again.
TEST(DefeatNotice, TwoWipesLeaveTheNewerWhichOutlivesTheOlderTimer) {
    Skills s;
    DefeatNotice node(s.port);
    node.notice_ms = 300;
    s.port.signals_.party_defeated.emit(wipe(1, 1));
    // A QPointer becomes null when its widget is destroyed, so the later checks prove deletion and
    // not mere hiding.
    QPointer<QWidget> first = node._notice;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Defeated — back to Wave 1 · Deaths: 1");
    EXPECT_EQ(first->findChild<QLabel*>("DefeatNoticeText")->text(),
              "Defeated — back to Wave 1 · Deaths: 1\nWave 3 deaths: 1 · Lost: 42 gold, 2 loot\n"
              "Gear, XP and upgrades kept.\nUpgrade your fighters to push further");
    QTest::qWait(150);
    s.port.signals_.party_defeated.emit(wipe(2, 2));
    settle();
    EXPECT_FALSE(first);
    QPointer<QWidget> second = node._notice;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->windowTitle(), "Defeated — back to Wave 2 · Deaths: 2");
    // The older notice's time runs out: the newer stays.
    QTest::qWait(200);
    settle();
    EXPECT_TRUE(second);
    QTest::qWait(200);
    settle();
    EXPECT_FALSE(second);
}

// Reads the timer's settings instead of waiting, and leaves notice_ms alone so that the default
// life is what gets checked.
TEST(DefeatNotice, ANoticeLivesEightSeconds) {
    Skills s;
    DefeatNotice node(s.port);
    s.port.signals_.party_defeated.emit(wipe(1, 1));
    ASSERT_TRUE(node._notice);
    auto* life = node._notice->findChild<QTimer*>("DefeatNoticeLife");
    ASSERT_NE(life, nullptr);
    EXPECT_TRUE(life->isActive());
    EXPECT_TRUE(life->isSingleShot());
    EXPECT_EQ(life->interval(), 8000);
    // Takes the child timer with it, so nothing is left to fire later.
    delete node._notice;
}

TEST(DefeatNotice, ButtonOpensTheSkillsWindowAndRemovesTheNotice) {
    Skills s;
    DefeatNotice node(s.port);
    s.port.signals_.party_defeated.emit(wipe(1, 1));
    QPointer<QWidget> notice = node._notice;
    QTest::mouseClick(notice->findChild<QPushButton*>("DefeatNoticeUpgrades"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(notice);
    qv::ui::SkillsWindow* skills = qv::ui::SkillsWindow::find_open();
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(skills->windowTitle(), "Quorvanth — Skills & training");
    // find_open() looks for an open window, so one left behind could be found by a later test in
    // place of its own.
    delete skills;
}

TEST(DefeatOffer, GatingByLeagueWaveGoldAndOncePerWave) {
    Skills s;
    DefeatNotice node(s.port);
    s.port.world_rec.league_index = 0;
    s.port.world_rec.wave = 2;
    // Plenty of gold, so the wave alone is what holds the offer back here.
    s.port.economy_rec.gold = 1000;
    node._offer_upgrades();
    EXPECT_FALSE(node._offer) << "below wave 3";
    s.port.world_rec.wave = 3;
    s.port.economy_rec.gold = 59;
    node._offer_upgrades();
    EXPECT_FALSE(node._offer) << "59 gold";
    // Still wave 3: the refusal at 59 gold must not have used up that wave's one offer.
    s.port.economy_rec.gold = 60;
    node._offer_upgrades();
    ASSERT_TRUE(node._offer);
    EXPECT_EQ(node._offer->windowTitle(), "Choose your next improvement");
    ASSERT_EQ(node._offer_buttons.size(), 2u);
    // The gain is cut: 12.9 % reads 12.
    EXPECT_EQ(node._offer_buttons[0]->text(), "attack path +12% · 100 gold → View upgrades");
    EXPECT_EQ(node._offer_buttons[1]->objectName(), "UpgradeOffer_health");
    // Enabled although the caption asks 100 gold and the port holds 60: a price out of reach does
    // not disable the button.
    EXPECT_TRUE(node._offer_buttons[0]->isEnabled());
    node._offer->close();
    settle();
    EXPECT_FALSE(node._offer);
    // Gold and league still qualify and no offer is open, so the earlier offer on wave 3 is what
    // blocks this one.
    node._offer_upgrades();
    EXPECT_FALSE(node._offer) << "wave 3 again";
    // A path at its last rank: its button is disabled; a path without an offer has none.
    s.port.offers["crimson_ronin"]["health"].rank = 8;
    // With attack gone, health moves up to index 0 of the buttons.
    s.port.offers["crimson_ronin"].erase("attack");
    s.port.world_rec.wave = 4;
    node._offer_upgrades();
    ASSERT_TRUE(node._offer);
    ASSERT_EQ(node._offer_buttons.size(), 1u);
    EXPECT_FALSE(node._offer_buttons[0]->isEnabled());
    node._offer->close();
    settle();
    // The second league: none, whatever the gold.
    s.port.world_rec.league_index = 1;
    // A wave not offered on before, so the league is the one condition left to refuse.
    s.port.world_rec.wave = 5;
    s.port.economy_rec.gold = 100000;
    node._offer_upgrades();
    EXPECT_FALSE(node._offer);
    EXPECT_EQ(DefeatNotice::offer_caption("x", 12.9, 5), "x +12% · 5 gold → View upgrades");
}

TEST(DefeatOffer, PressFocusesTheNextRankOfThePath) {
    // Each button opens its own path: a swapped wiring lands on the other one.
    for (const auto& [index, kind] : std::vector<std::pair<size_t, std::string>>{{0, "attack"}, {1, "health"}}) {
        SCOPED_TRACE(kind);
        // Fixture and node are new in each pass; a reused node would refuse wave 3 the second
        // time. Gold and league stay as the fixture sets them and have to pass the gate.
        Skills s;
        s.port.offers["crimson_ronin"]["attack"].rank = 2;
        s.port.offers["crimson_ronin"]["health"].rank = 2;
        DefeatNotice node(s.port);
        s.port.world_rec.wave = 3;
        node._offer_upgrades();
        ASSERT_TRUE(node._offer);
        ASSERT_EQ(node._offer_buttons.size(), 2u);
        QTest::mouseClick(node._offer_buttons[index], Qt::LeftButton);
        settle();
        EXPECT_FALSE(node._offer);
        qv::ui::SkillsWindow* skills = qv::ui::SkillsWindow::find_open();
        ASSERT_NE(skills, nullptr);
        skills->activateWindow();
        settle();
        EXPECT_EQ(qv::ui::SkillsWindowProbe::selected(skills), "crimson_ronin");
        // Asks the window for its own focus child, which Qt keeps even when the window is not the
        // active one.
        QWidget* focused = skills->focusWidget();
        ASSERT_NE(focused, nullptr);
        // Rank 2 is already held, so the focus belongs on the button for rank 3, such as
        // GoldUpgrade_attack_3.
        EXPECT_EQ(focused->objectName(), QString::fromStdString("GoldUpgrade_" + kind + "_3"));
        delete skills;
    }
}

// The offer over a shown notice on the main window's work area, with the
// work area at the top of the desktop, below a panel, and on a monitor above.
TEST(DefeatOffer, StandsEightAboveTheNoticeWithinTheWorkArea) {
    struct Case {
        const char* name;
        QRect screen, work;
        // True where the notice's top less the offer's height and the gap would lie above the work
        // area, so that the offer is expected at the area's top edge instead.
        bool clamped;
    };
    const std::vector<Case> cases = {
        {"room", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), false},
        {"panel at y 40", QRect(0, 0, 1920, 560), QRect(0, 40, 1920, 520), true},
        {"monitor above", QRect(0, -600, 1920, 600), QRect(0, -600, 1920, 600), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skills s;
        desktop_test::Rig rig;
        rig.screens = desktop_test::one_screen(c.screen, c.work);
        rig.start();
        rig.main->resize(480, 220);
        rig.main->move(c.work.topLeft());
        rig.main->show();
        settle();
        {
            // Lives in an inner scope so that it is destroyed before the settle() below and before
            // the rig with its main window.
            DefeatNotice node(s.port);
            // Without a notice the offer sits at the bottom-right place itself.
            s.port.world_rec.wave = 3;
            node._offer_upgrades();
            ASSERT_TRUE(node._offer);
            const QPoint alone = node._offer->pos();
            node._offer->close();
            settle();
            s.port.signals_.party_defeated.emit(wipe(1, 1));
            ASSERT_TRUE(node._notice);
            // Wave 3 was used up by the offer that measured the place without a notice.
            s.port.world_rec.wave = 4;
            node._offer_upgrades();
            ASSERT_TRUE(node._offer);
            const QRect notice = node._notice->frameGeometry();
            const QRect offer = node._offer->frameGeometry();
            // A notice may shift the offer vertically but not sideways.
            EXPECT_EQ(offer.x(), alone.x());
            if (c.clamped) {
                EXPECT_EQ(offer.top(), c.work.top());
            } else {
                // QRect::bottom() is the last row inside the rectangle, so one is added to reach
                // the first row below it before the gap is counted.
                EXPECT_EQ(offer.bottom() + 1 + DefeatNotice::OFFER_GAP, notice.top());
            }
        }
        settle();
    }
    // The arguments are the notice's top, the offer's height and the work area's top. 300 - 250 -
    // 8 = 42 stays, 200 - 250 - 8 = -58 is raised to 40, and -700 - 250 - 8 = -958 stays because
    // it is still below the top edge at -1080.
    EXPECT_EQ(DefeatNotice::offer_top(300, 250, 40), 42);
    EXPECT_EQ(DefeatNotice::offer_top(200, 250, 40), 40);
    EXPECT_EQ(DefeatNotice::offer_top(-700, 250, -1080), -958);
}

}  // namespace
