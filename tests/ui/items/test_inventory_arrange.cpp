// Where the inventory's comparison sits and how it is arranged, over a
// scripted game: docked beside the grid or in the card, the big view's
// identity column, the focus columns entered through "Compare view" and left
// by "Back to inventory" or a smaller window, each way undone exactly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "ui/items/inventory_window.h"

using namespace qv;
using namespace qv::ui;

namespace {

// held and traeger stay at their defaults, so the piece counts as unassigned. The bonus is what
// tells two blades apart on screen: 0.08 is shown as "+8%", 0.1 as "+10%".
sim::LootView piece(int64_t index, std::string art, double bonus = 0.06) {
    sim::LootView l;
    l.index = index;
    l.uid = "u" + std::to_string(index);
    l.art = std::move(art);
    l.bonus = bonus;
    l.name = "Common";
    l.wert = 40;
    return l;
}

// A widget marked with the property "gone" can still sit in the tree, so it is skipped; an unset
// property reads as false and counts as live. Null means that none is left, which the tests use to
// check that a part was taken away.
template <class W = QWidget>
W* live(QWidget* root, const QString& name) {
    for (W* w : root->findChildren<W*>(name))
        if (!w->property("gone").toBool()) return w;
    return nullptr;
}

// The names of the panel's direct children in layout order.
QStringList order(QWidget* panel) {
    QStringList out;
    QLayout* l = panel->layout();
    // Spacers and nested layouts have no widget() and are passed over. Hidden widgets stay in the
    // list, so it shows the arrangement and not what can be seen.
    for (int i = 0; i < l->count(); ++i)
        if (QWidget* w = l->itemAt(i)->widget()) out << w->objectName();
    return out;
}

// The window works on sim, so TearDown deletes the window while sim, a member, is still there.
// SetUp fills the game but opens no window, which lets a test change the loot before open().
class InventoryArrangeTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    InventoryWindow* w = nullptr;

    void SetUp() override {
        sim.add_hero(0, "aki", "klinge", 10).name = "Aki";
        sim.add_hero(1, "ben", "bogen", 10).name = "Ben";
        sim.economy_rec.party_max = 4;
        // Three free blades (a synthesis for the first) and a guard.
        sim.loot_list = {piece(0, "blade"), piece(1, "blade", 0.08), piece(2, "blade", 0.1), piece(3, "guard")};
        sim::SynthesisOffer offer;
        offer.art = "blade";
        offer.count = 3;
        offer.indices = {0, 1, 2};
        offer.ziel_grad = 1;
        offer.name = "Fine";
        offer.bonus = 0.12;
        sim.synthesis_offers = {{0, offer}};
        sim::EquipPreview p;
        p.ok = true;
        p.vorher = {{"damage", 10.0}};
        p.nachher = {{"damage", 11.0}};
        // One preview serves the four pieces on Aki, so the impact text reads 10 → 11 whichever
        // alternative is shown.
        for (int64_t i = 0; i < 4; ++i) sim.equip_previews[{i, "aki"}] = p;
    }
    void TearDown() override {
        delete w;
        QApplication::processEvents();
    }
    // Call it once per test: w is overwritten, and TearDown deletes just the last window. The size
    // comes before show() so that the first layout already uses it; hero and piece are set before
    // _auffrischen so that one refresh draws both. The waits run the event loop, without which a
    // check could see a layout not yet updated.
    void open(QSize size, int64_t selected = 0) {
        w = new InventoryWindow(sim);
        w->resize(size);
        w->show();
        QTest::qWait(1);
        w->_vergleich_held = "aki";
        w->set_auswahl(selected);
        w->_auffrischen();
        QTest::qWait(1);
    }
    void resize(QSize size) {
        w->resize(size);
        QTest::qWait(1);
    }
    // Looked up anew on each call, so a test does not hold on to a panel that a refresh has
    // replaced.
    QWidget* panel() const { return live(w, "ComparePanel"); }
    // Row and column of the grid card of that piece.
    std::pair<int, int> card_cell(int64_t index) const {
        QGridLayout* g = w->grid();
        for (int i = 0; i < g->count(); ++i) {
            QWidget* c = g->itemAt(i)->widget();
            if (c && c->property("loot_index").toLongLong() == index) {
                int r = 0, col = 0, rs = 0, cs = 0;
                g->getItemPosition(i, &r, &col, &rs, &cs);
                return {r, col};
            }
        }
        // No grid cell has this position, so a missing card fails the comparison with the expected
        // cell.
        return {-1, -1};
    }
    QPushButton* button(const char* name) const { return live<QPushButton>(w, name); }
    // A failed ASSERT_TRUE returns from this helper and not from the test, so the callers go on to
    // assert the focus state themselves. The button's text depends on the window's size: call this
    // in the big view, since the docked panel at 1200 by 780 has "Item details" there.
    void enter_focus() {
        QPushButton* view = button("InventoryDetailsView");
        ASSERT_TRUE(view && view->isVisible());
        EXPECT_EQ(view->text(), "Compare view");
        view->click();
        QTest::qWait(1);
    }
};

