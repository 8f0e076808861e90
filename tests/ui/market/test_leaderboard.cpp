// The "Leaderboard" tab: the number texts, boards and sorts with stale
// answers, the checks on each entry, the own row, the profile and its
// stale answers, and the way back without a request.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <filesystem>
#include <limits>

#include "market_support.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/market/board_text.h"
#include "ui/market/elided_label.h"
#include "ui/market/market_text.h"

namespace market_test {
namespace {

using qv::ui::LeaderboardView;
using qv::ui::MarketWindow;
using qv::ui::MarketWindowProbe;
using Json = nlohmann::json;
namespace bt = qv::ui::board_text;

// Builds a valid progress-board record and then lets `extra` change it. A key in `extra` replaces
// or adds a field, and the value "<drop>" removes it, so `{{"honor", "<drop>"}}` gives a record
// with no honor at all, which is a different case from a null or wrong one.
Json entry(int64_t rank, std::string name, Json extra = Json::object()) {
    Json e{{"rank", rank}, {"name", name}, {"level", 12},   {"xp", 34567}, {"honor", 2},
           {"league", 1},  {"stage", 4},   {"kills", 999999}, {"playtime_s", 3725}};
    for (auto& [k, v] : extra.items()) {
        // The loop walks `extra` and erases from `e`, so the erase cannot upset the iteration.
        if (v.is_string() && v == "<drop>") e.erase(k);
        else e[k] = v;
    }
    return e;
}

// `me` is the player's own rank, or null for none. Without `sort` the key is left out altogether,
// and the view then takes the answer as one for "honor".
Json board(Json entries, Json me, const char* sort = nullptr) {
    Json b{{"entries", std::move(entries)}, {"me", std::move(me)}};
    if (sort) b["sort"] = sort;
    return b;
}

// Reads one column from top to bottom. A cell that holds no item gives "", so a missing item and
// an empty text look the same here.
std::vector<std::string> column(QTableWidget* t, int c) {
    std::vector<std::string> out;
    for (int r = 0; r < t->rowCount(); ++r) out.push_back(t->item(r, c) ? t->item(r, c)->text().toStdString() : "");
    return out;
}

// True only if each cell of the row has both the own-row background and the own-row text colour. A
// missing item counts as unmarked, so a half-painted row is not an own row.
bool own(QTableWidget* t, int r) {
    for (int c = 0; c < t->columnCount(); ++c) {
        const QTableWidgetItem* i = t->item(r, c);
        if (!i || i->background().color() != bt::OWN_ROW_BACKGROUND || i->foreground().color() != bt::OWN_ROW_TEXT)
            return false;
    }
    return true;
}

// Opens a window on the fake market and keeps its leaderboard view at hand. The online state and
// the league names are set before open(), so the window starts with them; "league 1" in the tests
// is therefore "Iron League".
struct BoardRig : Rig {
    MarketWindow* w = nullptr;
    LeaderboardView* v = nullptr;
    explicit BoardRig(bool online = true) {
        market.online = online;
        sim.league_names = {"Wood League", "Iron League", "Silver League"};
        w = open();
        v = MarketWindowProbe{w}.leaderboard();
    }
    // The body has to be in place before deliver(). Choosing the tab sends the request, and
    // deliver() then hands the answer to the view, so after this call the board is drawn.
    void show(Json body) {
        market.leaderboard_body = std::move(body);
        w->_select("Leaderboard");
        market.deliver();
    }
};

TEST(Leaderboard, NumberTexts) {
    // One value is read in two ways: as a plain number and as seconds of playtime.
    struct Row {
        Json value;
        const char* stat;
        const char* playtime;
    };
    // Below 10000 the fraction is cut off; from there on one decimal and a unit follow. The unit
    // is picked before rounding, so 999999 is 999.999 thousands and reads "1000.0k", not "1.0M".
    // Playtime is hours and minutes with the seconds dropped: 3725 s is 1 h 2 min 5 s, so "1:02".
    // Negative values and everything that is not a number give the dash.
    const std::vector<Row> rows = {
        {9999, "9999", "2:46"},
        {9999.9, "9999", "2:46"},
        {10000, "10.0k", "2:46"},
        {999999, "1000.0k", "277:46"},
        {1234567, "1.2M", "342:56"},
        {2.5e9, "2.5B", "694444:26"},
        {3725, "3725", "1:02"},
        {59, "59", "0:00"},
        {0, "0", "0:00"},
        {-5, "—", "—"},
        {nullptr, "—", "—"},
        {"12", "—", "—"},
        {true, "—", "—"},
        // Huge values are held at 10^18: a short text, never a wrap-around.
        {1e300, "1000000000.0B", "277777777777777:46"},
    };
    for (const Row& row : rows) {
        // The rows have no names, so a failure is told apart by the value itself.
        SCOPED_TRACE(row.value.dump());
        EXPECT_EQ(bt::_stat_text(row.value), row.stat);
        EXPECT_EQ(bt::_playtime_text(row.value), row.playtime);
    }
    // Infinity meets the same cap of 10^18, which is 1000000000 billions. In the table its trace
    // would read "null", because dump() writes non-finite numbers that way.
    EXPECT_EQ(bt::_stat_text(Json(std::numeric_limits<double>::infinity())), "1000000000.0B");
    EXPECT_EQ(bt::_format_boss_time(60'000), "01:00.000");
    // Minutes do not roll over into hours: 75 minutes stay "75:00.000".
    EXPECT_EQ(bt::_format_boss_time(75 * 60'000), "75:00.000");
    EXPECT_EQ(bt::_format_boss_time(61'234), "01:01.234");
    // Zero is a valid time here and gets no dash.
    EXPECT_EQ(bt::_format_boss_time(0), "00:00.000");
    // The word "League" is left out of the text, and a name without it stays whole. With an empty
    // name the league's index stands in, counted from one: index 4 gives "5". The stage is printed
    // as it comes, even when negative.
    EXPECT_EQ(bt::_league_stage_text("Wood League", 0, 3), "Wood 3");
    EXPECT_EQ(bt::_league_stage_text("Solo", 2, -1), "Solo -1");
    EXPECT_EQ(bt::_league_stage_text("", 4, 2), "5 2");
    EXPECT_EQ(bt::_own_player_name(""), "You");
    EXPECT_EQ(bt::_own_player_name("Kenji"), "Kenji");

    // The view's own version takes a league index and finds the name among those of the rig. It
    // needs no answer from the market, so an offline rig will do.
    BoardRig r(false);
    EXPECT_EQ(r.v->_league_stage_text(1, 7), "Iron 7");
    EXPECT_EQ(r.v->_league_stage_text(40, 1), "Silver 1");  // past the last league: the last
}

TEST(Leaderboard, StartsOnTheProgressBoardOffline) {
    BoardRig r(false);
    // These values hold before the tab is ever chosen, so they are the view's starting state and
    // not the result of a request.
    EXPECT_EQ(r.v->board(), "progress");
    EXPECT_EQ(r.v->sort(), "honor");
    EXPECT_EQ(r.v->state(), "offline");
    EXPECT_EQ(r.v->table()->columnCount(), 8);
    EXPECT_TRUE(r.v->sort_button("honor")->isChecked());
    EXPECT_TRUE(r.v->profile()->isHidden());
    r.w->_select("Leaderboard");
    // Refused during the call: the immediate answer replaces "Loading…".
    EXPECT_EQ(r.v->state(), "offline");
    EXPECT_EQ(r.v->state_line()->text(), "Not connected");
    // The request goes out although the market is offline; the refusal comes from the market, not
    // from a check in the view. The count of one also shows that opening the window did not
    // already ask.
    EXPECT_EQ(r.market.count("request_leaderboard progress honor"), 1u);
}

// Each answer is checked against the board and sort that are current when it arrives. The bodies
// are keyed by "board sort", so each request gets its own answer.
TEST(Leaderboard, OnlyTheAnswerOfTheLastSortIsDrawn) {
    BoardRig r;
    r.market.leaderboard_bodies["progress level"] = board(Json::array({entry(1, "Lvl")}), nullptr, "level");
    r.market.leaderboard_bodies["progress kills"] = board(Json::array({entry(1, "Kil"), entry(2, "Ler")}), nullptr, "kills");
    r.w->_select("Leaderboard");
    // Two more sorts are chosen before anything is delivered, so the answers to the earlier
    // requests are out of date when they arrive.
    r.v->sort_button("level")->click();
    r.v->sort_button("kills")->click();
    EXPECT_EQ(r.v->state(), "loading");
    EXPECT_EQ(r.v->state_line()->text(), "Loading…");
    r.market.deliver();
    EXPECT_EQ(r.v->state(), "list");
    EXPECT_EQ(column(r.v->table(), 1), (std::vector<std::string>{"Kil", "Ler"}));
    // The sort key is "kills" but the column's title is "KOs". The arrow belongs to the title of
    // the sorted column and has to leave "Honor", which had it at the start.
    EXPECT_EQ(r.v->table()->horizontalHeaderItem(6)->text(), "KOs ▾");
    EXPECT_EQ(r.v->table()->horizontalHeaderItem(4)->text(), "Honor");
    EXPECT_TRUE(r.v->sort_button("kills")->isChecked());

    // A body without a sort counts as "honor": ignored under "level".
    r.market.leaderboard_bodies["progress level"] = board(Json::array({entry(1, "Lvl")}), nullptr);
    r.v->sort_button("level")->click();
    r.market.deliver();
    // The ignored answer leaves the view waiting. The arrow has moved to "Level" all the same,
    // since it follows the click and not the answer.
    EXPECT_EQ(r.v->state(), "loading");
    EXPECT_EQ(r.v->table()->horizontalHeaderItem(2)->text(), "Level ▾");

    // The boss board keeps the progress sort and marks no column.
    r.market.leaderboard_bodies["progress level"] = board(Json::array({entry(1, "Lvl")}), nullptr, "level");
    // The key is "boss level" because the request for the boss board still carries the progress
    // sort.
    r.market.leaderboard_bodies["boss level"] =
        board(Json::array({Json{{"rank", 1}, {"name", "Fast"}, {"best_boss_ms", 61'234}}}), 1);
    r.v->sort_button("boss")->click();
    r.market.deliver();
    EXPECT_EQ(r.v->board(), "boss");
    EXPECT_EQ(r.v->sort(), "level");
    EXPECT_EQ(r.market.count("request_leaderboard boss level"), 1u);
    ASSERT_EQ(r.v->table()->columnCount(), 3);
    EXPECT_EQ(r.v->table()->horizontalHeaderItem(2)->text(), "Boss time");
    EXPECT_EQ(column(r.v->table(), 2), (std::vector<std::string>{"01:01.234"}));
    // The answer gives 1 as the own rank, and the only entry has that rank, so its row is marked
    // in all three columns.
    EXPECT_TRUE(own(r.v->table(), 0));
    // An answer for the other board is not drawn here.
    r.v->apply_leaderboard_response("progress", board(Json::array({entry(1, "X")}), nullptr, "level"), "");
    EXPECT_EQ(column(r.v->table(), 1), (std::vector<std::string>{"Fast"}));

    // Leaving and choosing the tab again asks the same board and sort.
    r.w->_select("Sell gear");
    // The log already holds a "boss level" request from the click above; without clearing it the
    // count below would not show the new one.
    r.market.requests.clear();
    r.w->_select("Leaderboard");
    EXPECT_EQ(r.market.count("request_leaderboard boss level"), 1u);
    r.market.deliver();
    // An unknown sort name is ignored. A real one would lead back to the progress board, so
    // staying on "boss" shows that nothing happened.
    r.v->_set_leaderboard_sort("nope");
    EXPECT_EQ(r.v->board(), "boss");
}

// One bad entry costs only itself, never the whole board. Rank, name, honor and league decide
// whether an entry is kept; a bad value in one of the other number fields only turns its cell into
// a dash.
TEST(Leaderboard, EntriesAreCheckedOneByOne) {
    BoardRig r;
    // Each bad entry breaks one rule: the record is no object, the rank is 0 or a text, the name
    // is empty, honor is missing, or the league is negative. "NegHonor" stays, because honor and
    // stage may be negative.
    const Json entries = Json::array({
        entry(1, "Ok"),
        "not a record",
        entry(0, "ZeroRank"),
        entry(2, ""),
        Json{{"rank", "3"}, {"name", "TextRank"}, {"honor", 1}, {"league", 0}, {"stage", 1}},
        entry(4, "NoHonor", {{"honor", "<drop>"}}),
        entry(5, "NegLeague", {{"league", -1}}),
        entry(6, "NegHonor", {{"honor", -3}, {"stage", -2}, {"level", "x"}, {"xp", -1}, {"kills", "<drop>"},
                              {"playtime_s", -9}}),
    });
    r.show(board(entries, nullptr));
    QTableWidget* t = r.v->table();
    // Stops the test here if the count is wrong, as the cells of both rows are read below.
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(column(t, 1), (std::vector<std::string>{"Ok", "NegHonor"}));
    EXPECT_EQ(column(t, 2), (std::vector<std::string>{"12", "—"}));
    EXPECT_EQ(column(t, 3), (std::vector<std::string>{"34.6k", "—"}));
    EXPECT_EQ(column(t, 4), (std::vector<std::string>{"2", "-3"}));
    // League 1 is "Iron". The negative stage is shown as it is, while negative xp and playtime
    // become dashes.
    EXPECT_EQ(column(t, 5), (std::vector<std::string>{"Iron 4", "Iron -2"}));
    EXPECT_EQ(column(t, 6), (std::vector<std::string>{"1000.0k", "—"}));
    EXPECT_EQ(column(t, 7), (std::vector<std::string>{"1:02", "—"}));
    // The mask picks out the bit for right alignment, so a vertical alignment set along with it
    // does not matter. Numbers stand on the right, names do not.
    EXPECT_EQ(t->item(0, 2)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(t->item(0, 1)->textAlignment() & Qt::AlignRight, 0);
    EXPECT_FALSE(own(t, 0));

    // Every entry invalid: the empty text and no own row, even with `me`.
    r.v->apply_leaderboard_response("progress", board(Json::array({entry(0, "A"), "b", entry(-2, "C")}), 5), "");
    EXPECT_EQ(r.v->state(), "empty");
    EXPECT_EQ(r.v->state_line()->text(), "No verified results yet");
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_TRUE(t->isHidden());
    // A body of the wrong shape or an error: "Not connected", the last answer forgotten.
    r.v->apply_leaderboard_response("progress", board(Json::array({entry(1, "A")}), nullptr), "invalid_board");
    EXPECT_EQ(r.v->state_line()->text(), "Not connected");
    // The body passed with the error is a valid one, so the error alone is enough to discard it.
    // Without a last answer, the way back from a profile has no list to show.
    EXPECT_FALSE(r.v->has_last());
}

// The own row is either a listed entry whose rank equals `me`, or an extra row at the end when
// that rank is not in the list.
TEST(Leaderboard, TheOwnRow) {
    Json fifty = Json::array();
    for (int i = 1; i <= 50; ++i) fifty.push_back(entry(i, QStringLiteral("P%1").arg(i).toStdString()));
    {
        SCOPED_TRACE("rank 57 after 50 entries, no stored name");
        BoardRig r;
        r.show(board(fifty, 57));
        QTableWidget* t = r.v->table();
        ASSERT_EQ(t->rowCount(), 51);
        EXPECT_EQ(t->item(50, 0)->text(), "57");
        EXPECT_EQ(t->item(50, 1)->text(), "You");
        // The answer tells only the rank, so the extra row has no figures: the six columns after
        // the name hold items with empty text, which still carry the row's colours.
        for (int c = 2; c < 8; ++c) EXPECT_EQ(t->item(50, c)->text(), "");
        EXPECT_TRUE(own(t, 50));
        for (int i = 0; i < 50; ++i) ASSERT_FALSE(own(t, i)) << i;
        // "You" without a stored name opens nothing.
        t->selectRow(50);
        EXPECT_EQ(r.market.count("request_profile"), 0u);
        EXPECT_TRUE(r.v->profile()->isHidden());
    }
    {
        SCOPED_TRACE("two entries of the own rank");
        BoardRig r;
        // With rank 2 given twice only the first such row is marked, and because the rank was
        // found no extra row is added.
        r.show(board(Json::array({entry(1, "A"), entry(2, "B"), entry(2, "C")}), 2));
        QTableWidget* t = r.v->table();
        ASSERT_EQ(t->rowCount(), 3);
        EXPECT_FALSE(own(t, 0));
        EXPECT_TRUE(own(t, 1));
        EXPECT_FALSE(own(t, 2));
    }
    {
        SCOPED_TRACE("the stored name opens the own profile");
        const auto dir = std::filesystem::temp_directory_path() / "qv_leaderboard_test";
        // Clears what an aborted earlier run may have left, so the settings start from an empty
        // directory.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The log and the clock are declared before the settings that are given them, so they are
        // destroyed after them.
        qv::sim::NullLogSink log;
        qv::sim::FakeClock clock;
        qv::services::Settings settings(dir, {}, clock, log);
        settings.set_value(qv::services::SettingsKeys::PROFILE_PLAYER_NAME, std::string("Kenji"));
        BoardRig r;
        qv::ui::WindowContext c = r.context();
        c.settings = &settings;
        // The window was opened before this scope began, so the stored name is found only if the
        // view looks it up when it draws the board. The scope has to be in place before show().
        qv::ui::WindowContextScope scope(c);
        r.show(board(fifty, 57));
        EXPECT_EQ(r.v->table()->item(50, 1)->text(), "Kenji");
        r.v->table()->selectRow(50);
        EXPECT_EQ(r.market.count("request_profile Kenji"), 1u);
        std::filesystem::remove_all(dir);
    }
}

TEST(Leaderboard, TheProfileAndTheWayBack) {
    BoardRig r;
    r.show(board(Json::array({entry(1, "Aiko"), entry(2, "Ben")}), nullptr));
    // The two ranks are separate values: "rank" is the overall one, and "season" holds its own.
    // 7260 s are 2 h 1 min, and league 2 is "Silver".
    r.market.profile_body = {{"name", "Aiko"}, {"level", 40},      {"xp", 1'500'000}, {"honor", 3},
                             {"league", 2},    {"stage", 5},       {"kills", 12345},  {"playtime_s", 7260},
                             {"rank", 1},      {"season", {{"rank", 9}}}, {"rewards", 4}};
    r.v->table()->selectRow(0);
    EXPECT_EQ(r.market.count("request_profile Aiko"), 1u);
    // The panel opens on the selection, before any answer, and takes the place of the table.
    EXPECT_FALSE(r.v->profile()->isHidden());
    EXPECT_TRUE(r.v->table()->isHidden());
    EXPECT_EQ(r.v->profile_state()->text(), "Loading…");
    r.market.deliver();
    EXPECT_TRUE(r.v->profile_state()->isHidden());
    // The title is an elided label, so the test reads its full text and not what fits on screen.
    EXPECT_EQ(r.v->profile_title()->full_text(), "Aiko");
    std::vector<std::pair<std::string, std::string>> shown;
    for (int i = 0; i < 9; ++i) {
        // The labels are found by object name, numbered from 0 to 8 in the order expected below.
        // The names have to stay as they are for the lookup to work.
        auto* label = r.v->profile_values()->findChild<QLabel*>(QStringLiteral("ProfileLabel%1").arg(i));
        auto* value = r.v->profile_values()->findChild<QLabel*>(QStringLiteral("ProfileValue%1").arg(i));
        ASSERT_TRUE(label && value) << i;
        shown.emplace_back(label->text().toStdString(), value->text().toStdString());
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Level", "40"},           {"XP", "1.5M"},         {"Honor", "3"},
        {"League · Stage", "Silver 5"}, {"Kills", "12.3k"}, {"Playtime", "2:01"},
        {"Overall rank", "1"},     {"Season rank", "9"},   {"Rewards won", "4"},
    };
    EXPECT_EQ(shown, expected);

    // Back: the list again from memory, without a request.
    r.market.requests.clear();
    r.v->back_button()->click();
    EXPECT_TRUE(r.market.requests.empty());
    EXPECT_TRUE(r.v->profile()->isHidden());
    EXPECT_EQ(r.v->state(), "list");
    EXPECT_EQ(column(r.v->table(), 1), (std::vector<std::string>{"Aiko", "Ben"}));
    // The selection must be cleared on the way back: selecting a row that is still selected
    // changes nothing in Qt, so the same player could not be opened again.
    EXPECT_TRUE(r.v->table()->selectedItems().isEmpty());
    // With no name asked for, a late answer matches no player, which the next step relies on.
    EXPECT_EQ(r.v->profile_name(), "");

    // Stale answers: the closed panel's player, then another player.
    r.v->apply_profile_response("Aiko", r.market.profile_body, "");
    EXPECT_TRUE(r.v->profile()->isHidden());
    // Set before the row is chosen, so that the request for "Ben" is the one that fails.
    r.market.profile_error = "not_found";
    r.v->table()->selectRow(1);
    r.v->apply_profile_response("Aiko", r.market.profile_body, "");
    // The late answer for "Aiko" neither fills the panel nor ends the wait for "Ben".
    EXPECT_EQ(r.v->profile_state()->text(), "Loading…");
    EXPECT_EQ(r.v->profile_title()->full_text(), "Ben");
    r.market.deliver();
    EXPECT_EQ(r.v->profile_state()->text(), "Profile not found");
    // isVisibleTo() tells whether the widget would show along with the view, so the check does not
    // depend on the window being on screen.
    EXPECT_FALSE(r.v->profile_values()->isVisibleTo(r.v));

    // A sort click closes the profile: the list goes to "loading".
    r.v->sort_button("level")->click();
    EXPECT_TRUE(r.v->profile()->isHidden());
    EXPECT_EQ(r.v->state(), "loading");
}

TEST(Leaderboard, ProfileFailures) {
    struct Row {
        const char* error;
        const char* shown;
    };
    // Only "not_found" has a text of its own; the other two errors share the one for a lost
    // connection.
    for (const Row row : {Row{"not_found", "Profile not found"}, Row{"unavailable", "Not connected"},
                          Row{"not_connected", "Not connected"}}) {
        SCOPED_TRACE(row.error);
        BoardRig r;
        r.show(board(Json::array({entry(1, "Aiko")}), nullptr));
        r.market.profile_error = row.error;
        r.v->table()->selectRow(0);
        r.market.deliver();
        EXPECT_EQ(r.v->profile_state()->text(), row.shown);
        EXPECT_FALSE(r.v->profile_values()->isVisibleTo(r.v));
    }
    // A failed board forgets its answer: back from a profile reads "Not connected".
    BoardRig r;
    r.show(board(Json::array({entry(1, "Aiko")}), nullptr));
    r.v->table()->selectRow(0);
    // The board's failure arrives while the profile is open, so it has to be remembered until the
    // player goes back.
    r.v->apply_leaderboard_response("progress", Json::object(), "not_connected");
    r.v->_open_profile("Aiko");
    r.market.requests.clear();
    r.v->back_button()->click();
    EXPECT_EQ(r.v->state_line()->text(), "Not connected");
    // Going back does not ask again, even though there is no list to draw.
    EXPECT_TRUE(r.market.requests.empty());
    // A body without a name keeps the asked name as its title.
    r.market.profile_body = {{"level", 3}};
    r.v->_open_profile("Zed");
    r.market.deliver();
    EXPECT_EQ(r.v->profile_title()->full_text(), "Zed");
}

TEST(Leaderboard, ColumnsFitTheirWidestText) {
    BoardRig r;
    r.w->resize(900, 600);
    // The xp reads "12.3B", and the rank of six digits is wider than its column's title. Some
    // columns are thus set by a cell and others by their title.
    r.show(board(Json::array({entry(1, "Aiko", {{"xp", 12'345'678'901LL}}), entry(123456, "Ben")}), nullptr));
    QTableWidget* t = r.v->table();
    // Cells and titles may have different fonts, so each is measured with its own. Fractions of a
    // pixel are rounded up, or a width could come out a little too small.
    const QFontMetricsF cells(t->font());
    for (int c = 0; c < t->columnCount(); ++c) {
        if (c == LeaderboardView::NAME_COLUMN) continue;
        SCOPED_TRACE(c);
        const QFontMetricsF titles(t->horizontalHeader()->font());
        int widest = int(std::ceil(titles.horizontalAdvance(t->horizontalHeaderItem(c)->text())));
        for (int row = 0; row < t->rowCount(); ++row)
            widest = std::max(widest, int(std::ceil(cells.horizontalAdvance(t->item(row, c)->text()))));
        // Strictly greater: the column needs some room beside its widest text.
        EXPECT_GT(r.v->column_min_width(c), widest);
        // The number columns are exactly at their minimum, so none of them takes up spare width.
        // The name column is left out of the loop and has a fixed minimum instead.
        EXPECT_EQ(t->horizontalHeader()->sectionSize(c), r.v->column_min_width(c));
    }
    EXPECT_EQ(r.v->column_min_width(LeaderboardView::NAME_COLUMN), LeaderboardView::NAME_MIN_WIDTH);
    // The long name is cut on screen and whole in its tooltip.
    EXPECT_EQ(t->item(0, 1)->toolTip(), qv::ui::market_text::tooltip_text("Aiko"));
}

}  // namespace
}  // namespace market_test
