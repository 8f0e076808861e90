// The skills window, the mastery view and the defeat notice over the real
// game: a party wiped within simulated minutes gets its notice, whose button
// opens the skills window; a new game played to wave 3 with 60 gold gets the
// offer, whose attack button focuses the first gold rank; a rank bought, a
// training point spent, a slot set and a mastery node raised go through the
// real commands, none of them inside a tick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "sim/sim_api.h"
#include "sim/sim_json.h"
#include "ui/hud/defeat_notice.h"
#include "ui/frame/window_context.h"
#include "ui/heroes/hero_windows.h"
#include "../heroes/mastery_probe.h"
#include "ui/heroes/mastery_reference_view.h"
#include "../heroes/skills_probe.h"
#include "ui/heroes/skills_window.h"
#include "view/assets.h"
#include "midgame_game.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

struct LiveGame : fixtures::MidgameGame {
    std::optional<ui::WindowContextScope> context;

    // A new game without an image; else the image loaded.
    explicit LiveGame(std::optional<sim::StateJson> image = std::nullopt) : MidgameGame(std::move(image), std::nullopt) {
        view::Assets::set_root(QV_PACKAGE_DIR);
        ui::WindowContext c;
        c.sim = port.get();
        context.emplace(std::move(c));
        ui::HeroWindows::register_openers();
    }
    ~LiveGame() {
        std::vector<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<ui::SkillsWindow*>(w)) open.emplace_back(w);
        for (QPointer<QWidget>& w : open) delete w.data();
        context.reset();
        view::Assets::set_root({});
    }
    // Plays until `done` holds or `seconds` of game time have passed.
    bool play(double seconds, const std::function<bool()>& done) {
        for (double t = 0; t < seconds; t += 0.25) {
            sim->frame_step(0.25);
            if (done()) return true;
        }
        return false;
    }
    int64_t inputs_in_tick() const { return sim->core().eingaben_im_takt; }
};

sim::StateJson weak_party_save() {
    sim::StateJson image = fixtures::midgame_image();
    // One level-1 fighter with his last life left, at the save's league.
    sim::StateJson hero = image["party"][0];
    hero["level"] = 1;
    hero["xp"] = 0;
    hero["hp"] = 5.0;
    hero["lives"] = 1;
    hero["cards"] = 0;
    image["party"] = sim::StateJson::array({hero});
    image["auto_revives"] = 0;
    image.erase("replay_checkpoint");
    return image;
}

