// The progression window's element tree over the scripted game: the points
// and reset texts, raise and reset through the recorded commands, the tree's
// picking by click and key, the layout by window size, sections and paths
// that do not exist, and a branch the data lacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QGridLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "progression_probe.h"
#include "ui/heroes/progression_window.h"
#include "view/assets.h"

namespace {

using qv::ui::ProgressionWindow;
using qv::ui::ProgressionWindowProbe;
using qv::ui::RuneOverview;

qv::sim::RankEntry branch(int64_t rank, int64_t max = 5, double per = 0.05, const char* effect = "damage_mult") {
    return {rank, max, per, effect};
}

struct Game {
    qv::view::testing::FakeSimPort port;
    Game() {
        qv::view::Assets::set_root(QV_PACKAGE_DIR);
        port.economy_rec.gold = 120;
        auto& h = port.add_hero(0, "crimson_ronin", "klinge", 0.0);
        h.name = "Crimson Ronin";
        qv::sim::ElementTree& tree = port.elements_of["crimson_ronin"];
        tree.known = true;
        tree.levels_per_point = 2;
        tree.branches = {{"fire", branch(0)}, {"frost", branch(0, 5, 0.04, "hp_mult")},
                         {"lightning", branch(0, 5, 0.01, "crit_add")},
                         {"wind", branch(0, 5, -0.025, "interval_mult")}};
    }
    ~Game() { qv::view::Assets::set_root({}); }
    qv::sim::ElementTree& elements() { return port.elements_of["crimson_ronin"]; }
};

struct Open {
    ProgressionWindow* w;
    Open(qv::view::SimPort& port, QSize size) : w(new ProgressionWindow(port)) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(size);
        w->show();
        QApplication::processEvents();
    }
    ~Open() { delete w; }
    ProgressionWindow* operator->() const { return w; }
};

TEST(ProgressionWindow, NoFighter) {
    qv::view::testing::FakeSimPort port;
    Open p(port, {1100, 740});
    p->_select("Runes");
    EXPECT_EQ(ProgressionWindowProbe::points_line(p.w)->text(), "No fighter available");
    EXPECT_EQ(ProgressionWindowProbe::points_state(p.w)->text(), "No fighter available");
    for (const auto& [id, b] : ProgressionWindowProbe::raise(p.w)) {
        EXPECT_FALSE(b->isEnabled()) << id;
        EXPECT_EQ(b->toolTip(), "No fighter selected");
    }
    EXPECT_EQ(ProgressionWindowProbe::reset(p.w)->text(), "Reset");
    EXPECT_FALSE(ProgressionWindowProbe::reset(p.w)->isEnabled());
    EXPECT_EQ(ProgressionWindowProbe::reset(p.w)->toolTip(), "Nothing to reset.");
    EXPECT_TRUE(ProgressionWindowProbe::tree_heading(p.w)->text().endsWith("· No fighter")) << ProgressionWindowProbe::tree_heading(p.w)->text().toStdString();
    EXPECT_TRUE(ProgressionWindowProbe::dialog_text(p.w)->text().contains("Fighter: No fighter"));
}

