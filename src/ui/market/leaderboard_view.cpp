/*
 * Runs choice, request and answer over one table. Choosing a sort or board rebuilds the columns,
 * shows the loading state and asks the market; apply_leaderboard_response() drops an answer to
 * another choice, or else keeps it in last_ and draws it. A picked row puts the profile panel in
 * place of the table and goes through like steps with profile_name_ and profile_last_. The kept
 * answers let closing a profile or changing the language redraw without a new request. Rebuilding
 * the columns empties the table, so a redraw or a new state has to follow.
 */
#include "ui/market/leaderboard_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/market/board_text.h"
#include "ui/market/elided_label.h"
#include "ui/market/market_port.h"
#include "ui/market/market_text.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

using Json = nlohmann::json;
using namespace board_text;

const char* const LOADING = "Loading…";
const char* const NOT_CONNECTED_TEXT = "Not connected";
const char* const EMPTY = "No verified results yet";
const QString SORT_MARK = QStringLiteral(" ▾");

struct Column {
    const char* title;
    const char* sort;  // the progress sort this column marks, "" none
};
// The order must match the order in which draw() pushes its cells, and the name must stay at
// NAME_COLUMN in both lists.
const std::vector<Column> PROGRESS_COLUMNS = {
    {"Rank", ""},   {"Name", ""},        {"Level", "level"}, {"XP", ""},
    {"Honor", "honor"}, {"League", ""}, {"KOs", "kills"},   {"Playtime", "playtime"},
};
const std::vector<Column> BOSS_COLUMNS = {{"Rank", ""}, {"Name", ""}, {"Boss time", ""}};

const std::vector<Column>& columns_of(const std::string& board) {
    return board == "boss" ? BOSS_COLUMNS : PROGRESS_COLUMNS;
}

const Json* field(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

// True only for a field that is there, is numeric and is not NaN, so callers may read it as a
// double straight away.
bool number(const Json* v) { return v != nullptr && v->is_number() && !std::isnan(v->get<double>()); }

const Json& or_null(const Json* v) {
    // Static, so the returned reference outlives the call; a missing field then reads like a JSON
    // null.
    static const Json none;
    return v ? *v : none;
}

}  // namespace

LeaderboardView::LeaderboardView(view::SimPort& sim, MarketPort& market, QWidget* parent)
    : QWidget(parent), sim_(sim), market_(market) {
    setObjectName("LeaderboardView");
    // The widgets must exist before retranslate() and the board setup write to them. The board is
    // set without a request, so creating the view asks the market for nothing.
    build();
    retranslate();
    _set_leaderboard_board(board_, false);
    _set_leaderboard_state("offline");
}

