// Pictures of the market window over the real game loaded from the mid-game
// save ("Sell gear" with a piece chosen, "Local sales" after two sales, the
// smallest size, "Trade history" at two widths) and of the player-name dialog, written to the build folder
// for a look. The market is scripted: online, with market gold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "../../services/temp_dir.h"
#include "../market/fake_market.h"
#include "german_catalogue.h"
#include "midgame_game.h"
#include "services/settings.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_window.h"
#include "ui/market/player_name_dialog.h"
#include "view/assets.h"
#include "view/bundled_font.h"

namespace {

using namespace qv;

// Drives market windows offscreen and saves what they paint, so a test fails on a missing piece,
// page or unwritten file and not on how a picture looks. Game puts a fake market beside the loaded
// save; members are built in order, so the market exists before context() fills and points to it,
// and the scope is gone before either. Tests assign made-up answers to the fake's fields, choose a
// page by its title, then pass the window through settled() and save(). Windows are deleted while
// the game they refer to still lives.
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
    // qWait keeps the event loop running, so timers, layouts and repaints happen before the grab.
    // A plain sleep would leave them pending and catch a half-built window.
    QTest::qWait(350);
    return w->grab().toImage();
}

// Gives false when the file cannot be written, for example when the folder is absent; the callers'
// EXPECT_TRUE turns that into a failure.
bool save(const QImage& image, const char* name) { return image.save(QString(QV_SHOT_DIR) + "/" + name); }

// The first piece the merchant would buy.
int64_t sellable_piece(const view::SimPort& port) {
    // Passes over pieces with a non-empty held and locked ones. What comes back is the piece's own
    // index field, not its position in this loop.
    for (const sim::LootView& l : port.loot())
        if (l.held.empty() && !l.locked) return l.index;
    // No piece qualifies, or the loot is empty. Callers check for an index of 0 or more before
    // using it.
    return -1;
}

TEST(MarketShots, WritesTheMerchantPictures) {
    Game g;
    auto* w = new ui::MarketWindow(*g.port, g.market);
    // Closing must not free the window, because the test owns it and deletes it by hand at the
    // end.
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
    // Chooses the first sale afresh, so the second _sell() does not depend on what the first one
    // left selected.
    w->_select_sale(0);
    w->_sell();
    w->_select("Local sales");
    EXPECT_TRUE(save(settled(w), "market_local_sales.png"));

    w->_select("Sell gear");
    w->resize(560, 460);
    EXPECT_TRUE(save(settled(w), "market_560x460.png"));
    delete w;
}

// The window in German at 900 px: its header (compact, icons only below
// 960 px), the merchant and its texts.
TEST(MarketShots, WritesTheGermanMerchantPicture) {
    // Declared before the game and the window, so the catalogue is in place when their texts are
    // made and is the last to go.
    fixtures::GermanCatalogue german;
    ASSERT_TRUE(german.loaded());
    Game g;
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 640);
    w->show();
    const int64_t index = sellable_piece(*g.port);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(w->preview_equipment(index));
    EXPECT_TRUE(save(settled(w), "market_sell_gear_de.png"));
    // 1200 px is on the other side of the 960 px header limit, so the two German pictures cover
    // both forms.
    w->resize(1200, 700);
    EXPECT_TRUE(save(settled(w), "market_sell_gear_1200_de.png"));
    delete w;
}

