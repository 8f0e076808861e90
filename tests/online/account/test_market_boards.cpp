// The ranking tabs of the market window over a working market client, the
// game root and the test server, whose answers are staged through /config.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <sstream>

#include "../../desktop/desktop_support.h"
#include "app/game_root.h"
#include "market_rig.h"
#include "ui/frame/window_openers.h"
#include "ui/hud/hud_script.h"
#include "ui/market/clan_boss_view.h"
#include "ui/market/elided_label.h"
#include "ui/market/leaderboard_view.h"
#include "ui/market/market_window.h"
#include "ui/market/season_view.h"
#include "ui/market/world_boss_view.h"

namespace {

using market_test::J;
using market_test::MarketClient;
using qv::app::GameRoot;
using qv::ui::LeaderboardView;
using qv::ui::MarketWindow;
using K = qv::services::SettingsKeys;

// The game root over a registered client that shares the game's settings.
struct BoardsRig {
    // Members are torn down in reverse order, so the client inside market goes before the settings
    // inside game, to which it holds a raw pointer. Moving market above game would leave that
    // pointer dangling during teardown.
    desktop_test::Rig game;
    market_test::Rig market;
    std::ostringstream out, err;
    std::unique_ptr<GameRoot> root;

    // The steps depend on each other: the game must have its settings before the client setup can
    // point at them, and the client must be registered before the root is built on it. The checks
    // are EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow.
    BoardsRig() {
        game.start();
        qv::online::MarketSetup s = market.setup(market.test_args());
        // Replaces the settings the market rig put into the setup, so that client and game read
        // and write one object.
        s.settings = game.settings.get();
        market.client = std::make_unique<MarketClient>(std::move(s));
        // The client is built by hand here, so its finished requests are recorded into the market
        // rig by hand too.
        QObject::connect(market.client.get(), &MarketClient::request_finished,
                         [this](const std::string& tag, int status, bool ok) {
                             market.finished.emplace_back(tag, status, ok);
                         });
        MarketClient& c = *market.client;
        // Registration answers asynchronously; a filled device id is the sign that it went
        // through. The step and the drain after it let the follow-up requests finish before the
        // root starts.
        EXPECT_TRUE(market_test::spin_until([&] { return !c.device_id().empty(); }));
        c.step(0.016);
        EXPECT_TRUE(market.drain());
        GameRoot::Deps deps{*game.sim, *game.settings, *game.main, qv::tools::ToolArgs(game.args), game.wm,
                            game.save.get(), game.dir.path(), &out, [](int) {}};
        deps.market = &c;
        deps.err = &err;
        root = std::make_unique<GameRoot>(std::move(deps));
        root->normal_start();
    }
    // Takes the root down while the client, the settings and the two streams it was given are
    // still alive.
    ~BoardsRig() { root.reset(); }

