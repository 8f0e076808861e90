// The mastery view over the scripted game: points, node rows and their
// reasons, the passive summary, the fighter panel, the picker and its wrap,
// the stacked layout and the Back button.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "skills_support.h"
#include "ui/heroes/mastery_reference_view.h"
#include "ui/heroes/progression_window.h"

namespace {

using qv::ui::MasteryReferenceView;
using skills_test::Skills;

qv::sim::RankEntry node(int64_t rank, int64_t max, double per, const char* effect) {
    return {rank, max, per, effect};
}

void script(Skills& s, int64_t level_ups, int64_t free) {
    qv::sim::MasteryTree& m = s.port.mastery_rec;
    m.nodes = {{"damage_mult", node(5, 5, 0.02, "damage_mult")}, {"crit_chance", node(1, 5, 0.005, "crit_add")}};
    m.level_ups = level_ups;
    m.levels_per_point = 10;
    m.points_earned = level_ups / 10;
    m.points_free = free;
}

TEST(MasteryView, NodeNamesAndPercentages) {
    const std::vector<std::pair<std::string, QString>> names = {
        {"crit_chance", "Crit Chance"}, {"damageBoost", "Damage Boost"}, {"max_hp", "Max Hp"}, {"x", "X"}};
    for (const auto& [id, words] : names) EXPECT_EQ(MasteryReferenceView::node_words(id), words) << id;
    EXPECT_EQ(MasteryReferenceView::percent(0.02), "2");
    EXPECT_EQ(MasteryReferenceView::percent(0.005), "0.5");
    EXPECT_EQ(MasteryReferenceView::percent(0.1234), "12.3");
    EXPECT_EQ(MasteryReferenceView::effect_word("interval_mult"), "interval_mult");
}

TEST(MasteryView, PointsRowsReasonsAndSummary) {
    Skills s;
    script(s, 20, 1);
    MasteryReferenceView v(s.port);
    EXPECT_EQ(v._points->text(), "Mastery points: 1 free · 2 earned · next point in 10 level-ups");
    EXPECT_EQ(v._requirements->text(), "RANK REQUIREMENTS\n1 point per rank · 1 point per 10 fighter level-ups");
    ASSERT_EQ(v._rows.size(), 2u);
    EXPECT_EQ(v._rows["crit_chance"].text->text(), "Crit Chance · Rank 1/5\n+0.5% crit chance per rank");
    // A maxed node says so even with a free point.
    EXPECT_FALSE(v._rows["damage_mult"].raise->isEnabled());
    EXPECT_EQ(v._rows["damage_mult"].raise->toolTip(), "Rank maxed");
    EXPECT_TRUE(v._rows["crit_chance"].raise->isEnabled());
    EXPECT_EQ(v._rows["crit_chance"].raise->toolTip(), "Spend 1 mastery point");
    EXPECT_EQ(v._perks->text(), "All fighters: +0.5% crit chance · +10% damage");
    QTest::mouseClick(v._rows["crit_chance"].raise, Qt::LeftButton);
    EXPECT_EQ(s.port.commands.back(), "raise_mastery crit_chance");
    EXPECT_EQ(v._rows["crit_chance"].text->text(), "Crit Chance · Rank 2/5\n+0.5% crit chance per rank");
    EXPECT_FALSE(v._rows["crit_chance"].raise->isEnabled());
    EXPECT_EQ(v._rows["crit_chance"].raise->toolTip(), "No free mastery point");
    // A node that comes later has no row but counts in the summary.
    s.port.mastery_rec.nodes["vigour"] = node(2, 5, 0.03, "hp_mult");
    s.port.mastery_rec.level_ups = 27;
    v.refresh();
    EXPECT_EQ(v._rows.count("vigour"), 0u);
    EXPECT_EQ(v._perks->text(), "All fighters: +1% crit chance · +10% damage · +6% health");
    EXPECT_EQ(v._points->text(), "Mastery points: 0 free · 2 earned · next point in 3 level-ups");
}

TEST(MasteryView, NoFighters) {
    Skills s;
    script(s, 0, 0);
    s.port.party_list.clear();
    s.port.bench_list.clear();
    MasteryReferenceView v(s.port);
    v.show();
    EXPECT_EQ(v._hero->count(), 0);
    EXPECT_EQ(v._hero_id, "");
    EXPECT_EQ(v._stats->text(), "No fighter available");
    EXPECT_EQ(v._equipment->text(), "CURRENT EQUIPMENT\nNo fighter selected");
    EXPECT_FALSE(v._open_training->isEnabled());
    EXPECT_FALSE(v._open_inventory->isEnabled());
    EXPECT_TRUE(v._portrait_missing->isVisibleTo(&v));
}

TEST(MasteryView, FighterPanelPickerWrapAndLinks) {
    Skills s;
    script(s, 0, 0);
    s.hero("crimson_ronin").cards = 2;
    qv::sim::LootView guard;
    guard.index = 0;
    guard.art = "guard";
    guard.name = "Epic";
    guard.bonus = 0.2;
    guard.held = "crimson_ronin";
    s.port.loot_list = {guard};
    MasteryReferenceView v(s.port);
    v.show();
    QApplication::processEvents();
    ASSERT_EQ(v._hero->count(), 3);
    EXPECT_EQ(v._hero->itemText(2), "azure_knight · Reserve");
    EXPECT_EQ(v._hero_id, "crimson_ronin");
    EXPECT_EQ(v._stats->text(), "Level: 12\nXP: 40 / 100\nEarned training points: 2");
    EXPECT_EQ(v._equipment->text(), "CURRENT EQUIPMENT\nBlade: Empty\nGuard: Epic · +20%\nCharm: Empty");
    EXPECT_FALSE(v._portrait_missing->isVisibleTo(&v));
    EXPECT_GE(v._portrait_frames.size(), 2u);
    EXPECT_TRUE(v._portrait_timer->isActive());
    // Left from the first wraps to the last, Right from the last to the first.
    v._hero->setFocus();
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(v._hero, &left);
    EXPECT_EQ(v._hero_id, "azure_knight");
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(v._hero, &right);
    EXPECT_EQ(v._hero_id, "crimson_ronin");
    // The periodic refresh keeps the choice.
    v._hero->setCurrentIndex(1);
    v._hero->activated(1);
    v.refresh();
    EXPECT_EQ(v._hero_id, "blossom_ghost");
    EXPECT_EQ(v._hero->currentIndex(), 1);
    // The inventory link: the first worn piece, else the unassigned list.
    v._hero_id = "crimson_ronin";
    QTest::mouseClick(v._open_inventory, Qt::LeftButton);
    const auto& inv = qv::ui::HeroWindows::stand_ins().inventory;
    EXPECT_EQ(inv._vergleich_held, "crimson_ronin");
    EXPECT_EQ(inv._auswahl, 0);
    EXPECT_EQ(inv._filter, "all");
    // A single fighter: the step does nothing.
    s.port.party_list.resize(1);
    s.port.bench_list.clear();
    v.refresh();
    EXPECT_FALSE(v.step_fighter(1));
}

TEST(MasteryView, StacksBelow620AndBackClosesTheProgressionWindow) {
    Skills s;
    script(s, 0, 0);
    MasteryReferenceView v(s.port);
    v.resize(610, 900);
    v.show();
    QApplication::processEvents();
    EXPECT_EQ(v._regions->direction(), QBoxLayout::TopToBottom);
    v.resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(v.width(), 1200);
    EXPECT_EQ(v._regions->direction(), QBoxLayout::LeftToRight);

    QPointer<qv::ui::ProgressionWindow> w = new qv::ui::ProgressionWindow(s.port);
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(w->_mastery);
    EXPECT_TRUE(w->preview_mastery_fighter("blossom_ghost"));
    EXPECT_EQ(w->_mastery->_hero_id, "blossom_ghost");
    QTest::mouseClick(w->_mastery->_back, Qt::LeftButton);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    delete w.data();
}

}  // namespace
