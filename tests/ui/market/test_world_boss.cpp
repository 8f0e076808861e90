// The "World boss" tab: the checks on a boss body, the top ten with the own
// row, the bar of 64-bit health, the claim and its answers, and the polls
// (every 30 ticks while shown, online and drawn; once in the last second).
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "market_support.h"
#include "ui/market/board_text.h"

namespace market_test {
namespace {

using qv::ui::MarketWindow;
using qv::ui::MarketWindowProbe;
using qv::ui::RewardShelf;
using qv::ui::WorldBossView;
using Json = nlohmann::json;

// The market's online state is set before the window opens, so the views start with it. The window
// is really shown, because polls depend on the tab being drawn.
struct BossRig : Rig {
    MarketWindow* w = nullptr;
    WorldBossView* v = nullptr;
    RewardShelf* shelf = nullptr;
    explicit BossRig(bool online = true) {
        market.online = online;
        w = open();
        w->show();
        v = MarketWindowProbe{w}.world_boss();
        shelf = MarketWindowProbe{w}.rewards();
    }
    // Builds a body that passes the view's checks. The end is counted from the market's own clock,
    // so the default 3'600'000 ms leaves exactly one hour. A null "me" means the player has no
    // rank; a number is the own rank.
    Json boss(Json top = Json::array(), Json me = nullptr, bool defeated = false, int64_t damage = 500,
              int64_t ends_in_ms = 3'600'000) const {
        return {{"id", "wb-7"},      {"ends_at", market.now_ms + ends_in_ms},
                {"hp_max", 10'000},  {"hp_left", 2'500},
                {"defeated", defeated}, {"my_damage", damage},
                {"top", std::move(top)}, {"me", std::move(me)}};
    }
    // The body must be in place before the tab is chosen, since choosing it sends the request and
    // deliver() then hands over the answer.
    void show(Json body) {
        market.world_boss_body = std::move(body);
        w->_select("World boss");
        market.deliver();
    }
};

Json contributor(int64_t rank, std::string name, int64_t damage) {
    return {{"rank", rank}, {"name", std::move(name)}, {"damage", damage}};
}

TEST(WorldBoss, BodyChecks) {
    BossRig r;
    const Json good = r.boss();
    // Changes one key in a copy of the good body, so each offline row fails for a single reason.
    auto with = [&](const char* key, Json value) {
        Json b = good;
        b[key] = std::move(value);
        return b;
    };
    struct Row {
        const char* label;
        Json body;
        const char* state;
    };
    // The good row comes first and the rows share one view, so the next one has to take away data
    // already on show. The health limit is tested one step over: 10'001 left of 10'000.
    const std::vector<Row> rows = {
        {"good", good, "data"},
        {"disabled", Json{{"enabled", false}}, "disabled"},
        {"hp_left above hp_max", with("hp_left", 10'001), "offline"},
        {"hp_max 0", with("hp_max", 0), "offline"},
        {"negative damage", with("my_damage", -1), "offline"},
        {"ends_at 0", with("ends_at", 0), "offline"},
        {"empty id", with("id", ""), "offline"},
        {"defeated not a flag", with("defeated", 1), "offline"},
        {"top not a list", with("top", Json::object()), "offline"},
        {"hp_left text", with("hp_left", "5"), "offline"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        r.v->apply_world_boss_response(row.body, "");
        EXPECT_EQ(r.v->state(), row.state);
        EXPECT_EQ(r.v->data_area()->isVisibleTo(r.v), std::string(row.state) == "data");
        if (std::string(row.state) != "data") {
            // Outside the data state no boss id may stay behind, as a claim is sent with that id.
            EXPECT_EQ(r.v->boss_id(), "");
        }
    }
    r.v->apply_world_boss_response(Json{{"enabled", false}}, "");
    EXPECT_EQ(r.v->state_line()->text(), "World boss is not active this week");
    // The error text wins over the body: even a good one is not drawn when an error comes with it.
    r.v->apply_world_boss_response(good, "not_connected");
    EXPECT_EQ(r.v->state_line()->text(), "Not connected");
}

TEST(WorldBoss, TopTenAndTheOwnRow) {
    BossRig r;
    Json twelve = Json::array();
    for (int i = 1; i <= 12; ++i) twelve.push_back(contributor(i, QStringLiteral("C%1").arg(i).toStdString(), 1000 - i));
    // Rank 11 lies outside the ten rows shown, so an eleventh is added for the player. It is
    // filled from "me" and "my_damage", hence "You" and 500, not from the list's own entry C11
    // with 1000 - 11 = 989.
    r.show(r.boss(twelve, 11));
    QTableWidget* t = r.v->table();
    ASSERT_EQ(t->rowCount(), 11);
    EXPECT_EQ(t->item(9, 1)->text(), "C10");
    EXPECT_EQ(t->item(10, 0)->text(), "11");
    EXPECT_EQ(t->item(10, 1)->text(), "You");
    EXPECT_EQ(t->item(10, 2)->text(), "500");
    EXPECT_EQ(t->item(10, 2)->background().color(), qv::ui::board_text::OWN_ROW_BACKGROUND);
    EXPECT_EQ(r.v->hp_text()->text(), "HP: 2500 / 10000");
    EXPECT_EQ(r.v->damage_line()->text(), "Own contribution: 500 damage");
    EXPECT_EQ(r.v->time_line()->text(), "Time left: 0 d 01:00:00");

    // Own rank 4 with an empty top: a single marked row.
    r.v->apply_world_boss_response(r.boss(Json::array(), 4, false, 0), "");
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->item(0, 0)->text(), "4");
    EXPECT_EQ(t->item(0, 2)->text(), "0");
    // No damage reads as words in this line, while the table row above still shows the plain 0.
    EXPECT_EQ(r.v->damage_line()->text(), "Own contribution: No contribution yet");
    // Bad entries are skipped; the first of the own rank is marked.
    r.v->apply_world_boss_response(
        r.boss(Json::array({contributor(0, "Z", 1), contributor(1, "", 1), contributor(2, "Neg", -5), "x",
                            contributor(3, "A", 9), contributor(3, "B", 8)}),
               3),
        "");
    // Of six entries four drop out: rank 0, the empty name, the negative damage and the bare text.
    // A and B share the own rank 3; since that rank is in the list, no "You" row is added, and
    // only A is marked.
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(0, 1)->background().color(), qv::ui::board_text::OWN_ROW_BACKGROUND);
    EXPECT_NE(t->item(1, 1)->background().color(), qv::ui::board_text::OWN_ROW_BACKGROUND);
}

TEST(WorldBoss, TheBarTakesSixtyFourBitHealth) {
    BossRig r;
    Json body = r.boss();
    // Both values exceed a 32-bit int, which is what QProgressBar works with. The bar therefore
    // shows a share of BAR_SCALE: 4'000'000'000 of 5'000'000'000 is 0.8, drawn as 800'000, while
    // the text keeps the true numbers.
    body["hp_max"] = 5'000'000'000LL;
    body["hp_left"] = 4'000'000'000LL;
    r.show(body);
    EXPECT_EQ(r.v->hp_bar()->maximum(), WorldBossView::BAR_SCALE);
    EXPECT_EQ(r.v->hp_bar()->value(), 800'000);
    EXPECT_EQ(r.v->hp_text()->text(), "HP: 4000000000 / 5000000000");
    EXPECT_EQ(WorldBossView::bar_value(0, 10), 0);
    EXPECT_EQ(WorldBossView::bar_value(10, 10), WorldBossView::BAR_SCALE);
    // Too large for 64 bits: both values are cut to 10^18 before use, so the share is still whole
    // and the bar full.
    body["hp_max"] = 1e300;
    body["hp_left"] = 1e300;
    r.v->apply_world_boss_response(body, "");
    EXPECT_EQ(r.v->hp_bar()->value(), WorldBossView::BAR_SCALE);
    EXPECT_EQ(r.v->hp_text()->text(), "HP: 1000000000000000000 / 1000000000000000000");
}

TEST(WorldBoss, Polls) {
    BossRig r;
    r.show(r.boss(Json::array(), nullptr, false, 500, 3'600'000));
    ASSERT_EQ(r.v->state(), "data");
    const int64_t now = r.market.now_ms;
    // Drops the requests made while opening the tab, so the counts below hold polls only.
    r.market.requests.clear();
    // One tick short of the period; the single tick after the check completes it. The ticks take
    // the time as an argument, so the test never waits on a real clock.
    for (int i = 0; i < WorldBossView::WORLD_BOSS_POLL_S - 1; ++i) r.v->_tick_world_boss(now);
    EXPECT_EQ(r.market.count("request_world_boss"), 0u);
    r.v->_tick_world_boss(now);
    EXPECT_EQ(r.market.count("request_world_boss"), 1u);
    EXPECT_EQ(r.v->state(), "data");  // a poll keeps the data
    r.market.deliver();

    // Another tab for a moment resets the counter.
    r.market.requests.clear();
    // The counter stands at 20 when the tab changes, and the tick on the hidden tab sets it back
    // to 0. Without that, the 20 ticks after the return would make 40 and pass the period of 30.
    for (int i = 0; i < 20; ++i) r.v->_tick_world_boss(now);
    r.w->_select("Season");
    r.v->_tick_world_boss(now);
    EXPECT_EQ(r.v->poll_count(), 0);
    r.w->_select("World boss");
    r.market.deliver();
    r.market.requests.clear();
    for (int i = 0; i < 20; ++i) r.v->_tick_world_boss(now);
    EXPECT_EQ(r.market.count("request_world_boss"), 0u);

    // The last second polls at once; 1.5 s before the end does not.
    const int64_t end = r.v->ends_at();
    // The counter is still below the period here, so the request that follows at 500 ms before the
    // end can come only from the last-second rule.
    r.v->_tick_world_boss(end - 1'500);
    EXPECT_EQ(r.market.count("request_world_boss"), 0u);
    r.v->_tick_world_boss(end - 500);
    EXPECT_EQ(r.market.count("request_world_boss"), 1u);
    r.market.deliver();
    // Past the end only the period polls.
    r.market.requests.clear();
    r.v->_tick_world_boss(end + 500);
    EXPECT_EQ(r.market.count("request_world_boss"), 0u);
    // The remaining time stops at zero and doesn't turn negative once the end has passed.
    EXPECT_EQ(r.v->time_line()->text(), "Time left: 0 d 00:00:00");

    // A refused poll ends in "Not connected" and stops the polling.
    r.market.refuse = true;
    // A full period of ticks is sure to reach the next poll, wherever the counter stands.
    for (int i = 0; i < WorldBossView::WORLD_BOSS_POLL_S; ++i) r.v->_tick_world_boss(end + 500);
    EXPECT_EQ(r.v->state(), "offline");
    EXPECT_EQ(r.v->state_line()->text(), "Not connected");
    r.market.requests.clear();
    // Two whole periods without a request show that polling has stopped and is not merely late.
    for (int i = 0; i < 2 * WorldBossView::WORLD_BOSS_POLL_S; ++i) r.v->_tick_world_boss(end + 500);
    EXPECT_EQ(r.market.count("request_world_boss"), 0u);
}

TEST(WorldBoss, ClaimingTheReward) {
    struct Row {
        const char* label;
        int code;
        Json body;
        std::string error;
        const char* status;
        bool shown_after;
        const char* remembered;
    };
    const Json item{{"item", {{"id", "it"}, {"type", "cosmetic"}, {"bound", true}}}};
    // The code alone doesn't decide. A 201 counts as granted only if the item is bound, and the
    // two 409 rows differ by their error text: "already claimed" ends the matter, "not defeated"
    // leaves the button for another try. Only outcomes that end it are remembered.
    const std::vector<Row> rows = {
        {"granted", 201, item, "", "Claimed (bound, cosmetic)", false, "Claimed (bound, cosmetic)"},
        {"unbound", 201, Json{{"item", {{"bound", false}}}}, "", "Reward unavailable", true, ""},
        {"already", 409, Json::object(), "World boss reward already claimed", "Already claimed", false, "Already claimed"},
        {"not defeated", 409, Json::object(), "World boss is not defeated", "World boss is not defeated", true, ""},
        {"refused 403", 403, Json::object(), "forbidden", "Reward unavailable", true, ""},
        {"failed", 0, Json::object(), "not_connected", "Not connected", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        BossRig r;
        // Defeated and with own damage: both are needed for the button to appear.
        r.show(r.boss(Json::array(), nullptr, true, 500));
        ASSERT_FALSE(r.v->claim_button()->isHidden());
        // The answer is laid ready before the click, but reaches the view only with deliver(), so
        // the waiting state in between can be checked.
        r.market.world_boss_claim = {row.code, row.body, row.error};
        r.v->claim_button()->click();
        EXPECT_EQ(r.market.count("claim_world_boss wb-7"), 1u);
        EXPECT_EQ(r.v->claim_status()->text(), "Loading…");
        r.market.deliver();
        EXPECT_EQ(r.v->claim_status()->text(), row.status);
        // isHidden reports the button's own flag, whatever its parents do.
        EXPECT_EQ(!r.v->claim_button()->isHidden(), row.shown_after);
        EXPECT_EQ(r.v->claim_button()->isEnabled(), row.shown_after);
        // Outcomes are kept on the shelf under kind and id joined by a colon, so those of one boss
        // can't be taken for another's.
        const auto& known = r.shelf->_claimed_reward_status;
        const auto it = known.find("world_boss:wb-7");
        EXPECT_EQ(it == known.end() ? std::string() : it->second, row.remembered);
        // The first character is the closing zero when the text is empty, so this holds only for
        // rows with a remembered outcome.
        if (*row.remembered) {
            // The next poll draws the same boss without the button, with the outcome.
            r.v->apply_world_boss_response(r.boss(Json::array(), nullptr, true, 500), "");
            EXPECT_TRUE(r.v->claim_button()->isHidden());
            EXPECT_EQ(r.v->claim_status()->text(), row.status);
        }
    }
    // Who sees the button: defeated with own damage only.
    BossRig r;
    // A defeated boss without own damage, then own damage on a boss still standing: each lacks one
    // of the two conditions.
    r.show(r.boss(Json::array(), nullptr, true, 0));
    EXPECT_TRUE(r.v->claim_button()->isHidden());
    r.v->apply_world_boss_response(r.boss(Json::array(), nullptr, false, 500), "");
    EXPECT_TRUE(r.v->claim_button()->isHidden());
    // A claim's answer is remembered under the boss clicked, not the one shown by then.
    r.v->apply_world_boss_response(r.boss(Json::array(), nullptr, true, 500), "");
    r.market.world_boss_claim = {201, Json{{"item", {{"bound", true}}}}, ""};
    r.v->claim_button()->click();
    // The next boss takes the screen while the claim for wb-7 is still waiting for its answer.
    Json next = r.boss(Json::array(), nullptr, true, 500);
    next["id"] = "wb-8";
    r.v->apply_world_boss_response(next, "");
    EXPECT_FALSE(r.v->claim_button()->isEnabled());  // a claim of this kind waits
    r.market.deliver();
    EXPECT_EQ(r.shelf->_claimed_reward_status.count("world_boss:wb-7"), 1u);
    EXPECT_EQ(r.shelf->_claimed_reward_status.count("world_boss:wb-8"), 0u);
    // wb-8 has no outcome of its own, so its button comes back once the waiting claim is answered.
    EXPECT_FALSE(r.v->claim_button()->isHidden());
    EXPECT_TRUE(r.v->claim_button()->isEnabled());
    // A refused claim: the queue text, the button back.
    r.market.refuse = true;
    // A refusal shows at once: no request was taken, so there is no answer to deliver.
    r.v->claim_button()->click();
    EXPECT_EQ(r.v->claim_status()->text(), "Market queue is full. Try again shortly.");
    EXPECT_TRUE(r.v->claim_button()->isEnabled());
}

TEST(WorldBoss, OlderRewardsLeaveOutTheShownBoss) {
    BossRig r;
    r.show(r.boss());
    // wb-7 is the boss on show and has its own claim button, so the shelf lists only wb-3 from the
    // two world bosses.
    r.market.lists[6] = Json::array({Json{{"kind", "world_boss"}, {"id", "wb-7"}}, Json{{"kind", "world_boss"}, {"id", "wb-3"}},
                                     Json{{"kind", "season"}, {"id", "2"}}});
    Q_EMIT r.market.data_changed();
    auto buttons = r.shelf->older_buttons("world_boss");
    ASSERT_EQ(buttons.size(), 1u);
    // In the object name the dash of the id becomes an underscore; the label keeps the id as it
    // came.
    EXPECT_EQ(buttons[0]->objectName(), "Older_world_boss_wb_3");
    EXPECT_EQ(static_cast<QPushButton*>(buttons[0])->text(), "Claim world boss wb-3");
    // An older world-boss claim: both boxes wait; its answer ends it.
    r.market.world_boss_claim = {409, Json::object(), "World boss reward already claimed"};
    static_cast<QPushButton*>(buttons[0])->click();
    EXPECT_EQ(r.shelf->_older_claim(), "world_boss:wb-3");
    // One older claim locks the buttons of both kinds until its answer arrives.
    for (const char* kind : {"season", "world_boss"})
        for (QWidget* b : r.shelf->older_buttons(kind)) EXPECT_FALSE(b->isEnabled()) << kind;
    r.market.deliver();
    EXPECT_EQ(r.shelf->_older_claim(), "");
    // The outcome of an older claim appears in the same status line as that of the shown boss.
    EXPECT_EQ(r.v->claim_status()->text(), "Already claimed");
    // The list of older rewards is left untouched, so going offline alone must hide both boxes.
    r.market.set_online(false);
    EXPECT_TRUE(r.shelf->older_box("world_boss")->isHidden());
    EXPECT_TRUE(r.shelf->older_box("season")->isHidden());
}

}  // namespace
}  // namespace market_test
