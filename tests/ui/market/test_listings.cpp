// The player-market view of the market window: the sell-order filters, the
// enable states and tooltips of every action, the vault claim state, the
// tables' selections and empty texts, the price metrics, the actions'
// requests and refusals, and the layout's threshold.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "market_support.h"

namespace qv::ui {
// Gives the tests the view's inner widgets. It borrows the view's pointer and reads the field at
// each call, so it keeps no widget of its own; `v` has to be set before the first call.
struct MarketListingsProbe {
    MarketListingsView* v;
    QLineEdit* search() const { return v->search_; }
    QComboBox* rarity() const { return v->rarity_; }
    QLineEdit* min_price() const { return v->min_price_; }
    QLineEdit* max_price() const { return v->max_price_; }
    QTreeWidget* orders() const { return v->orders_; }
    QTreeWidget* offers() const { return v->offers_; }
    QTreeWidget* watch() const { return v->watch_; }
    QTreeWidget* vault() const { return v->vault_; }
    QLabel* orders_reason() const { return v->orders_reason_; }
    QLabel* offers_reason() const { return v->offers_reason_; }
    QLabel* watch_reason() const { return v->watch_reason_; }
    QLabel* vault_reason() const { return v->vault_reason_; }
    QLabel* trade_reason() const { return v->trade_reason_; }
    QLabel* trade_total() const { return v->trade_total_; }
    QLabel* claim_line() const { return v->claim_line_; }
    QLabel* trend() const { return v->trend_text_; }
    // The figures in order: the cheapest price on offer, then high, low and average of past sales.
    // The index is not checked and has to be below 4.
    QLabel* metric(size_t i) const { return v->metric_values_[i]; }
    QLabel* category_line() const { return v->category_line_; }
    QWidget* category_bar() const { return v->category_bar_; }
    QPushButton* buy_now() const { return v->buy_now_; }
    QPushButton* cancel_offer() const { return v->cancel_offer_; }
    QPushButton* add_item() const { return v->add_item_; }
    QPushButton* remove_selected() const { return v->remove_selected_; }
    QPushButton* claim() const { return v->claim_; }
    QLineEdit* vault_price() const { return v->vault_price_; }
    QPushButton* list() const { return v->list_; }
    QPushButton* take() const { return v->take_; }
    // The empty text is a label laid directly on the table's viewport. The search goes by type
    // among direct children only, so it gives null if there is none, and a second direct label
    // would make the result ambiguous.
    QLabel* empty_of(QTreeWidget* t) const {
        return t->viewport()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    }
};
}  // namespace qv::ui

