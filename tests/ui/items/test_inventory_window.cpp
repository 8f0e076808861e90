// The inventory window over a scripted game: layout decisions, filters,
// grid and stash, the detail card's actions, the sold list, the openers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "ui/items/inventory_rules.h"
#include "ui/items/inventory_window.h"

using namespace qv;
using namespace qv::ui;

namespace qv::ui {
// Gives the tests the window's rebuild counter, its feedback line and its count label. The counter
// keeps running from the moment the window opens, so compare it with a value taken just before the
// step under test.
struct InventoryProbe {
    static int rebuilds(const InventoryWindow& w) { return w.rebuilds_; }
    static QLabel* feedback(const InventoryWindow& w) { return w._feedback; }
    static QLabel* count(const InventoryWindow& w) { return w._suchstand; }
    static void sort(InventoryWindow& w, int entry) { w._sortierung->setCurrentIndex(entry); }
};
}  // namespace qv::ui

namespace {

// The uid is passed apart from the index because indices shift when a piece is sold, while the uid
// still tells which piece it is. Wearer, lock and the improvement mark keep their defaults, and
// tests set them afterwards.
sim::LootView piece(int64_t index, std::string uid, std::string art, int64_t grad, int64_t wert) {
    sim::LootView l;
    l.index = index;
    l.uid = std::move(uid);
    l.art = std::move(art);
    l.grad = grad;
    // The bonus grows with the grade, so grade 0 gives 0.1 and grade 2 gives 0.3. Tests that need
    // a changed piece write 0.99, which none of the grades used here produces.
    l.bonus = 0.1 * double(grad + 1);
    l.name = grad == 0 ? "Common" : grad == 1 ? "Rare" : "Epic";
    l.wert = wert;
    return l;
}

// Returns the first child of that name and type not marked "gone", or null. A rebuild leaves its
// replaced widgets alive for a while under the same names, so a plain findChild could return an
// old one. Look the widget up again after each refresh.
template <class W>
W* named(QWidget* root, const char* name) {
    for (W* w : root->findChildren<W*>(name))
        if (!w->property("gone").toBool()) return w;
    return nullptr;
}

// Lists the loot indices in the order of the grid's layout items. Cells without a "loot_index"
// property, such as an empty-state label, are skipped, so an empty result means that no piece is
// shown.
std::vector<int64_t> shown_indices(InventoryWindow& w) {
    std::vector<int64_t> out;
    QGridLayout* g = w.grid();
    for (int i = 0; i < g->count(); ++i)
        if (QWidget* c = g->itemAt(i)->widget(); c && c->property("loot_index").isValid())
            out.push_back(c->property("loot_index").toLongLong());
    return out;
}

}  // namespace

TEST(InventoryLayout, DecideTable) {
    struct Case {
        int w, h;
        bool comparison;
        std::string tab;
        int columns;
        bool header, status, rarity_in_search;
        int margin_lr, margin_tb, art;
    } cases[] = {
        {1200, 780, true, "all", 3, true, true, false, 30, 16, 72},
        {999, 760, false, "all", 5, true, true, false, 30, 16, 180},
        {1500, 850, true, "all", 5, true, true, false, 30, 16, 72},
        {560, 360, false, "all", 1, false, false, true, 20, 4, 72},
        {799, 760, false, "materials", 1, true, true, true, 20, 16, 180},
    };
    // The size is added to each message because all rows share the same expectations. Sizes must
    // stay unique in the table for a failure to point at one row.
    for (const Case& c : cases) {
        inventory::LayoutInputs in;
        in.w = c.w, in.h = c.h, in.has_comparison = c.comparison, in.tab = c.tab;
        const inventory::LayoutDecision d = inventory::decide(in);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(d.grid_columns, c.columns) << at;
        EXPECT_EQ(d.show_header, c.header) << at;
        EXPECT_EQ(d.show_status, c.status) << at;
        EXPECT_EQ(d.rarity_in_search_row, c.rarity_in_search) << at;
        EXPECT_EQ(d.margin_lr, c.margin_lr) << at;
        EXPECT_EQ(d.margin_tb, c.margin_tb) << at;
        EXPECT_EQ(d.art_height, c.art) << at;
    }
    inventory::LayoutInputs big;
    big.w = 1500, big.h = 850, big.has_comparison = true;
    EXPECT_TRUE(inventory::decide(big).big_view);
    EXPECT_EQ(inventory::decide(big).details_tab_text, "Compare view");
    EXPECT_FALSE(inventory::decide(big).show_hint);
    // Only tab and width are set, the height stays at its default. At 799 the details sit inside
    // the collection without a column of their own; at 1150 the materials get two columns.
    inventory::LayoutInputs mat;
    mat.tab = "materials", mat.w = 799;
    EXPECT_EQ(inventory::decide(mat).detail_place, "collection");
    EXPECT_FALSE(inventory::decide(mat).show_detail_column);
    mat.w = 1150;
    EXPECT_TRUE(inventory::decide(mat).materials_two_columns);
}