// Card 3 is the measure of the grid's width: with three columns it lands at row 3 / 3 = 1, column
// 3 % 3 = 0; with five at row 3 / 5 = 0, column 3.
TEST_F(InventoryArrangeTest, DockedFromThousandBySevenSixtyElseInTheCard) {
    open({1200, 780});
    EXPECT_EQ(panel()->parentWidget()->objectName(), "ComparisonDock");
    EXPECT_TRUE(live(w, "ComparisonDockScroll")->isVisible());
    EXPECT_EQ(card_cell(3), (std::pair<int, int>{1, 0}));  // three columns
    EXPECT_TRUE(live(w, "InventoryDetailViews")->isVisible());
    EXPECT_EQ(button("InventoryDetailsView")->text(), "Item details");
    // Compact: no party row, summary or alternative panel.
    for (const char* hidden : {"CompareParty", "CompareHeroSummary", "CompareAlternative", "CompareLoadoutDetails"})
        EXPECT_FALSE(live(w, hidden)->isVisible()) << hidden;
    // One pixel short of the width, with the height still at 760, so the width alone undocks the
    // panel.
    resize({999, 760});
    EXPECT_EQ(panel()->parentWidget()->objectName(), "InventoryItemCard");
    EXPECT_FALSE(live(w, "ComparisonDockScroll")->isVisible());
    EXPECT_FALSE(live(w, "InventoryDetailViews")->isVisible());
    EXPECT_EQ(card_cell(3), (std::pair<int, int>{0, 3}));  // five columns
    // Back in the card it stands where it was built: after the actions.
    QLayout* card = panel()->parentWidget()->layout();
    EXPECT_EQ(card->indexOf(panel()), card->indexOf(live(w, "InventoryItemActions")) + 1);
    resize({1200, 780});
    EXPECT_EQ(panel()->parentWidget()->objectName(), "ComparisonDock");
    // A refresh leaves one panel, docked.
    w->_auffrischen();
    QTest::qWait(1);
    int panels = 0;
    // live() would return the first panel and hide a second one, so the panels are counted here: a
    // live one adds 1, one marked gone adds 0.
    for (QWidget* p : w->findChildren<QWidget*>("ComparePanel")) panels += !p->property("gone").toBool();
    EXPECT_EQ(panels, 1);
}

