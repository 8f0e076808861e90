/*
 * Shows a season's standings, countdown and crest claim from the JSON answers the market delivers.
 * A board choice sets the "loading" state and sends a request; apply_season_response checks the
 * answer, stores it in last_ and lets draw() fill the table, or falls back to a state with only a
 * text line. season_id_ and ends_at_ come from the drawn answer and steer the claim button, the
 * shelf's older buttons and the timer, and clear_season resets them when the data area goes.
 * Claims are entered in the RewardShelf before the market is called, and apply_season_claim takes
 * them out again. A language change redraws from last_ without a request.
 */
#include "ui/market/season_view.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/tr.h"
#include "ui/market/board_text.h"
#include "ui/market/market_port.h"
#include "ui/market/market_text.h"
#include "ui/market/reward_shelf.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

using Json = nlohmann::json;
using namespace board_text;

// These are source texts that go through ui::tr only when shown, so a remembered outcome follows a
// change of language. ALREADY_ERROR is different: it is compared with the server's error text and
// must match it exactly.
const char* const LOADING = "Loading…";
const char* const CLAIMED = "Claimed (bound, cosmetic)";
const char* const ALREADY = "Already claimed";
const char* const ALREADY_ERROR = "Season reward already claimed";

struct Column {
    const char* title;
    int min_width;
};
// The order must match the order in which draw() pushes its cells, and both lists keep Name at
// NAME_COLUMN.
const std::vector<Column> PROGRESS_COLUMNS = {
    {"Rank", 56}, {"Name", 120}, {"Honor", 56}, {"League", 96}, {"Stage", 64}};
const std::vector<Column> BOSS_COLUMNS = {{"Rank", 64}, {"Name", 120}, {"Boss time", 64}};
constexpr int NAME_COLUMN = 1;

// The pointer refers into the record, so it is valid only while that record lives unchanged. A
// value that is not an object gives nullptr like a missing key, so callers can probe server data
// without a type check first.
const Json* field(const Json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

// NaN is refused because every comparison with it is false, which would let it slip past the range
// checks that follow.
bool number(const Json* v) { return v != nullptr && v->is_number() && !std::isnan(v->get<double>()); }

}  // namespace

SeasonView::SeasonView(view::SimPort& sim, MarketPort& market, RewardShelf& rewards, QWidget* parent)
    : QWidget(parent), sim_(sim), market_(market), rewards_(rewards) {
    setObjectName("SeasonView");
    // The widgets must exist before the callbacks are handed to the shelf, since those write to
    // the status line and the claim button.
    build();
    RewardShelf::Tab tab;
    // The season tab's own button serves the season before the shown one: with season 12 shown
    // this is "11", and the shelf draws no older button for it. Without a previous season the
    // result is "".
    tab.served_id = [this] { return season_id_ >= 1 ? std::to_string(season_id_ - 1) : std::string(); };
    tab.show_status = [this](const char* text) { show_status(text); };
    tab.claims_changed = [this] { refresh_claim(); };
    rewards_.add_tab("season", std::move(tab));
    retranslate();
    // Sets the checked button and the columns only; nothing is requested at construction.
    _set_season_board(board_, false);
    _set_season_state("offline");
    timer_ = new QTimer(this);
    timer_->setInterval(TICK_MS);
    connect(timer_, &QTimer::timeout, this, [this] { _refresh_season_time(); });
    // The timer runs for the whole life of the view. Its ticks do nothing while ends_at_ is 0.
    timer_->start();
}