    MarketClient& client() { return *market.client; }
    // Null when no such window is open or the open one has another type, so the tests assert on it
    // before use.
    MarketWindow* window() const {
        return qobject_cast<MarketWindow*>(qv::ui::WindowOpeners::find_open("market_window"));
    }
    // The requests the server saw whose path starts with `prefix`.
    std::vector<std::string> paths(const std::string& prefix) const {
        std::vector<std::string> out;
        // The recorded path keeps its query string, which lets a test tell apart two sorts of the
        // same board. Matching is by prefix, so longer paths below it count as well.
        for (const J& r : market.server.records_of(prefix)) out.push_back(r["path"].get<std::string>());
        return out;
    }
};

// Rank 7 gives the name P7 and 7000 xp, while honor, league, stage and kills are equal for all
// ranks. A row can therefore be traced back to its rank by name.
J progress_entry(int rank) {
    return {{"rank", rank},  {"name", QStringLiteral("P%1").arg(rank).toStdString()},
            {"level", 60},   {"xp", 1000 * rank},
            {"honor", 2},    {"league", 1},
            {"stage", 3},    {"kills", 500},
            {"playtime_s", 3600}};
}

TEST(MarketBoardsOnline, TheHubOpensTheBoardWithTheOwnRowAndARowOpensTheProfile) {
    BoardsRig r;
    ASSERT_TRUE(r.client().is_online());
    // The staged boards give the own place as a bare rank in "me"; the name in that row has to
    // come from the settings.
    r.game.settings->set_value(K::PROFILE_PLAYER_NAME, std::string("Kenji"));
    J fifty = J::array();
    for (int i = 1; i <= 50; ++i) fifty.push_back(progress_entry(i));
    J by_kills = J::array({progress_entry(1), progress_entry(2)});
    // Renamed so that the first row shows which answer is drawn: the honor board starts with P1,
    // the kills board with Slayer.
    by_kills[0]["name"] = "Slayer";
    r.market.server.configure({{"boards", {{"progress:honor", {{"entries", fifty}, {"me", 57}}},
                                           {"progress:kills", {{"entries", by_kills}, {"me", 2}}}}},
                               {"profiles", {{"P7", {{"name", "P7"}, {"level", 61}, {"rank", 7}}}}}});
    // Drops the requests made while the rig started, so the path lists at the end hold just what
    // this test caused.
    r.market.server.control("POST", "/clear_records");

    r.root->hud()->_on_menu_pick("open:leaderboard");
    MarketWindow* w = r.window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->section(), "Leaderboard");
    auto* v = w->findChild<LeaderboardView*>("LeaderboardView");
    ASSERT_NE(v, nullptr);
    // Has to be read before the drain, which lets the answer in and moves the view on to "list".
    EXPECT_EQ(v->state(), "loading");
    ASSERT_TRUE(r.market.drain());
    ASSERT_EQ(v->state(), "list");
    QTableWidget* t = v->table();
    // Rank 57 is not among the 50 entries, so the own row is added below them: 50 + 1 = 51 rows,
    // the own one at index 50.
    ASSERT_EQ(t->rowCount(), 51);
    EXPECT_EQ(t->item(50, 0)->text(), "57");
    EXPECT_EQ(t->item(50, 1)->text(), "Kenji");
    EXPECT_EQ(t->item(50, 1)->background().color(), QColor("#5a4524"));

    // "Kills" re-sorts it.
    v->sort_button("kills")->click();
    ASSERT_TRUE(r.market.drain());
    // Rank 2 is already in this list, so no row is added and the entry at index 1 gets the own-row
    // colour instead.
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(0, 1)->text(), "Slayer");
    EXPECT_EQ(t->horizontalHeaderItem(6)->text(), "KOs ▾");
    EXPECT_EQ(t->item(1, 1)->background().color(), QColor("#5a4524"));

    // Back to honour, then a row opens that player's profile.
    v->sort_button("honor")->click();
    // Going back to honor asks the server again; the list at the end expects three board requests,
    // not a kept first answer.
    ASSERT_TRUE(r.market.drain());
    // Rows count from 0, so row 6 is rank 7, the one player with a staged profile.
    t->selectRow(6);
    ASSERT_TRUE(r.market.drain());
    // isHidden reads the widget's own hidden state, so the check does not depend on whether the
    // window around it is on screen.
    EXPECT_FALSE(v->profile()->isHidden());
    EXPECT_EQ(v->profile_title()->full_text(), "P7");
    EXPECT_TRUE(v->profile_state()->isHidden());
    // An unknown player reads "Profile not found", the client stays online.
    v->_open_profile("Nobody");
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(v->profile_state()->text(), "Profile not found");
    EXPECT_TRUE(r.client().is_online());

    // Each request reached the server once.
    EXPECT_EQ(r.paths("/v1/leaderboard"),
              (std::vector<std::string>{"/v1/leaderboard?board=progress&sort=honor",
                                        "/v1/leaderboard?board=progress&sort=kills",
                                        "/v1/leaderboard?board=progress&sort=honor"}));
    EXPECT_EQ(r.paths("/v1/profile/"), (std::vector<std::string>{"/v1/profile/P7", "/v1/profile/Nobody"}));
    // The window goes before the rig does, while the client and the game it was opened over still
    // exist.
    delete w;
}

}  // namespace

