// The HUD's rows that reach the market windows: "Leaderboard / Profile"
// opens the market window on its Leaderboard tab by the typed destination
// call, and the settings row "Player name" opens the optional name dialog.
#include <gtest/gtest.h>

#include "../market/fake_market.h"
#include "hud_support.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/market/market_window.h"
#include "ui/market/player_name_dialog.h"

namespace hud_test {
namespace {

using qv::ui::MarketWindow;
using qv::ui::PlayerNameDialog;

struct MarketRig : HudRig {
    market_test::FakeMarket fake;
    std::unique_ptr<qv::ui::WindowContextScope> scope;
    MarketRig() {
        start();
        qv::ui::WindowContext c;
        c.sim = &port;
        c.settings = rig.settings.get();
        c.market = &fake;
        scope = std::make_unique<qv::ui::WindowContextScope>(c);
        qv::ui::WindowOpeners::set_opener("market", [](QWidget* p) -> QWidget* { return MarketWindow::oeffnen(p); });
    }
    ~MarketRig() {
        delete qv::ui::AuxWindowLayout::find_open<MarketWindow>();
        qv::ui::WindowOpeners::set_opener("market", nullptr);  // the placeholder again
    }
};

TEST(HudMarket, LeaderboardOpensTheMarketOnItsTab) {
    MarketRig r;
    r.hud->_on_menu_pick("open:leaderboard");
    MarketWindow* w = qv::ui::AuxWindowLayout::find_open<MarketWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->section(), "Leaderboard");
    EXPECT_EQ(r.fake.count("request_leaderboard progress"), 1u);
    // Again: the same window, asked again.
    w->_select("Vault");
    r.hud->_on_menu_pick("open:leaderboard");
    EXPECT_EQ(qv::ui::AuxWindowLayout::find_open<MarketWindow>(), w);
    EXPECT_EQ(w->section(), "Leaderboard");
    EXPECT_EQ(r.fake.count("request_leaderboard progress"), 2u);
}

TEST(HudMarket, PlayerNameRowOpensTheOptionalDialog) {
    MarketRig r;
    r.hud->_on_menu_pick("player_name");
    const auto dialogs = r.hud->findChildren<PlayerNameDialog*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_FALSE(dialogs.front()->required());
    EXPECT_EQ(dialogs.front()->error_code(), "");
    ASSERT_TRUE(dialogs.front()->try_name("Hanzo"));
    EXPECT_EQ(r.fake.count("set_player_name Hanzo"), 1u);
    EXPECT_EQ(r.rig.settings->get_text(qv::services::SettingsKeys::PROFILE_PLAYER_NAME), "Hanzo");
}

}  // namespace
}  // namespace hud_test
