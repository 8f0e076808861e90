// The HUD over a working market client and its own test server: a replay
// upload refused with 409 reaches the HUD's update mark through the client's
// status, and Quit from the game menu leaves a forced upload of the live game
// that the next start sends.
#include <gtest/gtest.h>

#include "hud_support.h"
#include "market_rig.h"

namespace {

using hud_test::HudRig;
using market_test::J;
using market_test::MarketClient;
using market_test::Rig;
using market_test::spin_until;

J segment(const std::string& version) {
    return J{{"sim_version", version}, {"ticks", 6000},           {"dt", 0.05},
             {"hash", std::string(64, 'a')}, {"checkpoint", J::object()}, {"inputs", J::array()}};
}

TEST(HudAccount, A409ForTheCurrentVersionMarksTheUpdateAndAnOlderOneDoesNot) {
    struct Case {
        const char* name;
        std::string version;
        bool marked;
    };
    const Case cases[] = {{"current version", MarketClient::replay_sim_version(), true},
                          {"older version", "older-version", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig market;
        MarketClient& c = market.registered();
        HudRig r;
        r.live_market = &c;
        r.start();
        ASSERT_FALSE(r.update.ranking_update_required());
        market.server.misbehave({{"match", "^/v1/me/replay$"}, {"count", 1}, {"mode", "status"}, {"status", 409},
                                 {"body", R"({"error":"stale"})"}});
        c.receive_replay_segment(segment(k.version));
        ASSERT_TRUE(market.drain());
        ASSERT_EQ(market.server.records_of("/v1/me/replay").size(), 1u);
        EXPECT_EQ(c.status_message() == "Update required", k.marked) << c.status_message().toStdString();
        EXPECT_EQ(r.update.ranking_update_required(), k.marked);
        // The next status the client sets still reads so while the flag holds.
        c.set_status(QStringLiteral("Market request rejected: %s"), QStringLiteral("x"));
        EXPECT_EQ(r.update.ranking_update_required(), k.marked);
    }
}

TEST(HudAccount, QuitFromTheMenuLeavesAForcedUploadOfTheLiveGameThatTheNextStartSends) {
    Rig market;
    market.settings->set_value(qv::services::SettingsKeys::PROFILE_LAUNCHER_LINKED, true);
    MarketClient& c = market.registered();
    HudRig r;
    r.live_market = &c;
    r.adjust = [&r](qv::ui::HudScript::Deps& d) { d.account.to_save = [&r] { return r.rig.sim->to_save(); }; };
    r.start();
    r.rig.main->show();
    const qv::sim::StateJson live = r.rig.sim->to_save();

    r.hud->_on_menu_pick("quit");
    EXPECT_EQ(r.rig.quits, 1);
    // Kept on disk before the game ends: the upload of the image as it stood.
    ASSERT_TRUE(market.pending_exists());
    const J pending = market.pending();
    EXPECT_EQ(pending["tag"], "account_save_upload");
    EXPECT_EQ(pending["path"], "/v1/me/save");
    EXPECT_EQ(J::parse(pending["body"].get<std::string>())["save"], live);

    // The game ends before the answer; the next run sends the kept write.
    market.client.reset();
    MarketClient& next = market.make();
    ASSERT_TRUE(spin_until([&] { return !next.device_id().empty(); }));
    ASSERT_TRUE(spin_until([&] { return !market.pending_exists() && market.idle(); }, 15000));
    EXPECT_EQ(market.server.state()["save"], live);
}

}  // namespace