namespace {

TEST(MarketBoardsOnline, ASeasonThatEndedIsReloadedOnceAndItsClaimAddsACrest) {
    BoardsRig r;
    ASSERT_TRUE(r.client().is_online());
    const int64_t now = r.market.clock.unix_ms();
    const J entries = J::array({J{{"rank", 1}, {"name", "Aiko"}, {"honor", 3}, {"league", 1}, {"stage", 4}}});
    // The season ended one second ago and the staged answer stays the same, so the reload brings
    // an ended season again. A view that reloaded on every ended season would keep asking. The
    // claimable reward belongs to season 11, not to the drawn season 12.
    r.market.server.configure({{"season", {{"id", 12},
                                           {"starts_at", now - 86'400'000},
                                           {"ends_at", now - 1'000},
                                           {"boards", {{"progress", {{"entries", entries}, {"me", 3}}}}},
                                           {"rewarded", {11}}}}});
    r.market.server.control("POST", "/clear_records");
    r.root->hud()->_on_menu_pick("open:leaderboard");
    MarketWindow* w = r.window();
    ASSERT_NE(w, nullptr);
    w->_select("Season");
    auto* v = w->findChild<qv::ui::SeasonView*>("SeasonView");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(r.market.drain());
    // The drawn season had ended: one reload, posted after the drawing.
    QCoreApplication::processEvents();
    ASSERT_TRUE(r.market.drain());
    // Runs whatever the second drawing posted, so that a further reload would show up in the count
    // below.
    QCoreApplication::processEvents();
    ASSERT_EQ(v->state(), "list");
    EXPECT_EQ(v->season_id(), 12);
    EXPECT_EQ(r.paths("/v1/season").size(), 2u);
    // A refresh of the countdown sees the ended season once more and must not send a third
    // request.
    v->_refresh_season_time();
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.market.drain());
    EXPECT_EQ(r.paths("/v1/season").size(), 2u);
    // The end lies 1000 ms in the past; the line stops at zero and does not go negative.
    EXPECT_EQ(v->time_line()->text(), "Time left: 0 d 00:00:00");
    EXPECT_EQ(v->table()->rowCount(), 2);  // Aiko and the own rank 3

    ASSERT_FALSE(v->claim_button()->isHidden());
    v->claim_button()->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(v->claim_status()->text(), "Claimed (bound, cosmetic)");
    EXPECT_TRUE(v->claim_button()->isHidden());
    EXPECT_EQ(r.market.server.state()["season_claims"], J::array({11}));
    EXPECT_EQ(r.paths("/v1/me/season/").size(), 1u);
    auto* trophies = w->findChild<QLabel*>("SeasonTrophies");
    ASSERT_NE(trophies, nullptr);
    EXPECT_FALSE(trophies->isHidden());
    EXPECT_EQ(trophies->text(), "Your trophies: season crest ×1 · world boss crest ×0");
    delete w;
}

}  // namespace