TEST(ProgressionWindow, PointsRaiseAndReset) {
    Game g;
    Open p(g.port, {1100, 740});
    p->_select("Runes");
    EXPECT_EQ(ProgressionWindowProbe::element_hero_id(p.w), "crimson_ronin");
    // No point yet: the next one at level 2.
    EXPECT_EQ(ProgressionWindowProbe::raise(p.w)["fire"]->toolTip(), "No free element point · next at level 2");
    EXPECT_FALSE(ProgressionWindowProbe::raise(p.w)["fire"]->isEnabled());
    // Two points earned: the next at level 6.
    g.elements().points_earned = 2;
    g.elements().points_free = 2;
    ProgressionWindowProbe::refresh_elements(p.w);
    EXPECT_EQ(ProgressionWindowProbe::points_line(p.w)->text(), "Element points: 2 free · 2 earned · next at level 6");
    EXPECT_EQ(ProgressionWindowProbe::points_state(p.w)->text(), "2 free · 2 earned\n1 point per 2 fighter levels");
    EXPECT_EQ(ProgressionWindowProbe::raise(p.w)["fire"]->toolTip(), "Spend 1 element point on Fire");
    // "Raise (1 point)" lights a node and selects the branch.
    ProgressionWindowProbe::select_path(p.w, "Frost");
    ProgressionWindowProbe::raise(p.w)["fire"]->click();
    EXPECT_EQ(g.port.commands.back(), "raise_element crimson_ronin fire");
    EXPECT_EQ(ProgressionWindowProbe::tree(p.w)->ranks[0], 1);
    EXPECT_EQ(ProgressionWindowProbe::tree(p.w)->selected_index, 0);
    EXPECT_EQ(ProgressionWindowProbe::selected_path(p.w), "Fire");
    EXPECT_TRUE(ProgressionWindowProbe::tree_heading(p.w)->text().startsWith("FIRE · RANK 1/5 · Crimson Ronin"));
    EXPECT_EQ(ProgressionWindowProbe::bonuses(p.w)->text().section('\n', 0, 0), "Fire: +5% damage");
    // Effect texts: per rank, at rank 3 and at rank 0; a negative value keeps its sign.
    EXPECT_EQ(ProgressionWindowProbe::effect_text(p.w, "fire"), "+5% damage per rank");
    EXPECT_EQ(ProgressionWindowProbe::effect_text(p.w, "fire", 3), "+15% damage");
    EXPECT_EQ(ProgressionWindowProbe::effect_text(p.w, "fire", 0), "+0% damage");
    EXPECT_EQ(ProgressionWindowProbe::effect_text(p.w, "wind", 1), "-2.5% attack interval");
    EXPECT_EQ(ProgressionWindowProbe::effect_text(p.w, "nowhere"), "");
    // A maxed branch says so even with points free; the dialog gives "Maxed".
    g.elements().branches["frost"].rank = 5;
    ProgressionWindowProbe::select_path(p.w, "Frost");
    EXPECT_EQ(ProgressionWindowProbe::raise(p.w)["frost"]->toolTip(), "Rank maxed");
    EXPECT_FALSE(ProgressionWindowProbe::raise(p.w)["frost"]->isEnabled());
    EXPECT_TRUE(ProgressionWindowProbe::dialog_text(p.w)->text().contains("Next Rank: Maxed"));
    // Reset 300 with 120 gold: disabled, not focusable, 180 missing.
    g.port.reset_costs["crimson_ronin"] = 300;
    ProgressionWindowProbe::refresh_elements(p.w);
    EXPECT_EQ(ProgressionWindowProbe::reset(p.w)->text(), "Reset (300 gold)");
    EXPECT_FALSE(ProgressionWindowProbe::reset(p.w)->isEnabled());
    EXPECT_EQ(ProgressionWindowProbe::reset(p.w)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ProgressionWindowProbe::reset(p.w)->toolTip(), "Need 180 more gold.");
    g.port.economy_rec.gold = 400;
    ProgressionWindowProbe::refresh_elements(p.w);
    ASSERT_TRUE(ProgressionWindowProbe::reset(p.w)->isEnabled());
    ProgressionWindowProbe::reset(p.w)->click();
    EXPECT_EQ(g.port.commands.back(), "reset_elements crimson_ronin");
    EXPECT_EQ(ProgressionWindowProbe::tree(p.w)->ranks[0], 0);
    // The details dialog opens without blocking the window.
    ProgressionWindowProbe::details_button(p.w)->click();
    EXPECT_TRUE(ProgressionWindowProbe::dialog(p.w)->isVisible());
    EXPECT_FALSE(ProgressionWindowProbe::dialog(p.w)->isModal());
    p->_select("Mastery");
    EXPECT_FALSE(ProgressionWindowProbe::dialog(p.w)->isVisible());
}

