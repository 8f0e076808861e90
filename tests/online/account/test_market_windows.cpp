// The player-name dialog and the market window over a working market client,
// the game and its own test server: a saved name reaches the server, a taken
// one comes back into the dialog through the root's handler, and the window
// reads the client's state and shows a server's refusal as plain text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <sstream>

#include "../../desktop/desktop_support.h"
#include "app/game_root.h"
#include "market_rig.h"
#include "ui/frame/window_openers.h"
#include "ui/hud/hud_script.h"
#include "ui/market/elided_label.h"
#include "ui/market/market_listings_view.h"
#include "ui/market/trade_history_view.h"
#include "ui/market/market_window.h"
#include "ui/market/player_name_dialog.h"

namespace {

using market_test::J;
using market_test::MarketClient;
using market_test::spin_until;
using qv::app::GameRoot;
using qv::ui::MarketWindow;
using qv::ui::PlayerNameDialog;
using K = qv::services::SettingsKeys;

// The game root over a registered client that shares the game's settings,
// as the program builds them.
struct LiveRig {
    desktop_test::Rig game;
    market_test::Rig market;
    std::ostringstream out, err;
    std::unique_ptr<GameRoot> root;

    LiveRig() {
        game.start();
        qv::online::MarketSetup s = market.setup(market.test_args());
        s.settings = game.settings.get();
        // The program's own bind path: the piece into the game, then the save.
        s.game = qv::online::market_game(*game.sim, game.save.get());
        market.client = std::make_unique<MarketClient>(std::move(s));
        QObject::connect(market.client.get(), &MarketClient::request_finished,
                         [this](const std::string& tag, int status, bool ok) {
                             market.finished.emplace_back(tag, status, ok);
                         });
        MarketClient& c = *market.client;
        EXPECT_TRUE(spin_until([&] { return !c.device_id().empty(); }));
        c.step(0.016);
        EXPECT_TRUE(market.drain());
        GameRoot::Deps deps{*game.sim, *game.settings, *game.main, qv::tools::ToolArgs(game.args), game.wm,
                            game.save.get(), game.dir.path(), &out, [](int) {}};
        deps.market = &c;
        deps.err = &err;
        root = std::make_unique<GameRoot>(std::move(deps));
        root->normal_start();
    }
    ~LiveRig() { root.reset(); }