TEST(InventoryRules, StatusEmptyTextsAndFeedback) {
    sim::LootView p = piece(0, "1", "blade", 0, 40);
    p.held = "aki";
    p.locked = true;
    EXPECT_EQ(inventory::card_status(p, 0), "Equipped\nProtected");
    // Both marks apply, so both are shown, one per line, the wearer before the lock.
    sim::LootView q = piece(1, "2", "blade", 0, 40);
    q.besser = true;
    // The piece is an improvement in both calls. With 3 as the second argument the combine hint
    // takes precedence, with 2 the improvement shows.
    EXPECT_EQ(inventory::card_status(q, 3), "Combine ready");
    EXPECT_EQ(inventory::card_status(q, 2), "Improvement");
    inventory::FilterState f;
    EXPECT_EQ(inventory::empty_text(f), "No loot yet. Defeat bosses to find equipment.");
    EXPECT_FALSE(inventory::offers_clear_filters(f));
    f.tab = "equipped";
    EXPECT_EQ(inventory::empty_text(f), "No equipped loot. Choose an unassigned piece for a hero.");
    EXPECT_TRUE(inventory::offers_clear_filters(f));
    // A kind filter on top of the equipped tab replaces the tab's own text with the general one,
    // since the filter may be what hides the pieces.
    f.kind_entry = 2;
    EXPECT_EQ(inventory::empty_text(f), "No matching items. Clear your filters to view all equipment.");
    EXPECT_TRUE(inventory::feedback_on_switch("stash", "all").has_value());
    EXPECT_FALSE(inventory::feedback_on_switch("all", "equipped").has_value());
}

TEST(InventoryRules, SortsAndSearch) {
    std::vector<sim::LootView> loot = {piece(0, "1", "ki", 0, 50), piece(1, "2", "blade", 2, 50),
                                       piece(2, "3", "guard", 1, 80), piece(3, "4", "blade", 0, 50)};
    loot[2].held = "dust_scout";
    loot[2].traeger = "Dust Scout";
    // Takes the state by value and returns only indices, so each expectation below reads as a
    // plain order. The state f is reused, so whatever a step does not reset carries over to the
    // next.
    const auto order = [&](inventory::FilterState f) {
        std::vector<int64_t> out;
        for (const auto& l : inventory::filtern(loot, f, nullptr)) out.push_back(l.index);
        return out;
    };
    inventory::FilterState f;
    f.sort = 2;
    EXPECT_EQ(order(f), (std::vector<int64_t>{2, 0, 1, 3}));  // value ties by index
    f.sort = 3;
    // Sorted by kind: the blades 1 and 3, then the guard 2, then the ki piece 0.
    EXPECT_EQ(order(f), (std::vector<int64_t>{1, 3, 2, 0}));
    f.sort = 1;
    // Highest grade first: grade 2, then 1, then the two pieces of grade 0 by index.
    EXPECT_EQ(order(f), (std::vector<int64_t>{1, 2, 0, 3}));
    f.sort = 0;
    // The outer spaces are ignored and the text matches the wearer's id; the next query finds the
    // same piece by the wearer's display name.
    f.query = " dust_scout ";
    EXPECT_EQ(order(f), (std::vector<int64_t>{2}));
    f.query = "Dust Scout";
    EXPECT_EQ(order(f), (std::vector<int64_t>{2}));
    f.query.clear();
    // Entry 0 means no grade filter, so an entry is the grade plus one. The query is cleared first
    // so that the grade alone empties the list.
    f.rarity_entry = 3 + 1;  // a grade no piece has
    EXPECT_TRUE(order(f).empty());
}