void settle() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(SkillsLive, AWipeShowsTheNoticeWhoseButtonOpensTheSkillsWindow) {
    LiveGame g(weak_party_save());
    ASSERT_EQ(g.port->party().size(), 1u);
    ui::DefeatNotice node(*g.port);
    ASSERT_TRUE(g.play(600, [&] { return !node._notice.isNull(); })) << "no wipe within ten minutes";
    EXPECT_TRUE(node._notice->windowTitle().startsWith("Defeated — back to Wave "));
    QTest::mouseClick(node._notice->findChild<QPushButton*>("DefeatNoticeUpgrades"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(node._notice.isNull());
    ui::SkillsWindow* skills = ui::SkillsWindow::find_open();
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(qv::ui::SkillsWindowProbe::rows(skills).size(), 1u);
    EXPECT_EQ(g.inputs_in_tick(), 0);
}

TEST(SkillsLive, TheOfferLeadsToTheGoldRanksAndTheCommandsWork) {
    LiveGame g;
    ASSERT_TRUE(g.port->starter_selection_pending());
    ASSERT_TRUE(g.sim->choose_starter("crimson_ronin"));
    ui::DefeatNotice node(*g.port);
    ASSERT_TRUE(g.play(1200, [&] { return g.port->world().wave >= 3 && g.port->economy().gold >= 60; }))
        << "wave 3 with 60 gold not reached";
    node._offer_upgrades();
    ASSERT_TRUE(node._offer);
    ASSERT_FALSE(node._offer_buttons.empty());
    EXPECT_EQ(node._offer_buttons[0]->objectName(), "UpgradeOffer_attack");
    // A disabled button takes no keyboard focus: the first rank becomes
    // pressable once the gold covers it, while the offer waits.
    const auto offer = g.port->fighter_upgrade_offer("crimson_ronin", "attack");
    ASSERT_TRUE(offer);
    ASSERT_TRUE(g.play(3600, [&] { return g.port->economy().gold >= offer->cost; })) << "rank 1 never affordable";
    QTest::mouseClick(node._offer_buttons[0], Qt::LeftButton);
    settle();
    ui::SkillsWindow* skills = ui::SkillsWindow::find_open();
    ASSERT_NE(skills, nullptr);
    skills->activateWindow();
    settle();
    ASSERT_NE(skills->focusWidget(), nullptr);
    EXPECT_EQ(skills->focusWidget()->objectName(), "GoldUpgrade_attack_1");

    // Buy the focused rank.
    skills->refresh();
    auto& row = qv::ui::SkillsWindowProbe::rows(skills)["crimson_ronin"];
    QPushButton* rank1 = row.gold_paths["attack"].buttons[0];
    ASSERT_TRUE(rank1->isEnabled());
    const int64_t gold = g.port->economy().gold;
    QTest::mouseClick(rank1, Qt::LeftButton);
    EXPECT_EQ(g.port->economy().gold, gold - offer->cost);
    EXPECT_EQ(rank1->text(), "✓ 1");
    EXPECT_EQ(g.port->fighter_upgrade_offer("crimson_ronin", "attack")->rank, 1);

    // Train when a point waits (one every few levels).
    ASSERT_TRUE(g.play(1800, [&] { return g.port->hero_details("crimson_ronin")->cards > 0; })) << "no training point";
    skills->refresh();
    const auto before = *g.port->hero_details("crimson_ronin");
    ASSERT_TRUE(row.choices["blade"]->isEnabled());
    QTest::mouseClick(row.choices["blade"], Qt::LeftButton);
    EXPECT_EQ(g.port->hero_details("crimson_ronin")->card_blade, before.card_blade + 1);
    EXPECT_EQ(qv::ui::SkillsWindowProbe::status(skills)->text(), "Training applied to Crimson Ronin.");

    // Set slot I to another skill of the pool.
    const std::optional<sim::SkillSlotsInfo> info = g.port->skill_slots_info("crimson_ronin");
    ASSERT_TRUE(info.has_value());
    QComboBox* slot0 = row.slots[0].option;
    ASSERT_GT(info->pool.size(), 1u);
    const QString other = QString::fromStdString(info->pool[1]);
    slot0->activated(slot0->findData(other));
    EXPECT_EQ(g.port->skill_slots_info("crimson_ronin")->slots[0].kind, other.toStdString());
    EXPECT_EQ(slot0->currentData().toString(), other);

    // Raise a mastery node once a point is earned.
    ui::MasteryReferenceView mastery(*g.port);
    ASSERT_FALSE(ui::MasteryViewProbe::rows(mastery).empty());
    auto& [node_id, node_row] = *ui::MasteryViewProbe::rows(mastery).begin();
    if (g.port->mastery().points_free == 0) {
        mastery.refresh();
        EXPECT_FALSE(node_row.raise->isEnabled());
        EXPECT_EQ(node_row.raise->toolTip(), "No free mastery point");
    }
    ASSERT_TRUE(g.play(7200, [&] { return g.port->mastery().points_free > 0; }))
        << "no mastery point within two hours";
    mastery.refresh();
    const int64_t rank = g.port->mastery().nodes.at(node_id).rank;
    QTest::mouseClick(node_row.raise, Qt::LeftButton);
    EXPECT_EQ(g.port->mastery().nodes.at(node_id).rank, rank + 1);
    EXPECT_EQ(g.inputs_in_tick(), 0);
}

}  // namespace