    MarketClient& client() { return *market.client; }
    // The dialogs under the main window and under the HUD inside it.
    QList<PlayerNameDialog*> dialogs() const { return game.main->findChildren<PlayerNameDialog*>(); }
    J name_puts() const {
        J out = J::array();
        for (const J& r : market.server.records_of("/v1/me/name"))
            if (r.value("method", "") == "PUT") out.push_back(r);
        return out;
    }
};

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(MarketWindowsOnline, ASavedNameReachesTheServerAndATakenOneReopensTheDialogWithItsText) {
    LiveRig r;
    ASSERT_TRUE(r.client().is_online());
    ASSERT_TRUE(r.game.sim->starter_selection_pending());
    r.market.server.control("POST", "/clear_records");

    // The first run asks for the name; "Save name" stores it and sends it.
    Q_EMIT r.root->hud()->start_requested();
    ASSERT_EQ(r.dialogs().size(), 1);
    ASSERT_TRUE(r.dialogs().front()->try_name(QStringLiteral("Kenji")));
    settle();
    ASSERT_TRUE(r.market.drain());
    J puts = r.name_puts();
    ASSERT_EQ(puts.size(), 1u) << r.market.server.records().dump();
    EXPECT_EQ(r.market.server.state()["names"][r.client().device_id()], "Kenji");
    EXPECT_EQ(r.game.settings->get_text(K::PROFILE_PLAYER_NAME), "Kenji");
    EXPECT_TRUE(r.game.settings->get_bool(K::PROFILE_PLAYER_NAME_SYNCED, false));

    // Settings -> "Player name": a taken name is stored unconfirmed, and the
    // server's refusal opens the dialog again with its text and the name.
    r.market.server.configure({{"taken_names", {"Hanako"}}});
    r.root->hud()->_on_menu_pick("player_name");
    ASSERT_EQ(r.dialogs().size(), 1);
    EXPECT_FALSE(r.dialogs().front()->required());
    ASSERT_TRUE(r.dialogs().front()->try_name(QStringLiteral("Hanako")));
    settle();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(r.name_puts().size(), 2u);
    EXPECT_EQ(r.game.settings->get_text(K::PROFILE_PLAYER_NAME), "Hanako");
    EXPECT_FALSE(r.game.settings->get_bool(K::PROFILE_PLAYER_NAME_SYNCED, true));
    ASSERT_TRUE(spin_until([&] { return !r.dialogs().empty(); }, 10000));
    PlayerNameDialog* again = r.dialogs().front();
    EXPECT_EQ(again->error_code(), "name_taken");
    EXPECT_EQ(again->findChild<QLabel*>("PlayerNameError")->text(), "This player name is already taken.");
    EXPECT_EQ(again->findChild<QLineEdit*>("PlayerNameInput")->text(), "Hanako");
    // Still during the first run: the reopened dialog is required.
    EXPECT_TRUE(again->required());
}

TEST(MarketWindowsOnline, TheWindowReadsTheClientAndShowsARefusalLiterally) {
    LiveRig r;
    r.market.server.configure({{"wallet_balance", 250}});
    r.client().refresh_all();
    ASSERT_TRUE(r.market.drain());
    ASSERT_EQ(r.client().wallet()["balance"], 250);

    // The hub's "Leaderboard / Profile" opens the one market window there.
    r.root->hud()->_on_menu_pick("open:leaderboard");
    auto* w = qobject_cast<MarketWindow*>(qv::ui::WindowOpeners::find_open("market_window"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->section(), "Leaderboard");
    EXPECT_EQ(w->windowTitle(), "Quorvanth — Market");
    auto* status = w->findChild<QLabel*>("MarketStatus");
    auto* gold = w->findChild<qv::ui::market::ElidedLabel*>("MerchantGold");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(status->text(), "Online");
    const int64_t have = r.game.sim->economy().gold;
    EXPECT_EQ(gold->full_text(), QStringLiteral("Gold %1\nMarket gold 250").arg(QString::fromStdString(qv::ui::Texts::tausender(have))));

    // A refusal whose error holds markup and a fill mark reads as written.
    r.market.server.misbehave({{"match", "^/v1/me/wallet"}, {"count", 1}, {"mode", "status"}, {"status", 400},
                               {"body", R"({"error":"<b>%s</b>"})"}});
    r.client().refresh_all();
    ASSERT_TRUE(r.market.drain());
    ASSERT_TRUE(r.client().status_message().startsWith("Market request rejected")) << r.client().status_message().toStdString();
    EXPECT_EQ(status->text(), "Market request rejected: <b>%s</b>");
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    delete w;
}

// The player market against a staged server: another device's offers with
// their recent-sales figures, a vault item, the claim unlocked.
TEST(MarketWindowsOnline, BrowseBuyListCancelWatchClaimAndTakeIntoGame) {
    LiveRig r;
    const J offers = J::array({{{"id", "lst-a"}, {"itemId", "i-a"}, {"itemKey", "fine_iron_blade"}, {"price", 40},
                                {"sellerDeviceId", "dev-other"}, {"listedAt", 1767225600000}},
                               {{"id", "lst-b"}, {"itemId", "i-b"}, {"itemKey", "master_guard"}, {"price", 90},
                                {"sellerDeviceId", "dev-other"}, {"listedAt", 1767225600000}}});
    const J vault_item = {{"id", "v1"}, {"itemKey", "worn_blade"}, {"type", "gear"},
                          {"payload", {{"itemId", "v1"}, {"art", "blade"}, {"grade", "Worn"}, {"defKey", "worn_blade"}}}};
    J by_id = J::object();
    for (const J& o : offers) by_id[o["id"].get<std::string>()] = o;
    r.market.server.configure({{"lists", {{"/v1/listings", offers}, {"/v1/me/items", J::array({vault_item})}}},
                               {"listings", by_id},
                               {"vault", {{"v1", vault_item}}},
                               {"recent_trades", {{"fine_iron_blade", {{"trades", J::array()}, {"average", 5.5}, {"count", 2}}}}},
                               {"wallet_balance", 500},
                               {"heartbeat_verified_seconds", 36000},
                               {"heartbeat_unlocked", true}});
    r.client().refresh_all();
    r.client().step(61.0);  // the next heartbeat
    ASSERT_TRUE(r.market.drain());

    r.root->hud()->_on_menu_pick("open:leaderboard");
    auto* w = qobject_cast<MarketWindow*>(qv::ui::WindowOpeners::find_open("market_window"));
    ASSERT_NE(w, nullptr);
    auto* view = w->findChild<qv::ui::MarketListingsView*>();
    ASSERT_NE(view, nullptr);
    w->_select("Browse");
    auto* orders = view->findChild<QTreeWidget*>("MarketSellOrdersTable");
    ASSERT_EQ(orders->topLevelItemCount(), 2);
    EXPECT_EQ(orders->topLevelItem(0)->text(0), "Fine Iron Blade");
    EXPECT_EQ(orders->topLevelItem(0)->text(3), "Ø 5.5 gold (2)");

    // "Buy now" on the first offer: "Bought" in the trade history.
    view->choose(orders, 0);
    QCoreApplication::processEvents();
    view->findChild<QPushButton*>("MarketBuyNow")->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(r.market.server.records_of("/v1/listings/lst-a/purchase").size(), 1u);
    w->_select("Trade history");
    auto* history = w->findChild<qv::ui::TradeHistoryView*>();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->table()->rowCount(), 1);
    EXPECT_EQ(history->table()->item(0, 0)->text(), "Fine Iron Blade");
    EXPECT_EQ(history->table()->item(0, 4)->text(), "Bought");
    EXPECT_EQ(history->activity()->text(), "Bought Fine Iron Blade · 40 gold");

    // The vault item listed at 120 shows in My Offers and is cancelled.
    w->_select("Vault");
    auto* vault = view->findChild<QTreeWidget*>("MarketVaultTable");
    ASSERT_EQ(vault->topLevelItemCount(), 1);
    view->choose(vault, 0);
    QCoreApplication::processEvents();
    view->findChild<QLineEdit*>("MarketVaultPrice")->setText("120");
    view->refresh_data();
    view->findChild<QPushButton*>("MarketList")->click();
    ASSERT_TRUE(r.market.drain());
    w->_select("My Offers");
    auto* mine = view->findChild<QTreeWidget*>("MarketMyListingsTable");
    ASSERT_EQ(mine->topLevelItemCount(), 1);
    EXPECT_EQ(mine->topLevelItem(0)->text(1), "120");
    EXPECT_EQ(mine->topLevelItem(0)->text(4), "Active");
    view->choose(mine, 0);
    QCoreApplication::processEvents();
    view->findChild<QPushButton*>("MarketCancelOffer")->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(mine->topLevelItemCount(), 0);

    // Watch the remaining offer's item, then unwatch it.
    w->_select("Browse");
    view->choose(orders, 0);
    QCoreApplication::processEvents();
    w->_select("Watchlist");
    view->findChild<QPushButton*>("MarketAddItem")->click();
    ASSERT_TRUE(r.market.drain());
    auto* watch = view->findChild<QTreeWidget*>("MarketWatchlistTable");
    ASSERT_EQ(watch->topLevelItemCount(), 1);
    EXPECT_EQ(watch->topLevelItem(0)->text(1), "From 90 gold");
    view->choose(watch, 0);
    QCoreApplication::processEvents();
    view->findChild<QPushButton*>("MarketRemoveSelected")->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(watch->topLevelItemCount(), 0);

    // At 36000 verified seconds "Claim" adds a vault item; "Take into game"
    // binds it into the inventory with its server id and writes the save.
    w->_select("Vault");
    auto* claim = view->findChild<QPushButton*>("MarketClaim");
    ASSERT_TRUE(claim->isEnabled()) << claim->toolTip().toStdString();
    claim->click();
    ASSERT_TRUE(r.market.drain());
    ASSERT_EQ(vault->topLevelItemCount(), 1);
    const std::string claimed = r.client().vault_items()[0]["id"];
    view->choose(vault, 0);
    QCoreApplication::processEvents();
    const auto save_file = r.game.dir.path() / "save.json";
    const auto before = std::filesystem::exists(save_file) ? std::filesystem::last_write_time(save_file)
                                                           : std::filesystem::file_time_type::min();
    auto* take = view->findChild<QPushButton*>("MarketTakeIntoGame");
    ASSERT_TRUE(take->isEnabled()) << take->toolTip().toStdString();
    take->click();
    ASSERT_TRUE(r.market.drain());
    bool held = false;
    for (const auto& piece : r.game.sim->loot()) held = held || piece.server_item_id == claimed;
    EXPECT_TRUE(held) << "the claimed piece is in the inventory";
    ASSERT_TRUE(std::filesystem::exists(save_file));
    EXPECT_GT(std::filesystem::last_write_time(save_file), before);
    delete w;
}

TEST(MarketWindowsOnline, APurchaseAtAChangedPriceShowsTheRejection) {
    LiveRig r;
    const J offer = {{"id", "lst-a"}, {"itemKey", "fine_iron_blade"}, {"price", 40}, {"sellerDeviceId", "dev-other"}};
    J changed = offer;
    changed["price"] = 55;
    r.market.server.configure({{"lists", {{"/v1/listings", J::array({offer})}}},
                               {"listings", {{"lst-a", changed}}},
                               {"wallet_balance", 500}});
    r.client().refresh_all();
    ASSERT_TRUE(r.market.drain());
    r.root->hud()->_on_menu_pick("open:leaderboard");
    auto* w = qobject_cast<MarketWindow*>(qv::ui::WindowOpeners::find_open("market_window"));
    ASSERT_NE(w, nullptr);
    auto* view = w->findChild<qv::ui::MarketListingsView*>();
    w->_select("Browse");
    view->choose(view->findChild<QTreeWidget*>("MarketSellOrdersTable"), 0);
    QCoreApplication::processEvents();
    view->findChild<QPushButton*>("MarketBuyNow")->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(w->findChild<QLabel*>("MarketStatus")->text(), "Market request rejected: price_changed");
    delete w;
}

}  // namespace
