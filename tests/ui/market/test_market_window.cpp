// The market window's frame: opening, the eleven tabs, the status line,
// the balance, the layout rule and the change of language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>

#include "market_support.h"
#include "ui/frame/texts.h"
#include "ui/frame/window_scroll.h"
#include "ui/market/elided_label.h"
#include "ui/market/market_text.h"
#include "ui_support.h"

namespace market_test {
namespace {

using qv::ui::MarketWindow;
using qv::ui::MarketWindowProbe;
using qv::ui::WindowDestination;

// The same pointer must come back from the second open. The chosen section and the position are
// state that a newly built window would not have, so they tell a restored window from a rebuilt
// one.
TEST(MarketWindow, OpensOnceAndComesBackAsItWas) {
    Rig r;
    MarketWindow* w = r.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "market_window");
    EXPECT_EQ(w->property(qv::ui::W2WindowScroll::KIND).toString(), "market_window");
    EXPECT_EQ(w->windowTitle(), "Quorvanth — Market");
    EXPECT_EQ(w->minimumSize(), QSize(560, 460));
    EXPECT_EQ(w->section(), "Sell gear");
    // Opening asks the market for everything once. The same count is checked again after the
    // second open, where a 2 would mean that the window had repeated its start.
    EXPECT_EQ(r.market.count("refresh_all"), 1u);
    w->_select("Season");
    const QPoint at = w->pos();
    w->showMinimized();
    EXPECT_EQ(r.open(), w);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->section(), "Season");
    EXPECT_EQ(w->pos(), at);
    EXPECT_EQ(r.market.count("refresh_all"), 1u) << "the open window is not built again";
}

TEST(MarketWindow, WithoutAGameThereIsNothingToOpen) {
    // The scope puts an empty window context in force for this test; the opener then has to return
    // null, so callers must be ready for no window.
    qv::ui::WindowContextScope none({});
    EXPECT_EQ(MarketWindow::oeffnen(), nullptr);
}

TEST(MarketWindow, EachTabShowsItsViewCaptionAndAction) {
    struct Row {
        const char* tab;
        const char* caption;
        bool enabled;
        const char* tooltip;
        const char* request;  // what the tab asks of the market, "" nothing
    };
    // The rows stand in the order of the tabs, because row i is compared with tab i. A tab that is
    // added or moved in SECTIONS needs the same change here.
    const std::vector<Row> rows = {
        {"Sell gear", "Sell selected", false, "Trading is unavailable.", ""},
        {"Local sales", "View only", false, "Trading is unavailable.", ""},
        {"Browse", "Buy now", false, "Trading is unavailable.", ""},
        {"My Offers", "View only", false, "Trading is unavailable.", ""},
        {"Trade history", "View local sales", true, "Open retained local merchant sales.", ""},
        {"Watchlist", "Add item", false, "Trading is unavailable.", ""},
        {"Vault", "View only", false, "Trading is unavailable.", ""},
        {"Leaderboard", "View only", false, "Verified server rankings only.", "request_leaderboard progress honor"},
        {"World boss", "View only", false, "Server health and verified contribution only.", "request_world_boss"},
        {"Season", "View only", false, "Verified seasonal rankings and rewards.", "request_season progress -1"},
        {"Clan boss", "View only", false, "Trading is unavailable.", "request_clan"},
    };
    // A differing count stops the test here, before the loop uses the row numbers as tab numbers.
    ASSERT_EQ(rows.size(), MarketWindow::SECTIONS.size());
    Rig r;
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.tab);
        EXPECT_EQ(p.tab(i)->text(), row.tab);
        // Requests left from opening the window or from the tab before would spoil the counts, so
        // each choice starts from an empty record.
        r.market.requests.clear();
        // The typed call the HUD and the other windows make.
        WindowDestination::of(w)->_select(row.tab);
        EXPECT_EQ(w->section(), row.tab);
        EXPECT_TRUE(p.tab(i)->isChecked());
        for (size_t k = 0; k < rows.size(); ++k)
            if (k != i) {
                EXPECT_FALSE(p.tab(k)->isChecked());
            }
        EXPECT_EQ(p.action()->text(), row.caption);
        EXPECT_EQ(p.action()->isEnabled(), row.enabled);
        EXPECT_EQ(p.action()->toolTip(), row.tooltip);
        int shown = 0;
        // isVisibleTo asks whether the view would show if the window did, so the count does not
        // depend on the window being on screen. Exactly one view may be unhidden; two would mean
        // that the former one was not put away.
        for (QWidget* v : p.views()) shown += v->isVisibleTo(w);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(p.view_of(row.tab)->isVisibleTo(w));
        // An empty request makes no claim, so this check is skipped for tabs that name none.
        if (*row.request) {
            EXPECT_EQ(r.market.count(row.request), 1u);
        }
        // Offline, a server tab is answered at once with "not_connected".
        const bool boards = std::string(row.tab) == "World boss" || std::string(row.tab) == "Season";
        // World boss and Season also ask for the open rewards, once per choice; the other nine
        // tabs must not.
        EXPECT_EQ(r.market.count("request_open_rewards"), boards ? 1u : 0u);
    }
    // The leaderboard was chosen during the loop and left again. Its state stays as the offline
    // answer set it, although other tabs have been shown since.
    EXPECT_EQ(p.leaderboard()->state(), "offline");
    // Choosing the shown tab again asks again.
    r.market.requests.clear();
    // Clan boss is the last row, so it is still the shown tab here. A shortcut that returned early
    // for an unchanged section would lose this request.
    w->_select("Clan boss");
    EXPECT_EQ(r.market.count("request_clan"), 1u);
    // An unknown name changes nothing.
    w->_select("Nope");
    EXPECT_EQ(w->section(), "Clan boss");
    EXPECT_TRUE(p.clan_boss()->isVisibleTo(w));
}