void LeaderboardView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    sorts_ = new QWidget(this);
    sorts_->setObjectName("LeaderboardSorts");
    auto* flow = new FlowLayout(sorts_, 0, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    sort_group_ = new QButtonGroup(this);
    sort_group_->setExclusive(true);
    for (size_t i = 0; i < LEADERBOARD_SORTS.size(); ++i) {
        auto* b = new QPushButton(sorts_);
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("Sort_") + LEADERBOARD_SORTS[i].key);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        flow->addWidget(b);
        // The button id is the index into LEADERBOARD_SORTS, which the click handler below uses to
        // find the key. idClicked comes from clicks and not from setChecked(), so checking a
        // button in code starts no second request.
        sort_group_->addButton(b, int(i));
        sort_buttons_[i] = b;
    }
    connect(sort_group_, &QButtonGroup::idClicked, this,
            [this](int id) { _set_leaderboard_sort(LEADERBOARD_SORTS[size_t(id)].key); });
    column->addWidget(sorts_);

    state_line_ = new QLabel(this);
    state_line_->setObjectName("LeaderboardState");
    state_line_->setAlignment(Qt::AlignCenter);
    state_line_->setTextFormat(Qt::PlainText);
    column->addWidget(state_line_);

    table_ = new QTableWidget(this);
    table_->setObjectName("LeaderboardTable");
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setWordWrap(false);
    table_->verticalHeader()->setVisible(false);
    // With a minimum of 0 the header takes the fitted widths as they are and does not raise narrow
    // columns such as the rank.
    table_->horizontalHeader()->setMinimumSectionSize(0);
    table_->horizontalHeader()->setStretchLastSection(false);
    // The viewport is watched rather than this widget, because its width also changes when a
    // vertical scroll bar comes or goes.
    table_->viewport()->installEventFilter(this);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &LeaderboardView::_on_leaderboard_row_selected);
    column->addWidget(table_, 1);

    profile_ = new QWidget(this);
    profile_->setObjectName("LeaderboardProfile");
    auto* panel = new QVBoxLayout(profile_);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout();
    profile_title_ = new market::ElidedLabel(profile_);
    profile_title_->setObjectName("ProfileName");
    back_ = new QPushButton(profile_);
    back_->setObjectName("ProfileBack");
    connect(back_, &QPushButton::clicked, this, &LeaderboardView::_close_profile);
    head->addWidget(profile_title_, 1);
    head->addWidget(back_);
    panel->addLayout(head);
    profile_state_ = new QLabel(profile_);
    profile_state_->setObjectName("ProfileState");
    profile_state_->setAlignment(Qt::AlignCenter);
    profile_state_->setTextFormat(Qt::PlainText);
    panel->addWidget(profile_state_);
    profile_scroll_ = new QScrollArea(profile_);
    profile_scroll_->setObjectName("ProfileScroll");
    profile_scroll_->setWidgetResizable(true);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    values_ = new QWidget();
    values_->setObjectName("ProfileValues");
    values_grid_ = new QGridLayout(values_);
    values_grid_->setHorizontalSpacing(14);
    // Columns 1 and 3 hold the values and share the spare width; the labels in 0 and 2 keep their
    // own.
    values_grid_->setColumnStretch(1, 1);
    values_grid_->setColumnStretch(3, 1);
    profile_scroll_->setWidget(values_);
    panel->addWidget(profile_scroll_, 1);
    profile_->hide();
    column->addWidget(profile_, 1);
}

QPushButton* LeaderboardView::sort_button(const std::string& key) const {
    for (size_t i = 0; i < LEADERBOARD_SORTS.size(); ++i)
        if (key == LEADERBOARD_SORTS[i].key) return sort_buttons_[i];
    // Null means an unknown key; _set_leaderboard_sort() uses this as its test for a valid sort.
    return nullptr;
}

// ---------------------------------------------------------------- board and sort

void LeaderboardView::_set_leaderboard_sort(const std::string& sort, bool request) {
    if (sort_button(sort) == nullptr) return;
    // "boss" has a button but is a board, not a progress sort, so sort_ keeps the last real one.
    // After "level" and then "boss", board_ is "boss" and sort_ is still "level", which a return
    // to the progress board takes up again.
    if (sort != "boss") sort_ = sort;
    _set_leaderboard_board(sort == "boss" ? "boss" : "progress", request);
}

void LeaderboardView::_set_leaderboard_board(const std::string& board, bool request) {
    if (board != "progress" && board != "boss") return;
    board_ = board;
    // The lookup cannot give null here: "boss" is in the list, and sort_ starts as "honor" and
    // takes only keys that were found in it.
    sort_button(board == "boss" ? "boss" : sort_)->setChecked(true);
    _configure_leaderboard_columns();
    if (!request) return;
    // The loading state comes before the request, so an answer delivered during the call itself is
    // not covered by it afterwards.
    _set_leaderboard_state("loading");
    market_.request_leaderboard(board_, sort_);
}

// ---------------------------------------------------------------- columns

void LeaderboardView::_configure_leaderboard_columns() {
    // The old rows were laid out for the former columns, so they go before the column count
    // changes.
    clear_table();
    const std::vector<Column>& cols = columns_of(board_);
    table_->setColumnCount(int(cols.size()));
    QStringList titles;
    for (const Column& c : cols) {
        QString t = ui::tr(c.title);
        // The mark becomes part of the title text, so the fitting below makes room for it. Columns
        // with an empty sort never match, because sort_ always holds a listed key.
        if (board_ == "progress" && sort_ == c.sort) t += SORT_MARK;
        titles << t;
    }
    table_->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < int(cols.size()); ++c)
        if (QTableWidgetItem* h = table_->horizontalHeaderItem(c))
            h->setTextAlignment(c >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // Must have one entry per column before _fit_leaderboard_columns() runs, which writes to it by
    // index.
    min_widths_.assign(cols.size(), 0);
    min_widths_[NAME_COLUMN] = NAME_MIN_WIDTH;
    _fit_leaderboard_columns();
}

