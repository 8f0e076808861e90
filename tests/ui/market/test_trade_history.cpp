// The trade-history tab: rows and summary from the client's trades, the
// offline and empty texts, item names, local times at each stamp's own
// offset, and the card's place by the window's width.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "market_support.h"
#include "ui/market/item_name.h"

namespace market_test {
namespace {

using qv::ui::MarketWindow;
using qv::ui::MarketWindowProbe;
using qv::ui::TradeHistoryView;
using Json = nlohmann::json;

// A stamp of 0 leaves its key out of the record, so the defaults build a trade without "listedAt"
// and "createdAt". The price is written even when it is 0; a record without one has to be spelled
// out by hand.
Json trade(int64_t price, std::string seller, std::string key, int64_t listed = 0, int64_t created = 0) {
    Json t{{"price", price}, {"sellerDeviceId", seller}, {"itemKey", key}};
    if (listed) t["listedAt"] = listed;
    if (created) t["createdAt"] = created;
    return t;
}

std::vector<std::string> column(QTableWidget* table, int c) {
    std::vector<std::string> out;
    for (int r = 0; r < table->rowCount(); ++r)
        out.push_back(table->item(r, c) ? table->item(r, c)->text().toStdString() : "<none>");
    return out;
}

// Sets TZ for a scope and puts the one before back.
class ZoneScope {
public:
    // The old value is copied before setenv, because the pointer from getenv may not outlive a
    // change of the environment. tzset makes the C library read the new TZ.
    explicit ZoneScope(const char* zone) {
        if (const char* was = std::getenv("TZ")) before_ = was;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (before_) setenv("TZ", before_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty means TZ was not set at all, which differs from set to an empty text: the first is
    // undone with unsetenv, the second with setenv.
    std::optional<std::string> before_;
};

struct HistoryRig : Rig {
    MarketWindow* w = nullptr;
    TradeHistoryView* v = nullptr;
    HistoryRig() {
        market.online = true;
        w = open();
        v = MarketWindowProbe{w}.trade_history();
        w->_select("Trade history");
    }
    // Replacing the list alone tells nobody; the signal sent by hand is what makes the view
    // rebuild.
    void set_trades(Json trades) {
        market.lists[2] = std::move(trades);
        Q_EMIT market.data_changed();
    }
};

TEST(TradeHistory, ItemNames) {
    struct Row {
        Json key;
        const char* name;
    };
    // Underscores part the words, and so do a capital or a digit inside a word:
    // "master_IronBlade2" gives four. An empty part vanishes, as in "a__b". A key without an
    // underscore stays as it is, small letter included, and markup is kept as plain characters.
    const std::vector<Row> rows = {
        {"fine_iron_blade", "Fine Iron Blade"},
        {"master_IronBlade2", "Master Iron Blade 2"},
        {"ancient_x", "Ancient X"},
        {"blade", "blade"},
        {"", ""},
        {42, "42"},
        {"a__b", "A B"},
        {"<b>x</b>_y", "<b>x</b> Y"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.dump());
        EXPECT_EQ(qv::ui::market::item_name(row.key), row.name);
    }
}

TEST(TradeHistory, ASaleAndAPurchaseMakeRowsAndTheSummary) {
    HistoryRig r;
    // A trade sold by "dev-1" counts as the client's own sale, one by another device as a
    // purchase. Only the sale earns: revenue 99, fee 99 / 10 = 9 rounded down, net 90. The count
    // in the revenue text still covers both trades.
    r.set_trades(Json::array({trade(99, "dev-1", "fine_iron_blade"), trade(250, "dev-2", "master_guard")}));
    EXPECT_EQ(column(r.v->table(), 0), (std::vector<std::string>{"Fine Iron Blade", "Master Guard"}));
    EXPECT_EQ(column(r.v->table(), 3), (std::vector<std::string>{"99", "250"}));
    EXPECT_EQ(column(r.v->table(), 4), (std::vector<std::string>{"Sold", "Bought"}));
    EXPECT_EQ(r.v->status()->text(), "Player trades loaded: 2");
    EXPECT_FALSE(r.v->empty_message()->isVisibleTo(r.v));
    EXPECT_EQ(r.v->revenue()->text(), "99\nfrom 2 loaded trades");
    EXPECT_EQ(r.v->fees()->text(), "9");
    EXPECT_EQ(r.v->net()->text(), "90");
    EXPECT_EQ(r.v->activity()->text(), "Sold Fine Iron Blade · 99 gold\nBought Master Guard · 250 gold");
}

TEST(TradeHistory, SummaryEdgeCases) {
    struct Row {
        const char* name;
        Json trades;
        const char* revenue;
        const char* fees;
        const char* net;
        std::vector<std::string> items;
        const char* activity;
    };
    Json five = Json::array();
    // The fee is taken from each sale and not from the sum: 5 / 10 rounds down to 0 five times,
    // while a tenth of the total 25 would be 2. Five sales also show that the activity text stops
    // after three lines.
    for (int i = 0; i < 5; ++i) five.push_back(trade(5, "dev-1", "worn_blade"));
    Json huge = trade(0, "dev-1", "a_b");
    // trade() takes a 64-bit integer, so a price beyond that range has to be written over the
    // finished record.
    huge["price"] = 1e300;
    // In the saturating row each price becomes 9223372036854775807 and so does their sum. Each fee
    // is 922337203685477580, two make 1844674407370955160, and the net is the capped revenue less
    // these fees.
    const std::vector<Row> rows = {
        {"five small sales: each fee rounds down", five, "25\nfrom 5 loaded trades", "0", "25",
         {"Worn Blade", "Worn Blade", "Worn Blade", "Worn Blade", "Worn Blade"},
         "Sold Worn Blade · 5 gold\nSold Worn Blade · 5 gold\nSold Worn Blade · 5 gold"},
        {"the key before the id, the id without a key",
         Json::array({{{"price", 10}, {"itemKey", "fine_blade"}, {"itemId", "id-1"}}, {{"price", 10}, {"itemId", "id-2"}}}),
         "0\nfrom 2 loaded trades", "0", "0", {"Fine Blade", "id-2"},
         "Bought Fine Blade · 10 gold\nBought id-2 · 10 gold"},
        {"entries that are not records are skipped", Json::array({7, trade(30, "dev-1", "x_y"), "text"}),
         "30\nfrom 1 loaded trades", "3", "27", {"X Y"}, "Sold X Y · 30 gold"},
        {"an empty seller is never an own sale", Json::array({trade(30, "", "x_y")}), "0\nfrom 1 loaded trades",
         "0", "0", {"X Y"}, "Bought X Y · 30 gold"},
        {"prices past the range saturate", Json::array({huge, huge}),
         "9223372036854775807\nfrom 2 loaded trades", "1844674407370955160", "7378697629483820647",
         {"A B", "A B"}, "Sold A B · 9223372036854775807 gold\nSold A B · 9223372036854775807 gold"},
        {"no price counts 0", Json::array({{{"sellerDeviceId", "dev-1"}, {"itemKey", "a_b"}}}),
         "0\nfrom 1 loaded trades", "0", "0", {"A B"}, "Sold A B · 0 gold"},
        {"online without trades", Json::array(), "0\nfrom 0 loaded trades", "0", "0", {},
         "Market activity is unavailable."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new rig for each row, so no text left from the row before can satisfy a check.
        HistoryRig r;
        r.set_trades(row.trades);
        EXPECT_EQ(r.v->revenue()->text(), row.revenue);
        EXPECT_EQ(r.v->fees()->text(), row.fees);
        EXPECT_EQ(r.v->net()->text(), row.net);
        EXPECT_EQ(column(r.v->table(), 0), row.items);
        EXPECT_EQ(r.v->activity()->text(), row.activity);
    }
}

TEST(TradeHistory, OfflineAndEmptyTexts) {
    HistoryRig r;
    r.set_trades(Json::array());
    EXPECT_EQ(r.v->status()->text(), "No transactions yet");
    EXPECT_EQ(r.v->empty_message()->text(), "No transactions yet");
    // isVisibleTo asks whether the label would show if the view did, so the answer doesn't depend
    // on the window being on screen.
    EXPECT_TRUE(r.v->empty_message()->isVisibleTo(r.v));
    EXPECT_TRUE(r.v->empty_message()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Going offline with trades loaded: the table empties at once.
    r.set_trades(Json::array({trade(99, "dev-1", "fine_iron_blade")}));
    ASSERT_EQ(r.v->table()->rowCount(), 1);
    // The test sends no data_changed here: the switch itself has to clear the table and replace
    // the figures. Offline they read "Unavailable", whereas online without trades they read 0.
    r.market.set_online(false);
    EXPECT_EQ(r.v->table()->rowCount(), 0);
    EXPECT_EQ(r.v->status()->text(), "Player trading offline");
    EXPECT_EQ(r.v->empty_message()->text(), "No player trades to show. Trading is unavailable.");
    EXPECT_TRUE(r.v->empty_message()->isVisibleTo(r.v));
    EXPECT_EQ(r.v->revenue()->text(), "Unavailable");
    EXPECT_EQ(r.v->fees()->text(), "Unavailable");
    EXPECT_EQ(r.v->net()->text(), "Unavailable");
    EXPECT_EQ(r.v->activity()->text(), "Market activity is unavailable.");
}

TEST(TradeHistory, StampsShowTheLocalTimeOfTheirOwnInstant) {
    // Declared before the rig, so the zone is put back only after the window is gone.
    ZoneScope berlin("Europe/Berlin");
    struct Row {
        int64_t ms;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {1782907200000, "2026-07-01 14:00"},  // summer time, two hours ahead
        {1768478400000, "2026-01-15 13:00"},  // winter time, one hour ahead
        {1768478400999, "2026-01-15 13:00"},  // the milliseconds are dropped
        {0, "1970-01-01 01:00"},              // no stamp: the epoch's start
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ms);
        EXPECT_EQ(TradeHistoryView::_local_time(row.ms), row.shown);
    }
    HistoryRig r;
    // Listed in winter and completed in summer, so one offset used for both columns would put one
    // of them an hour out. The second trade has neither key and falls back to the epoch's start.
    r.set_trades(Json::array({trade(5, "dev-2", "a_b", 1768478400000, 1782907200000), trade(5, "dev-2", "a_b")}));
    EXPECT_EQ(column(r.v->table(), 1), (std::vector<std::string>{"2026-01-15 13:00", "1970-01-01 01:00"}));
    EXPECT_EQ(column(r.v->table(), 2), (std::vector<std::string>{"2026-07-01 14:00", "1970-01-01 01:00"}));
}

TEST(TradeHistory, TheCardGoesBesideTheHistoryFromAThousandPixels) {
    HistoryRig r;
    r.w->show();  // (the rig has no main window for the cascade to show it in)
    r.w->resize(999, 640);
    QTest::qWait(20);  // the platform's answer to the resize
    EXPECT_FALSE(r.v->beside());
    EXPECT_EQ(r.v->card()->minimumWidth(), 0);
    r.w->resize(1000, 640);
    QTest::qWait(20);
    // The platform may answer a resize with another size; at any other width the checks below
    // would say nothing about the limit.
    ASSERT_EQ(r.w->width(), 1000);
    EXPECT_TRUE(r.v->beside());
    EXPECT_EQ(r.v->card()->minimumWidth(), TradeHistoryView::CARD_MIN_WIDTH);
    // geometry() is measured in the parent's coordinates, so the card is compared with the table's
    // parent widget and not with the table itself.
    EXPECT_GT(r.v->card()->geometry().left(), r.v->table()->parentWidget()->geometry().right());
    // Every tab choice scrolls back to the top.
    Json many = Json::array();
    for (int i = 0; i < 60; ++i) many.push_back(trade(i, "dev-2", "a_b"));
    r.w->resize(700, 460);
    r.set_trades(many);
    QTest::qWait(20);
    QScrollBar* bar = r.v->verticalScrollBar();
    // Without room to scroll the bar would stand at 0 anyway, and the last check would prove
    // nothing.
    ASSERT_GT(bar->maximum(), 0) << "the card below the table makes the view scroll";
    bar->setValue(bar->maximum());
    // The tab is already the chosen one, so choosing it again must scroll as well.
    r.w->_select("Trade history");
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(r.v->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(TradeHistory, ColumnTitles) {
    HistoryRig r;
    std::vector<std::string> titles;
    // The order matters to the other tests, which read the columns by number: 0 is the item, 3 the
    // price, 4 the status.
    for (int c = 0; c < r.v->table()->columnCount(); ++c)
        titles.push_back(r.v->table()->horizontalHeaderItem(c)->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Item", "Listed on", "Completed on", "Price", "Status"}));
}

}  // namespace
}  // namespace market_test