TEST(MarketWindow, TheActionOnTradeHistoryLeadsToLocalSales) {
    Rig r;
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    w->_select("Trade history");
    // This action needs no connection: the click sends no trade but changes the section, as
    // choosing the tab would.
    p.action()->click();
    EXPECT_EQ(w->section(), "Local sales");
    EXPECT_TRUE(p.local_sales()->isVisibleTo(w));
}

TEST(MarketWindow, StatusLineFollowsTheClient) {
    struct Row {
        bool online;
        const char* url;
        QString message, detail;
        QString shown;
    };
    // Without a message the connection and the url decide the line: offline comes first, a
    // loopback url is named a local server, and other urls read "Online". With a message, the
    // message replaces these texts and its %s takes the detail.
    const std::vector<Row> rows = {
        {false, "https://market.example", "", "", "Player trading offline"},
        {true, "https://market.example", "", "", "Online"},
        {true, "http://127.0.0.1:8787", "", "", "Unverified test market · local server"},
        {true, "https://market.example", "Market request rejected: %s", "listing_gone",
         "Market request rejected: listing_gone"},
        // The detail goes in once and stays as written.
        {true, "https://market.example", "Market request rejected: %s", "<b>%s</b> %1",
         "Market request rejected: <b>%s</b> %1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown.toStdString());
        Rig r;
        r.market.url = row.url;
        r.market.message = row.message;
        r.market.detail = row.detail;
        MarketWindow* w = r.open();
        MarketWindowProbe p{w};
        // The connection is set last, so the line is read after the window has seen the url,
        // message and detail of the row.
        r.market.set_online(row.online);
        EXPECT_EQ(p.status()->text(), row.shown);
        EXPECT_EQ(p.status()->textFormat(), Qt::PlainText);
    }
    Rig r;
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    r.market.set_online(true);
    r.market.set_status("Update required", "");
    EXPECT_EQ(p.status()->text(), "Update required");
    // An empty message that arrives through set_status blanks the line. In the second row above,
    // the same empty message reads "Online" after a change of connection.
    r.market.set_status("", "");
    EXPECT_EQ(p.status()->text(), "");
}

TEST(MarketWindow, OnlyTheShownTabHearsOfTheConnection) {
    Rig r;
    r.market.online = true;
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    // The season ends 60'000 after the rig's own clock, so the test does not depend on the real
    // time. The entries are empty, yet the view still has to reach its list state.
    r.market.season_body = {{"enabled", true}, {"id", 4},         {"starts_at", 1},
                            {"ends_at", r.market.now_ms + 60'000}, {"board", "progress"},
                            {"entries", nlohmann::json::array()}, {"me", 2}};
    w->_select("Season");
    r.market.deliver();
    // The list must be there first; a view that never left the offline state would pass the next
    // check without having heard of the loss.
    ASSERT_EQ(p.season()->state(), "list");
    r.market.set_online(false);
    EXPECT_EQ(p.season()->state(), "offline");
    EXPECT_EQ(p.leaderboard()->state(), "offline");  // never chosen: untouched
    // Coming back asks the shown board again.
    r.market.requests.clear();
    // Only the request of the shown board may follow. A view that asks again while hidden would
    // show up in the leaderboard count below.
    r.market.set_online(true);
    EXPECT_EQ(r.market.count("request_season progress"), 1u);
    EXPECT_EQ(r.market.count("request_leaderboard"), 0u);
}

TEST(MarketWindow, LosingTheConnectionKeepsTheMerchant) {
    Rig r;
    r.add(piece("blade", "Common", 0.1, 40));
    r.add(piece("guard", "Rare", 0.2, 70));
    r.market.online = true;
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    // Row 1 is chosen rather than row 0, so a selection that was reset to the first row would be
    // noticed as well.
    w->_select_sale(1);
    // The merchant is local and needs no market. Rebuilding the stock here would cost the player
    // the selection and disable the sale, though nothing about the pieces has changed.
    r.market.set_online(false);
    EXPECT_EQ(w->_selected(), 1);
    EXPECT_EQ(p.stock()->count(), 2);
    EXPECT_TRUE(p.action()->isEnabled());
}

TEST(MarketWindow, BalanceShowsMarketGoldOnlyOnline) {
    struct Row {
        bool online;
        nlohmann::json wallet;
        QString shown;
    };
    // Market gold shows only online and for a number of zero or more. Zero is a real balance, so
    // it must not be treated like a missing one. A missing balance, -1 and the text "12" give the
    // plain form; 12.9 is cut to 12, and 1e30 stops at the largest 64-bit number.
    const std::vector<Row> rows = {
        {true, nlohmann::json::object(), "Gold\n1,500"},
        {true, {{"balance", -1}}, "Gold\n1,500"},
        {true, {{"balance", 0}}, "Gold 1,500\nMarket gold 0"},
        {true, {{"balance", 12.9}}, "Gold 1,500\nMarket gold 12"},
        {true, {{"balance", 1e30}}, "Gold 1,500\nMarket gold 9,223,372,036,854,775,807"},
        {true, {{"balance", "12"}}, "Gold\n1,500"},
        {false, {{"balance", 40}}, "Gold\n1,500"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wallet.dump());
        Rig r;
        r.sim.economy_rec.gold = 1500;
        // The field is set before the window opens, so the window starts in this state instead of
        // being told of a change.
        r.market.online = row.online;
        MarketWindow* w = r.open();
        MarketWindowProbe p{w};
        r.market.set_wallet(row.wallet);
        EXPECT_EQ(p.gold()->full_text(), row.shown);
        // The tooltip holds the same text with the line break turned into a dot. The copy is
        // needed because replace changes the string it is called on, and the row is const.
        EXPECT_TRUE(p.gold()->toolTip().contains(QString(row.shown).replace('\n', " · ")));
    }
}

TEST(MarketWindow, TheBannerNeedsSixHundredPixels) {
    Rig r;
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    ASSERT_NE(p.banner(), nullptr);
    EXPECT_EQ(p.banner()->objectName(), "TitlePlaque");
    w->show();  // (the rig has no main window for the cascade to show it in)
    // One pixel below the limit and then the limit itself: 599 hides the banner and 600 shows it,
    // which fixes the comparison as "at least 600".
    w->resize(900, 599);
    QTest::qWait(20);  // the platform's answer to the resize
    // A platform may give a window another size than it was asked for. Without this check the
    // banner would be judged at an unknown height.
    ASSERT_EQ(w->height(), 599);
    EXPECT_FALSE(p.banner()->isVisibleTo(w));
    w->resize(900, 600);
    QTest::qWait(20);
    EXPECT_TRUE(p.banner()->isVisibleTo(w));
}

TEST(MarketWindow, AChangeOfLanguageClearsTheSelectionAndRetitles) {
    Rig r;
    r.add(piece("blade", "Common", 0.1, 40));
    MarketWindow* w = r.open();
    MarketWindowProbe p{w};
    w->_select_sale(0);
    ASSERT_TRUE(p.action()->isEnabled());
    {
        // The catalogue is in force as long as this object lives. At the end of the block the
        // texts go back to English, which the last check of the test relies on.
        ui_test::GermanCatalogue de({{"Sell gear", "Ausrüstung verkaufen"},
                                     {"Sell selected", "Auswahl verkaufen"},
                                     {"Item", "Gegenstand"},
                                     {"Common", "Gewöhnlich"}});
        EXPECT_EQ(p.tab(0)->text(), "Ausrüstung verkaufen");
        // The selection goes with the old texts, so the action returns from its sale caption to
        // the neutral one, now translated, and is disabled until a piece is chosen again.
        EXPECT_EQ(w->_selected(), -1);
        EXPECT_EQ(p.action()->text(), "Auswahl verkaufen");
        EXPECT_FALSE(p.action()->isEnabled());
        EXPECT_TRUE(p.stock()->item(0)->text().startsWith("Gewöhnlich"));
        EXPECT_EQ(p.sales_table()->horizontalHeaderItem(0)->text(), "Gegenstand");
    }
    EXPECT_EQ(p.tab(0)->text(), "Sell gear");
}

TEST(MarketWindow, ServerTextsStayPlainText) {
    // A name that is markup: a label that guessed rich text would load the
    // picture and grow to its size.
    const QString name = qv::ui::market_text::server_text(std::string_view("<img src=\"/tmp/x.png\" width=300 height=200>"));
    // A QLabel left at its default decides by itself whether a text is rich text. This one is the
    // counterpart that shows what the market's label has to prevent.
    QLabel guessing(name);
    qv::ui::market::ElidedLabel plain;
    plain.set_full_text(name);
    EXPECT_EQ(plain.text(), name) << "shown as written";
    EXPECT_EQ(plain.textFormat(), Qt::PlainText);
    // Less than 40 pixels leaves room for a line of text but not for the picture, whose tag asks
    // for a height of 200.
    EXPECT_LT(plain.sizeHint().height(), 40);
    EXPECT_GE(guessing.sizeHint().height(), 200) << "the probe: a guessing label takes the picture's size";
}

}  // namespace
}  // namespace market_test
