// The local merchant and the local sales: the stock list and its search,
// the snapshot guard, selling, buying back and the journal's sales.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "market_support.h"
#include "ui/frame/window_openers.h"
#include "ui/market/merchant_rules.h"
#include "ui_support.h"

namespace market_test {
namespace {

using qv::ui::MarketWindow;
using qv::ui::MarketWindowProbe;
namespace merchant = qv::ui::merchant;

// Five pieces go in and three rows come out, as worn and locked pieces are left out. Halves of a
// percent round up: 0.125 is 12.5 and shows 13, 0.305 shows 31, and 0.025 shows 3. Rounding halves
// to the even number would give 12, 30 and 2.
TEST(Merchant, RowsAndTextsOfThePieces) {
    Rig r;
    r.add(piece("blade", "Common", 0.125, 40));
    r.add(piece("ki", "Rare", 0.305, 90));
    r.add(piece("guard", "Epic", 0.2, 300, "hero_a"));      // worn
    r.add(piece("guard", "Epic", 0.2, 300, "", true));      // locked
    r.add(piece("sash", "Common", 0.025, 5));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    ASSERT_EQ(p.stock()->count(), 3);
    EXPECT_EQ(p.stock()->item(0)->text(), "Common Blade · +13% damage · 40 gold · Bound — not tradable");
    EXPECT_EQ(p.stock()->item(1)->text(), "Rare Charm · +31% Ki charge · 90 gold · Bound — not tradable");
    EXPECT_EQ(p.stock()->item(2)->text(), "Common Sash · +3% bonus · 5 gold · Bound — not tradable");
    EXPECT_EQ(p.preview()->text(), "Select a piece to review its sale value.");
    // Both guards of this rig are kept out of the list, so their bonus wording is asked for
    // directly.
    EXPECT_EQ(merchant::bonus_text("guard", 0.5), "+50% max health");
    EXPECT_FALSE(p.stock()->item(0)->icon().isNull()) << "the kind's icon";
}

TEST(Merchant, NothingToSellAndSearchesThatHideEverything) {
    struct Row {
        std::vector<qv::sim::LootView> loot;
        const char* search;
        QString preview;
    };
    const QString none = "No unassigned, unlocked equipment to sell.";
    const QString hidden = "No matching sellable equipment. Clear the search to see other pieces.";
    // The two texts separate an empty stock from a search that matches nothing. With only worn or
    // locked pieces the first text stays, even during a search, because clearing the search would
    // bring nothing back. Only the last row holds a sellable piece that the search hides.
    const std::vector<Row> rows = {
        {{}, "", none},
        {{}, "blade", none},
        {{piece("blade", "Common", 0.1, 4, "h"), piece("ki", "Rare", 0.1, 4, "", true)}, "", none},
        {{piece("blade", "Common", 0.1, 4, "h"), piece("ki", "Rare", 0.1, 4, "", true)}, "blade", none},
        {{piece("blade", "Common", 0.1, 4)}, "guard", hidden},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.search);
        Rig r;
        for (const auto& l : row.loot) r.add(l);
        MarketWindow* w = r.open();
        MarketWindowProbe p{w};
        p.search()->setText(row.search);
        EXPECT_EQ(p.stock()->count(), 0);
        EXPECT_EQ(p.preview()->text(), row.preview);
    }
}

TEST(Merchant, SearchMatchesGradeKindAndTheirTranslations) {
    // The catalogue comes before the window, so the rows are built with the German names from the
    // start.
    ui_test::GermanCatalogue de({{"Rare", "Selten"}, {"Charm", "Talisman"}, {"Blade", "Klinge"}});
    struct Row {
        const char* search;
        int rows;
    };
    // Case and outer spaces do not count, and a part of a word is enough. The kind's key, its
    // English name and its translation all match: "  KI ", "talisman" and "selten" find the same
    // piece. The letter "e" occurs in the texts of both pieces and finds two.
    const std::vector<Row> rows = {{"selten", 1}, {"rare", 1}, {"  KI ", 1}, {"talisman", 1},
                                   {"klinge", 1}, {"blade", 1}, {"e", 2},    {"zzz", 0}};
    Rig r;
    r.add(piece("ki", "Rare", 0.1, 10));
    r.add(piece("blade", "Common", 0.1, 10));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    for (const Row& row : rows) {
        p.search()->setText(row.search);
        EXPECT_EQ(p.stock()->count(), row.rows) << row.search;
    }
}

TEST(Merchant, AGameChangeRebuildsOnceAfterTheFrame) {
    Rig r;
    r.add(piece("blade", "Common", 0.1, 40));
    r.add(piece("guard", "Rare", 0.1, 60));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    w->_select_sale(0);
    ASSERT_EQ(p.action()->text(), "Sell · 40 gold");
    // A league change moves the sale values; the signals come inside ticks.
    r.sim.loot_list[0].wert = 55;
    r.sim.signals_.league_changed.emit("silber", 1);
    // With the league signal this makes 101 signals in one frame. They must share a single posted
    // refresh, and the gold signals that come later must not make it forget that the stock has to
    // be rebuilt.
    for (int i = 0; i < 100; ++i) r.sim.signals_.gold_changed.emit(i, 1);
    EXPECT_EQ(r.sim.posted.size(), 1u) << "one refresh for the frame";
    EXPECT_EQ(w->_selected(), 0) << "nothing changes inside the tick";
    // The posted work runs after the tick. Only now does the list show the value 55, and the
    // selection made at 40 gold is dropped, so the player cannot confirm a price that no longer
    // holds.
    r.sim.run_posted();
    EXPECT_EQ(w->_selected(), -1);
    // The piece pointed at is forgotten together with the selection, because its index may mean
    // another piece after a rebuild.
    EXPECT_EQ(w->_inventory_target(), -1);
    EXPECT_EQ(p.action()->text(), "Sell selected");
    EXPECT_FALSE(p.action()->isEnabled());
    EXPECT_TRUE(p.stock()->item(0)->text().contains("55 gold"));
    // Gold alone leaves the list and its selection.
    w->_select_sale(1);
    // This frame carries a gold signal alone. Gold does not alter the rows, and clearing the
    // selection for it would interrupt the player at each income.
    r.sim.economy_rec.gold += 5;
    r.sim.signals_.gold_changed.emit(5, 5);
    r.sim.run_posted();
    EXPECT_EQ(w->_selected(), 1);
    EXPECT_TRUE(p.action()->isEnabled());
}

TEST(Merchant, SellingMovesThePieceToBuyBackAndLocalSales) {
    Rig r;
    r.sim.economy_rec.gold = 100;
    r.add(piece("blade", "Common", 0.1, 40));
    r.add(piece("blade", "Common", 0.1, 40));
    r.add(piece("guard", "Rare", 0.1, 60));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    EXPECT_EQ(p.buyback_choice()->itemText(0), "No sold equipment");
    EXPECT_FALSE(p.buyback_choice()->isEnabled());
    EXPECT_EQ(p.buyback()->text(), "Buy back");
    EXPECT_FALSE(p.buyback()->isEnabled());
    w->_select_sale(0);
    p.action()->click();
    // The record shows the command and the inventory index it was sent with. The gold then rises
    // from 100 to 140, the value shown before the click.
    EXPECT_EQ(r.sim.commands.back(), "sell_loot 0");
    EXPECT_EQ(r.sim.economy_rec.gold, 140);
    EXPECT_EQ(p.stock()->count(), 2);
    EXPECT_EQ(w->_selected(), -1);
    EXPECT_EQ(p.preview()->text(), "Sold for 40 gold.");
    EXPECT_EQ(p.action()->text(), "Sell selected");
    EXPECT_FALSE(p.action()->isEnabled());
    EXPECT_EQ(p.buyback_choice()->itemText(0), "Common · 40 gold");
    EXPECT_EQ(p.buyback()->text(), "Buy back · 40 gold");
    EXPECT_TRUE(p.buyback()->isEnabled());
    EXPECT_EQ(p.buyback()->toolTip(), "Return this item to the inventory");
    // The row count is asserted first, because QTableWidget returns null for an item in a row that
    // does not exist.
    ASSERT_EQ(p.sales_table()->rowCount(), 1);
    EXPECT_EQ(p.sales_table()->item(0, 0)->text(), "Common Blade");
    EXPECT_EQ(p.sales_table()->item(0, 2)->text(), "40");
    EXPECT_EQ(p.sales_table()->item(0, 3)->text(), "Sold");
    // The same sale again: one row ending in " ×2".
    w->_select_sale(0);
    // The first sale moved the second blade up to index 0, so the same choice sells its twin.
    // Equal sales share one journal row, and the count shows in both the item and the status
    // column.
    p.action()->click();
    ASSERT_EQ(p.sales_table()->rowCount(), 1);
    EXPECT_EQ(p.sales_table()->item(0, 0)->text(), "Common Blade ×2");
    EXPECT_EQ(p.sales_table()->item(0, 3)->text(), "Sold ×2");
    // Buying back returns the newest sale.
    p.buyback()->click();
    // The choice stays on the entry chosen before (buy-back index 0).
    EXPECT_EQ(r.sim.commands.back(), "buy_back_loot 0");
    EXPECT_EQ(p.preview()->text(), "Equipment returned to inventory.");
    // Three pieces less two sales and plus one return make two; one of the two sold pieces is left
    // to buy back.
    EXPECT_EQ(p.stock()->count(), 2);
    EXPECT_EQ(p.buyback_choice()->count(), 1);
}

TEST(Merchant, AStaleSelectionSellsNothing) {
    Rig r;
    r.add(piece("blade", "Common", 0.1, 40));
    r.add(piece("guard", "Rare", 0.1, 60));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    w->_select_sale(1);
    // The chosen guard had index 1 and now has index 0. A sale by the remembered index alone would
    // name a piece that is gone or, in a longer list, a different one, so the click has to compare
    // the piece with what was shown.
    r.sim.loot_list.erase(r.sim.loot_list.begin());  // changed without a signal yet
    r.sim.reindex_loot();
    p.action()->click();
    // rfind with position 0 tests only the start of the text, so npos means that the command is
    // not a sale. Other commands are allowed.
    for (const std::string& c : r.sim.commands) EXPECT_EQ(c.rfind("sell_loot", 0), std::string::npos) << c;
    EXPECT_EQ(p.preview()->text(), "Equipment or value changed. Review your selection again.");
    EXPECT_EQ(w->_selected(), -1);
}

TEST(Merchant, RefusalsShowTheirTexts) {
    Rig r;
    r.sim.economy_rec.gold = 500;
    r.add(piece("blade", "Common", 0.1, 40));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    // The piece and its value are unchanged, so the sale passes the check for a stale selection
    // and fails only at the command. That is why this text differs from the one for a changed
    // piece.
    r.sim.refuse_commands = true;
    w->_select_sale(0);
    p.action()->click();
    EXPECT_EQ(p.preview()->text(), "Sale unavailable. Review your equipment.");
    r.sim.refuse_commands = false;
    w->_select_sale(0);
    p.action()->click();
    // Refusing starts only after a sale has gone through. With nothing sold the button would be
    // disabled, and click() on a disabled button does nothing.
    r.sim.refuse_commands = true;
    p.buyback()->click();
    EXPECT_EQ(p.preview()->text(), "Could not buy back this item. Check gold and inventory space.");
}

TEST(Merchant, BuyBackButtonRule) {
    struct Row {
        int64_t capacity;
        int64_t gold;
        bool enabled;
        QString tooltip;
    };
    // The inventory holds one piece after the sale; the sale fetched 50.
    const std::vector<Row> rows = {{1, 0, false, "Inventory is full"},
                                   {1, 500, false, "Inventory is full"},
                                   {10, 49, false, "Needs 50 gold"},
                                   {10, 50, true, "Return this item to the inventory"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tooltip.toStdString());
        Rig r;
        r.add(piece("blade", "Common", 0.1, 50));
        r.add(piece("guard", "Common", 0.1, 50));
        MarketWindow* w = r.open();
        MarketWindowProbe p{w};
        w->_select_sale(0);
        p.action()->click();
        // Capacity and gold are written after the sale, since the sale pays out 50 and would shift
        // the amounts of the row.
        r.sim.capacity = row.capacity;
        r.sim.economy_rec.gold = row.gold;
        // Plain writes to the rig's fields send no signal, so the refresh is called by hand.
        w->_refresh_stock();
        EXPECT_EQ(p.buyback()->text(), "Buy back · 50 gold");
        EXPECT_EQ(p.buyback()->isEnabled(), row.enabled);
        EXPECT_EQ(p.buyback()->toolTip(), row.tooltip);
    }
}

TEST(Merchant, TheTwentyFirstSaleDropsTheOldestAndTheChoiceFollowsItsIndex) {
    Rig r;
    // The values run from 10 to 30, one for each piece, so a price identifies a sale: as long as
    // nothing is dropped, buy-back index i fetched 10 + i.
    for (int i = 0; i < 21; ++i) r.add(piece("blade", "Common", 0.1, 10 + i));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    for (int i = 0; i < 20; ++i) {
        // Each sale moves the rest up, so index 0 is always the next blade, and the pieces are
        // sold in the order of their values.
        w->_select_sale(0);
        p.action()->click();
    }
    ASSERT_EQ(p.buyback_choice()->count(), 20);
    // Choose buy-back index 5 (the sale that fetched 15).
    const int at = p.buyback_choice()->findData(qlonglong(5));
    // The entries carry their buy-back index as data and stand with the newest sale on top, so the
    // position in the box is not the index and has to be looked up.
    ASSERT_GE(at, 0);
    p.buyback_choice()->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. Without
    // this line the window would not hear of the choice.
    Q_EMIT p.buyback_choice()->activated(at);
    EXPECT_EQ(p.buyback()->text(), "Buy back · 15 gold");
    // This sale fetches 30 and pushes out the one for 10. The remaining sales run from 11 to 30,
    // so index 5 moves from 15 to 11 + 5 = 16. The button has to follow, or it would name a price
    // that differs from that of the piece it buys.
    w->_select_sale(0);
    p.action()->click();
    EXPECT_EQ(p.buyback_choice()->count(), 20);
    EXPECT_EQ(p.buyback_choice()->itemText(0), "Common · 30 gold");
    EXPECT_EQ(p.buyback_choice()->currentData().toLongLong(), 5);
    EXPECT_EQ(p.buyback()->text(), "Buy back · 16 gold") << "index 5 now holds the next sale";
}

TEST(Merchant, PreviewEquipmentFromTheInventory) {
    struct Row {
        qint64 index;
        bool answer;
        int selected;
        int64_t target;
        QString preview;
    };
    const QString pick = "Select a piece to review its sale value.";
    // The four pieces have the indexes 0 to 3, so -1 and 4 are refused and leave no target. A
    // protected or worn piece is accepted as target but not selected, so its reason can be shown
    // while selling stays disabled. Index 3 is both worn and locked, and the lock is named first.
    const std::vector<Row> rows = {
        {-1, false, -1, -1, pick},
        {4, false, -1, -1, pick},
        {1, true, -1, 1, "This item is protected. Unlock it in Inventory before selling."},
        {2, true, -1, 2, "Equipped items cannot be sold here. Unequip this piece in Inventory first."},
        {3, true, -1, 3, "This item is protected. Unlock it in Inventory before selling."},
        {0, true, 0, 0, "Sell Common Blade (+10% damage) for 40 gold. This piece will be removed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        Rig r;
        r.add(piece("blade", "Common", 0.1, 40));
        r.add(piece("guard", "Rare", 0.1, 60, "", true));
        r.add(piece("ki", "Rare", 0.1, 60, "hero_a"));
        r.add(piece("ki", "Epic", 0.1, 90, "hero_b", true));
        MarketWindow* w = r.open();
        MarketWindowProbe p{w};
        // The window starts on another tab with a search that hides everything. The call must undo
        // both, or the piece it points at could not be seen; this holds for a refused index too.
        w->_select("Leaderboard");
        p.search()->setText("zzz");
        EXPECT_EQ(qv::ui::WindowDestination::of(w)->preview_equipment(row.index), row.answer);
        EXPECT_EQ(w->section(), "Sell gear");
        EXPECT_TRUE(p.search()->text().isEmpty());
        // Only the blade is neither worn nor locked, so one row is the whole list.
        EXPECT_EQ(p.stock()->count(), 1) << "the unfiltered list";
        EXPECT_EQ(w->_selected(), row.selected);
        EXPECT_EQ(w->_inventory_target(), row.target);
        EXPECT_EQ(p.preview()->text(), row.preview);
        EXPECT_EQ(p.action()->isEnabled(), row.selected >= 0);
        if (row.selected >= 0) {
            EXPECT_EQ(p.action()->text(), "Sell · 40 gold");
        }
    }
}

// The inventory as the footer reaches it: by its opener and the typed call.
struct StubInventory : QWidget, qv::ui::WindowDestination {
    std::vector<qint64> asked;
    bool preview_equipment(qint64 index) override {
        asked.push_back(index);
        return true;
    }
};

TEST(Merchant, OpenInventoryReturnsToThePieceLastPointedAt) {
    Rig r;
    r.add(piece("blade", "Common", 0.1, 40));
    r.add(piece("guard", "Rare", 0.1, 60, "", true));
    StubInventory inventory;
    int opened = 0;
    // The opener keeps references to two locals of this test. It has to be taken out again before
    // they go, or a later opening would reach a destroyed widget.
    qv::ui::WindowOpeners::set_opener("inventory", [&](QWidget*) -> QWidget* {
        ++opened;
        return &inventory;
    });
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    p.open_inventory()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(inventory.asked.empty()) << "-1: the inventory keeps its selection";
    // The target is separate from the selection: the locked piece leaves the selection at -1, but
    // the footer still passes index 1 on.
    w->preview_equipment(1);  // locked: not selected, still pointed at
    p.open_inventory()->click();
    EXPECT_EQ(inventory.asked, std::vector<qint64>{1});
    qv::ui::WindowOpeners::set_opener("inventory", nullptr);
}

TEST(Merchant, SwitchingAwayAndBackKeepsTheSelection) {
    Rig r;
    r.add(piece("blade", "Common", 0.1, 40));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    w->_select_sale(0);
    w->_select("Vault");
    // The action button is shared by the tabs, so on Vault it is disabled although a piece is
    // still selected. Coming back has to restore caption and state from the kept selection.
    EXPECT_FALSE(p.action()->isEnabled());
    w->_select("Sell gear");
    EXPECT_EQ(w->_selected(), 0);
    EXPECT_TRUE(p.action()->isEnabled());
    EXPECT_EQ(p.action()->text(), "Sell · 40 gold");
}

// Builds one journal entry. The time t is given in seconds of playtime, and n is how often the
// same entry occurred.
qv::sim::ChronicleEntry line(std::string text, nlohmann::json args, double t = 0, int64_t n = 1) {
    qv::sim::ChronicleEntry e;
    e.text = std::move(text);
    e.args = std::move(args);
    e.t = t;
    e.n = n;
    return e;
}

TEST(LocalSales, RowsFromTheJournal) {
    // Four of the ten entries are sales that can be shown. The others have the wrong number of
    // arguments for their text, an amount that is not made of digits alone, or another text
    // altogether; they are skipped instead of being shown in part.
    const std::vector<qv::sim::ChronicleEntry> journal = {
        line("Sold %s %s for %s gold", {"Common", "Blade", "40"}, 3661),
        line("Sold %s equipment pieces for %s gold", {"3", "120"}, 7200, 3),
        line("Sold %s %s for %s gold", {"Rare", "Ki"}, 1),                  // two arguments for one piece
        line("Sold %s %s for %s gold", {"Rare", "Ki", "5", "x"}, 1),        // four
        line("Sold %s equipment pieces for %s gold", {"2"}, 1),             // one
        line("Sold %s %s for %s gold", {"Rare", "Ki", "1.2k"}, 1),          // no whole number
        line("Sold %s %s for %s gold", {"Rare", "Ki", "-5"}, 1),
        line("Wave %d cleared", {"4"}, 1),
        line("Sold %s %s for %s gold", {"Rare", "Ki", "90"}, -50),
        line("Sold %s %s for %s gold", {"Epic", "Guard", "7"}, 360000.9, 2),
    };
    const auto rows = merchant::sales_rows(journal);
    // The rows come newest first, so the last journal entry is row 0. The count is asserted before
    // the rows are indexed.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].item, "Epic Guard ×2");
    // 360000.9 seconds lose their fraction and make 100 hours; the hours may take a third digit
    // and do not turn into days.
    EXPECT_EQ(rows[0].at, "Playtime 100:00:00");
    // The gold is the entry's own argument and is not multiplied by its count of 2.
    EXPECT_EQ(rows[0].gold, "7");
    EXPECT_EQ(rows[0].status, "Sold ×2");
    EXPECT_EQ(rows[1].item, "Rare Ki");
    // A negative time, here -50, is shown as zero.
    EXPECT_EQ(rows[1].at, "Playtime 00:00:00");
    EXPECT_EQ(rows[2].item, "3 equipment pieces ×3");
    EXPECT_EQ(rows[2].at, "Playtime 02:00:00");
    EXPECT_EQ(rows[2].gold, "120");
    EXPECT_EQ(rows[2].status, "Sold ×3");
    EXPECT_EQ(rows[3].item, "Common Blade");
    // 3661 seconds are one hour, one minute and one second.
    EXPECT_EQ(rows[3].at, "Playtime 01:01:01");
    EXPECT_EQ(rows[3].status, "Sold");
}

TEST(LocalSales, TheViewAndItsEmptyText) {
    Rig r;
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    w->_select("Local sales");
    EXPECT_EQ(p.sales_text()->text(), "LOCAL MERCHANT SALES\nRetained journal entries · No player trades or listing "
                                      "dates\nNo retained local sales recorded yet.");
    EXPECT_EQ(p.sales_table()->rowCount(), 0);
    EXPECT_EQ(p.sales_table()->horizontalHeaderItem(1)->text(), "Last sale at");
    // The entry is put into the journal without a signal. Choosing the shown tab again has to read
    // the journal anew, and the sentence about having no sales must go.
    r.sim.journal.push_back(line("Sold %s %s for %s gold", {"Common", "Blade", "40"}));
    w->_select("Local sales");
    EXPECT_EQ(p.sales_table()->rowCount(), 1);
    EXPECT_FALSE(p.sales_text()->text().contains("No retained"));
}

}  // namespace
}  // namespace market_test
