// The inventory's footer over a scripted game: the bulk sale and its
// re-check, and the buttons that reach the market, workshop, roster and
// gear sets windows (recording stand-ins registered by destination).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_openers.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_tip.h"
#include "ui/items/workshop_window.h"

using namespace qv;
using namespace qv::ui;

namespace {

// The value is passed in because the sale tests check prices. held stays at its default, so the
// piece is free until a test sets it.
sim::LootView piece(int64_t index, std::string art, int64_t wert) {
    sim::LootView l;
    l.index = index;
    l.uid = std::to_string(index + 1);
    l.art = std::move(art);
    l.bonus = 0.06;
    l.name = "Common";
    l.wert = wert;
    return l;
}

// A window opened by destination that writes down what it was asked.
class RecordingWindow : public QWidget, public WindowDestination {
public:
    // The log is kept by reference, so it must outlive the window; the fixture holds it as a
    // member and deletes the recorders in TearDown.
    explicit RecordingWindow(std::vector<std::string>& log) : log_(log) {}
    void _select(const QString& what) override { log_.push_back("_select " + what.toStdString()); }
    // -1 stands for no piece and is answered with false, after it has been logged.
    bool preview_equipment(qint64 index) override {
        log_.push_back("preview_equipment " + std::to_string(index));
        return index >= 0;
    }

private:
    std::vector<std::string>& log_;
};

class InventoryFooterTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    InventoryWindow* w = nullptr;
    std::vector<std::string> log;
    std::vector<QWidget*> recorders;
    void SetUp() override {
        sim.add_hero(0, "aki", "klinge", 10);
        // Ten pieces, three of them blades: one worn, one locked, one free.
        const char* kinds[] = {"guard", "blade", "ki", "blade", "guard", "ki", "blade", "guard", "ki", "guard"};
        // Piece i is worth 10 * (i + 1), so blade 6 brings 70. With one piece worn and one locked,
        // eight of the ten can be sold.
        for (int64_t i = 0; i < 10; ++i) sim.loot_list.push_back(piece(i, kinds[i], 10 * (i + 1)));
        sim.loot_list[1].held = "aki";
        sim.loot_list[1].traeger = "aki";
        sim.loot_list[3].locked = true;
        w = InventoryWindow::oeffnen(nullptr, sim);
        QTest::qWait(1);
    }
    void TearDown() override {
        // Openers are registered per destination outside this fixture, and those made by record()
        // capture this; they are taken out first so that none can run on a destroyed fixture.
        for (const char* d : {"market", "roster"}) WindowOpeners::set_opener(d, nullptr);
        for (QWidget* r : recorders) delete r;
        delete w;
        QApplication::processEvents();
    }
    // The opener logs before it creates the window, so "market.oeffnen" stands ahead of the calls
    // on that window. The window gets no parent; recorders keeps it until TearDown. destination is
    // captured as a pointer, so pass a literal.
    void record(const char* destination) {
        WindowOpeners::set_opener(destination, [this, destination](QWidget*) -> QWidget* {
            log.push_back(std::string(destination) + ".oeffnen");
            recorders.push_back(new RecordingWindow(log));
            return recorders.back();
        });
    }
    QPushButton* button(const char* name) const { return w->findChild<QPushButton*>(name); }
    QString feedback() const { return w->findChild<QLabel*>("InventoryFeedback")->text(); }
    void only_blades() {
        // Entry 1 of the type filter is blades. The refresh after it brings the count on the sell
        // button up to date.
        w->type_filter()->setCurrentIndex(1);
        w->_auffrischen();
    }
};

TEST_F(InventoryFooterTest, SellShownSellsTheFreeShownPiecesAfterYes) {
    only_blades();
    // Of the blades 1, 3 and 6 the first is worn and the second locked, so 6 alone is counted, at
    // a price of 70.
    QPushButton* sell = button("InventorySellShown");
    EXPECT_EQ(sell->text(), "Sell shown (1)");
    ASSERT_TRUE(sell->isEnabled());
    QTest::mouseClick(sell, Qt::LeftButton);
    QDialog* question = w->sell_confirmation();
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->objectName(), "InventoryBulkSaleConfirm");
    EXPECT_EQ(question->size(), QSize(420, 150));
    EXPECT_EQ(question->windowTitle(), "Confirm sale");
    EXPECT_EQ(question->findChild<QLabel*>("InventoryBulkSaleQuestion")->text(), "Sell 1 items for 70 gold?");
    // Not being modal, the question leaves the inventory usable while it is open. The game can
    // change before the answer, which is why "Yes" has to check the pieces again, as the next test
    // shows.
    EXPECT_FALSE(question->isModal());
    // A window of its own takes no palette from the inventory: without the
    // shared style its light text stood on the system's light grey.
    const QImage look = question->grab().toImage();
    EXPECT_LT(QColor(look.pixel(4, 4)).lightness(), 60);
    EXPECT_GT(question->findChild<QLabel*>("InventoryBulkSaleQuestion")->palette().color(QPalette::WindowText).lightness(),
              150);
    QTest::mouseClick(question->findChild<QPushButton*>("InventoryBulkSaleYes"), Qt::LeftButton);
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(sim.commands.back(), "sell_loot_many 6");
    ASSERT_EQ(sim.loot_list.size(), 9u);
    EXPECT_EQ(sim.economy_rec.gold, 70);
    EXPECT_EQ(button("InventorySellShown")->text(), "Sell shown (0)");
    EXPECT_FALSE(button("InventorySellShown")->isEnabled());
    // "No" sells nothing.
    w->type_filter()->setCurrentIndex(2);
    w->_auffrischen();
    QTest::mouseClick(button("InventorySellShown"), Qt::LeftButton);
    // Counted with the question already open, so the comparison covers the "No" press alone.
    const size_t sent = sim.commands.size();
    QTest::mouseClick(question->findChild<QPushButton*>("InventoryBulkSaleNo"), Qt::LeftButton);
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(sim.commands.size(), sent);
}