namespace market_test {
namespace {

using qv::ui::MarketListingsProbe;
using qv::ui::MarketListingsView;
using qv::ui::MarketWindowProbe;
using Json = nlohmann::json;

// A sell order as the market sends it. The item's id is derived from the order's, "1" giving
// "item-1", so the two can't be mistaken for each other in a request.
Json order(std::string id, std::string key, int64_t price) {
    return Json{{"id", id}, {"itemId", "item-" + id}, {"itemKey", key}, {"price", price}};
}

// The texts of one column in display order, by default the first one, which holds the item's name.
std::vector<std::string> names(QTreeWidget* t, int column = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) out.push_back(t->topLevelItem(i)->text(column).toStdString());
    return out;
}

// Opens the window, points the probe at its listings view and chooses a tab. The probe is empty
// until open() has made the view, and the tab comes last because it acts on the finished window.
struct ListingsRig : Rig {
    qv::ui::MarketWindow* w = nullptr;
    MarketListingsView* v = nullptr;
    MarketListingsProbe p{nullptr};
    explicit ListingsRig(bool on = true, const char* tab = "Browse") {
        market.online = on;
        w = open();
        v = MarketWindowProbe{w}.listings();
        p.v = v;
        w->_select(tab);
    }
    // Replaces one of the market's lists and announces it, upon which the view draws itself anew.
    // The tests use list 0 for sell orders, 1 for own offers, 3 for the watchlist and 4 for the
    // vault. Writing to `market.lists` directly gives no such signal.
    void data(int list, Json value) {
        market.lists[list] = std::move(value);
        Q_EMIT market.data_changed();
    }
    // The player's choice of a row, and the end of the frame.
    void choose(QTreeWidget* t, int row) {
        v->choose(t, row);
        QCoreApplication::processEvents();
    }
    // Sends real key presses, so the field's own input rules apply; setText() would bypass a
    // validator and does not emit textEdited. Selecting all first makes the new text replace the
    // old one.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

// The four tabs share this one view, which must be gone on the tabs that have views of their own.
TEST(Listings, ShownForItsFourTabsOnly) {
    ListingsRig r;
    for (const char* tab : {"Browse", "My Offers", "Watchlist", "Vault"}) {
        r.w->_select(tab);
        EXPECT_TRUE(r.v->isVisibleTo(r.w)) << tab;
    }
    for (const char* tab : {"Sell gear", "Trade history", "Leaderboard"}) {
        r.w->_select(tab);
        EXPECT_FALSE(r.v->isVisibleTo(r.w)) << tab;
    }
}

TEST(Listings, FiltersNarrowTheSellOrders) {
    struct Row {
        const char* name;
        QString search;
        int rarity;
        QString min, max;
        std::vector<std::string> shown;
    };
    // The keys are chosen for their first part: "FINE_x" differs in case, "fine" has no second
    // part and is shown as the raw key, and "finest_x" only begins like "fine".
    const Json orders = Json::array({order("1", "fine_iron_blade", 50), order("2", "FINE_x", 10),
                                     order("3", "fine", 20), order("4", "finest_x", 30),
                                     order("5", "master_guard", 200)});
    // Rarity 2 is "Fine" and is compared with the whole part before the underscore, ignoring case,
    // so "Finest X" is left out. Both bounds are inclusive: 20 to 50 keeps the orders at 20, 30
    // and 50. The search ignores blanks around it and matches the shown name as well as the raw
    // key.
    const std::vector<Row> rows = {
        {"no filter", "", 0, "", "", {"Fine Iron Blade", "Fine X", "fine", "Finest X", "Master Guard"}},
        {"blanks and case around the search", "  IRON ", 0, "", "", {"Fine Iron Blade"}},
        {"the raw key", "master_g", 0, "", "", {"Master Guard"}},
        {"rarity Fine against its grade part", "", 2, "", "", {"Fine Iron Blade", "Fine X", "fine"}},
        {"bounds", "", 0, "20", "50", {"Fine Iron Blade", "fine", "Finest X"}},
        {"bounds of 0 filter nothing", "", 0, "0", "0", {"Fine Iron Blade", "Fine X", "fine", "Finest X", "Master Guard"}},
        {"a maximum past 64 bits caps", "", 0, "", "99999999999999999999", {"Fine Iron Blade", "Fine X", "fine", "Finest X", "Master Guard"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new rig for each row, so no filter is left over from the one before.
        ListingsRig r;
        r.data(0, orders);
        r.p.search()->setText(row.search);
        r.p.rarity()->setCurrentIndex(row.rarity);
        r.p.min_price()->setText(row.min);
        r.p.max_price()->setText(row.max);
        // Applies the four fields together, whether or not setting them from code has already
        // redrawn the table.
        r.v->refresh_data();
        EXPECT_EQ(names(r.p.orders()), row.shown);
        // A bound of "0" counts as no filter. The huge maximum does count, although it hides
        // nothing, so that row expects "5 of 5 sell orders shown."
        const bool filtering = !row.search.isEmpty() || row.rarity > 0 || (!row.min.isEmpty() && row.min != "0") ||
                               (!row.max.isEmpty() && row.max != "0");
        EXPECT_EQ(r.p.orders_reason()->text(),
                  filtering ? QStringLiteral("%1 of 5 sell orders shown.").arg(row.shown.size())
                            : QStringLiteral("5 sell orders available."));
    }
}

TEST(Listings, PriceFieldsKeepOnlyDigitsAndASearchThatHidesAllSaysSo) {
    ListingsRig r;
    r.data(0, Json::array({order("1", "fine_blade", 50)}));
    // Letters, blanks and the minus sign are dropped while typing, and the digits that remain join
    // up to "123".
    r.type(r.p.min_price(), "1a -2 b3");
    EXPECT_EQ(r.p.min_price()->text(), "123");
    // Cleaning the text must not move the cursor: it stands behind the third digit, so the next
    // key goes to the end.
    EXPECT_EQ(r.p.min_price()->cursorPosition(), 3);
    // A minimum of 123 is above the only price, 50, so the order is hidden until the reset.
    EXPECT_TRUE(names(r.p.orders()).empty());
    r.v->_reset_browse_filters();
    EXPECT_EQ(r.p.min_price()->text(), "");
    EXPECT_EQ(names(r.p.orders()).size(), 1u);
    r.type(r.p.search(), "nothing");
    // The table is empty because of the search and not for lack of orders, and the text says so.
    EXPECT_TRUE(r.p.empty_of(r.p.orders())->isVisibleTo(r.p.orders()));
    EXPECT_EQ(r.p.empty_of(r.p.orders())->text(), "No offers match your search.");
}

TEST(Listings, AChosenOrderHiddenByAFilterIsCleared) {
    ListingsRig r;
    // A balance of 100 covers both orders, so the total carries no note about missing gold.
    r.market.wallet_rec = {{"balance", 100}};
    r.data(0, Json::array({order("1", "fine_blade", 50), order("2", "master_guard", 80)}));
    r.choose(r.p.orders(), 1);
    ASSERT_TRUE(r.v->chosen_order());
    EXPECT_EQ(r.p.trade_reason()->text(), "Selected: Master Guard");
    EXPECT_EQ(r.p.trade_total()->text(), "Total: 80 gold");
    // Kept across a refresh by its id, at a new position.
    r.data(0, Json::array({order("0", "worn_ki", 5), order("1", "fine_blade", 50), order("2", "master_guard", 80)}));
    ASSERT_TRUE(r.v->chosen_order());
    // The new order at the top moves "Master Guard" from row 1 to row 2, and the selection goes
    // with it. Kept by row number, it would now stand on "Fine Blade".
    EXPECT_EQ(r.p.orders()->currentItem()->text(0), "Master Guard");
    r.type(r.p.search(), "fine");
    // The search hides the chosen order, so the choice is dropped too; otherwise "buy" would act
    // on an order the player no longer sees.
    EXPECT_FALSE(r.v->chosen_order());
    EXPECT_EQ(r.p.trade_reason()->text(), "Select a sell order to buy.");
    EXPECT_EQ(r.p.trade_total()->text(), "Select a sell order to see the total.");
}

// Checks the button, its tooltip and the total line against each other, and then that a click
// sends a request only if the button is enabled.
TEST(Listings, BuyNowByWalletAndChoice) {
    struct Row {
        const char* name;
        bool online;
        bool choose;
        Json wallet;
        bool enabled;
        const char* tooltip;
        const char* total;
    };
    // A balance equal to the price is enough, and one gold less is not. A wallet without a balance
    // does not block the purchase: an unknown amount is not taken as zero.
    const std::vector<Row> rows = {
        {"offline", false, false, {{"balance", 500}}, false, "Player trading offline", "Estimated total: Unavailable"},
        {"nothing chosen", true, false, {{"balance", 500}}, false, "Select a market listing first",
         "Select a sell order to see the total."},
        {"balance equal to the price", true, true, {{"balance", 80}}, true, "", "Total: 80 gold"},
        {"one below", true, true, {{"balance", 79}}, false, "Not enough market gold: 79 of 80",
         "Total: 80 gold · Not enough market gold (79)"},
        {"no balance", true, true, Json::object(), true, "", "Total: 80 gold"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListingsRig r(true);
        r.market.wallet_rec = row.wallet;
        r.data(0, Json::array({order("2", "master_guard", 80)}));
        if (row.choose) r.choose(r.p.orders(), 0);
        // The connection is cut last, after the order has been listed, so the offline texts
        // replace those of a view that already has data.
        if (!row.online) r.market.set_online(false);
        EXPECT_EQ(r.p.buy_now()->isEnabled(), row.enabled);
        EXPECT_EQ(r.p.buy_now()->toolTip(), row.tooltip);
        EXPECT_EQ(r.p.trade_total()->text(), row.total);
        r.market.requests.clear();
        // click() does nothing on a disabled button, so the same call serves both outcomes.
        r.p.buy_now()->click();
        // The request carries the order's id and the price the player saw.
        EXPECT_EQ(r.market.count("purchase_listing 2 80"), row.enabled ? 1u : 0u);
    }
}

TEST(Listings, VaultActionsByPriceRoomAndChoice) {
    struct Row {
        const char* name;
        bool online;
        bool choose;
        QString price;
        bool room;
        bool list;
        const char* list_tip;
        bool take;
        const char* take_tip;
    };
    // "+5" is read as 5 and listed at that price. A price of twenty digits is refused here, while
    // the maximum of the browse filter is capped. A bad price blocks only listing, and missing
    // room blocks only taking.
    const std::vector<Row> rows = {
        {"offline", false, true, "5", true, false, "Player trading offline", false, "Player trading offline"},
        {"nothing chosen", true, false, "5", true, false, "Select a vault item first", false, "Select a vault item first"},
        {"+5", true, true, "+5", true, true, "", true, ""},
        {"-5", true, true, "-5", true, false, "Enter a positive price", true, ""},
        {"0", true, true, "0", true, false, "Enter a positive price", true, ""},
        {"5a", true, true, "5a", true, false, "Enter a positive price", true, ""},
        {"twenty digits", true, true, "99999999999999999999", true, false, "Enter a positive price", true, ""},
        {"no room", true, true, "5", false, true, "", false, "Free a bag or stash slot first"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListingsRig r(true, "Vault");
        // The simulation decides whether there is room in the bag or stash; the view only asks it.
        r.sim.can_bind = row.room;
        r.data(4, Json::array({{{"id", "v1"}, {"itemKey", "fine_blade"},
                                {"payload", {{"defKey", "fine_blade"}, {"grade", "Fine"}, {"type", "gear"}}}}}));
        if (row.choose) r.choose(r.p.vault(), 0);
        // Setting the price or the room does not announce new data, so the view is refreshed
        // below; going offline brings its own update.
        r.p.vault_price()->setText(row.price);
        if (!row.online) r.market.set_online(false);
        else r.v->refresh_data();
        EXPECT_EQ(r.p.list()->isEnabled(), row.list);
        EXPECT_EQ(r.p.list()->toolTip(), row.list_tip);
        EXPECT_EQ(r.p.take()->isEnabled(), row.take);
        EXPECT_EQ(r.p.take()->toolTip(), row.take_tip);
        r.market.requests.clear();
        r.p.list()->click();
        r.p.take()->click();
        // The two buttons are independent: with "-5" the listing is blocked but the item can still
        // be taken, and with no room it is the other way round.
        EXPECT_EQ(r.market.count("list_item v1 5"), row.list ? 1u : 0u);
        EXPECT_EQ(r.market.count("bind_item v1"), row.take ? 1u : 0u);
    }
}

TEST(Listings, ClaimState) {
    struct Row {
        const char* name;
        Json heartbeat;
        bool enabled;
        const char* tooltip;
        const char* line;
    };
    // Claims unlock at 36000 s, which is 10 hours. At 35998.5 s there are 1.5 s left, shown as
    // 00:00:01 with the fraction cut. Reaching the time is not enough: without `unlocked` the
    // claim stays locked at 00:00:00. Claims are off if the flag is false or the reason says so; a
    // missing flag counts as on.
    const std::vector<Row> rows = {
        {"no heartbeat yet", Json::object(), false, "Unlocks after 10:00:00 more playtime", "Claim locked: 10:00:00 left"},
        {"a second and a fraction short", {{"verifiedPlaytimeSeconds", 35998.5}}, false,
         "Unlocks after 00:00:01 more playtime", "Claim locked: 00:00:01 left"},
        {"past the threshold, not unlocked", {{"verifiedPlaytimeSeconds", 36000}, {"unlocked", false}}, false,
         "Unlocks after 00:00:00 more playtime", "Claim locked: 00:00:00 left"},
        {"switched off", {{"unlocked", true}, {"claimsEnabled", false}}, false,
         "Vault claims are switched off on this server", "Vault claims are switched off on this server"},
        {"switched off by reason", {{"unlocked", true}, {"reason", "claims_disabled"}}, false,
         "Vault claims are switched off on this server", "Vault claims are switched off on this server"},
        {"claims flag absent", {{"unlocked", true}, {"reason", ""}}, true, "Claim a server-owned vault item",
         "Claim a server-owned vault item"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListingsRig r(true, "Vault");
        // The heartbeat is written without a signal, so the refresh after it is what makes the
        // view read it.
        r.market.heartbeat_rec = row.heartbeat;
        r.v->refresh_data();
        EXPECT_EQ(r.p.claim()->isEnabled(), row.enabled);
        EXPECT_EQ(r.p.claim()->toolTip(), row.tooltip);
        EXPECT_EQ(r.p.claim_line()->text(), row.line);
    }
    // Offline takes precedence over the claim state, so no remaining time is shown.
    ListingsRig off(false, "Vault");
    EXPECT_EQ(off.p.claim_line()->text(), "Player trading offline");
    EXPECT_FALSE(off.p.claim()->isEnabled());
}

TEST(Listings, TablesSelectionsAndEmptyTexts) {
    ListingsRig r(true, "My Offers");
    Json offers = Json::array({{{"id", "o1"}, {"itemKey", "fine_blade"}, {"price", 40}, {"status", "active"}},
                               {{"id", "o2"}, {"itemKey", "worn_guard"}, {"price", 9}, {"status", "sold"}}});
    r.data(1, offers);
    // Column 4 is the status, shown with a capital letter.
    EXPECT_EQ(names(r.p.offers(), 4), (std::vector<std::string>{"Active", "Sold"}));
    r.choose(r.p.offers(), 1);
    EXPECT_FALSE(r.p.cancel_offer()->isEnabled()) << "a sold offer cannot be cancelled";
    r.choose(r.p.offers(), 0);
    EXPECT_TRUE(r.p.cancel_offer()->isEnabled());
    // The own offer follows its fresh record.
    offers[0]["status"] = "sold";
    r.data(1, offers);
    ASSERT_TRUE(r.v->chosen_offer());
    // The chosen offer is looked up anew after the refresh. With the old record the view would
    // still offer to cancel what has just been sold.
    EXPECT_EQ((*r.v->chosen_offer())["status"], "sold");
    EXPECT_FALSE(r.p.cancel_offer()->isEnabled());

    // Watch entries by their item key; the cheapest offer of the key.
    r.w->_select("Watchlist");
    // The order with price 0 is passed over, so the cheapest "Fine Blade" is the one at 30.
    r.data(0, Json::array({order("1", "fine_blade", 50), order("2", "fine_blade", 0), order("3", "fine_blade", 30)}));
    r.data(3, Json::array({{{"itemKey", "fine_blade"}}, {{"itemKey", "master_guard"}}}));
    EXPECT_EQ(names(r.p.watch(), 1), (std::vector<std::string>{"From 30 gold", "No offers"}));
    // Watch entries have no id, so the choice is kept by item key. The next list has the two
    // entries in reverse order to show that.
    r.choose(r.p.watch(), 1);
    r.data(3, Json::array({{{"itemKey", "master_guard"}}, {{"itemKey", "fine_blade"}}}));
    ASSERT_TRUE(r.v->chosen_watch());
    EXPECT_EQ(r.p.watch()->currentItem()->text(0), "Master Guard");
    r.market.requests.clear();
    r.p.remove_selected()->click();
    // The last figure tells the direction: 0 removes the item from the watchlist, 1 adds it.
    EXPECT_EQ(r.market.count("watch_item master_guard 0"), 1u);
    r.data(3, Json::array());
    EXPECT_FALSE(r.v->chosen_watch());
    EXPECT_EQ(r.p.empty_of(r.p.watch())->text(), "Watchlist is empty");

    // A vault of cosmetics only: no rows, but the reason line counts them.
    r.w->_select("Vault");
    // An item counts as cosmetic whether its type stands on the record itself or inside the
    // payload; there is one of each here.
    r.data(4, Json::array({{{"id", "c1"}, {"type", "cosmetic"}},
                           {{"id", "c2"}, {"payload", {{"type", "cosmetic"}}}}}));
    EXPECT_EQ(r.p.vault()->topLevelItemCount(), 0);
    EXPECT_EQ(r.p.empty_of(r.p.vault())->text(), "No items in vault yet");
    // The label lies over the table, so it has to let the mouse through to the table below.
    EXPECT_TRUE(r.p.empty_of(r.p.vault())->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(r.p.vault_reason()->text(), "Vault items available: 2");
}

// Without a connection the view keeps what it last knew, but switches off the controls that would
// need the market.
TEST(Listings, OfflineKeepsTheRowsUnfiltered) {
    ListingsRig r;
    r.data(0, Json::array({order("1", "fine_blade", 50), order("2", "master_guard", 80)}));
    r.type(r.p.search(), "fine");
    ASSERT_EQ(r.p.orders()->topLevelItemCount(), 1);
    r.choose(r.p.orders(), 0);
    r.market.set_online(false);
    // The search text is still "fine", but filters do not apply offline, so the hidden order comes
    // back.
    EXPECT_EQ(r.p.orders()->topLevelItemCount(), 2);
    EXPECT_TRUE(r.v->chosen_order()) << "the chosen row stays chosen";
    EXPECT_EQ(r.p.orders_reason()->text(), "Sell orders cannot be retrieved while player trading is disconnected.");
    // Read-only keeps the typed search in the field, whereas the rarity box is disabled and says
    // why.
    EXPECT_TRUE(r.p.search()->isReadOnly());
    EXPECT_EQ(r.p.rarity()->itemText(0), "Rarity unavailable");
    EXPECT_FALSE(r.p.rarity()->isEnabled());
    EXPECT_EQ(r.p.category_line()->text(), "All offers unavailable · Player trading is not connected.");
    EXPECT_FALSE(r.p.buy_now()->isEnabled());
    // The keyboard cannot enter the table either.
    EXPECT_EQ(r.p.orders()->focusPolicy(), Qt::NoFocus);
}

TEST(Listings, PriceMetrics) {
    struct Row {
        const char* name;
        Json history;
        // In the same order as the metric labels: cheapest offer, high, low, average.
        std::array<const char*, 4> values;
        const char* trend;
    };
    // No history at all reads "Unavailable", while a count of 0 is an answer and reads "No sales
    // yet". The average of 4.5 is rounded to a whole 5 here. The cheapest offer does not depend on
    // the history and is 30 in each row.
    const std::vector<Row> rows = {
        {"no figures", Json::object(), {"30", "Unavailable", "Unavailable", "Unavailable"},
         "Price trend (30 days) unavailable\nNo price samples can be retrieved."},
        {"count 0", {{"fine_blade", {{"count", 0}}}}, {"30", "No sales yet", "No sales yet", "No sales yet"},
         "Fine Blade · No sales yet"},
        {"figures", {{"fine_blade", {{"count", 2}, {"high", 7}, {"low", 3}, {"average", 4.5}}}}, {"30", "7", "3", "5"},
         "Fine Blade · last 2 sales"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListingsRig r;
        // The history is set first and without a signal; the call after it announces both lists
        // together.
        r.market.lists[7] = row.history;
        // No order is chosen, so the figures are those of the cheapest one. "Master Guard" at
        // price 0 does not count, which leaves "Fine Blade" at 30.
        r.data(0, Json::array({order("1", "master_guard", 0), order("2", "fine_blade", 30), order("3", "fine_blade", 50)}));
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.p.metric(i)->text(), row.values[i]) << i;
        EXPECT_EQ(r.p.trend()->text(), row.trend);
    }
    ListingsRig r;
    r.market.lists[7] = {{"fine_blade", {{"count", 2}, {"average", 4.5}}}};
    r.data(0, Json::array({order("2", "fine_blade", 30), order("3", "other_key", 20)}));
    // The table's column keeps one decimal, "4.5", where the metric label rounds. A key that is
    // missing from a history with other figures reads "No sales yet".
    EXPECT_EQ(names(r.p.orders(), 3), (std::vector<std::string>{"Ø 4.5 gold (2)", "No sales yet"}));
}

TEST(Listings, ARefusedRequestSaysSoUntilTheNextRefresh) {
    ListingsRig r;
    r.data(0, Json::array({order("2", "master_guard", 80)}));
    r.choose(r.p.orders(), 0);
    // Makes the fake market turn down requests while it stays online, so the button remains
    // enabled and the click gets through.
    r.market.refuse = true;
    r.p.buy_now()->click();
    EXPECT_EQ(r.p.trade_reason()->text(), "Market queue is full. Try again shortly.");
    r.v->refresh_data();
    // The refusal is only a passing message: the next refresh writes the usual text again, and the
    // chosen order has survived.
    EXPECT_EQ(r.p.trade_reason()->text(), "Selected: Master Guard");
    r.market.refuse = false;
    r.market.requests.clear();
    r.w->_select("Watchlist");
    // Adding uses the sell order chosen on Browse, so that choice must outlive the change of tab.
    r.p.add_item()->click();
    EXPECT_EQ(r.market.count("watch_item master_guard 1"), 1u);
}

TEST(Listings, NarrowBelowNineHundredFiftyPixels) {
    ListingsRig r;
    // The layout follows resize events, which need a window that is shown and an event loop that
    // runs; hence the short waits after each resize.
    r.w->show();
    r.w->resize(900, 640);
    QTest::qWait(20);
    EXPECT_TRUE(r.v->narrow());
    // The category bar belongs to the narrow layout and goes away as soon as there is enough
    // width.
    EXPECT_TRUE(r.p.category_bar()->isVisibleTo(r.v)) << "narrow, on Browse";
    r.w->resize(1200, 640);
    QTest::qWait(20);
    // The view's own width counts, not the window's. If it were still below the threshold here,
    // the checks that follow would say nothing about the wide layout.
    ASSERT_GE(r.v->width(), MarketListingsView::NARROW_BELOW);
    EXPECT_FALSE(r.v->narrow());
    EXPECT_FALSE(r.p.category_bar()->isVisibleTo(r.v));
    EXPECT_EQ(r.v->preview_height(), 130);
    r.v->_select_category("Armor");
    // There are no orders in this rig, so the count is 0. The line is kept up to date even while
    // the bar is hidden.
    EXPECT_EQ(r.p.category_line()->text(), "Armor · 0 offers available");
}

}  // namespace
}  // namespace market_test
