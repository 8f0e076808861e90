// The "Season" tab: the checks on a season body, the own row, the claim
// button and its answers, the countdown with its one reload, the older
// rewards and the trophy line, and claims judged by the season clicked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "market_support.h"
#include "ui/market/board_text.h"

namespace market_test {
namespace {

using qv::ui::MarketWindow;
using qv::ui::MarketWindowProbe;
using qv::ui::RewardShelf;
using qv::ui::SeasonView;
using Json = nlohmann::json;

// Opens the market window and keeps pointers to its season view and reward shelf. The pointers are
// borrowed from the window; the rig does not own them.
struct SeasonRig : Rig {
    MarketWindow* w = nullptr;
    SeasonView* v = nullptr;
    RewardShelf* shelf = nullptr;
    explicit SeasonRig(bool online = true) {
        // The online flag and the league names are set before open(), so the window is built with
        // them already in place.
        market.online = online;
        sim.league_names = {"Wood League", "Iron League"};
        w = open();
        v = MarketWindowProbe{w}.season();
        shelf = MarketWindowProbe{w}.rewards();
    }
    // Builds a well-formed season body. The end is relative to the market's clock, so a negative
    // ends_in_ms gives a season that is already over. `me` is the player's own rank, and null
    // means there is none.
    Json season(int64_t id, int64_t ends_in_ms, Json entries = Json::array(), Json me = nullptr,
                const char* board = "progress") const {
        return {{"enabled", true}, {"id", id},           {"starts_at", 1'000},
                {"ends_at", market.now_ms + ends_in_ms},  {"board", board},
                {"entries", std::move(entries)},          {"me", std::move(me)}};
    }
    // The body is put in place before the tab is selected, because selecting sends the request;
    // deliver() then hands over the answer. On return the view has left its loading state.
    void show(Json body) {
        market.season_body = std::move(body);
        w->_select("Season");
        market.deliver();
    }
    // Needs no deliver(): the signal alone makes the shelf rebuild its buttons from the new list.
    void open_rewards(Json list) {
        market.lists[6] = std::move(list);
        Q_EMIT market.data_changed();
    }
    // Runs posted calls, which is where the countdown's reload waits.
    void settle() { QCoreApplication::processEvents(); }
};

// The item a granted claim returns. The claim test alters its season number and its bound flag,
// the two fields that decide whether the grant is accepted.
Json crest(int64_t season_id) {
    return {{"item",
             {{"id", "it-1"}, {"defKey", "season_crest"}, {"type", "cosmetic"}, {"bound", true}, {"seasonId", season_id}}}};
}

TEST(Season, BodyChecks) {
    SeasonRig r;
    const Json good = r.season(3, 60'000, Json::array({Json{{"rank", 1}, {"name", "A"}, {"honor", 1}, {"league", 0}, {"stage", 2}}}));
    struct Row {
        const char* label;
        Json body;
        const char* state;
    };
    // Copies the good body and changes a single key, so a row can fail for one reason only.
    // "<drop>" erases the key, which differs from setting it to null: a null `me` is valid, a
    // missing one is not.
    auto with = [&](const char* key, Json value) {
        Json b = good;
        if (value.is_string() && value == "<drop>") b.erase(key);
        else b[key] = std::move(value);
        return b;
    };
    // The end 1'000 equals the start, so a season of no length is refused too. A rank of 0 is
    // refused because ranks count from 1, and the number 1 does not pass for a true flag.
    const std::vector<Row> rows = {
        {"good", good, "list"},
        {"disabled marker", Json{{"enabled", false}}, "disabled"},
        {"enabled not a flag", with("enabled", 1), "offline"},
        {"id text", with("id", "3"), "offline"},
        {"negative id", with("id", -1), "offline"},
        {"no starts_at", with("starts_at", "<drop>"), "offline"},
        {"negative start", with("starts_at", -5), "offline"},
        {"ends before it starts", with("ends_at", 1'000), "offline"},
        {"other board", with("board", "boss"), "offline"},
        {"entries not a list", with("entries", Json::object()), "offline"},
        {"no me", with("me", "<drop>"), "offline"},
        {"me zero", with("me", 0), "offline"},
        {"me text", with("me", "2"), "offline"},
        {"not a record", Json::array(), "offline"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // One view takes all the rows in turn, so a refused body must also clear what an earlier
        // one left. After "good", the disabled marker has to reset the season id to -1 and the end
        // to 0.
        r.v->apply_season_response("progress", row.body, "");
        EXPECT_EQ(r.v->state(), row.state);
        const bool data = std::string(row.state) == "list";
        EXPECT_EQ(r.v->data_area()->isHidden(), !data);
        if (!data) {
            EXPECT_EQ(r.v->season_id(), -1);
            EXPECT_EQ(r.v->ends_at(), 0);
        }
    }
    r.v->apply_season_response("progress", Json{{"enabled", false}}, "");
    EXPECT_EQ(r.v->state_line()->text(), "Seasons are not active");
    // The body is a good one, so this shows that an error text wins over whatever came with it.
    r.v->apply_season_response("progress", good, "not_connected");
    EXPECT_EQ(r.v->state_line()->text(), "Not connected");
    // An answer for the other board is not drawn.
    r.v->apply_season_response("boss", Json{{"enabled", false}}, "");
    // The state is still the one left by the error above; had the boss answer been drawn, it would
    // read "disabled".
    EXPECT_EQ(r.v->state(), "offline");
}

TEST(Season, RowsAndTheOwnRow) {
    SeasonRig r;
    // `me` 3 without entries: one marked row.
    r.show(r.season(5, 60'000, Json::array(), 3));
    ASSERT_EQ(r.v->state(), "list");
    QTableWidget* t = r.v->table();
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->item(0, 0)->text(), "3");
    EXPECT_EQ(t->item(0, 1)->text(), "You");
    EXPECT_EQ(t->item(0, 1)->background().color(), qv::ui::board_text::OWN_ROW_BACKGROUND);
    EXPECT_EQ(r.v->title()->text(), "Season 5");

    // A negative honor, league or stage drops the entry, which leaves A, Far and Twin of the six.
    // Far and Twin share rank 5 to test how the own row is picked.
    const Json entries = Json::array({
        Json{{"rank", 1}, {"name", "A"}, {"honor", 4}, {"league", 0}, {"stage", 2}},
        Json{{"rank", 2}, {"name", "NegHonor"}, {"honor", -1}, {"league", 0}, {"stage", 2}},
        Json{{"rank", 3}, {"name", "NegLeague"}, {"honor", 1}, {"league", -1}, {"stage", 2}},
        Json{{"rank", 4}, {"name", "NegStage"}, {"honor", 1}, {"league", 0}, {"stage", -2}},
        Json{{"rank", 5}, {"name", "Far"}, {"honor", 1}, {"league", 9}, {"stage", 7}},
        Json{{"rank", 5}, {"name", "Twin"}, {"honor", 1}, {"league", 1}, {"stage", 7}},
    });
    r.v->apply_season_response("progress", r.season(5, 60'000, entries, 5), "");
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->item(0, 3)->text(), "Wood League");
    EXPECT_EQ(t->item(1, 3)->text(), "Iron League");  // past the last league: the last
    // Both remaining rows have the own rank 5, but only the first is marked, so the player never
    // appears twice.
    EXPECT_EQ(t->item(1, 1)->background().color(), qv::ui::board_text::OWN_ROW_BACKGROUND);
    EXPECT_NE(t->item(2, 1)->background().color(), qv::ui::board_text::OWN_ROW_BACKGROUND);
    // All skipped and no own rank: the empty text inside the data area.
    r.v->apply_season_response("progress", r.season(5, 60'000, Json::array({entries[1]}), nullptr), "");
    // The only entry was dropped for its negative honor. "empty" is a valid answer, so unlike
    // "offline" and "disabled" it keeps the data area visible.
    EXPECT_EQ(r.v->state(), "empty");
    EXPECT_FALSE(r.v->data_area()->isHidden());
    EXPECT_EQ(r.v->state_line()->text(), "No verified results yet");

    // The boss board.
    r.market.season_body = r.season(5, 60'000, Json::array({Json{{"rank", 1}, {"name", "Q"}, {"best_boss_ms", 61'234}}}),
                                    nullptr, "boss");
    r.v->boss_button()->click();
    // Changing the board hides the old rows at once, so progress results are never shown under the
    // boss board while the answer is on its way.
    EXPECT_EQ(r.v->state(), "loading");
    EXPECT_TRUE(r.v->data_area()->isHidden());
    r.market.deliver();
    ASSERT_EQ(t->columnCount(), 3);
    // 61'234 ms is one minute, one second and 234 ms.
    EXPECT_EQ(t->item(0, 2)->text(), "01:01.234");
    EXPECT_EQ(r.market.count("request_season boss -1"), 1u);
}

TEST(Season, CountdownAndTheOneReload) {
    // 90'061 seconds are 86'400 + 3'600 + 60 + 1: a day, an hour, a minute and a second.
    EXPECT_EQ(SeasonView::time_left_text(90'061), "Time left: 1 d 01:01:01");
    // The remaining 400 ms round up to a full second, so 0 appears only once the end is reached.
    // Past the end the result stays 0 and does not turn negative.
    EXPECT_EQ(SeasonView::seconds_left(1'400, 1'000), 1);
    EXPECT_EQ(SeasonView::seconds_left(1'000, 1'000), 0);
    EXPECT_EQ(SeasonView::seconds_left(1'000, 5'000), 0);
    EXPECT_EQ(SeasonView::time_left_text(-4), "Time left: 0 d 00:00:00");

    SeasonRig r;
    r.show(r.season(5, 90'061'000, Json::array(), 2));
    EXPECT_EQ(r.v->time_line()->text(), "Time left: 1 d 01:01:01");
    // With 400 ms left the line shows one second and the reload is not due yet.
    r.v->_refresh_season_time(r.market.now_ms + 90'061'000 - 400);
    EXPECT_EQ(r.v->time_line()->text(), "Time left: 0 d 00:00:01");
    r.market.requests.clear();
    r.v->_refresh_season_time(r.market.now_ms + 90'061'000);
    // The view remembers the end time it reloaded for. That value is what limits the reload to one
    // per season end.
    EXPECT_EQ(r.v->reloaded_for(), r.v->ends_at());
    // The reload is posted after the tick and keeps the season shown.
    EXPECT_EQ(r.market.count("request_season"), 0u);
    r.settle();
    EXPECT_EQ(r.market.count("request_season progress -1"), 1u);
    // Unlike a change of board, this reload does not pass through "loading", so the table stays
    // visible.
    EXPECT_EQ(r.v->state(), "list");
    // A second later the end time is still the remembered one, so the tick asks for nothing.
    r.v->_refresh_season_time(r.market.now_ms + 90'062'000);
    r.settle();
    EXPECT_EQ(r.market.count("request_season"), 1u);

    // An answer whose season ended a second ago: one reload; the same end again: none.
    r.market.requests.clear();
    // Drops the undelivered answer of the reload above, so that deliver() further down hands over
    // only the answer for season 6.
    r.market.later.clear();
    const Json ended = r.season(6, -1'000, Json::array(), 2);
    r.market.season_body = ended;
    // No tick is needed here: applying an answer that is already over starts the reload by itself.
    r.v->apply_season_response("progress", ended, "");
    EXPECT_EQ(r.v->state(), "list");
    r.settle();
    EXPECT_EQ(r.market.count("request_season"), 1u);
    // If the same end counted as new, a server that keeps sending the ended season would be asked
    // again without end.
    r.market.deliver();  // the same end time again
    r.settle();
    r.v->_refresh_season_time();
    r.settle();
    EXPECT_EQ(r.market.count("request_season"), 1u);
    EXPECT_EQ(r.v->state(), "list");

    // A refused reload ends in "Not connected" (it was sent as a poll).
    r.market.refuse = true;
    // The end differs from the one remembered, so one more reload is allowed, and this one meets
    // the refusal.
    const Json later_end = r.season(7, -500, Json::array(), 2);
    r.v->apply_season_response("progress", later_end, "");
    r.settle();
    EXPECT_EQ(r.v->state(), "offline");
    EXPECT_EQ(r.v->state_line()->text(), "Not connected");
}

TEST(Season, ClaimingTheLastSeason) {
    struct Row {
        const char* label;
        int code;
        Json body;
        std::string error;
        const char* status;
        bool button_shown;
        bool button_enabled;
        const char* remembered;  // "" none
    };
    // The status code alone does not decide. A 201 counts only if the item names season 11 and its
    // bound flag is a real true, not the text "true"; the three 409 rows differ by their error
    // text. Only a granted or already claimed reward is remembered. "not_top" hides the button but
    // leaves no record.
    const std::vector<Row> rows = {
        {"granted", 201, crest(11), "", "Claimed (bound, cosmetic)", false, false, "Claimed (bound, cosmetic)"},
        {"granted for another season", 201, crest(10), "", "Reward unavailable", true, true, ""},
        {"granted but not bound", 201, [] { Json c = crest(11); c["item"]["bound"] = "true"; return c; }(), "",
         "Reward unavailable", true, true, ""},
        {"already", 409, Json::object(), "Season reward already claimed", "Already claimed", false, false, "Already claimed"},
        {"not ended", 409, Json::object(), "Season has not ended", "Season has not ended", true, true, ""},
        {"disabled", 409, Json::object(), "Seasons are disabled", "Seasons are disabled", true, true, ""},
        {"not placed", 403, Json::object(), "not_top", "Not in the top places", false, false, ""},
        {"failed", 0, Json::object(), "not_connected", "Not connected", true, true, ""},
        {"other", 500, Json::object(), "boom", "Reward unavailable", true, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        SeasonRig r;
        // The button claims the season before the one shown, so showing 12 offers the claim of 11.
        r.show(r.season(12, 60'000, Json::array(), 2));
        ASSERT_FALSE(r.v->claim_button()->isHidden());
        ASSERT_TRUE(r.v->claim_button()->isEnabled());
        r.market.season_claim = {row.code, row.body, row.error};
        r.v->claim_button()->click();
        EXPECT_EQ(r.market.count("claim_season 11"), 1u);
        // Until the answer arrives the button is locked, so a second click cannot send the claim
        // twice.
        EXPECT_FALSE(r.v->claim_button()->isEnabled());
        EXPECT_EQ(r.v->claim_status()->text(), "Loading…");
        // Cleared so that the count of refresh_rewards below holds only what the answer itself
        // caused.
        r.market.requests.clear();
        r.market.deliver();
        EXPECT_EQ(r.v->claim_status()->text(), row.status);
        EXPECT_EQ(!r.v->claim_button()->isHidden(), row.button_shown);
        EXPECT_EQ(r.v->claim_button()->isEnabled(), row.button_enabled);
        const auto& known = r.shelf->_claimed_reward_status;
        const auto it = known.find("season:11");
        EXPECT_EQ(it == known.end() ? std::string() : it->second, row.remembered);
        // The dereference reads the first character, which is zero for an empty text. So one
        // refresh is expected exactly when an outcome is remembered.
        EXPECT_EQ(r.market.count("refresh_rewards"), *row.remembered ? 1u : 0u);
    }
    {
        SCOPED_TRACE("season 0 offers no claim; a remembered outcome shows instead of the button");
        SeasonRig r;
        // Season 0 has no season before it that could be claimed.
        r.show(r.season(0, 60'000, Json::array(), 2));
        EXPECT_TRUE(r.v->claim_button()->isHidden());
        // The outcome is written straight into the shelf's map; applying the answer again makes
        // the view read it.
        r.shelf->_claimed_reward_status["season:11"] = "Claimed (bound, cosmetic)";
        r.v->apply_season_response("progress", r.season(12, 60'000, Json::array(), 2), "");
        EXPECT_TRUE(r.v->claim_button()->isHidden());
        EXPECT_EQ(r.v->claim_status()->text(), "Claimed (bound, cosmetic)");
    }
    {
        SCOPED_TRACE("a refused claim: the queue text, the button back");
        SeasonRig r;
        r.show(r.season(12, 60'000, Json::array(), 2));
        r.market.refuse = true;
        // The refusal comes back within the click, so no deliver() follows. The waiting mark must
        // be lifted too, or the button would stay locked with no answer to release it.
        r.v->claim_button()->click();
        EXPECT_EQ(r.v->claim_status()->text(), "Market queue is full. Try again shortly.");
        EXPECT_TRUE(r.v->claim_button()->isEnabled());
        EXPECT_FALSE(r.shelf->waiting("season"));
    }
}

TEST(Season, AClaimIsJudgedByTheSeasonClicked) {
    SeasonRig r;
    r.show(r.season(12, 60'000, Json::array(), 2));
    r.market.season_claim = {201, crest(11), ""};
    // The season is fixed at the click as 11, whatever the view shows by the time the answer
    // comes.
    r.v->claim_button()->click();
    // The tab is chosen again and a new season is shown before the answer.
    r.market.season_body = r.season(13, 60'000, Json::array(), 2);
    r.w->_select("Season");
    EXPECT_EQ(r.v->state(), "loading");
    r.market.deliver();  // the claim's answer, then the new season
    EXPECT_EQ(r.v->season_id(), 13);
    // Judged by the season on screen, the claim would have been for 12, and the crest of season 11
    // would have been turned down as "Reward unavailable".
    EXPECT_EQ(r.shelf->_claimed_reward_status.at("season:11"), "Claimed (bound, cosmetic)");
    EXPECT_EQ(r.shelf->_claimed_reward_status.count("season:12"), 0u);
    // Season 13 serves the claim of season 12, still open.
    EXPECT_FALSE(r.v->claim_button()->isHidden());
    EXPECT_TRUE(r.v->claim_button()->isEnabled());
}

TEST(Season, OlderRewardsAndTrophies) {
    SeasonRig r;
    r.show(r.season(12, 60'000, Json::array(), 2));
    r.open_rewards(Json::array({
        Json{{"kind", "season"}, {"id", "11"}},  // served by "Claim last season"
        Json{{"kind", "season"}, {"id", "7"}},
        Json{{"kind", "season"}, {"id", "x7"}},
        Json{{"kind", "world_boss"}, {"id", "wb-3"}},
        Json{{"kind", "season"}, {"id", ""}},
    }));
    auto buttons = r.shelf->older_buttons("season");
    // Only "7" gets a button: "x7" and the empty id are not season numbers, and the world boss
    // entry is of another kind.
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->objectName(), "Older_season_7");
    EXPECT_EQ(static_cast<QPushButton*>(buttons[0])->text(), "Claim season 7");
    EXPECT_FALSE(r.shelf->older_box("season")->isHidden());

    // While the main claim waits, the season's older button waits too.
    r.market.season_claim = {409, Json::object(), "Season reward already claimed"};
    r.v->claim_button()->click();
    // The buttons are asked for anew at each check, as a redraw may replace them; the pointers in
    // `buttons` are not used again.
    EXPECT_FALSE(r.shelf->older_buttons("season")[0]->isEnabled());
    // Calls the method directly, past the disabled button, to show that it also refuses by itself
    // while another claim is waiting.
    r.shelf->_claim_older("season", "7");
    EXPECT_EQ(r.market.count("claim_season 7"), 0u);
    r.market.deliver();
    EXPECT_EQ(r.v->claim_status()->text(), "Already claimed");
    ASSERT_TRUE(r.shelf->older_buttons("season")[0]->isEnabled());

    // An older claim: every older button waits, and so does the main one.
    r.market.season_claim = {201, crest(7), ""};
    static_cast<QPushButton*>(r.shelf->older_buttons("season")[0])->click();
    EXPECT_EQ(r.market.count("claim_season 7"), 1u);
    // Holds the kind and id of the older claim on its way, and is empty again once the answer has
    // been handled.
    EXPECT_EQ(r.shelf->_older_claim(), "season:7");
    for (QWidget* b : r.shelf->older_buttons("season")) EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(r.v->claim_button()->isEnabled());
    r.market.requests.clear();
    r.market.deliver();
    EXPECT_EQ(r.shelf->_older_claim(), "");
    EXPECT_EQ(r.v->claim_status()->text(), "Claimed (bound, cosmetic)");
    EXPECT_EQ(r.market.count("refresh_rewards"), 1u);
    // The open list is asked for again, because the claimed season's button goes only when a new
    // list no longer names it.
    EXPECT_EQ(r.market.count("request_open_rewards"), 1u);
    EXPECT_EQ(r.shelf->_claimed_reward_status.count("season:7"), 0u);  // the next open list decides

    // Trophies: counted by key, shown only online with a crest.
    r.market.lists[5] = Json::array({Json{{"itemKey", "season_crest"}}, Json{{"itemKey", "season_crest"}},
                                     Json{{"itemKey", "world_boss_victory_cosmetic"}}, Json{{"itemKey", "blade"}}, 5});
    Q_EMIT r.market.data_changed();
    QLabel* trophies = r.shelf->trophy_line("SeasonTrophies");
    ASSERT_NE(trophies, nullptr);
    EXPECT_FALSE(trophies->isHidden());
    EXPECT_EQ(trophies->text(), "Your trophies: season crest ×2 · world boss crest ×1");

    // Offline: trophies and both boxes hidden.
    r.market.set_online(false);
    EXPECT_TRUE(trophies->isHidden());
    EXPECT_TRUE(r.shelf->older_box("season")->isHidden());
}

TEST(Season, AnOversizedOpenListBuildsAtMostTwentyButtons) {
    SeasonRig r;
    // Showing season 40 puts 39 on the main button, so none of the ids 0 to 24 is left out for
    // being served there. All 25 qualify, and only the cap can reduce them.
    r.show(r.season(40, 60'000, Json::array(), 2));
    Json open = Json::array();
    for (int i = 0; i < 25; ++i) open.push_back(Json{{"kind", "season"}, {"id", QString::number(i).toStdString()}});
    r.open_rewards(open);
    EXPECT_EQ(r.shelf->older_buttons("season").size(), size_t(RewardShelf::MAX_OLDER_BUTTONS));
}

}  // namespace
}  // namespace market_test