int LeaderboardView::measured(const QString& text, bool title) {
    // Titles and cells have separate caches because the header may use another font, so the same
    // text can have two widths.
    QHash<QString, int>& cache = title ? title_widths_ : cell_widths_;
    const auto it = cache.constFind(text);
    if (it != cache.constEnd()) return *it;
    const QFont font = title ? table_->horizontalHeader()->font() : table_->font();
    // Rounded up, since cutting 41.2 to 41 could leave the text a little too wide for its column
    // and have it elided.
    const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    cache.insert(text, w);
    return w;
}

void LeaderboardView::_fit_leaderboard_columns() {
    QStyle* style = table_->style();
    // The larger of the two style margins serves header and cells alike. With a focus margin of 2
    // and a header margin of 4 it is max(3, 4) = 4, so a widest text of 40 gives a column of 40 +
    // 8 + 2 = 50.
    const int separation = std::max(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1,
                                    style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table_));
    QHeaderView* header = table_->horizontalHeader();
    for (int c = 0; c < table_->columnCount(); ++c) {
        if (c == NAME_COLUMN) continue;
        int widest = 0;
        // The title counts as well as the cells, so an empty table still gets columns that show
        // their headings.
        if (const QTableWidgetItem* h = table_->horizontalHeaderItem(c)) widest = measured(h->text(), true);
        for (int r = 0; r < table_->rowCount(); ++r)
            if (const QTableWidgetItem* item = table_->item(r, c)) widest = std::max(widest, measured(item->text(), false));
        min_widths_[size_t(c)] = widest + 2 * separation + 2;
        // Fixed keeps the user and the header from changing the width, so min_widths_ stays true
        // for place_name_column().
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, min_widths_[size_t(c)]);
    }
    // Comes last because it adds up the widths just fitted.
    place_name_column();
}

int LeaderboardView::column_min_width(int column) const {
    // A column outside the fitted range counts as 0 wide.
    return column >= 0 && column < int(min_widths_.size()) ? min_widths_[size_t(column)] : 0;
}

// The Name column takes what the others leave, never less than its minimum
// (then the table scrolls sideways).
void LeaderboardView::place_name_column() {
    if (table_->columnCount() <= NAME_COLUMN) return;
    int others = 0;
    for (int c = 0; c < table_->columnCount(); ++c)
        if (c != NAME_COLUMN) others += column_min_width(c);
    QHeaderView* header = table_->horizontalHeader();
    // With a viewport of 500 and 430 taken by the others, 70 is left; that is under 72, so the
    // column is fixed at 72 and the table becomes 502 wide.
    if (table_->viewport()->width() - others >= NAME_MIN_WIDTH) {
        header->setSectionResizeMode(NAME_COLUMN, QHeaderView::Stretch);
    } else {
        header->setSectionResizeMode(NAME_COLUMN, QHeaderView::Fixed);
        header->resizeSection(NAME_COLUMN, NAME_MIN_WIDTH);
    }
}

bool LeaderboardView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) place_name_column();
    // The event is passed on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void LeaderboardView::clear_table() {
    // Clearing a selected row would otherwise run _on_leaderboard_row_selected(). Only the signals
    // of table_ itself are held back; its model still tells the view that the rows are gone.
    const QSignalBlocker quiet(table_);
    table_->clearSelection();
    table_->setRowCount(0);
}

// ---------------------------------------------------------------- answers

void LeaderboardView::apply_leaderboard_response(const std::string& board, const Json& response,
                                                 const std::string& error) {
    if (board != board_) return;
    if (board_ == "progress" && error.empty()) {
        const Json* sort = response.is_object() ? field(response, "sort") : nullptr;
        // An answer that names no sort counts as "honor". If "level" was clicked after "honor",
        // the late "honor" answer does not equal sort_ and is dropped, leaving the loading state
        // for the right one. The boss board has no sorts and skips this test.
        const std::string answered = sort && sort->is_string() ? sort->get<std::string>() : "honor";
        if (answered != sort_) return;  // the answer to an earlier click
    }
    if (!error.empty() || !response.is_object()) {
        // The kept answer goes too, so closing a profile or changing the language cannot bring
        // back rows from before the failure.
        has_last_ = false;
        last_ = Json();
        _set_leaderboard_state("offline");
        return;
    }
    has_last_ = true;
    last_board_ = board;
    last_ = response;
    draw(last_);
}

