// The inventory's item inspection overlay over a scripted game: opening on
// the selected piece, the focus trap, Escape, closing when the piece goes,
// and where the focus goes back to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QComboBox>
#include <QTest>

#include <set>

#include "../../view/fake_sim_port.h"
#include "ui/items/inventory_window.h"

using namespace qv;
using namespace qv::ui;

namespace {

sim::LootView piece(int64_t index, std::string art, int64_t grad) {
    sim::LootView l;
    l.index = index;
    l.uid = "u" + std::to_string(index);
    l.art = std::move(art);
    l.grad = grad;
    l.bonus = 0.06;
    l.name = grad == 0 ? "Common" : "Rare";
    l.wert = 40;
    return l;
}

template <class W>
W* live(QWidget* root, const char* name) {
    for (W* w : root->findChildren<W*>(name))
        if (!w->property("gone").toBool()) return w;
    return nullptr;
}

class InventoryOverlayTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    QPointer<InventoryWindow> w;
    void SetUp() override {
        sim.add_hero(0, "aki", "klinge", 10);
        for (int64_t i = 0; i < 5; ++i) sim.loot_list.push_back(piece(i, i % 2 ? "guard" : "blade", i % 2));
        w = new InventoryWindow(sim);
        w->resize(1200, 780);
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTest::qWait(1);
        w->set_auswahl(2);
        w->_auffrischen();
        QTest::qWait(1);
    }
    void TearDown() override {
        delete w.data();
        QApplication::processEvents();
    }
    void inspect() {
        QPushButton* b = live<QPushButton>(w, "InventoryInspectItem");
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        b->setFocus();
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(1);
        ASSERT_TRUE(w->inspecting());
    }
};

TEST_F(InventoryOverlayTest, OpensOnTheSelectedPieceWithTheCardInside) {
    inspect();
    QWidget* overlay = w->item_overlay();
    EXPECT_EQ(overlay->objectName(), "InventoryItemOverlay");
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), w->rect());
    EXPECT_EQ(live<QLabel>(w, "InventoryItemOverlayTitle")->text(), "Blade · Common (Grade 0)");
    EXPECT_EQ(QApplication::focusWidget(), live<QPushButton>(w, "InventoryItemOverlayClose"));
    QWidget* panel = live<QWidget>(w, "InventoryItemOverlayPanel");
    EXPECT_EQ(panel->size(), QSize(740, 660));
    // The detail card with its actions lives in the overlay now; its own
    // Inspect button is hidden there.
    QLabel* title = live<QLabel>(w, "InventoryCardTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(live<QScrollArea>(w, "InventoryItemOverlayScroll")->isAncestorOf(title));
    EXPECT_FALSE(live<QPushButton>(w, "InventoryInspectItem")->isVisible());
    // A refresh keeps it open on the same piece.
    sim.signals_.gold_changed.emit(int64_t(1), int64_t(1));
    QTest::qWait(1);
    EXPECT_TRUE(w->inspecting());
    // Nothing selected: no overlay.
    live<QPushButton>(w, "InventoryItemOverlayClose")->click();
    EXPECT_FALSE(w->inspecting());
    EXPECT_FALSE(live<QScrollArea>(w, "InventoryItemOverlayScroll")->isAncestorOf(live<QLabel>(w, "InventoryCardTitle")));
}

TEST_F(InventoryOverlayTest, TabWrapsAndEscapedFocusComesBack) {
    inspect();
    std::vector<QWidget*> inside;
    for (QWidget* c : w->item_overlay()->findChildren<QWidget*>())
        if (c->isVisible() && !c->property("gone").toBool() && (c->focusPolicy() & Qt::StrongFocus) == Qt::StrongFocus &&
            c->isEnabled())
            inside.push_back(c);
    ASSERT_GE(inside.size(), 3u);
    // Forward from Close goes round every control and back to Close.
    QWidget* close = QApplication::focusWidget();
    std::set<QWidget*> seen;
    for (size_t i = 0; i < inside.size() + 3 && seen.size() < inside.size() + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(w->item_overlay()->isAncestorOf(now)) << i;
        if (now == close) break;
        seen.insert(now);
    }
    EXPECT_EQ(QApplication::focusWidget(), close);
    // Backwards from the first wraps to the last.
    QTest::keyClick(close, Qt::Key_Backtab);
    QWidget* last = QApplication::focusWidget();
    EXPECT_NE(last, close);
    EXPECT_TRUE(w->item_overlay()->isAncestorOf(last));
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), close);
    // Focus moved out by code is pulled back after the event.
    live<QPushButton>(w, "InventoryMarket")->setFocus();
    QTest::qWait(1);
    EXPECT_TRUE(w->item_overlay()->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(InventoryOverlayTest, EscapeClosesTheOverlayThenTheWindowAndFocusReturns) {
    QPushButton* inspect_button = live<QPushButton>(w, "InventoryInspectItem");
    inspect();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->inspecting());
    EXPECT_TRUE(w->isVisible());
    QTest::qWait(1);
    EXPECT_EQ(QApplication::focusWidget(), inspect_button);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(1);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

TEST_F(InventoryOverlayTest, SellingTheInspectedPieceClosesAndFocusesTheNearestCard) {
    inspect();
    QPushButton* sell = live<QPushButton>(w, "InventorySell");
    ASSERT_NE(sell, nullptr);
    ASSERT_TRUE(w->item_overlay()->isAncestorOf(sell));
    QTest::mouseClick(sell, Qt::LeftButton);
    EXPECT_EQ(sim.commands.back(), "sell_loot 2");
    EXPECT_FALSE(w->inspecting());
    QTest::qWait(1);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Pieces 0, 1, 2, 3 remain (the old 3 and 4 moved down): the card at
    // index 2 is the nearest to the sold piece's old index.
    EXPECT_EQ(focused->property("loot_index").toLongLong(), 2);
    EXPECT_EQ(focused->property("loot_uid").toString(), "u3");
}

TEST_F(InventoryOverlayTest, ClosesWhenThePieceLeavesTheListAndTakesNoClicks) {
    inspect();
    // A click on the dimmer over a card beneath it selects nothing.
    QWidget* card = nullptr;
    for (QPushButton* b : w->grid_widget()->findChildren<QPushButton*>())
        if (!b->property("gone").toBool() && b->property("loot_index").toLongLong() == 0) card = b;
    ASSERT_NE(card, nullptr);
    const QPoint over = card->mapTo(w.data(), card->rect().center());
    ASSERT_EQ(w->childAt(over), w->item_overlay());
    QTest::mouseClick(w->item_overlay(), Qt::LeftButton, {}, over);
    EXPECT_TRUE(w->inspecting());
    EXPECT_EQ(w->auswahl(), 2);
    // A filter that hides the piece closes the overlay; so does the materials tab.
    w->type_filter()->setCurrentIndex(2);  // guards only
    w->_auffrischen();
    EXPECT_FALSE(w->inspecting());
    w->type_filter()->setCurrentIndex(0);
    w->_auffrischen();
    QTest::qWait(1);
    inspect();
    w->_filter_setzen("materials");
    EXPECT_FALSE(w->inspecting());
    EXPECT_FALSE(w->item_overlay()->isVisible());
}

}  // namespace