// Each test starts with 500 gold and three pieces of grades 0, 1 and 2, of which hero aki wears
// the guard at index 1. The window is opened through its opener.
class InventoryWindowTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    InventoryWindow* w = nullptr;
    void SetUp() override {
        sim.add_hero(0, "aki", "klinge", 10);
        sim.economy_rec.gold = 500;
        sim.loot_list = {piece(0, "1", "blade", 0, 40), piece(1, "2", "guard", 1, 80), piece(2, "3", "ki", 2, 120)};
        sim.loot_list[1].held = "aki";
        sim.loot_list[1].traeger = "aki";
        w = InventoryWindow::oeffnen(nullptr, sim);
        QTest::qWait(1);
    }
    void TearDown() override {
        // The window goes while the game it listens to still exists, and before the next test
        // calls the opener, which hands back a window that is already there.
        delete w;
        QApplication::processEvents();
    }
};

TEST_F(InventoryWindowTest, OpensOnceAndRefreshesOncePerFrame) {
    EXPECT_EQ(w->objectName(), "inventory_window");
    EXPECT_EQ(w->windowTitle(), "Quorvanth — Inventory");
    EXPECT_EQ(w->size(), QSize(1200, 780));
    // Hidden first, so that being visible afterwards proves the opener showed the existing window
    // again.
    w->hide();
    EXPECT_EQ(InventoryWindow::oeffnen(nullptr, sim), w);
    EXPECT_TRUE(w->isVisible());
    const int before = InventoryProbe::rebuilds(*w);
    // The signals arrive at once but the rebuild waits for the event loop, so fifty of them add
    // one to the counter.
    for (int i = 0; i < 50; ++i) sim.signals_.gold_changed.emit(int64_t(i), int64_t(1));
    QTest::qWait(1);
    EXPECT_EQ(InventoryProbe::rebuilds(*w), before + 1);
    EXPECT_EQ(shown_indices(*w), (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(InventoryWindowTest, FiltersEmptyStatesAndUnknownTab) {
    w->rarity_filter()->setCurrentIndex(3 + 1);  // no piece of that grade (the list has only three names)
    w->rarity_filter()->setCurrentIndex(w->rarity_filter()->count() - 1);
    // The pieces now have grades 0, 1 and 0, so the last rarity entry matches none of them.
    // Writing to the list sends no signal, hence the explicit refresh.
    sim.loot_list[2].grad = 0;
    w->_auffrischen();
    EXPECT_TRUE(shown_indices(*w).empty());
    ASSERT_NE(named<QLabel>(w, "InventoryEmptyState"), nullptr);
    EXPECT_EQ(named<QLabel>(w, "InventoryEmptyState")->text(), "No matching items. Clear your filters to view all equipment.");
    EXPECT_EQ(InventoryProbe::count(*w)->text(), "0 of 3 items shown");
    named<QPushButton>(w, "InventoryClearFilters")->click();
    EXPECT_EQ(shown_indices(*w).size(), 3u);
    // An unknown tab name must be dropped before any rebuild, so the counter stays where it was.
    const int before = InventoryProbe::rebuilds(*w);
    w->_filter_setzen("nonsense");
    EXPECT_EQ(InventoryProbe::rebuilds(*w), before);
    w->_filter_setzen("stash");
    EXPECT_EQ(InventoryProbe::feedback(*w)->text(), "Stored pieces give no bonus. Take them back to equip them.");
    w->_filter_setzen("all");
    EXPECT_EQ(InventoryProbe::feedback(*w)->text(), "Select gear, then choose a fighter to compare before equipping.");
    // A marker text shows whether the switch writes the line at all. Entering or leaving the stash
    // sets it, going from all to equipped does not.
    InventoryProbe::feedback(*w)->setText("kept");
    w->_filter_setzen("equipped");
    EXPECT_EQ(InventoryProbe::feedback(*w)->text(), "kept");
    EXPECT_EQ(shown_indices(*w), (std::vector<int64_t>{1}));
}

TEST_F(InventoryWindowTest, ASaleThatGoesThroughClearsTheRefusalLine) {
    w->set_auswahl(2);
    w->_auffrischen();
    sim.loot_list[2].bonus = 0.99;  // the card now shows a stale piece
    named<QPushButton>(w, "InventorySell")->click();
    EXPECT_EQ(InventoryProbe::feedback(*w)->text(), "Inventory changed. Review the selected item before continuing.");
    // The refresh redraws the card with the bonus 0.99, so it matches the list again and the same
    // click now sells.
    w->set_auswahl(2);
    w->_auffrischen();
    named<QPushButton>(w, "InventorySell")->click();
    EXPECT_EQ(sim.commands.back(), "sell_loot 2");
    EXPECT_EQ(sim.loot_list.size(), 2u);
    EXPECT_EQ(InventoryProbe::feedback(*w)->text(), "");
}

TEST_F(InventoryWindowTest, SelectionFollowsItsUidAndCardActions) {
    w->set_auswahl(2);
    w->_auffrischen();
    named<QPushButton>(w, "InventoryLock");  // present
    // A sale of a lower index: the selection stays on uid "3".
    sim.sell_loot(0);
    w->_auffrischen();
    // The sale of index 0 moved uid "3" from 2 to 1, and the selection moved with it.
    EXPECT_EQ(w->auswahl(), 1);
    // A stale card sends nothing.
    QPushButton* sell = named<QPushButton>(w, "InventorySell");
    ASSERT_NE(sell, nullptr);
    sim.loot_list[1].bonus = 0.99;
    // The earlier sale is removed from the log, so an empty log proves that this click sent
    // nothing. There is no refresh after the bonus changes, which keeps the card stale.
    sim.commands.clear();
    sell->click();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(InventoryProbe::feedback(*w)->text(), "Inventory changed. Review the selected item before continuing.");
    // Worn and locked: sell and store disabled with their reasons.
    w->preview_equipment(0);  // the worn guard
    QTest::qWait(1);
    // Previewing a worn piece also picks its wearer as the hero to compare with.
    EXPECT_EQ(w->_vergleich_held, "aki");
    EXPECT_FALSE(named<QPushButton>(w, "InventorySell")->isEnabled());
    EXPECT_EQ(named<QPushButton>(w, "InventorySell")->toolTip(), "Unequip this item before selling.");
    EXPECT_EQ(named<QPushButton>(w, "InventoryStoreItem")->toolTip(), "Unequip this item before storing.");
    ASSERT_NE(named<QPushButton>(w, "InventoryUnequip"), nullptr);
    // A press on a card rebuilds under its own click (widgets go later).
    QPushButton* card = nullptr;
    // Index 1 is a sound search key here: a button without the property reads as 0, so looking for
    // 0 could also match unrelated buttons.
    for (QPushButton* b : w->grid_widget()->findChildren<QPushButton*>())
        if (b->property("loot_index").toLongLong() == 1 && !b->property("gone").toBool()) card = b;
    ASSERT_NE(card, nullptr);
    card->click();
    EXPECT_EQ(w->auswahl(), 1);
}

// The forge button of the detail card: locked by league with its reason and
// note, then open and payable at exactly its price, one gold short not.
TEST_F(InventoryWindowTest, ForgeButtonLeagueLockAndPrice) {
    // The fourth value counts leagues from zero, so 1 appears as "league 2" in the tooltip and the
    // note. The last value is the price.
    sim.forge_offers[2] = sim::ForgeOffer{3, "Master Charm", 0.5, 1, false, 500};
    w->set_auswahl(2);
    w->_auffrischen();
    QPushButton* forge = named<QPushButton>(w, "InventoryForge");
    ASSERT_NE(forge, nullptr);
    EXPECT_FALSE(forge->isEnabled());
    EXPECT_EQ(forge->toolTip(), "Unlocks in league 2");
    ASSERT_NE(named<QLabel>(w, "InventoryForgeNote"), nullptr);
    EXPECT_EQ(named<QLabel>(w, "InventoryForgeNote")->text(), "Reach league 2 to forge Master gear");

    sim.forge_offers[2].unlocked = true;
    w->_auffrischen();
    // Fetched again because the refresh built a new card; the earlier pointer belongs to the
    // replaced one.
    forge = named<QPushButton>(w, "InventoryForge");
    EXPECT_TRUE(forge->isEnabled());  // 500 gold, price 500
    EXPECT_EQ(named<QLabel>(w, "InventoryForgeNote"), nullptr);
    sim.economy_rec.gold = 499;
    w->_auffrischen();
    EXPECT_FALSE(named<QPushButton>(w, "InventoryForge")->isEnabled());
}

TEST_F(InventoryWindowTest, StashSoldAndBuyBack) {
    // Three pieces in three slots, so the inventory is full before anything is taken.
    sim.capacity = 3;
    for (int i = 0; i < 5; ++i)
        sim.stash_list.push_back(view::testing::FakeSimPort::to_stash(piece(i, std::to_string(100 + i), "blade", 0, 40)));
    sim.reindex_stash();
    w->_filter_setzen("stash");
    QPushButton* take = named<QPushButton>(w, "InventoryStashTake");
    EXPECT_FALSE(take->isEnabled());
    EXPECT_EQ(take->toolTip(), "Inventory is full (3/3).");
    EXPECT_EQ(named<QPushButton>(w, "InventoryStashTakeAll")->toolTip(), "Inventory is full (3/3).");
    sim.capacity = 5;
    w->_auffrischen();
    QPushButton* all = named<QPushButton>(w, "InventoryStashTakeAll");
    // Five pieces are stored but only 5 - 3 = 2 slots are free, and the button names the number
    // that fits. The first two of the stash, 100 and 101, are appended in order.
    EXPECT_EQ(all->text(), "Take all (2)");
    all->click();
    ASSERT_EQ(sim.loot_list.size(), 5u);
    EXPECT_EQ(sim.loot_list[3].uid, "100");
    EXPECT_EQ(sim.loot_list[4].uid, "101");
    // Three pieces remain in the stash after two were taken, so three slots make it exactly full.
    sim.stash_slots = 3;
    w->_auffrischen();
    EXPECT_EQ(named<QPushButton>(w, "InventoryStashStoreAll")->toolTip(), "The stash is full.");

    // Each round adds a piece, gives it its real index and sells it, so the inventory stays at
    // five. The sold list holds 20, so of the uids 200 to 220 one drops out.
    for (int i = 0; i < 21; ++i) {
        sim.loot_list.push_back(piece(0, std::to_string(200 + i), "ki", 0, 10));
        sim.reindex_loot();
        sim.sell_loot(int64_t(sim.loot_list.size()) - 1);
    }
    EXPECT_EQ(sim.sold_loot().size(), 20u);
    w->_filter_setzen("sold");
    QPushButton* buy = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->objectName().startsWith("InventoryBuyBack_") && !b->property("gone").toBool()) buy = b;
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(buy->isEnabled());  // 5 of 5 slots
    EXPECT_EQ(buy->toolTip(), "Inventory is full");
    sim.capacity = 24;
    w->_auffrischen();
    // The entries run from 0 to 19 and the highest is the latest sale, uid 220.
    QPushButton* first = named<QPushButton>(w, "InventoryBuyBack_19");
    ASSERT_NE(first, nullptr);
    first->click();
    EXPECT_EQ(sim.loot_list.back().uid, "220");
    EXPECT_EQ(InventoryProbe::feedback(*w)->text(), "Equipment returned to inventory.");
}

TEST_F(InventoryWindowTest, CallersProtocolAndFighterSlot) {
    // A search and a tab that would hide the piece, so the call below has to replace both to show
    // it.
    w->search_field()->setText("zzz");
    w->_filter_setzen("stash");
    w->zeige_fuer("aki", 2, 1, "all");
    EXPECT_EQ(w->search_field()->text(), "");
    EXPECT_EQ(w->type_filter()->currentIndex(), 2);
    EXPECT_EQ(w->filter(), "all");
    EXPECT_EQ(w->auswahl(), 1);
    w->preview_fighter_slot("aki", "blade");  // wears no blade
    EXPECT_EQ(w->filter(), "unassigned");
    EXPECT_EQ(w->type_filter()->currentIndex(), 1);
    // With the type set to blades only piece 0 is left among the unworn ones.
    EXPECT_EQ(w->auswahl(), 0);  // the first shown piece becomes the selection
    // There are three pieces, so index 7 is refused by the return value.
    EXPECT_FALSE(w->preview_equipment(7));
    // An unknown hero leaves the tab as the previous call set it.
    w->preview_fighter_slot("nobody", "blade");
    EXPECT_EQ(w->filter(), "unassigned");
}
