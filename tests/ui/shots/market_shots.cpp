// Pictures of the market window over the real game loaded from the mid-game
// save ("Sell gear" with a piece chosen, "Local sales" after two sales, the
// smallest size, "Trade history" at two widths) and of the player-name dialog, written to the build folder
// for a look. The market is scripted: online, with market gold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>

#include "../../services/temp_dir.h"
#include "../market/fake_market.h"
#include "midgame_game.h"
#include "services/settings.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_window.h"
#include "ui/market/player_name_dialog.h"
#include "view/assets.h"
#include "view/bundled_font.h"

namespace {

using namespace qv;

struct Game : fixtures::MidgameGame {
    market_test::FakeMarket market;
    ui::WindowContextScope scope{context()};
    ui::WindowContext context() {
        market.online = true;
        market.wallet_rec = {{"balance", 250}};
        ui::WindowContext c;
        c.sim = port.get();
        c.market = &market;
        return c;
    }
};

QImage settled(QWidget* w) {
    QTest::qWait(350);
    return w->grab().toImage();
}

bool save(const QImage& image, const char* name) { return image.save(QString(QV_SHOT_DIR) + "/" + name); }

// The first piece the merchant would buy.
int64_t sellable_piece(const view::SimPort& port) {
    for (const sim::LootView& l : port.loot())
        if (l.held.empty() && !l.locked) return l.index;
    return -1;
}

TEST(MarketShots, WritesTheMerchantPictures) {
    Game g;
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 640);
    w->show();
    const int64_t index = sellable_piece(*g.port);
    ASSERT_GE(index, 0) << "the mid-game save holds a piece to sell";
    ASSERT_TRUE(w->preview_equipment(index));
    ASSERT_GE(w->_selected(), 0);
    EXPECT_TRUE(save(settled(w), "market_sell_gear.png"));

    // Two sales, then the retained sales.
    w->_sell();
    w->_select_sale(0);
    w->_sell();
    w->_select("Local sales");
    EXPECT_TRUE(save(settled(w), "market_local_sales.png"));

    w->_select("Sell gear");
    w->resize(560, 460);
    EXPECT_TRUE(save(settled(w), "market_560x460.png"));
    delete w;
}

TEST(MarketShots, WritesTheTradeHistoryPicture) {
    Game g;
    nlohmann::json trades = nlohmann::json::array();
    const int64_t day = 86'400'000;
    const int64_t start = 1'782'907'200'000;  // 2026-07-01 12:00 UTC
    const char* keys[] = {"fine_iron_blade", "master_guard", "worn_ki_charm", "ancient_IronBlade2"};
    for (int i = 0; i < 8; ++i)
        trades.push_back({{"price", 40 + 35 * i},
                          {"sellerDeviceId", i % 3 == 0 ? g.market.device : std::string("dev-other")},
                          {"itemKey", keys[i % 4]},
                          {"listedAt", start - (i + 1) * day},
                          {"createdAt", start - i * day}});
    g.market.lists[2] = trades;
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->resize(1000, 640);
    w->_select("Trade history");
    EXPECT_TRUE(save(settled(w), "market_trade_history_1000.png"));
    w->resize(900, 640);
    EXPECT_TRUE(save(settled(w), "market_trade_history_900.png"));
    delete w;
}

TEST(MarketShots, WritesThePlayerMarketPictures) {
    Game g;
    using J = nlohmann::json;
    J orders = J::array();
    const char* keys[] = {"fine_iron_blade", "master_guard", "worn_ki_charm", "ancient_IronBlade2", "fine_guard"};
    for (int i = 0; i < 12; ++i)
        // (gcc 12 misreads a literal + to_string here)
        orders.push_back({{"id", QStringLiteral("l%1").arg(i).toStdString()},
                          {"itemId", QStringLiteral("item-%1").arg(i).toStdString()},
                          {"itemKey", keys[i % 5]}, {"price", 30 + 17 * i}});
    g.market.lists[0] = orders;
    g.market.lists[1] = J::array({{{"id", "m1"}, {"itemKey", "fine_guard"}, {"price", 120}, {"status", "active"}},
                                  {{"id", "m2"}, {"itemKey", "worn_blade"}, {"price", 15}, {"status", "sold"}}});
    g.market.lists[4] = J::array({{{"id", "v1"}, {"itemKey", "blade_worn"},
                                   {"payload", {{"defKey", "worn_iron_blade"}, {"grade", "Worn"}, {"type", "gear"}}}},
                                  {{"id", "v2"}, {"payload", {{"defKey", "silk_banner"}, {"type", "cosmetic"}}}}});
    g.market.lists[7] = {{"fine_iron_blade", {{"count", 2}, {"high", 7}, {"low", 3}, {"average", 5}}}};
    g.market.heartbeat_rec = {{"unlocked", false}, {"verifiedPlaytimeSeconds", 30000}, {"claimsEnabled", true}};
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->resize(900, 640);
    w->_select("Browse");
    EXPECT_TRUE(save(settled(w), "market_browse_900x640.png"));
    w->resize(1400, 800);
    EXPECT_TRUE(save(settled(w), "market_browse_1400x800.png"));
    w->resize(900, 640);
    w->_select("My Offers");
    EXPECT_TRUE(save(settled(w), "market_my_offers.png"));
    w->_select("Vault");
    EXPECT_TRUE(save(settled(w), "market_vault.png"));
    delete w;
}

TEST(MarketShots, WritesThePlayerNamePicture) {
    const qv::test::TempDir folder;
    const std::filesystem::path& dir = folder.path();
    sim::NullLogSink log;
    sim::FakeClock clock;
    services::Settings settings(dir, {}, clock, log);
    market_test::FakeMarket market;
    ui::WindowContext c;
    c.settings = &settings;
    c.market = &market;
    ui::WindowContextScope scope(c);
    QWidget parent;
    ui::PlayerNameDialog* d = ui::PlayerNameDialog::open(&parent, true, "name_taken");
    EXPECT_TRUE(save(settled(d), "player_name.png"));
    delete d;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