TEST(MarketShots, WritesTheTradeHistoryPicture) {
    Game g;
    nlohmann::json trades = nlohmann::json::array();
    const int64_t day = 86'400'000;
    // A fixed moment instead of the clock keeps the trade dates the same from run to run.
    const int64_t start = 1'782'907'200'000;  // 2026-07-01 12:00 UTC
    const char* keys[] = {"fine_iron_blade", "master_guard", "worn_ki_charm", "ancient_IronBlade2"};
    // Trades run back one day at a time: i = 0 costs 40 and closes at start, i = 7 costs 285 and
    // closes seven days earlier, each listed a day before it closed. Trades 0, 3 and 6 carry this
    // device as seller, so own and foreign sales both appear.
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
    // Twelve orders over five keys, so keys repeat at different prices: fine_iron_blade comes at i
    // = 0, 5 and 10 for 30, 115 and 200.
    for (int i = 0; i < 12; ++i)
        // (gcc 12 misreads a literal + to_string here)
        orders.push_back({{"id", QStringLiteral("l%1").arg(i).toStdString()},
                          {"itemId", QStringLiteral("item-%1").arg(i).toStdString()},
                          {"itemKey", keys[i % 5]}, {"price", 30 + 17 * i}});
    g.market.lists[0] = orders;
    g.market.lists[1] = J::array({{{"id", "m1"}, {"itemKey", "fine_guard"}, {"price", 120}, {"status", "active"}},
                                  {{"id", "m2"}, {"itemKey", "worn_blade"}, {"price", 15}, {"status", "sold"}}});
    // The two entries differ in shape on purpose of coverage: v1 has an itemKey unlike its
    // payload's defKey, v2 has no itemKey and can be named only from its payload.
    g.market.lists[4] = J::array({{{"id", "v1"}, {"itemKey", "blade_worn"},
                                   {"payload", {{"defKey", "worn_iron_blade"}, {"grade", "Worn"}, {"type", "gear"}}}},
                                  {{"id", "v2"}, {"payload", {{"defKey", "silk_banner"}, {"type", "cosmetic"}}}}});
    // An object keyed by item, unlike the arrays above. Only one of the five order keys has price
    // figures, so orders with and without them are pictured.
    g.market.lists[7] = {{"fine_iron_blade", {{"count", 2}, {"high", 7}, {"low", 3}, {"average", 5}}}};
    // Still locked at 30000 seconds, which is 8 h 20 min of play.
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
    // Settings is built on the folder, clock and log, so those are declared first and outlive it.
    services::Settings settings(dir, {}, clock, log);
    market_test::FakeMarket market;
    ui::WindowContext c;
    c.settings = &settings;
    c.market = &market;
    // open() is handed no settings or market, so the context has to be in force before the call.
    ui::WindowContextScope scope(c);
    QWidget parent;
    ui::PlayerNameDialog* d = ui::PlayerNameDialog::open(&parent, true, "name_taken");
    EXPECT_TRUE(save(settled(d), "player_name.png"));
    delete d;
}