TEST_F(InventoryFooterTest, AChangeBetweenQuestionAndAnswerSellsNothing) {
    const QString changed = "Inventory changed. Review the shown items before selling.";
    struct Case {
        const char* what;
        std::function<void(view::testing::FakeSimPort&)> change;
    };
    // Each case touches piece 6, one of the four blades in the question, and none of them
    // refreshes the window. One changed piece refuses the whole sale: the other three are not sold
    // either.
    const Case cases[] = {
        {"locked elsewhere", [](view::testing::FakeSimPort& s) { s.loot_list[6].locked = true; }},
        {"worn elsewhere", [](view::testing::FakeSimPort& s) { s.loot_list[6].held = "aki"; }},
        {"a new sell value (league)", [](view::testing::FakeSimPort& s) { s.loot_list[6].wert = 90; }},
        {"sold elsewhere", [](view::testing::FakeSimPort& s) { s.sell_loot(6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.loot_list.resize(10);
        // The pieces are written afresh so that a lock, a wearer or a value from the case before
        // does not carry over. i % 3 == 0 makes blades of 0, 3, 6 and 9.
        for (int64_t i = 0; i < 10; ++i) sim.loot_list[size_t(i)] = piece(i, i % 3 == 0 ? "blade" : "ki", 10 * (i + 1));
        only_blades();  // 0, 3, 6, 9: all free
        QTest::mouseClick(button("InventorySellShown"), Qt::LeftButton);
        ASSERT_TRUE(w->sell_confirmation()->isVisible());
        c.change(sim);
        // Emptied after the change and before the answer, so that a command from the change itself
        // is not counted.
        sim.commands.clear();
        QTest::mouseClick(w->sell_confirmation()->findChild<QPushButton*>("InventoryBulkSaleYes"), Qt::LeftButton);
        EXPECT_TRUE(sim.commands.empty());
        EXPECT_EQ(feedback(), changed);
    }
    // A later sale that goes through clears the refusal line.
    only_blades();
    QTest::mouseClick(button("InventorySellShown"), Qt::LeftButton);
    QTest::mouseClick(w->sell_confirmation()->findChild<QPushButton*>("InventoryBulkSaleYes"), Qt::LeftButton);
    ASSERT_FALSE(sim.commands.empty());
    EXPECT_EQ(feedback(), "");
}

TEST_F(InventoryFooterTest, SellShownIsOffOnTheSoldAndMaterialsTabs) {
    for (const char* tab : {"sold", "materials"}) {
        w->_filter_setzen(tab);
        EXPECT_FALSE(button("InventorySellShown")->isEnabled()) << tab;
    }
    w->_filter_setzen("all");
    EXPECT_TRUE(button("InventorySellShown")->isEnabled());
    EXPECT_EQ(button("InventorySellShown")->text(), "Sell shown (8)");
}

TEST_F(InventoryFooterTest, MarketWorkshopFormationAndGearSets) {
    // The workshop has no recorder, so its button opens the real window, found below through
    // find_open. The log therefore holds market and roster calls alone.
    record("market");
    record("roster");
    w->set_auswahl(4);
    w->_filter_setzen("all");
    QTest::mouseClick(button("InventoryMarket"), Qt::LeftButton);
    QTest::mouseClick(button("InventoryWorkshop"), Qt::LeftButton);
    using Calls = std::vector<std::string>;
    EXPECT_EQ(log, (Calls{"market.oeffnen", "preview_equipment 4"}));
    // The workshop itself: search cleared, Upgrade, the selected piece.
    auto* workshop = AuxWindowLayout::find_open<Workshop>();
    ASSERT_NE(workshop, nullptr);
    EXPECT_EQ(workshop->current_mode(), "Upgrade");
    EXPECT_EQ(workshop->selected_index(), 4);
    ASSERT_FALSE(workshop->_list->selectedItems().isEmpty());
    EXPECT_EQ(workshop->_list->selectedItems().front()->data(Qt::UserRole).toLongLong(), 4);
    // A leftover search, so that the empty text further down proves that the button clears it.
    workshop->_search->setText("zzz");
    log.clear();
    // On the materials tab the selected piece 4 is not passed on: the market gets -1, and the
    // workshop switches to Engraving with no piece selected.
    w->_filter_setzen("materials");
    QTest::mouseClick(button("InventoryMarket"), Qt::LeftButton);
    QTest::mouseClick(button("InventoryWorkshop"), Qt::LeftButton);
    QTest::mouseClick(button("InventoryEditFormation"), Qt::LeftButton);
    EXPECT_EQ(log, (Calls{"market.oeffnen", "preview_equipment -1", "roster.oeffnen", "_select Formation"}));
    // The open workshop is used again; a second one would give another pointer.
    EXPECT_EQ(AuxWindowLayout::find_open<Workshop>(), workshop);
    EXPECT_EQ(workshop->current_mode(), "Engraving");
    EXPECT_TRUE(workshop->_search->text().isEmpty());
    EXPECT_EQ(workshop->selected_index(), -1);
    // TearDown deletes the inventory and the recorders but not this window, so it goes here; the
    // same holds for the gear sets window below.
    delete workshop;
    w->_vergleich_held = "aki";
    QTest::mouseClick(button("InventoryGearSets"), Qt::LeftButton);
    auto* sets = AuxWindowLayout::find_open<EquipmentSetsWindow>();
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->hero_id, "aki");
    delete sets;
}

}  // namespace