TEST_F(InventoryArrangeTest, BigViewIdentityColumn) {
    open({1500, 850});
    QWidget* identity = live(w, "CompareIdentity");
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->parentWidget()->objectName(), "CompareRecipient");
    QStringList held;
    for (int i = 0; i < identity->layout()->count(); ++i)
        if (QWidget* c = identity->layout()->itemAt(i)->widget()) held << c->objectName();
    EXPECT_EQ(held, QStringList({"CompareHero", "CompareHeroSummary", "CompareParty", "CompareLoadout",
                                 "CompareAlternative"}));
    EXPECT_TRUE(live(w, "CompareParty")->isVisible());
    EXPECT_TRUE(live(w, "CompareHeroSummary")->isVisible());
    EXPECT_TRUE(live(w, "CompareAlternative")->isVisible());  // two other blades
    EXPECT_FALSE(live(w, "CompareAlternativeName")->isVisible());
    EXPECT_GT(live(w, "CompareHeroPortrait")->height(), 64);
    // Below the big view the identity column is taken apart again.
    resize({1400, 850});
    // Null shows that the column is gone and not merely hidden, since live() also finds hidden
    // widgets.
    EXPECT_EQ(live(w, "CompareIdentity"), nullptr);
    // Eleven names, against seven in the big view: summary, party, loadout and alternative are
    // back from the identity column, each at its old place between the others.
    EXPECT_EQ(order(panel()), QStringList({"CompareHeading", "CompareRecipient", "CompareHeroSummary", "CompareParty",
                                           "CompareLoadout", "CompareLoadoutDetails", "CompareCards",
                                           "CompareAlternative", "CompareEquip", "CompareValues", "CompareReplacement"}));
    EXPECT_EQ(live(w, "CompareHero")->parentWidget()->objectName(), "CompareRecipient");
    EXPECT_EQ(live(w, "CompareHeroPortrait")->height(), 64);
}

// The second round starts from what the first left behind, so it also catches a part put back in
// the wrong place or a text that was not reset.
TEST_F(InventoryArrangeTest, FocusOnAndOffTwiceRestoresTheOrder) {
    open({1500, 850});
    for (int round = 0; round < 2; ++round) {
        enter_focus();
        ASSERT_TRUE(w->item_view());
        QWidget* columns = live(w, "CompareFocusColumns");
        ASSERT_NE(columns, nullptr) << round;
        EXPECT_FALSE(live(w, "InventoryCollection")->isVisible());
        EXPECT_FALSE(live(w, "CompareParty")->isVisible());
        EXPECT_EQ(live<QLabel>(w, "CompareTitle")->text(), "HERO LOADOUT");
        EXPECT_TRUE(live(w, "CompareFocusHero")->isAncestorOf(live(w, "CompareHero")));
        EXPECT_TRUE(live(w, "CompareFocusHero")->isAncestorOf(live(w, "CompareLoadoutDetails")));
        EXPECT_TRUE(live(w, "CompareLoadoutDetails")->isVisible());
        EXPECT_TRUE(live(w, "CompareFocusCurrent")->isAncestorOf(live(w, "CompareCardCurrent")));
        EXPECT_TRUE(live(w, "CompareFocusNext")->isAncestorOf(live(w, "CompareEquip")));
        EXPECT_TRUE(live(w, "CompareFocusAlternative")->isAncestorOf(live(w, "CompareAlternativeSelect")));
        // The row and the picker take turns: focus hides the row and shows the picker, and the way
        // back below swaps them again.
        EXPECT_FALSE(live(w, "CompareAlternativeRow")->isVisible());
        // Two alternatives: picker and "Next alternative" show, and cycling
        // updates the name, the impact and the affixes in the column.
        EXPECT_TRUE(live(w, "CompareAlternativePicker")->isVisible());
        EXPECT_TRUE(button("CompareAlternativeNext")->isVisible());
        EXPECT_TRUE(live(w, "CompareAlternativeImpact")->isVisible());
        EXPECT_TRUE(live(w, "CompareAlternativeFeatures")->isVisible());
        // The click moves the alternative from piece 1 (+8%) to piece 2 (+10%), so the starting
        // text is checked in the first round, before anything has been cycled.
        if (round == 0) {
            EXPECT_EQ(live<QLabel>(w, "CompareAlternativeName")->text(), "Another available · Common · +8%");
            button("CompareAlternativeNext")->click();
            EXPECT_EQ(live<QLabel>(w, "CompareAlternativeName")->text(), "Another available · Common · +10%");
            EXPECT_EQ(live<QLabel>(w, "CompareAlternativeImpact")->text(), "If equipped on Aki:\nDamage: 10 → 11 (+1)");
        }
        // Back to inventory: the big view again, the order of the compact panel.
        button("CompareFocusBack")->click();
        QTest::qWait(1);
        EXPECT_FALSE(w->item_view());
        EXPECT_EQ(live(w, "CompareFocusColumns"), nullptr);
        EXPECT_NE(live(w, "CompareIdentity"), nullptr);
        EXPECT_EQ(live<QLabel>(w, "CompareTitle")->text(), "Compare equipment");
        EXPECT_FALSE(live(w, "CompareLoadoutDetails")->isVisible());
        EXPECT_TRUE(live(w, "CompareAlternativeRow")->isVisible());
        EXPECT_FALSE(live(w, "CompareAlternativePicker")->isVisible());
        EXPECT_EQ(order(panel()), QStringList({"CompareHeading", "CompareRecipient", "CompareLoadoutDetails",
                                               "CompareCards", "CompareEquip", "CompareValues",
                                               "CompareReplacement"}));
        EXPECT_TRUE(live(w, "InventoryCollection")->isVisible());
    }
}