TEST(MarketShots, WritesTheLeaderboardPictures) {
    Game g;
    nlohmann::json entries = nlohmann::json::array();
    const char* names[] = {"Hanzo", "Tomoe", "Kenji", "Sakura no Michi", "Ryo", "Aiko", "Benkei", "Chiyo"};
    // Whole-number division shapes the falling values: i = 7 gives level 31, 525000 xp and 156250
    // kills, while league drops by one every second row, from 4 to 1.
    for (int i = 0; i < 8; ++i)
        entries.push_back({{"rank", i + 1},
                           {"name", names[i]},
                           {"level", 80 - 7 * i},
                           {"xp", 4'200'000 / (i + 1)},
                           {"honor", 9 - i},
                           {"league", 4 - i / 2},
                           {"stage", 9 - i},
                           {"kills", 1'250'000 / (i + 1)},
                           {"playtime_s", 360'000 / (i + 1)}});
    g.market.leaderboard_body = {{"entries", entries}, {"me", 3}};
    // Same figures as the i = 1 entry above (level 73, 2100000 xp, 625000 kills), so the profile
    // agrees with the row selected below. Change both together.
    g.market.profile_body = {{"name", "Tomoe"}, {"level", 73}, {"xp", 2'100'000}, {"honor", 8},
                             {"league", 4},     {"stage", 8},  {"kills", 625'000}, {"playtime_s", 180'000},
                             {"rank", 2},       {"season", {{"rank", 5}}}, {"rewards", 6}};
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 640);
    w->show();
    w->_select("Leaderboard");
    EXPECT_TRUE(save(settled(w), "leaderboard.png"));
    auto* table = w->findChild<QTableWidget*>("LeaderboardTable");
    ASSERT_NE(table, nullptr);
    // Rows count from 0, so this is the second entry, Tomoe.
    table->selectRow(1);
    EXPECT_TRUE(save(settled(w), "profile.png"));
    delete w;
}

TEST(MarketShots, WritesTheSeasonPicture) {
    Game g;
    nlohmann::json entries = nlohmann::json::array();
    const char* names[] = {"Hanzo", "Tomoe", "Sakura no Michi", "Ryo", "Aiko"};
    for (int i = 0; i < 5; ++i)
        entries.push_back({{"rank", i + 1}, {"name", names[i]}, {"honor", 9 - i}, {"league", 4 - i}, {"stage", 9 - i}});
    // Times hang on the fake's now_ms, not the real date. The end is 2 days plus 3723000 ms away,
    // that is 2 days 1 h 2 min 3 s. The own rank 9 lies outside the five listed entries.
    g.market.season_body = {{"enabled", true},  {"id", 12},
                            {"starts_at", g.market.now_ms - 5 * 86'400'000LL},
                            {"ends_at", g.market.now_ms + 2 * 86'400'000LL + 3'723'000},
                            {"board", "progress"}, {"entries", entries}, {"me", 9}};
    g.market.lists[5] = nlohmann::json::array({{{"itemKey", "season_crest"}}, {{"itemKey", "world_boss_victory_cosmetic"}}});
    g.market.lists[6] = nlohmann::json::array({{{"kind", "season"}, {"id", "9"}}, {{"kind", "season"}, {"id", "11"}}});
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 640);
    w->show();
    w->_select("Season");
    // Assigning the fake's fields emits nothing, so the signal is sent by hand to announce the
    // data.
    Q_EMIT g.market.data_changed();
    EXPECT_TRUE(save(settled(w), "season.png"));
    // The claim granted: the button gives way to the outcome.
    g.market.season_claim = {201, {{"item", {{"id", "c1"}, {"defKey", "season_crest"}, {"type", "cosmetic"},
                                             {"bound", true}, {"seasonId", 11}}}}, ""};
    auto* claim = w->findChild<QPushButton*>("SeasonClaim");
    ASSERT_NE(claim, nullptr);
    // The scripted answer must be set before this click. The button pointer is not used
    // afterwards, since the page may replace the button.
    claim->click();
    EXPECT_TRUE(save(settled(w), "season_claimed.png"));
    delete w;
}

TEST(MarketShots, WritesTheWorldBossPicture) {
    Game g;
    nlohmann::json top = nlohmann::json::array();
    const char* names[] = {"Hanzo", "Tomoe", "Sakura no Michi", "Ryo", "Aiko", "Benkei", "Chiyo", "Daisuke",
                           "Emi", "Fumio", "Goro", "Haru"};
    // Damage falls from 900000 to 75000 at rank 12, so the own 41250 below fits a rank of 14,
    // outside the list.
    for (int i = 0; i < 12; ++i) top.push_back({{"rank", i + 1}, {"name", names[i]}, {"damage", 900'000 / (i + 1)}});
    // Ends in 1 day 1 h 6 min 40 s with 35 percent of the health left. hp_max does not fit in 32
    // bits, so the picture also covers large numbers.
    g.market.world_boss_body = {{"id", "wb-27"},  {"ends_at", g.market.now_ms + 86'400'000LL + 4'000'000},
                                {"hp_max", 5'000'000'000LL}, {"hp_left", 1'750'000'000LL},
                                {"defeated", false}, {"my_damage", 41'250},
                                {"top", top},       {"me", 14}};
    g.market.lists[5] = nlohmann::json::array({{{"itemKey", "world_boss_victory_cosmetic"}}});
    g.market.lists[6] = nlohmann::json::array({{{"kind", "world_boss"}, {"id", "wb-26"}}});
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 640);
    w->show();
    w->_select("World boss");
    Q_EMIT g.market.data_changed();
    EXPECT_TRUE(save(settled(w), "world_boss.png"));
    delete w;
}

TEST(MarketShots, WritesTheClanPictures) {
    Game g;
    // A null clan stands for a player without one, which gives the joining view.
    g.market.clan_body = {{"enabled", true}, {"clan", nullptr}};
    auto* w = new ui::MarketWindow(*g.port, g.market);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 640);
    w->show();
    w->_select("Clan boss");
    EXPECT_TRUE(save(settled(w), "clan_join.png"));
    // Replaces the whole answer while the window is open: 92500 of 250000 health is 37 percent,
    // and the end is 3 days 2 h 3 min 4 s away.
    g.market.clan_body = {
        {"enabled", true},
        {"clan", {{"name", "Kitsune"}, {"code", "KT7Q2M9X"},
                  {"members", nlohmann::json::array({{{"name", "Kenji"}, {"me", true}}, {{"name", "Aiko"}},
                                                      {{"name", "Sakura no Michi"}}})}}},
        {"boss", {{"hp_max", 250'000}, {"hp_left", 92'500}, {"my_damage", 31'400}, {"defeated", false},
                  {"ends_at", g.market.now_ms + 3 * 86'400'000LL + 7'384'000}}},
        {"max_members", 20},
        {"claimable", nlohmann::json::array({"2026-W27"})},
        {"can_switch", true}};
    // The page is already chosen; it is selected again because the new body was assigned without
    // any signal.
    w->_select("Clan boss");
    EXPECT_TRUE(save(settled(w), "clan_info.png"));
    delete w;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first; it
    // lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tests open and remove one window after another, and losing the last one must not ask the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Fonts need a living QApplication, and both fonts and assets must be set before the first
    // window is painted.
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
