// The "Clan boss" tab: error keys, the checks on a clan body, founding and
// joining with their input rules, members and the boss drawn leniently, the
// two-click leave disarmed by every drawn body, the weekly claim, the polls.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "market_support.h"

namespace market_test {
namespace {

using qv::ui::ClanBossView;
using qv::ui::MarketWindow;
using qv::ui::MarketWindowProbe;
using Json = nlohmann::json;

// Opens and shows the window at once and keeps the window and its clan view as plain pointers;
// ~Rig deletes the window. The market is set online before the opening, so the window starts in
// that state and needs no online_changed().
struct ClanRig : Rig {
    MarketWindow* w = nullptr;
    ClanBossView* v = nullptr;
    explicit ClanRig(bool online = true) {
        market.online = online;
        w = open();
        w->show();
        v = MarketWindowProbe{w}.clan_boss();
    }
    Json clan(Json members = Json::array({Json{{"name", "Kenji"}, {"me", true}}}), Json boss = Json::object()) const {
        // A valid body that the tests then spoil one field at a time. The end lies 90,061 seconds
        // ahead: 86,400 + 3,600 + 60 + 1, which is drawn as "1 d 01:01:01".
        Json b{{"hp_max", 1000}, {"hp_left", 400}, {"my_damage", 25}, {"defeated", false},
               {"ends_at", market.now_ms + 90'061'000}};
        // Each entry of `boss` replaces or adds a field, and the text "<drop>" removes it, so a
        // test can tell a missing value from a wrong one. The loop's v hides the rig's view
        // pointer here.
        for (auto& [k, v] : boss.items()) {
            if (v.is_string() && v == "<drop>") b.erase(k);
            else b[k] = v;
        }
        return {{"enabled", true},
                {"clan", {{"name", "Kitsune"}, {"code", "ABCD2345"}, {"members", std::move(members)}}},
                {"boss", b},
                {"max_members", 20},
                {"claimable", Json::array()},
                {"can_switch", true}};
    }
    // The null is a valid answer meaning no clan; a list in the same place is rejected (see
    // BodyChecks).
    Json no_clan() const { return {{"enabled", true}, {"clan", nullptr}}; }
    void show(Json body) {
        // The body has to be set before deliver(), which reads it. deliver() also answers whatever
        // else the window has queued by then, so tests that count requests clear the list after
        // show().
        market.clan_body = std::move(body);
        w->_select("Clan boss");
        market.deliver();
    }
};

TEST(ClanBoss, ErrorTexts) {
    for (const auto& [key, text] : ClanBossView::CLAN_ERRORS) EXPECT_STREQ(ClanBossView::error_text(key), text) << key;
    // This key is a whole sentence, matched like the short ones.
    EXPECT_STREQ(ClanBossView::error_text("Rate limit exceeded"), "Too many attempts. Try again later.");
    EXPECT_STREQ(ClanBossView::error_text("clan_failed"), "Clan request failed");
    EXPECT_STREQ(ClanBossView::error_text(""), "Clan request failed");
    // Keys are matched with their case, so the upper-case form gets the general text, as an
    // unknown or empty key does.
    EXPECT_STREQ(ClanBossView::error_text("NAME_INVALID"), "Clan request failed");
    // Fractions are cut off, a text is no number even if it holds digits, and huge values stop at
    // 10^18. The cap matters because 1e300 does not fit an int64_t, and a direct conversion would
    // be undefined.
    EXPECT_EQ(ClanBossView::_clan_number(Json(12.7)), 12);
    EXPECT_EQ(ClanBossView::_clan_number(Json("12")), -1);
    EXPECT_EQ(ClanBossView::_clan_number(Json(1e300)), 1'000'000'000'000'000'000LL);
}

TEST(ClanBoss, BodyChecks) {
    ClanRig r;
    struct Row {
        const char* label;
        Json body;
        const char* state;
    };
    // The broken bodies start from the valid one and lose or change a single field, so a failing
    // row points to a single check.
    Json no_boss = r.clan();
    no_boss.erase("boss");
    Json code_number = r.clan();
    code_number["clan"]["code"] = 7;
    const std::vector<Row> rows = {
        {"a clan", r.clan(), "data"},
        {"no clan", r.no_clan(), "data"},
        {"disabled", Json{{"enabled", false}}, "disabled"},
        {"no enabled", Json{{"clan", nullptr}}, "offline"},
        {"clan a list", Json{{"enabled", true}, {"clan", Json::array()}}, "offline"},
        {"no boss", no_boss, "offline"},
        {"code a number", code_number, "offline"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // All rows go to the same view, so each one also has to replace the state the row before
        // it left. Here the last good body is followed by ones that must hide the data again.
        r.v->apply_clan_response(row.body, "");
        EXPECT_EQ(r.v->state(), row.state);
        // isVisibleTo() asks only about the widgets between the area and the view, so the result
        // does not depend on which tab is chosen.
        EXPECT_EQ(r.v->data_area()->isVisibleTo(r.v), std::string(row.state) == "data");
    }
    r.v->apply_clan_response(Json{{"enabled", false}}, "");
    EXPECT_EQ(r.v->state_line()->text(), "Clan boss is not active");
    // The body is valid here, but the error wins over it.
    r.v->apply_clan_response(r.clan(), "not_connected");
    EXPECT_EQ(r.v->state_line()->text(), "Clan needs a connection");
}

TEST(ClanBoss, FoundingAndJoining) {
    ClanRig r;
    r.show(r.no_clan());
    ASSERT_EQ(r.v->state(), "data");
    EXPECT_FALSE(r.v->join_box()->isHidden());
    EXPECT_TRUE(r.v->info_box()->isHidden());
    r.market.requests.clear();
    // Without its blanks the name has two letters, one short of the minimum, so nothing may be
    // sent.
    r.v->name_field()->setText(" ab ");
    r.v->found_button()->click();
    EXPECT_EQ(r.v->status_line()->text(), "Clan name: 3–16 letters, digits, - or _");
    EXPECT_EQ(r.market.count("create_clan"), 0u);
    // Seven characters, one too few.
    r.v->code_field()->setText("abcd234");
    r.v->join_button()->click();
    EXPECT_EQ(r.v->status_line()->text(), "The invite code has 8 characters");
    EXPECT_EQ(r.market.count("join_clan"), 0u);
    // Eight characters in lower case: the code is sent in upper case, and Return in the field
    // joins just as the button does.
    r.v->code_field()->setText("abcd2345");
    Q_EMIT r.v->code_field()->returnPressed();
    EXPECT_EQ(r.market.count("join_clan ABCD2345"), 1u);
    // A refusal with a key: its text, nothing else changes.
    r.market.clan_reply = {409, Json{{"error", "clan_full"}}, "clan_full"};
    r.market.deliver();
    EXPECT_EQ(r.v->status_line()->text(), "This clan is full");
    EXPECT_FALSE(r.v->join_box()->isHidden());
    // Founding with a name between blanks: sent without them; the info box takes over.
    r.market.clan_reply = {201, r.clan(), ""};
    // clan_body still holds the answer without a clan, so the info box below can come only from
    // the body of the reply itself.
    r.v->name_field()->setText(" Kit ");
    r.v->found_button()->click();
    EXPECT_EQ(r.market.count("create_clan Kit"), 1u);
    EXPECT_EQ(r.v->status_line()->text(), "Loading…");
    r.market.deliver();
    EXPECT_EQ(r.v->status_line()->text(), "Clan founded. Share the invite code with friends.");
    EXPECT_TRUE(r.v->join_box()->isHidden());
    EXPECT_FALSE(r.v->info_box()->isHidden());
    EXPECT_EQ(r.v->invite()->text(), "Invite code: ABCD2345");
    EXPECT_TRUE(r.v->name_field()->text().isEmpty());
    EXPECT_TRUE(r.v->code_field()->text().isEmpty());
    // Refused by the client: "Clan needs a connection" on the status line.
    r.market.refuse = true;
    // The first click arms and the second sends. The refusal arrives during that second click, so
    // no deliver() is needed before the status line is checked.
    r.v->leave_button()->click();
    r.v->leave_button()->click();
    EXPECT_EQ(r.v->status_line()->text(), "Clan needs a connection");
}

TEST(ClanBoss, MembersAndTheBoss) {
    ClanRig r;
    // Ryo has no "me" and is drawn as somebody else. The entry whose name is a number is neither
    // drawn nor counted, which leaves three members.
    const Json three = Json::array({Json{{"name", "Kenji"}, {"me", true}}, Json{{"name", "Aiko"}, {"me", false}},
                                    Json{{"name", "Ryo"}}, Json{{"name", 5}}});
    Json body = r.clan(three);
    // Without a maximum the number of members stands in for it, hence 3/3 below.
    body.erase("max_members");
    r.show(body);
    EXPECT_EQ(r.v->title()->text(), "Kitsune");
    EXPECT_EQ(r.v->members()->text(), "Members 3/3: Kenji (you) · Aiko · Ryo");
    EXPECT_EQ(r.v->hp_text()->text(), "HP: 400 / 1000");
    // 400 of 1000 is 0.4 of the bar, and 0.4 of a scale of 1,000,000 is 400,000.
    EXPECT_EQ(r.v->hp_bar()->value(), 400'000);
    EXPECT_EQ(r.v->damage_line()->text(), "Own contribution: 25 damage");
    EXPECT_EQ(r.v->time_line()->text(), "Time left: 1 d 01:01:01");
    // Lenient boss values: hp_left above hp_max a full bar, hp_max missing counts 1.
    r.v->apply_clan_response(r.clan(three, {{"hp_left", 5000}}), "");
    EXPECT_EQ(r.v->hp_bar()->value(), ClanBossView::BAR_SCALE);
    // The text shows the capped value as well, not the 5000 that was sent.
    EXPECT_EQ(r.v->hp_text()->text(), "HP: 1000 / 1000");
    // A defeated boss shows its own text in place of the numbers, and missing damage reads as no
    // contribution.
    r.v->apply_clan_response(r.clan(three, {{"hp_max", "<drop>"}, {"my_damage", "<drop>"}, {"defeated", true}}), "");
    EXPECT_EQ(r.v->hp_text()->text(), "Clan boss defeated");
    EXPECT_EQ(r.v->damage_line()->text(), "Own contribution: No contribution yet");
    // 60 members: 50 names drawn, the count exact.
    Json sixty = Json::array();
    for (int i = 0; i < 60; ++i) sixty.push_back(Json{{"name", QStringLiteral("M%1").arg(i).toStdString()}});
    // The body still says max_members 20. The drawn maximum is raised to the number of members, so
    // the line reads 60/60 and not 60/20.
    r.v->apply_clan_response(r.clan(sixty), "");
    const QString text = r.v->members()->text();
    EXPECT_TRUE(text.startsWith("Members 60/60: M0 · ")) << text.toStdString();
    // M0 to M49 are the fifty names drawn; the ellipsis stands for the other ten.
    EXPECT_TRUE(text.contains("M49 · …"));
    EXPECT_FALSE(text.contains("M50"));
}

TEST(ClanBoss, LeavingTakesTwoClicksAndABodyDisarms) {
    ClanRig r;
    r.show(r.clan());
    r.market.requests.clear();
    r.v->leave_button()->click();
    EXPECT_EQ(r.v->leave_button()->text(), "Click again to leave");
    EXPECT_EQ(r.market.count("leave_clan"), 0u);
    // A poll answer in between disarms.
    r.v->apply_clan_response(r.clan(), "");
    EXPECT_EQ(r.v->leave_button()->text(), "Leave clan");
    EXPECT_FALSE(r.v->leave_armed());
    // After the disarming this counts as a first click again, so only the next one sends the
    // request. The single leave_clan counted below shows that.
    r.v->leave_button()->click();
    r.market.clan_reply = {200, r.no_clan(), ""};
    r.v->leave_button()->click();
    EXPECT_EQ(r.market.count("leave_clan"), 1u);
    r.market.deliver();
    EXPECT_EQ(r.v->status_line()->text(), "You left the clan.");
    EXPECT_FALSE(r.v->join_box()->isHidden());

    // The switch used up: disabled with its tooltip; a missing flag allows it.
    Json locked = r.clan();
    // The answer about switching comes with each clan body, so the next body can lock or release
    // the button.
    locked["can_switch"] = false;
    r.v->apply_clan_response(locked, "");
    EXPECT_FALSE(r.v->leave_button()->isEnabled());
    EXPECT_EQ(r.v->leave_button()->toolTip(), "Only one clan switch per week");
    locked.erase("can_switch");
    r.v->apply_clan_response(locked, "");
    EXPECT_TRUE(r.v->leave_button()->isEnabled());
    EXPECT_TRUE(r.v->leave_button()->toolTip().isEmpty());
}

TEST(ClanBoss, TheWeeklyClaim) {
    ClanRig r;
    Json two = r.clan();
    // The claim takes the first week in the list; the second stays for a later claim.
    two["claimable"] = Json::array({"2026-W27", "2026-W28"});
    r.show(two);
    ASSERT_FALSE(r.v->claim_button()->isHidden());
    EXPECT_EQ(r.v->claim_week(), "2026-W27");
    // This reply holds the item and no clan, so the view has to ask for the clan again to learn
    // which weeks are left.
    r.market.clan_reply = {201, Json{{"item", {{"type", "cosmetic"}, {"bound", true}}}}, ""};
    Json one = r.clan();
    one["claimable"] = Json::array({"2026-W28"});
    // Set before the claim is sent, so the clan request that follows the claim finds only the
    // second week.
    r.market.clan_body = one;
    r.market.requests.clear();
    r.v->claim_button()->click();
    EXPECT_EQ(r.market.count("claim_clan_boss 2026-W27"), 1u);
    // Disabled until the answer is in, so a second click cannot send the same claim twice.
    EXPECT_FALSE(r.v->claim_button()->isEnabled());
    r.market.deliver();  // the claim's answer, which asks the clan again
    EXPECT_EQ(r.v->status_line()->text(), "Claimed (bound, cosmetic)");
    EXPECT_EQ(r.market.count("request_clan"), 1u);
    // The clan request was made while the first deliver() ran, so it is still waiting in the queue
    // and needs this second call.
    r.market.deliver();
    EXPECT_EQ(r.v->claim_week(), "2026-W28");
    EXPECT_FALSE(r.v->claim_button()->isHidden());
    EXPECT_TRUE(r.v->claim_button()->isEnabled());
    // Already claimed: its text, the button hidden.
    r.market.clan_reply = {409, Json::object(), "Clan boss reward already claimed"};
    // The body is empty this time, so the text can come only from the error. One deliver() is
    // enough to hide the button, before any new clan body has been drawn.
    r.v->claim_button()->click();
    r.market.deliver();
    EXPECT_EQ(r.v->status_line()->text(), "Already claimed");
    EXPECT_TRUE(r.v->claim_button()->isHidden());
}

TEST(ClanBoss, PollsEveryThirtyTicksWithOrWithoutAClan) {
    ClanRig r;
    r.show(r.no_clan());
    r.market.requests.clear();
    // One tick short of the interval. The clock stands still throughout, so the poll depends on
    // the number of ticks and not on the time passed in.
    for (int i = 0; i < ClanBossView::POLL_TICKS - 1; ++i) r.v->_tick_clan(r.market.now_ms);
    EXPECT_EQ(r.market.count("request_clan"), 0u);
    r.v->_tick_clan(r.market.now_ms);
    EXPECT_EQ(r.market.count("request_clan"), 1u);
    // The poll is not answered yet, and the view keeps its data instead of going back to a loading
    // state.
    EXPECT_EQ(r.v->state(), "data");
    r.market.deliver();
    // Ten ticks into the interval the tab is left. After one more tick on the other tab the count
    // is 0, so the old ticks do not shorten the next interval.
    for (int i = 0; i < 10; ++i) r.v->_tick_clan(r.market.now_ms);
    r.w->_select("Season");
    r.v->_tick_clan(r.market.now_ms);
    EXPECT_EQ(r.v->poll_count(), 0);
    // Choosing the tab again keeps the drawn data until the answer.
    r.w->_select("Clan boss");
    // Nothing is delivered after the switch, so this is the data drawn before the tab was left.
    EXPECT_EQ(r.v->state(), "data");
}

}  // namespace
}  // namespace market_test