TEST(ProgressionWindow, TreePicking) {
    RuneOverview tree;
    tree.resize(600, 300);
    QSignalSpy chosen(&tree, &RuneOverview::path_chosen);
    const auto e = RuneOverview::end_point(1, 600, 300);
    // 29 px off every end point picks nothing; 27 px picks Frost.
    QTest::mouseClick(&tree, Qt::LeftButton, {}, QPoint(int(e.x), int(e.y + 29)));
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(tree.branch_at({e.x, e.y + 29}), -1);
    EXPECT_EQ(tree.branch_at({e.x + 27, e.y}), 1);
    QTest::mouseClick(&tree, Qt::LeftButton, {}, QPoint(int(e.x), int(e.y)));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 1);
    // Right on Wind picks Fire; Left on Fire picks Wind.
    tree.selected_index = 3;
    QTest::keyClick(&tree, Qt::Key_Right);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 0);
    tree.selected_index = 0;
    QTest::keyClick(&tree, Qt::Key_Left);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 3);
    // Fire points to the upper left, Wind to the lower right.
    EXPECT_LT(RuneOverview::end_point(0, 600, 300).x, 300);
    EXPECT_LT(RuneOverview::end_point(0, 600, 300).y, 150);
    EXPECT_GT(RuneOverview::end_point(3, 600, 300).x, 300);
    EXPECT_GT(RuneOverview::end_point(3, 600, 300).y, 150);
}

TEST(ProgressionWindow, LayoutBySize) {
    Game g;
    Open p(g.port, {1100, 740});
    p->_select("Runes");
    const auto visible = [&p](QWidget* w) { return w->isVisibleTo(p.w); };
    // 1100 x 740: tree, summary at the right, no title.
    EXPECT_TRUE(visible(ProgressionWindowProbe::tree(p.w)));
    EXPECT_FALSE(visible(ProgressionWindowProbe::section_title(p.w)));
    EXPECT_NE(ProgressionWindowProbe::summary(p.w)->parentWidget(), ProgressionWindowProbe::content_scroll(p.w)->widget());
    // 900 x 740: the state line, title and icon; the summary below the content.
    p->resize(900, 740);
    QApplication::processEvents();
    EXPECT_FALSE(visible(ProgressionWindowProbe::tree(p.w)));
    EXPECT_TRUE(visible(ProgressionWindowProbe::tree_state(p.w)));
    EXPECT_TRUE(visible(ProgressionWindowProbe::section_title(p.w)));
    EXPECT_TRUE(visible(ProgressionWindowProbe::section_icon(p.w)));
    EXPECT_EQ(ProgressionWindowProbe::summary(p.w)->parentWidget(), ProgressionWindowProbe::content_scroll(p.w)->widget());
    // 1100 x 560: scenery, heading, tree and icon hidden.
    p->resize(1100, 560);
    QApplication::processEvents();
    EXPECT_FALSE(visible(ProgressionWindowProbe::scenery(p.w)));
    EXPECT_FALSE(visible(ProgressionWindowProbe::path_heading(p.w)));
    EXPECT_FALSE(visible(ProgressionWindowProbe::tree(p.w)));
    EXPECT_FALSE(visible(ProgressionWindowProbe::section_icon(p.w)));
    // 760 px wide: the branch rows in one column.
    p->resize(760, 740);
    QApplication::processEvents();
    int col_max = 0;
    for (const auto& [id, row] : ProgressionWindowProbe::branch_rows(p.w)) {
        int r, c, rs, cs;
        ProgressionWindowProbe::branch_grid(p.w)->getItemPosition(ProgressionWindowProbe::branch_grid(p.w)->indexOf(row), &r, &c, &rs, &cs);
        col_max = std::max(col_max, c);
    }
    EXPECT_EQ(col_max, 0);
    // 1400 x 850: two-line path buttons, tree 300 high.
    p->resize(1400, 850);
    QApplication::processEvents();
    EXPECT_EQ(ProgressionWindowProbe::path_buttons(p.w)["Fire"]->text(), "Fire\n+5% damage per rank");
    EXPECT_EQ(ProgressionWindowProbe::path_buttons(p.w)["Fire"]->height(), 50);
    EXPECT_EQ(ProgressionWindowProbe::tree(p.w)->minimumHeight(), 300);
    EXPECT_EQ(ProgressionWindowProbe::path_panel(p.w)->width(), 245);
}