void LeaderboardView::draw(const Json& response) {
    clear_table();
    const Json* me = field(response, "me");
    // Without a usable "me" the rank is -1, and the tests for own > 0 below then switch off both
    // the marking and the extra row.
    const int64_t own = number(me) ? whole(*me, -1) : -1;
    const bool boss = board_ == "boss";
    const Json* entries = field(response, "entries");
    const size_t columns = columns_of(board_).size();

    struct Row {
        std::vector<QString> cells;
        QString key;
        int64_t rank;
    };
    // Rows are collected and checked before the table is touched, so an entry that fails halfway
    // leaves no partly filled row.
    std::vector<Row> rows;
    if (entries && entries->is_array()) {
        rows.reserve(entries->size());
        for (const Json& e : *entries) {
            if (!e.is_object()) continue;
            const Json* rank = field(e, "rank");
            const Json* name = field(e, "name");
            if (!number(rank) || name == nullptr || !name->is_string()) continue;
            if (rank->get<double>() <= 0 || name->get_ref<const std::string&>().empty()) continue;
            const int64_t r = whole(*rank, 0);
            // Tested again after the conversion, because this whole number is what is shown and
            // compared with the own rank.
            if (r <= 0) continue;
            Row row{{QString::number(r), market_text::server_text(*name)}, QString(), r};
            // The key keeps the name as the server sent it, since the profile is requested and
            // matched by it; the cell holds the text prepared for display.
            row.key = QString::fromStdString(name->get<std::string>());
            if (boss) {
                const Json* best = field(e, "best_boss_ms");
                // A boss row is 2 + 1 = 3 cells and a progress row 2 + 6 = 8, matching the column
                // lists.
                if (!number(best) || best->get<double>() < 0) continue;
                row.cells.push_back(_format_boss_time(whole(*best, 0)));
            } else {
                const Json* honor = field(e, "honor");
                const Json* league = field(e, "league");
                const Json* stage = field(e, "stage");
                // Honor, league and stage are required, and an entry without them is skipped.
                // Level, XP, kills and playtime may be missing and are then passed on as null.
                if (!number(honor) || !number(league) || !number(stage) || league->get<double>() < 0) continue;
                row.cells.push_back(_stat_text(or_null(field(e, "level"))));
                row.cells.push_back(_stat_text(or_null(field(e, "xp"))));
                row.cells.push_back(QString::number(whole(*honor, 0)));
                row.cells.push_back(_league_stage_text(whole(*league, 0), whole(*stage, 0)));
                row.cells.push_back(_stat_text(or_null(field(e, "kills"))));
                row.cells.push_back(_playtime_text(or_null(field(e, "playtime_s"))));
            }
            rows.push_back(std::move(row));
        }
    }

    // Painting is held until all rows are in, so the table is not redrawn for each one.
    table_->setUpdatesEnabled(false);
    int own_row = -1;
    for (const Row& row : rows) {
        // Only the first row with the own rank is marked: if two players share rank 3 and the own
        // rank is 3, the second stays plain.
        const bool mark = own > 0 && own_row < 0 && row.rank == own;
        if (mark) own_row = table_->rowCount();
        add_row(row.cells, row.key, mark);
    }
    // The player is ranked but not among the rows: with ranks 1 to 100 listed and an own rank of
    // 250, a marked row with 250 and the stored name is added at the end, its other cells blank.
    // With no valid entries nothing is added, so the state below stays "empty".
    if (!rows.empty() && own > 0 && own_row < 0) {
        std::vector<QString> cells(columns);
        cells[0] = QString::number(own);
        const std::string stored = stored_player_name();
        cells[NAME_COLUMN] = _own_player_name(stored);
        add_row(cells, QString::fromStdString(stored), true);
    }
    table_->setUpdatesEnabled(true);
    // Has to follow the rows, because the widths are measured from their texts.
    _fit_leaderboard_columns();
    _set_leaderboard_state(rows.empty() ? "empty" : "list");
}