void SeasonView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Everything that belongs to a season sits inside data_, while the state line is its sibling,
    // so hiding data_ leaves the state text visible.
    data_ = new QWidget(this);
    data_->setObjectName("SeasonData");
    auto* data = new QVBoxLayout(data_);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(6);
    title_ = new QLabel(data_);
    title_->setObjectName("SeasonTitle");
    title_->setTextFormat(Qt::PlainText);
    time_ = new QLabel(data_);
    time_->setObjectName("SeasonTime");
    time_->setTextFormat(Qt::PlainText);
    data->addWidget(title_);
    data->addWidget(time_);

    auto* row = new QHBoxLayout();
    progress_ = new QPushButton(data_);
    progress_->setObjectName("SeasonProgress");
    boss_ = new QPushButton(data_);
    boss_->setObjectName("SeasonBoss");
    for (QPushButton* b : {progress_, boss_}) b->setCheckable(true);
    auto* group = new QButtonGroup(this);
    // An exclusive group keeps one of the two buttons checked, so clicking the checked one cannot
    // clear it; that click still requests the board again.
    group->setExclusive(true);
    group->addButton(progress_);
    group->addButton(boss_);
    connect(progress_, &QPushButton::clicked, this, [this] { _set_season_board("progress"); });
    connect(boss_, &QPushButton::clicked, this, [this] { _set_season_board("boss"); });
    claim_ = new QPushButton(data_);
    claim_->setObjectName("SeasonClaim");
    connect(claim_, &QPushButton::clicked, this, &SeasonView::_claim_season);
    row->addWidget(progress_);
    row->addWidget(boss_);
    row->addStretch(1);
    row->addWidget(claim_);
    data->addLayout(row);

    table_ = new QTableWidget(data_);
    table_->setObjectName("SeasonTable");
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->setVisible(false);
    // Lifts the style's own lower limit, so the widths in the column lists decide.
    table_->horizontalHeader()->setMinimumSectionSize(0);
    data->addWidget(table_, 1);

    claim_status_ = new QLabel(data_);
    claim_status_->setObjectName("SeasonClaimStatus");
    claim_status_->setTextFormat(Qt::PlainText);
    claim_status_->setWordWrap(true);
    data->addWidget(claim_status_);
    // The shelf keeps pointers to this label and the box below and refreshes them itself; here
    // they only get their place in the layout. Both start hidden.
    trophies_ = rewards_._trophy_label(data_, "SeasonTrophies");
    data->addWidget(trophies_);
    older_ = rewards_._older_box("season", data_, "SeasonOlder");
    data->addWidget(older_);
    column->addWidget(data_, 1);

    state_line_ = new QLabel(this);
    state_line_->setObjectName("SeasonState");
    state_line_->setAlignment(Qt::AlignCenter);
    state_line_->setTextFormat(Qt::PlainText);
    column->addWidget(state_line_);
}

// ---------------------------------------------------------------- board

void SeasonView::_set_season_board(const std::string& board, bool request) {
    if (board != "progress" && board != "boss") return;
    board_ = board;
    progress_->setChecked(board == "progress");
    boss_->setChecked(board == "boss");
    _configure_season_columns();
    if (!request) return;
    // Set before the request, so that an answer arriving during the call is not overwritten by
    // "loading". This also clears the season, which hides the claim button until an answer is
    // drawn.
    _set_season_state("loading");
    market_.request_season(board_);
}