namespace {

TEST(MarketBoardsOnline, ADefeatedWorldBossIsClaimed) {
    BoardsRig r;
    ASSERT_TRUE(r.client().is_online());
    const int64_t now = r.market.clock.unix_ms();
    // The 5,000,000,000 hit points exceed a 32-bit integer (at most 2,147,483,647), so the HP text
    // also checks that the value passes through unshortened. The end is 3,600,000 ms ahead, which
    // the time line shows as 01:00:00.
    r.market.server.configure(
        {{"world_boss", {{"id", "wb-7"},
                         {"ends_at", now + 3'600'000},
                         {"hp_max", 5'000'000'000LL},
                         {"hp_left", 0},
                         {"defeated", true},
                         {"my_damage", 1234},
                         {"top", J::array({J{{"rank", 1}, {"name", "Aiko"}, {"damage", 99'999}}})},
                         {"me", 2}}}});
    r.market.server.control("POST", "/clear_records");
    r.root->hud()->_on_menu_pick("open:leaderboard");
    MarketWindow* w = r.window();
    ASSERT_NE(w, nullptr);
    w->_select("World boss");
    auto* v = w->findChild<qv::ui::WorldBossView*>("WorldBossView");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(r.market.drain());
    ASSERT_EQ(v->state(), "data");
    EXPECT_EQ(v->hp_text()->text(), "HP: 0 / 5000000000");
    // Aiko at rank 1 plus the own rank 2, which the staged top list does not hold.
    EXPECT_EQ(v->table()->rowCount(), 2);
    EXPECT_EQ(v->time_line()->text(), "Time left: 0 d 01:00:00");
    ASSERT_FALSE(v->claim_button()->isHidden());
    v->claim_button()->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(v->claim_status()->text(), "Claimed (bound, cosmetic)");
    EXPECT_TRUE(v->claim_button()->isHidden());
    EXPECT_EQ(r.market.server.state()["world_boss_claims"], J::array({"wb-7"}));
    EXPECT_EQ(r.paths("/v1/me/world-boss/").size(), 1u);
    // The claim updates the view without loading the boss again; its own path starts with /v1/me/
    // and does not count here.
    EXPECT_EQ(r.paths("/v1/world-boss").size(), 1u);
    auto* trophies = w->findChild<QLabel*>("WorldBossTrophies");
    ASSERT_NE(trophies, nullptr);
    EXPECT_EQ(trophies->text(), "Your trophies: season crest ×0 · world boss crest ×1");
    EXPECT_FALSE(trophies->isHidden());
    delete w;
}

}  // namespace

namespace {

TEST(MarketBoardsOnline, AClanIsFoundedJoinedClaimedAndLeft) {
    BoardsRig r;
    ASSERT_TRUE(r.client().is_online());
    r.market.server.configure({{"clan_enabled", true}});
    r.market.server.control("POST", "/clear_records");
    r.root->hud()->_on_menu_pick("open:leaderboard");
    MarketWindow* w = r.window();
    ASSERT_NE(w, nullptr);
    w->show();
    w->_select("Clan boss");
    auto* v = w->findChild<qv::ui::ClanBossView*>("ClanBossView");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(r.market.drain());
    ASSERT_EQ(v->state(), "data");
    ASSERT_FALSE(v->join_box()->isHidden());

    v->name_field()->setText("Kitsune");
    v->found_button()->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(v->status_line()->text(), "Clan founded. Share the invite code with friends.");
    ASSERT_FALSE(v->info_box()->isHidden());
    EXPECT_EQ(v->title()->text(), "Kitsune");
    EXPECT_EQ(v->invite()->text(), "Invite code: CLAN0001");

    // A member joins on the server; the 30-tick poll draws them and a claimable week.
    J clans = r.market.server.state()["clans"];
    // The clan list is read from the server, extended and put back whole, so the founder's entry
    // and the invite code used as its key are kept. With Aiko the clan has 2 of 20 members.
    clans["CLAN0001"]["members"].push_back({{"name", "Aiko"}, {"device", "dev-other"}});
    r.market.server.configure({{"clans", clans}, {"clan_claimable", {"2026-W27"}}});
    // The ticks are called by hand, so the poll comes due without waiting in real time.
    for (int i = 0; i < qv::ui::ClanBossView::POLL_TICKS; ++i) v->_tick_clan();
    ASSERT_TRUE(r.market.drain());
    // The start and the end are checked separately because the own name stands between them, and
    // this test sets none.
    EXPECT_TRUE(v->members()->text().endsWith(" · Aiko")) << v->members()->text().toStdString();
    EXPECT_TRUE(v->members()->text().startsWith("Members 2/20: ")) << v->members()->text().toStdString();
    ASSERT_FALSE(v->claim_button()->isHidden());
    v->claim_button()->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(v->status_line()->text(), "Claimed (bound, cosmetic)");
    EXPECT_TRUE(v->claim_button()->isHidden());
    EXPECT_EQ(r.market.server.state()["clan_claims"], J::array({"2026-W27"}));

    v->leave_button()->click();
    ASSERT_TRUE(r.market.drain());
    // The first click on leave sends nothing; it takes the second click to send the request.
    EXPECT_EQ(r.paths("/v1/clan/leave").size(), 0u);
    v->leave_button()->click();
    ASSERT_TRUE(r.market.drain());
    EXPECT_EQ(v->status_line()->text(), "You left the clan.");
    EXPECT_FALSE(v->join_box()->isHidden());
    EXPECT_EQ(r.paths("/v1/clan/leave").size(), 1u);
    EXPECT_EQ(r.paths("/v1/clan").size(), 2u);  // found and leave ("/v1/clan/leave" shares the prefix)
    EXPECT_EQ(r.paths("/v1/me/clan/boss/").size(), 1u);
    delete w;
}

}  // namespace