TEST_F(InventoryArrangeTest, FocusWithoutAnAlternative) {
    // Set before open(), so that the window is built over it: one blade, and two guards that are
    // no alternative to it. The offer is cut to piece 0 because 1 and 2 are no longer blades.
    sim.loot_list = {piece(0, "blade"), piece(1, "guard"), piece(2, "guard")};
    sim.synthesis_offers.begin()->second.indices = {0};
    open({1500, 850});
    enter_focus();
    ASSERT_NE(live(w, "CompareFocusColumns"), nullptr);
    EXPECT_EQ(live<QLabel>(w, "CompareAlternativeName")->text(), "No other unassigned Blade equipment.");
    EXPECT_TRUE(live(w, "CompareAlternativeName")->isVisible());
    EXPECT_EQ(button("CompareAlternativeSelect")->text(), "No other item");
    EXPECT_FALSE(button("CompareAlternativeSelect")->isEnabled());
    // Either form of an empty icon passes, no label at all or a label without a picture; the null
    // check has to come first.
    EXPECT_TRUE(live<QLabel>(w, "CompareAlternativeIcon") == nullptr ||
                live<QLabel>(w, "CompareAlternativeIcon")->pixmap().isNull());
    for (const char* hidden : {"CompareAlternativeImpact", "CompareAlternativeFeatures", "CompareAlternativePicker",
                               "CompareAlternativeNext"})
        EXPECT_FALSE(live(w, hidden)->isVisible()) << hidden;
}

// Focus is two things here: the tab state, which survives the shrinking, and the columns, which
// depend on the size. One pixel less than 1500 takes the columns away; at 1500 they return without
// another press of the button.
TEST_F(InventoryArrangeTest, ShrinkingLeavesFocusAndGrowingComesBack) {
    open({1500, 850});
    enter_focus();
    ASSERT_NE(live(w, "CompareFocusColumns"), nullptr);
    resize({1499, 850});
    EXPECT_EQ(live(w, "CompareFocusColumns"), nullptr);
    EXPECT_EQ(live(w, "CompareIdentity"), nullptr);
    EXPECT_TRUE(w->item_view());  // the tab state stays
    EXPECT_EQ(panel()->parentWidget()->objectName(), "ComparisonDock");
    resize({1500, 850});
    EXPECT_NE(live(w, "CompareFocusColumns"), nullptr);
    // Focus stays while another piece is selected, also one without a synthesis.
    w->set_auswahl(3);
    w->_auffrischen();
    QTest::qWait(1);
    EXPECT_NE(live(w, "CompareFocusColumns"), nullptr);
    // The focus column's "Inspect selected" opens the inspection.
    button("CompareFocusInspectItem")->click();
    EXPECT_TRUE(w->inspecting());
}

}  // namespace