void LeaderboardView::add_row(const std::vector<QString>& cells, const QString& key, bool own) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    for (size_t c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(c >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (int(c) == NAME_COLUMN) {
            // The row's profile key lives on its name cell, where _on_leaderboard_row_selected()
            // reads it.
            item->setData(Qt::UserRole, key);
            item->setToolTip(market_text::tooltip_text(cells[c]));
        }
        table_->setItem(row, int(c), item);
    }
    if (own) _mark_own_row(row);
}

void LeaderboardView::_mark_own_row(int row) {
    for (int c = 0; c < table_->columnCount(); ++c) {
        QTableWidgetItem* item = table_->item(row, c);
        // A cell without an item has nothing to carry the colours, so a blank item is put there to
        // keep the marking unbroken across the row.
        if (item == nullptr) {
            item = new QTableWidgetItem();
            table_->setItem(row, c, item);
        }
        item->setBackground(OWN_ROW_BACKGROUND);
        item->setForeground(OWN_ROW_TEXT);
    }
}

QString LeaderboardView::_league_stage_text(int64_t league_index, int64_t stage) const {
    // The namespace is needed: inside the class the bare name would find this method and not the
    // free function.
    return board_text::_league_stage_text(sim_.league_name_at(league_index), league_index, stage);
}

// ---------------------------------------------------------------- states

void LeaderboardView::_set_leaderboard_state(const std::string& state) {
    state_ = state;
    profile_->hide();
    profile_open_ = false;
    // Every change of state closes the profile. With the name cleared and profile_open_ false, a
    // profile answer that comes later is ignored.
    profile_name_.clear();
    if (state == "list") {
        state_line_->hide();
        table_->show();
        // Returns before clear_table(), so the rows that draw() has just added stay.
        return;
    }
    // Any state other than "loading" and "empty" is shown as not connected.
    state_line_->setText(ui::tr(state == "loading" ? LOADING : state == "empty" ? EMPTY : NOT_CONNECTED_TEXT));
    state_line_->show();
    clear_table();
    table_->hide();
}

// ---------------------------------------------------------------- the profile

void LeaderboardView::_on_leaderboard_row_selected() {
    const QList<QTableWidgetItem*> picked = table_->selectedItems();
    // Deselecting also sends the signal, and then there is no row to open.
    if (picked.isEmpty()) return;
    const QTableWidgetItem* name = table_->item(picked.first()->row(), NAME_COLUMN);
    const QString key = name ? name->data(Qt::UserRole).toString() : QString();
    // A row with an empty key, such as an own row added without a stored name, opens nothing.
    if (!key.isEmpty()) _open_profile(key.toStdString());
}

void LeaderboardView::_open_profile(const std::string& player_name) {
    if (player_name.empty()) return;
    state_line_->hide();
    table_->hide();
    profile_->show();
    profile_open_ = true;
    profile_title_->set_full_text(market_text::server_text(std::string_view(player_name)));
    // Set before the request, because apply_profile_response() accepts only an answer for this
    // name.
    profile_name_ = player_name;
    // A null here means that no answer has come yet; changeEvent() then translates the state text
    // again instead of filling in the former player's values.
    profile_last_ = Json();
    // The untranslated text is kept so that it can be looked up again after a language change.
    profile_state_key_ = LOADING;
    profile_state_->setText(ui::tr(profile_state_key_));
    profile_state_->show();
    profile_scroll_->hide();
    market_.request_profile(player_name);
}

void LeaderboardView::apply_profile_response(const std::string& player_name, const Json& response,
                                             const std::string& error) {
    // Drops answers for a profile that has been closed or replaced by another player's.
    if (!profile_open_ || player_name != profile_name_) return;
    if (!error.empty() || !response.is_object()) {
        profile_state_key_ = error == "not_found" ? "Profile not found" : NOT_CONNECTED_TEXT;
        profile_state_->setText(ui::tr(profile_state_key_));
        profile_state_->show();
        profile_scroll_->hide();
        return;
    }
    profile_last_ = response;
    _fill_profile(profile_last_);
}