TEST(ProgressionWindow, UnknownInputsAndMissingBranch) {
    Game g;
    Open p(g.port, {1100, 740});
    p->_select("Runes");
    p->_select("Forge");
    EXPECT_EQ(ProgressionWindowProbe::section(p.w), "Runes");
    ProgressionWindowProbe::select_path(p.w, "Water");
    EXPECT_EQ(ProgressionWindowProbe::selected_path(p.w), "Fire");
    EXPECT_EQ(p->property("reference_navigation_active").toString(), "Runes");
    p->_select("Mastery");
    EXPECT_EQ(p->property("reference_navigation_active").toString(), "");
    EXPECT_FALSE(p->preview_mastery_fighter("nobody"));
    EXPECT_EQ(ProgressionWindowProbe::section(p.w), "Mastery");
    EXPECT_TRUE(p->preview_mastery_fighter("crimson_ronin"));
    EXPECT_EQ(ProgressionWindowProbe::mastery(p.w)->hero_id(), "crimson_ronin");
    // A branch the data lacks: its button, row and node chain go.
    g.elements().branches.erase("lightning");
    p->_select("Runes");
    EXPECT_FALSE(ProgressionWindowProbe::raise(p.w)["lightning"]->isVisibleTo(p.w));
    EXPECT_FALSE(ProgressionWindowProbe::path_buttons(p.w)["Lightning"]->isVisibleTo(p.w));
    EXPECT_EQ(ProgressionWindowProbe::tree(p.w)->ranks[2], -1);
    EXPECT_EQ(ProgressionWindowProbe::bonuses(p.w)->text().count('\n'), 2);
    // Synergy lines: shown for a branch in the table, coloured when active.
    g.port.element_synergies_table = {{"fire", {true, 2, 2, 3, 0.1, "damage_mult"}}};
    ProgressionWindowProbe::refresh_elements(p.w);
    EXPECT_EQ(ProgressionWindowProbe::synergy_labels(p.w)["fire"]->text(), "Active · 2 fighters with Fire 3+ → +10% party damage (2/2)");
    EXPECT_FALSE(ProgressionWindowProbe::synergy_labels(p.w)["frost"]->isVisibleTo(p.w));
}

TEST(ProgressionWindow, HeaderRunesEntry) {
    Game g;
    Open p(g.port, {1100, 740});
    auto* runes = p->findChild<QAbstractButton*>("ReferenceNavRunes");
    ASSERT_NE(runes, nullptr);
    // From Mastery it switches this same window to Runes.
    ASSERT_EQ(ProgressionWindowProbe::section(p.w), "Mastery");
    EXPECT_FALSE(runes->isChecked());
    runes->click();
    QApplication::processEvents();
    EXPECT_EQ(ProgressionWindowProbe::section(p.w), "Runes");
    EXPECT_TRUE(runes->isChecked());
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ProgressionWindow*>(w) && w->isVisible()) ++windows;
    EXPECT_EQ(windows, 1);
    // In Runes it changes nothing.
    ProgressionWindowProbe::select_path(p.w, "Wind");
    runes->click();
    QApplication::processEvents();
    EXPECT_EQ(ProgressionWindowProbe::section(p.w), "Runes");
    EXPECT_EQ(ProgressionWindowProbe::selected_path(p.w), "Wind");
}

}  // namespace
TEST(ProgressionWindow, MasteryKeepsItsDescriptionAndContentTextsTakeTheWindowColour) {
    Game g;
    Open p(g.port, {1100, 740});
    p->_select("Runes");
    EXPECT_TRUE(ProgressionWindowProbe::description(p.w)->text().startsWith("Fire")) << ProgressionWindowProbe::description(p.w)->text().toStdString();
    p->_select("Mastery");
    ProgressionWindowProbe::select_path(p.w, "Frost");  // as the details dialog does before it opens
    EXPECT_TRUE(ProgressionWindowProbe::description(p.w)->text().startsWith("Earn 1 mastery point")) << ProgressionWindowProbe::description(p.w)->text().toStdString();
    // The texts inside the scrolled content read in the window's colour, not
    // the toolkit's default black.
    const QColor window_text = p->palette().color(QPalette::WindowText);
    for (QLabel* l : {ProgressionWindowProbe::description(p.w), ProgressionWindowProbe::tree_state(p.w), ProgressionWindowProbe::points_state(p.w)})
        EXPECT_EQ(l->palette().color(QPalette::WindowText), window_text) << l->objectName().toStdString();
}