void SeasonView::_configure_season_columns() {
    // The rows go first because the two boards differ in column count and meaning. Whoever calls
    // this must fill the table again.
    table_->setRowCount(0);
    const std::vector<Column>& cols = board_ == "boss" ? BOSS_COLUMNS : PROGRESS_COLUMNS;
    table_->setColumnCount(int(cols.size()));
    QStringList titles;
    for (const Column& c : cols) titles << ui::tr(c.title);
    table_->setHorizontalHeaderLabels(titles);
    QHeaderView* header = table_->horizontalHeader();
    for (int c = 0; c < int(cols.size()); ++c) {
        // Name takes the space left over; the fixed columns start at their minimum and draw() may
        // widen them.
        header->setSectionResizeMode(c, c == NAME_COLUMN ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->resizeSection(c, cols[size_t(c)].min_width);
    }
}

// ---------------------------------------------------------------- answers

void SeasonView::apply_season_response(const std::string& board, const Json& response, const std::string& error,
                                       int64_t now_ms) {
    // An answer for the board the player has since left is dropped, with the stored answer and the
    // state untouched.
    if (board != board_) return;
    // Forgotten before the checks, so that after a failed answer a language change cannot bring
    // the previous standings back.
    has_last_ = false;
    last_ = Json();
    if (!error.empty()) return _set_season_state("offline");
    const Json* enabled = field(response, "enabled");
    // Only an explicit false means "disabled". A missing or wrongly typed field fails the shape
    // check below and ends in "offline".
    if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return _set_season_state("disabled");
    const Json* id = field(response, "id");
    const Json* starts = field(response, "starts_at");
    const Json* ends = field(response, "ends_at");
    const Json* answered = field(response, "board");
    const Json* entries = field(response, "entries");
    const Json* me = field(response, "me");
    // "me" must be present: null means the player has no rank, a number is the rank. The echoed
    // board must also match, since the two boards' entries carry different fields.
    const bool shape = enabled && enabled->is_boolean() && enabled->get<bool>() && number(id) && number(starts) &&
                       number(ends) && answered && answered->is_string() && *answered == board && entries &&
                       entries->is_array() && me && (me->is_null() || number(me));
    // The order matters: the pointers are read only after shape has proved them to be numbers. A
    // season must end after it starts, so equal times are refused.
    if (!shape || id->get<double>() < 0 || starts->get<double>() < 0 || ends->get<double>() <= starts->get<double>() ||
        (number(me) && me->get<double>() <= 0))
        return _set_season_state("offline");
    has_last_ = true;
    last_board_ = board;
    // Kept for a redraw after a language change, with its board, so that it is not drawn into the
    // other board's columns.
    last_ = response;
    draw(last_, now_ms);
}

// The response must have passed the checks of apply_season_response, because its fields are
// dereferenced here without a null test.
void SeasonView::draw(const Json& response, int64_t now_ms) {
    season_id_ = whole(*field(response, "id"), 0);
    ends_at_ = whole(*field(response, "ends_at"), 0);
    title_->setText(market_text::filled("Season %d", {season_id_}));
    _refresh_season_time(now_ms);
    // Runs after season_id_ is set, because the shelf asks served_id for the season that the tab's
    // own button covers and leaves that one out.
    rewards_._refresh_older_rewards();

    table_->setRowCount(0);
    const bool boss = board_ == "boss";
    const Json* me = field(response, "me");
    // -1 stands for no own rank; the tests below use own > 0.
    const int64_t own = number(me) ? whole(*me, -1) : -1;
    int rows = 0;
    bool own_drawn = false;
    // Appends one row and advances the shared counter, so rows is both the next index and the
    // number of rows drawn. Rank and name are aligned left, the values from the third column on
    // right.
    auto add = [this, &rows](const std::vector<QString>& cells, bool mark) {
        table_->insertRow(rows);
        for (size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (int(c) == NAME_COLUMN) item->setToolTip(market_text::tooltip_text(cells[c]));
            if (mark) {
                item->setBackground(OWN_ROW_BACKGROUND);
                item->setForeground(OWN_ROW_TEXT);
            }
            table_->setItem(rows, int(c), item);
        }
        ++rows;
    };
    // Held back until the widths are set, so the table is not repainted for every row. No return
    // may come between this and the line that turns updates on again.
    table_->setUpdatesEnabled(false);
    for (const Json& e : *field(response, "entries")) {
        const Json* rank = field(e, "rank");
        const Json* name = field(e, "name");
        // A malformed entry is skipped and the other rows are still drawn.
        if (!number(rank) || name == nullptr || !name->is_string()) continue;
        if (rank->get<double>() <= 0 || name->get_ref<const std::string&>().empty()) continue;
        const int64_t r = whole(*rank, 0);
        // Tested again after conversion, since the converted number is the one shown and compared
        // with the player's rank.
        if (r <= 0) continue;
        std::vector<QString> cells{QString::number(r), market_text::server_text(*name)};
        if (boss) {
            const Json* best = field(e, "best_boss_ms");
            if (!number(best) || best->get<double>() < 0) continue;
            cells.push_back(_format_boss_time(whole(*best, 0)));
        } else {
            const Json* honor = field(e, "honor");
            const Json* league = field(e, "league");
            const Json* stage = field(e, "stage");
            if (!number(honor) || !number(league) || !number(stage)) continue;
            if (honor->get<double>() < 0 || league->get<double>() < 0 || stage->get<double>() < 0) continue;
            cells.push_back(QString::number(whole(*honor, 0)));
            cells.push_back(league_name(whole(*league, 0)));
            cells.push_back(QString::number(whole(*stage, 0)));
        }
        // Only the first row with the player's rank is marked, so players sharing a rank do not
        // all appear as the player.
        const bool mark = own > 0 && !own_drawn && r == own;
        own_drawn = own_drawn || mark;
        add(cells, mark);
    }
    // The player's rank is not among the drawn entries, so a marked row is added at the end with
    // rank and name only; the other cells stay empty. With own rank 57 and 50 entries it becomes
    // row 51. It also counts in rows, so the state is "list" even when no entry was drawn.
    if (own > 0 && !own_drawn) {
        std::vector<QString> cells(boss ? BOSS_COLUMNS.size() : PROGRESS_COLUMNS.size());
        cells[0] = QString::number(own);
        cells[NAME_COLUMN] = _own_player_name(stored_player_name());
        add(cells, true);
    }
    // Columns other than Name: their minimum, or wider to show their texts whole.
    const std::vector<Column>& cols = boss ? BOSS_COLUMNS : PROGRESS_COLUMNS;
    for (int c = 0; c < int(cols.size()); ++c) {
        if (c == NAME_COLUMN) continue;
        table_->resizeColumnToContents(c);
        // With a minimum of 56, contents needing 80 give 80 and contents needing 40 give 56.
        const int wide = table_->horizontalHeader()->sectionSize(c);
        table_->horizontalHeader()->resizeSection(c, std::max(wide, cols[size_t(c)].min_width));
    }
    table_->setUpdatesEnabled(true);
    // A waiting claim keeps its status line through a poll. Otherwise the line is emptied first,
    // and refresh_claim then writes the remembered outcome if there is one.
    if (!rewards_.waiting("season")) show_status("");
    refresh_claim();
    _set_season_state(rows == 0 ? "empty" : "list");
}

QString SeasonView::league_name(int64_t index) const {
    const std::string name = sim_.league_name_at(index);
    // The index counts from 0 and the shown number from 1, so an unnamed index 2 becomes "League
    // 3".
    if (name.empty()) return market_text::filled("League %d", {market_text::saturating_add(index, 1)});
    return ui::tr(name);
}

// ---------------------------------------------------------------- claims

void SeasonView::show_status(const std::string& text) {
    // The source text is kept beside the translated one, so changeEvent can translate it anew.
    status_key_ = text;
    claim_status_->setText(text.empty() ? QString() : ui::tr(text));
}

// The button serves the season before the one shown, unless its outcome is
// known; it waits while any season claim does.
void SeasonView::refresh_claim() {
    const auto remembered = season_id_ >= 1
                                ? rewards_._claimed_reward_status.find("season:" + std::to_string(season_id_ - 1))
                                : rewards_._claimed_reward_status.end();
    const bool known = remembered != rewards_._claimed_reward_status.end();
    // Season 0 has no predecessor and shows no button, nor does the cleared id -1.
    const bool shown = season_id_ >= 1 && !known;
    claim_->setVisible(shown);
    claim_->setEnabled(shown && !rewards_.waiting("season"));
    // Shows the outcome again whenever its season is served, for example after a board change has
    // cleared the line.
    if (known) show_status(remembered->second);
}

void SeasonView::_claim_season() {
    // isHidden tells whether the button itself was hidden, not whether the whole tab happens to be
    // out of view.
    if (season_id_ < 1 || claim_->isHidden() || !claim_->isEnabled()) return;
    const int64_t id = season_id_ - 1;
    // The claim is entered before the market is called, so an answer that comes during the call
    // finds it.
    if (!rewards_.begin("season", {std::to_string(id), false})) return;
    claim_->setEnabled(false);
    show_status(LOADING);
    // Redraws the older buttons of this kind as disabled while the claim waits.
    rewards_._refresh_older_rewards();
    if (market_.claim_season(id)) return;
    // Refused: the answer came during the call; the claim no longer waits.
    rewards_.take("season");
    show_status("Market queue is full. Try again shortly.");
    refresh_claim();
    rewards_._refresh_older_rewards();
}

void SeasonView::apply_season_claim(int code, const Json& response, const std::string& error) {
    // Taking the claim ends the wait whatever the answer says, so every path below leaves the kind
    // free for a new claim. From here on the copy's id decides, not season_id_.
    const auto claim = rewards_.take("season");
    if (!claim) return;  // no claim of ours waits
    if (claim->older) return rewards_._finish_older_claim("season", code, error, ALREADY_ERROR);
    const std::string key = "season:" + claim->id;
    const Json* item = field(response, "item");
    const Json* season = item ? field(*item, "seasonId") : nullptr;
    // A 201 alone is not enough: the item must be a bound, cosmetic season crest of the claimed
    // season. If season 11 was claimed and the item names season 10, the text is "Reward
    // unavailable". is_object comes before value(), which throws on other types.
    const bool granted = code == 201 && error.empty() && item && item->is_object() &&
                         item->value("defKey", Json()) == "season_crest" && item->value("type", Json()) == "cosmetic" &&
                         item->value("bound", Json()) == Json(true) && number(season) &&
                         std::to_string(whole(*season, -1)) == claim->id;
    std::string text;
    bool hide = false;
    if (granted) {
        // Only a granted and an already claimed reward are remembered, which removes the button
        // for that season. After the other outcomes refresh_claim can offer it again.
        rewards_._claimed_reward_status[key] = text = CLAIMED;
    } else if (code == 409 && error == ALREADY_ERROR) {
        rewards_._claimed_reward_status[key] = text = ALREADY;
    } else if (code == 409 && (error == "Seasons are disabled" || error == "Season has not ended")) {
        text = error;
    } else if (code == 403) {
        text = "Not in the top places";
        hide = true;
    } else {
        text = error == "not_connected" ? "Not connected" : "Reward unavailable";
    }
    // Goes before the hiding and the status text, because it may show the button again and write a
    // remembered outcome over the line.
    refresh_claim();
    // Hides the button only if it still serves the claimed season. If 11 was claimed and the tab
    // has moved on to season 13, its button now serves 12 and stays.
    if (hide && season_id_ >= 1 && std::to_string(season_id_ - 1) == claim->id) {
        claim_->hide();
        claim_->setEnabled(false);
    }
    show_status(text);
    // Both outcomes mean the player has the crest, so the reward list is asked for again.
    if (granted || (code == 409 && error == ALREADY_ERROR)) market_.refresh_rewards();
    rewards_._refresh_older_rewards();
}

// ---------------------------------------------------------------- states and time

void SeasonView::clear_season() {
    // With -1 served_id returns "" and refresh_claim shows no button; ends_at_ 0 stops the
    // countdown.
    season_id_ = -1;
    ends_at_ = 0;
    claim_->hide();
    claim_->setEnabled(false);
    show_status("");
}

void SeasonView::_set_season_state(const std::string& state) {
    state_ = state;
    // "empty" keeps the data area with title, countdown and claim button and hides only the table,
    // while its text stands on the state line. "list" is the one state without that line.
    const bool data = state == "empty" || state == "list";
    data_->setVisible(data);
    if (state == "list") {
        state_line_->hide();
        table_->show();
        return;
    }
    // A state name not listed here reads "Not connected", as "offline" does.
    state_line_->setText(ui::tr(state == "loading"    ? LOADING
                                : state == "disabled" ? "Seasons are not active"
                                : state == "empty"    ? "No verified results yet"
                                                      : "Not connected"));
    state_line_->show();
    table_->setRowCount(0);
    table_->hide();
    if (!data) clear_season();
}

int64_t SeasonView::seconds_left(int64_t ends_ms, int64_t now_ms) { return board_text::seconds_left(ends_ms, now_ms); }

QString SeasonView::time_left_text(int64_t seconds) { return board_text::time_left_text(seconds); }

void SeasonView::_refresh_season_time(int64_t now_ms) {
    if (ends_at_ <= 0) return;
    const int64_t now = now_ms < 0 ? market_.unix_ms() : now_ms;
    const int64_t left = seconds_left(ends_at_, now);
    // The reload is posted once per end time. Later ticks that still find 0 seconds left see the
    // same ends_at_ in reloaded_for_ and only write the text.
    if (left == 0 && ends_at_ != reloaded_for_) {
        reloaded_for_ = ends_at_;
        post_reload();
        return;
    }
    // Time left again, from a new season or a clock set back, arms the reload anew.
    if (left > 0) reloaded_for_ = 0;
    time_->setText(time_left_text(left));
}

// The end-of-season reload runs after the drawing that found it due, as a
// poll: the shown season stays until the answer replaces it, and a refused
// request's "not_connected" ends in "Not connected".
void SeasonView::post_reload() {
    // Several calls before the event loop runs lead to one request.
    if (reload_posted_) return;
    reload_posted_ = true;
    QPointer<SeasonView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the request, so an answer handled during the call can post another
        // reload. The board is read now, not at posting, so a switch in between asks for the board
        // on show.
        self->reload_posted_ = false;
        self->market_.request_season(self->board_);
    });
}

// ---------------------------------------------------------------- language

void SeasonView::retranslate() {
    progress_->setText(ui::tr("Progress"));
    boss_->setText(ui::tr("Boss time"));
    claim_->setText(ui::tr("Claim last season"));
}

void SeasonView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Events can arrive before build() has run. claim_ is the last of the three buttons
    // retranslate() writes to, so once it is set the other two exist as well.
    if (event->type() != QEvent::LanguageChange || claim_ == nullptr) return;
    retranslate();
    if (season_id_ >= 0) title_->setText(market_text::filled("Season %d", {season_id_}));
    _configure_season_columns();
    // The columns were just reset and the rows dropped, so the table is filled again from the
    // stored answer. -1 takes the current clock, because the time given with that answer has
    // passed. Without a matching answer only the state line needs its new text.
    if (has_last_ && last_board_ == board_ && (state_ == "list" || state_ == "empty")) draw(last_, -1);
    else _set_season_state(state_);
    if (!status_key_.empty()) claim_status_->setText(ui::tr(status_key_));
}

}  // namespace qv::ui
