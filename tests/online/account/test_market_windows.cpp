// The player-name dialog and the market window over a working market client,
// the game and its own test server: a saved name reaches the server, a taken
// one comes back into the dialog through the root's handler, and the window
// reads the client's state and shows a server's refusal as plain text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <sstream>

#include "../../desktop/desktop_support.h"
#include "app/game_root.h"
#include "market_rig.h"
#include "ui/frame/window_openers.h"
#include "ui/hud/hud_script.h"
#include "ui/market/elided_label.h"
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
    EXPECT_EQ(gold->full_text(), QStringLiteral("Gold %1\nMarket gold 250").arg(have));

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

}  // namespace