void LeaderboardView::_fill_profile(const Json& response) {
    // The grid is filled again after a language change, so the old labels go first. takeAt() gives
    // up only the layout item, so the label and the item are deleted separately.
    while (QLayoutItem* item = values_grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Json* league = field(response, "league");
    const Json* stage = field(response, "stage");
    // A missing or negative league counts as index 0, so the name lookup never gets a negative
    // index.
    const int64_t league_index = number(league) ? std::max<int64_t>(0, whole(*league, 0)) : 0;
    const int64_t stage_number = number(stage) ? whole(*stage, 0) : 0;
    const Json* season = field(response, "season");
    const QString season_rank = season && season->is_object() ? _stat_text(or_null(field(*season, "rank")))
                                                               : QStringLiteral("—");
    const std::vector<std::pair<const char*, QString>> pairs = {
        {"Level", _stat_text(or_null(field(response, "level")))},
        {"XP", _stat_text(or_null(field(response, "xp")))},
        {"Honor", _stat_text(or_null(field(response, "honor")))},
        {"League · Stage", _league_stage_text(league_index, stage_number)},
        {"Kills", _stat_text(or_null(field(response, "kills")))},
        {"Playtime", _playtime_text(or_null(field(response, "playtime_s")))},
        {"Overall rank", _stat_text(or_null(field(response, "rank")))},
        {"Season rank", season_rank},
        {"Rewards won", _stat_text(or_null(field(response, "rewards")))},
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        auto* label = new QLabel(ui::tr(pairs[i].first), values_);
        auto* value = new QLabel(pairs[i].second, values_);
        label->setTextFormat(Qt::PlainText);
        value->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("ProfileLabel%1").arg(i));
        value->setObjectName(QStringLiteral("ProfileValue%1").arg(i));
        const int line = int(i / 2), at = int(i % 2) * 2;
        values_grid_->addWidget(label, line, at);
        values_grid_->addWidget(value, line, at + 1);
    }
    values_grid_->setRowStretch(int((pairs.size() + 1) / 2), 1);
    const Json* name = field(response, "name");
    // The name in the answer wins; without one the title falls back to the name that was asked
    // for.
    profile_title_->set_full_text(name && name->is_string() ? market_text::server_text(*name)
                                                            : market_text::server_text(std::string_view(profile_name_)));
    profile_state_->hide();
    profile_scroll_->show();
}

void LeaderboardView::_close_profile() {
    profile_->hide();
    profile_open_ = false;
    profile_name_.clear();
    {
        const QSignalBlocker quiet(table_);
        // With the selection gone, a click on the same row counts as a change again and can reopen
        // the profile.
        table_->clearSelection();
    }
    // The list comes back from the kept answer, and draw() sets the state that shows the table
    // again.
    if (has_last_ && last_board_ == board_) draw(last_);
    else _set_leaderboard_state("offline");
}

// ---------------------------------------------------------------- language

void LeaderboardView::retranslate() {
    // Sets only the fixed captions; column titles and rows are rebuilt by changeEvent().
    for (size_t i = 0; i < LEADERBOARD_SORTS.size(); ++i) sort_buttons_[i]->setText(ui::tr(LEADERBOARD_SORTS[i].caption));
    table_->setToolTip(ui::tr("Click a player to open the profile."));
    back_->setText(ui::tr("Back to leaderboard"));
}

void LeaderboardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The caches are keyed by text alone, so their widths hold for one font only.
        title_widths_.clear();
        cell_widths_.clear();
    }
    // The null test covers a language event that arrives before build() has made the table.
    if (event->type() != QEvent::LanguageChange || table_ == nullptr) return;
    retranslate();
    title_widths_.clear();
    // This empties the table, so the steps below must redraw the list or set a state again.
    _configure_leaderboard_columns();
    if (profile_open_) {
        if (profile_last_.is_object()) _fill_profile(profile_last_);
        else profile_state_->setText(ui::tr(profile_state_key_));
        // The table stays empty behind the open profile; _close_profile() fills it from last_.
        return;
    }
    // last_ outlives a new request, so the state is tested too: while "loading" is shown, the kept
    // answer may belong to the former sort and must not be drawn under the new titles.
    if (has_last_ && last_board_ == board_ && (state_ == "list" || state_ == "empty")) draw(last_);
    else _set_leaderboard_state(state_);
}

}  // namespace qv::ui
