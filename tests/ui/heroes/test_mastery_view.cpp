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

#include "mastery_probe.h"
#include "progression_probe.h"
#include "skills_support.h"
#include "ui/heroes/mastery_reference_view.h"
#include "ui/heroes/progression_window.h"

namespace {

using qv::ui::MasteryReferenceView;
using qv::ui::ProgressionWindowProbe;
using Probe = qv::ui::MasteryViewProbe;
using skills_test::Skills;

// The braces fill RankEntry by position: rank, maximum, gain per rank, effect key. The gain is a
// fraction, so 0.005 is shown as 0.5%.
qv::sim::RankEntry node(int64_t rank, int64_t max, double per, const char* effect) {
    return {rank, max, per, effect};
}

// Fills the port's mastery record directly, without a signal, so call it before building a view or
// follow it with refresh(). free is taken as given and is not checked against the earned points or
// the ranks already placed.
void script(Skills& s, int64_t level_ups, int64_t free) {
    qv::sim::MasteryTree& m = s.port.mastery_rec;
    // One full node and one with room, so that both reasons for a disabled button can be reached:
    // maxed, and no free point.
    m.nodes = {{"damage_mult", node(5, 5, 0.02, "damage_mult")}, {"crit_chance", node(1, 5, 0.005, "crit_add")}};
    m.level_ups = level_ups;
    m.levels_per_point = 10;
    // Integer division drops the remainder: 27 level-ups would earn 2 points.
    m.points_earned = level_ups / 10;
    m.points_free = free;
}

TEST(MasteryView, NodeNamesAndPercentages) {
    // Underscores and inner capitals both split words, and each word starts with a capital; a
    // single letter must survive too.
    const std::vector<std::pair<std::string, QString>> names = {
        {"crit_chance", "Crit Chance"}, {"damageBoost", "Damage Boost"}, {"max_hp", "Max Hp"}, {"x", "X"}};
    for (const auto& [id, words] : names) EXPECT_EQ(MasteryReferenceView::node_words(id), words) << id;
    // Fractions become percentages with at most one decimal, and a trailing zero is dropped:
    // 0.1234 is 12.34%, shown as 12.3.
    EXPECT_EQ(MasteryReferenceView::percent(0.02), "2");
    EXPECT_EQ(MasteryReferenceView::percent(0.005), "0.5");
    EXPECT_EQ(MasteryReferenceView::percent(0.1234), "12.3");
    // An effect without a wording of its own comes back as its key.
    EXPECT_EQ(MasteryReferenceView::effect_word("interval_mult"), "interval_mult");
}

TEST(MasteryView, PointsRowsReasonsAndSummary) {
    Skills s;
    script(s, 20, 1);
    MasteryReferenceView v(s.port);
    // 20 level-ups sit exactly on a point boundary, so the next point is a full 10 away, not 0.
    EXPECT_EQ(Probe::points(v)->text(), "Mastery points: 1 free · 2 earned · next point in 10 level-ups");
    EXPECT_EQ(Probe::requirements(v)->text(), "RANK REQUIREMENTS\n1 point per rank · 1 point per 10 fighter level-ups");
    ASSERT_EQ(Probe::rows(v).size(), 2u);
    EXPECT_EQ(Probe::rows(v)["crit_chance"].text->text(), "Crit Chance · Rank 1/5\n+0.5% crit chance per rank");
    // A maxed node says so even with a free point.
    EXPECT_FALSE(Probe::rows(v)["damage_mult"].raise->isEnabled());
    EXPECT_EQ(Probe::rows(v)["damage_mult"].raise->toolTip(), "Rank maxed");
    EXPECT_TRUE(Probe::rows(v)["crit_chance"].raise->isEnabled());
    EXPECT_EQ(Probe::rows(v)["crit_chance"].raise->toolTip(), "Spend 1 mastery point");
    // Rank times gain: 1 × 0.5% crit and 5 × 2% damage. The expected order is alphabetical by node
    // id, not the order in script().
    EXPECT_EQ(Probe::perks(v)->text(), "All fighters: +0.5% crit chance · +10% damage");
    // The click spends the single free point, and the row must show it without a refresh() from
    // here. The node still has room at 2/5, so its reason is now the missing point.
    QTest::mouseClick(Probe::rows(v)["crit_chance"].raise, Qt::LeftButton);
    EXPECT_EQ(s.port.commands.back(), "raise_mastery crit_chance");
    EXPECT_EQ(Probe::rows(v)["crit_chance"].text->text(), "Crit Chance · Rank 2/5\n+0.5% crit chance per rank");
    EXPECT_FALSE(Probe::rows(v)["crit_chance"].raise->isEnabled());
    EXPECT_EQ(Probe::rows(v)["crit_chance"].raise->toolTip(), "No free mastery point");
    // A node that comes later has no row but counts in the summary.
    s.port.mastery_rec.nodes["vigour"] = node(2, 5, 0.03, "hp_mult");
    // 27 level-ups are 7 into the current ten, which leaves 3. points_earned stays at the 2 that
    // script() stored.
    s.port.mastery_rec.level_ups = 27;
    // The record was edited behind the view's back, so it has to be told to read it again.
    v.refresh();
    EXPECT_EQ(Probe::rows(v).count("vigour"), 0u);
    EXPECT_EQ(Probe::perks(v)->text(), "All fighters: +1% crit chance · +10% damage · +6% health");
    EXPECT_EQ(Probe::points(v)->text(), "Mastery points: 0 free · 2 earned · next point in 3 level-ups");
}

TEST(MasteryView, NoFighters) {
    Skills s;
    script(s, 0, 0);
    // Party and bench must both be empty before the view is built, since reserve fighters are
    // listed in the picker as well.
    s.port.party_list.clear();
    s.port.bench_list.clear();
    MasteryReferenceView v(s.port);
    v.show();
    EXPECT_EQ(Probe::hero(v)->count(), 0);
    EXPECT_EQ(v.hero_id(), "");
    EXPECT_EQ(Probe::stats(v)->text(), "No fighter available");
    EXPECT_EQ(Probe::equipment(v)->text(), "CURRENT EQUIPMENT\nNo fighter selected");
    EXPECT_FALSE(Probe::open_training(v)->isEnabled());
    EXPECT_FALSE(Probe::open_inventory(v)->isEnabled());
    EXPECT_TRUE(Probe::portrait_missing(v)->isVisibleTo(&v));
}

TEST(MasteryView, FighterPanelPickerWrapAndLinks) {
    Skills s;
    script(s, 0, 0);
    s.hero("crimson_ronin").cards = 2;
    qv::sim::LootView guard;
    // The loot index comes back below as the inventory's _auswahl once the link is clicked.
    guard.index = 0;
    guard.art = "guard";
    guard.name = "Epic";
    guard.bonus = 0.2;
    guard.held = "crimson_ronin";
    s.port.loot_list = {guard};
    MasteryReferenceView v(s.port);
    v.show();
    QApplication::processEvents();
    ASSERT_EQ(Probe::hero(v)->count(), 3);
    // Party members come first in the picker; a bench fighter follows with the Reserve suffix.
    EXPECT_EQ(Probe::hero(v)->itemText(2), "azure_knight · Reserve");
    EXPECT_EQ(v.hero_id(), "crimson_ronin");
    EXPECT_EQ(Probe::stats(v)->text(), "Level: 12\nXP: 40 / 100\nEarned training points: 2");
    EXPECT_EQ(Probe::equipment(v)->text(), "CURRENT EQUIPMENT\nBlade: Empty\nGuard: Epic · +20%\nCharm: Empty");
    EXPECT_FALSE(Probe::portrait_missing(v)->isVisibleTo(&v));
    EXPECT_GE(Probe::portrait_frames(v).size(), 2u);
    EXPECT_TRUE(Probe::portrait_timer(v)->isActive());
    // Left from the first wraps to the last, Right from the last to the first.
    Probe::hero(v)->setFocus();
    // sendEvent delivers the key at once and straight to the picker, so the result does not hang
    // on which window is active. The event may live on the stack because sendEvent does not take
    // ownership.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(Probe::hero(v), &left);
    EXPECT_EQ(v.hero_id(), "azure_knight");
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(Probe::hero(v), &right);
    EXPECT_EQ(v.hero_id(), "crimson_ronin");
    // The periodic refresh keeps the choice.
    Probe::hero(v)->setCurrentIndex(1);
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the signal is raised by
    // hand to make the view take over index 1.
    Probe::hero(v)->activated(1);
    v.refresh();
    EXPECT_EQ(v.hero_id(), "blossom_ghost");
    EXPECT_EQ(Probe::hero(v)->currentIndex(), 1);
    // The inventory link: the first worn piece, else the unassigned list.
    Probe::set_hero_id(v, "crimson_ronin");
    QTest::mouseClick(Probe::open_inventory(v), Qt::LeftButton);
    const auto& inv = qv::ui::HeroWindows::stand_ins().inventory;
    EXPECT_EQ(inv._vergleich_held, "crimson_ronin");
    EXPECT_EQ(inv._auswahl, 0);
    EXPECT_EQ(inv._filter, "all");
    // A single fighter: the step does nothing.
    s.port.party_list.resize(1);
    s.port.bench_list.clear();
    v.refresh();
    // With one entry left, wrapping would land on the same fighter; false reports that nothing
    // moved.
    EXPECT_FALSE(v.step_fighter(1));
}

TEST(MasteryView, StacksBelow620AndBackClosesTheProgressionWindow) {
    Skills s;
    script(s, 0, 0);
    MasteryReferenceView v(s.port);
    v.resize(610, 900);
    v.show();
    QApplication::processEvents();
    EXPECT_EQ(Probe::regions(v)->direction(), QBoxLayout::TopToBottom);
    v.resize(1200, 700);
    QApplication::processEvents();
    // Proves that the resize took effect, so the direction below really belongs to the wide
    // layout.
    EXPECT_EQ(v.width(), 1200);
    EXPECT_EQ(Probe::regions(v)->direction(), QBoxLayout::LeftToRight);

    // Back destroys the window, and a QPointer turns null when that happens; a plain pointer would
    // dangle in the checks below.
    QPointer<qv::ui::ProgressionWindow> w = new qv::ui::ProgressionWindow(s.port);
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(ProgressionWindowProbe::mastery(w));
    EXPECT_TRUE(w->preview_mastery_fighter("blossom_ghost"));
    EXPECT_EQ(ProgressionWindowProbe::mastery(w)->hero_id(), "blossom_ghost");
    QTest::mouseClick(Probe::back(*ProgressionWindowProbe::mastery(w)), Qt::LeftButton);
    QApplication::processEvents();
    // processEvents does not carry out a deleteLater posted outside a running event loop, so
    // deferred deletions are flushed explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    // A no-op after a successful close, as the pointer is null; it frees the window if the
    // expectation above failed.
    delete w.data();
}

}  // namespace
