/*
 * Shows one boss at a time and moves between the states loading, offline, disabled and data. A
 * response that passes the checks fills the labels, bar and table and sets boss_id_; entering
 * another state clears that id, and with it the polling and the claim button. A timer redraws the
 * time left and asks the market for fresh data. A claim is entered in the shared RewardShelf
 * before it is sent and taken out when the answer comes, so the answer is matched to the boss that
 * was clicked.
 */
#include "ui/market/world_boss_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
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

namespace qv::ui {

namespace {

using Json = nlohmann::json;
using namespace board_text;

const char* const LOADING = "Loading…";
const char* const CLAIMED = "Claimed (bound, cosmetic)";
const char* const ALREADY = "Already claimed";
// Compared letter for letter with the error of a claim's answer; with a different wording here a
// repeated claim would end as "Reward unavailable".
const char* const ALREADY_ERROR = "World boss reward already claimed";
constexpr int MIN_WIDTHS[] = {80, 160, 80};
constexpr int NAME_COLUMN = 1;

// Returns a pointer into the record, valid while the record lives unchanged. Null means that the
// key is missing or the record is no object; a key holding JSON null still gives a pointer.
const Json* field(const Json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

// Takes null so that results of field can go straight in. NaN is refused because range checks such
// as "below 0" come out false for it and would let it through.
bool number(const Json* v) { return v != nullptr && v->is_number() && !std::isnan(v->get<double>()); }

}  // namespace

WorldBossView::WorldBossView(MarketPort& market, RewardShelf& rewards, QWidget* parent)
    : QWidget(parent), market_(market), rewards_(rewards) {
    setObjectName("WorldBossView");
    build();
    RewardShelf::Tab tab;
    // The callbacks capture this, so the shelf must not call them once the view is gone.
    tab.served_id = [this] { return boss_id_; };
    tab.show_status = [this](const char* text) { show_status(text); };
    tab.claims_changed = [this] { refresh_claim(); };
    rewards_.add_tab("world_boss", std::move(tab));
    retranslate();
    _set_world_boss_state("offline");
    timer_ = new QTimer(this);
    timer_->setInterval(TICK_MS);
    connect(timer_, &QTimer::timeout, this, [this] { _tick_world_boss(); });
    timer_->start();
}

void WorldBossView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    state_line_ = new QLabel(this);
    state_line_->setObjectName("WorldBossState");
    state_line_->setAlignment(Qt::AlignCenter);
    state_line_->setTextFormat(Qt::PlainText);
    column->addWidget(state_line_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("WorldBossScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    data_ = new QWidget();
    data_->setObjectName("WorldBossData");
    auto* data = new QVBoxLayout(data_);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(6);
    // Each call appends to the layout, so the order of the calls below is the order on screen.
    auto label = [this, data](const char* name) {
        auto* l = new QLabel(data_);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        data->addWidget(l);
        return l;
    };
    hp_text_ = label("WorldBossHpText");
    hp_ = new QProgressBar(data_);
    hp_->setObjectName("WorldBossHp");
    hp_->setTextVisible(false);
    hp_->setRange(0, BAR_SCALE);
    data->addWidget(hp_);
    time_ = label("WorldBossTime");
    damage_ = label("WorldBossDamage");
    top_heading_ = label("WorldBossTopHeading");
    table_ = new QTableWidget(data_);
    table_->setObjectName("WorldBossTable");
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setMinimumSectionSize(0);
    table_->setMinimumHeight(160);
    data->addWidget(table_, 1);
    claim_ = new QPushButton(data_);
    claim_->setObjectName("WorldBossClaim");
    connect(claim_, &QPushButton::clicked, this, &WorldBossView::_claim_world_boss);
    data->addWidget(claim_, 0, Qt::AlignLeft);
    claim_status_ = label("WorldBossClaimStatus");
    claim_status_->setWordWrap(true);
    data->addWidget(rewards_._trophy_label(data_, "WorldBossTrophies"));
    data->addWidget(rewards_._older_box("world_boss", data_, "WorldBossOlder"));
    data->addStretch(1);
    scroll_->setWidget(data_);
    column->addWidget(scroll_, 1);
    set_columns();
}

void WorldBossView::set_columns() {
    table_->setColumnCount(3);
    table_->setHorizontalHeaderLabels({ui::tr("Rank"), ui::tr("Name"), ui::tr("Damage")});
    QHeaderView* header = table_->horizontalHeader();
    for (int c = 0; c < 3; ++c) {
        header->setSectionResizeMode(c, c == NAME_COLUMN ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->resizeSection(c, MIN_WIDTHS[c]);
    }
}

// ---------------------------------------------------------------- requests and answers

void WorldBossView::_request_world_boss() {
    // Entering "loading" drops the boss shown. The tick does not come through here but asks the
    // market directly, so polled data stays on screen until the answer arrives.
    _set_world_boss_state("loading");
    market_.request_world_boss();
}

// The division runs in double because left * BAR_SCALE could overflow 64 bits. 250 of 1000 gives
// 250000 and 1 of 3 gives 333333. The first guard avoids dividing by zero, the second holds the
// result at the end of the scale.
int WorldBossView::bar_value(int64_t left, int64_t max) {
    if (max <= 0 || left <= 0) return 0;
    if (left >= max) return BAR_SCALE;
    return int(std::llround(double(left) / double(max) * BAR_SCALE));
}

// A failed or malformed answer, polled or not, leads to "offline". That empties boss_id_, and
// without an id the tick stops asking.
void WorldBossView::apply_world_boss_response(const Json& response, const std::string& error, int64_t now_ms) {
    if (!error.empty()) return _set_world_boss_state("offline");
    const Json* enabled = field(response, "enabled");
    if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return _set_world_boss_state("disabled");
    const Json* id = field(response, "id");
    const Json* ends = field(response, "ends_at");
    const Json* hp_max = field(response, "hp_max");
    const Json* hp_left = field(response, "hp_left");
    const Json* damage = field(response, "my_damage");
    const Json* defeated = field(response, "defeated");
    const Json* top = field(response, "top");
    const bool shape = id && !market_text::server_text(*id).isEmpty() && number(ends) && number(hp_max) &&
                       number(hp_left) && number(damage) && defeated && defeated->is_boolean() && top &&
                       top->is_array();
    if (!shape || hp_max->get<double>() <= 0 || hp_left->get<double>() < 0 ||
        hp_left->get<double>() > hp_max->get<double>() || damage->get<double>() < 0 || ends->get<double>() <= 0)
        return _set_world_boss_state("offline");

    // A string id is taken as it is; any other kind is kept as its JSON text, so the number 17
    // becomes "17".
    boss_id_ = id->is_string() ? id->get<std::string>() : id->dump();
    ends_at_ = whole(*ends, 0);
    // "data" is the one state that does not run clear_boss, so the id and end time just set
    // survive this call.
    _set_world_boss_state("data");
    hp_max_ = whole(*hp_max, 0);
    hp_left_ = whole(*hp_left, 0);
    hp_->setValue(bar_value(hp_left_, hp_max_));
    my_damage_ = whole(*damage, 0);
    _world_boss_labels();
    _refresh_world_boss_time(now_ms);

    table_->setRowCount(0);
    const Json* me = field(response, "me");
    const int64_t own = number(me) ? whole(*me, -1) : -1;
    bool own_drawn = false;
    auto add = [this](int64_t rank, const QString& name, int64_t dmg) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        const QString cells[] = {QString::number(rank), name, QString::number(dmg)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (c == NAME_COLUMN) item->setToolTip(market_text::tooltip_text(cells[c]));
            table_->setItem(row, c, item);
        }
        return row;
    };
    for (const Json& e : *top) {
        // Counts rows drawn, not entries read, so a skipped entry leaves its place to a later one.
        if (table_->rowCount() >= MAX_ROWS) break;
        const Json* rank = field(e, "rank");
        const Json* name = field(e, "name");
        const Json* dmg = field(e, "damage");
        if (!number(rank) || !number(dmg) || name == nullptr || !name->is_string()) continue;
        if (rank->get<double>() <= 0 || dmg->get<double>() < 0 || name->get_ref<const std::string&>().empty()) continue;
        const int64_t r = whole(*rank, 0);
        // A rank of 0.5 passes the check above, so the rank is tested again as a whole number.
        if (r <= 0) continue;
        const int row = add(r, market_text::server_text(*name), whole(*dmg, 0));
        if (own > 0 && !own_drawn && r == own) {
            _mark_world_boss_own_row(row);
            own_drawn = true;
        }
    }
    // The own rank was not among the rows drawn. With rank 37 and a full top ten, an eleventh row
    // is added at the end from the stored name and my_damage_.
    if (own > 0 && !own_drawn) _mark_world_boss_own_row(add(own, _own_player_name(stored_player_name()), my_damage_));

    open_ = defeated->get<bool>() && my_damage_ > 0;
    // The status is emptied before refresh_claim, which may write the remembered text for this
    // boss. While a claim is waiting its "Loading…" is kept.
    if (!rewards_.waiting("world_boss")) show_status("");
    refresh_claim();
    rewards_._refresh_older_rewards();
}

void WorldBossView::_mark_world_boss_own_row(int row) {
    for (int c = 0; c < table_->columnCount(); ++c)
        if (QTableWidgetItem* item = table_->item(row, c)) {
            item->setBackground(OWN_ROW_BACKGROUND);
            item->setForeground(OWN_ROW_TEXT);
        }
}

void WorldBossView::_world_boss_labels() {
    hp_text_->setText(market_text::filled("HP: %d / %d", {hp_left_, hp_max_}));
    damage_->setText(my_damage_ == 0 ? ui::tr("Own contribution: No contribution yet")
                                     : market_text::filled("Own contribution: %d damage", {my_damage_}));
}

// ---------------------------------------------------------------- claims

void WorldBossView::show_status(const std::string& text) {
    // The untranslated text is kept so that changeEvent can translate it again.
    status_key_ = text;
    claim_status_->setText(text.empty() ? QString() : ui::tr(text));
}

// A result remembered under "world_boss:" plus the id settles the matter: the button hides and the
// remembered text shows. Without one, the button shows while the reward is open and is disabled
// while a claim waits. An empty boss id skips the lookup and hides the button.
void WorldBossView::refresh_claim() {
    const auto remembered = boss_id_.empty() ? rewards_._claimed_reward_status.end()
                                             : rewards_._claimed_reward_status.find("world_boss:" + boss_id_);
    const bool known = remembered != rewards_._claimed_reward_status.end();
    const bool shown = !boss_id_.empty() && open_ && !known;
    claim_->setVisible(shown);
    claim_->setEnabled(shown && !rewards_.waiting("world_boss"));
    if (known) show_status(remembered->second);
}

void WorldBossView::_claim_world_boss() {
    if (boss_id_.empty() || claim_->isHidden() || !claim_->isEnabled()) return;
    // Entered before sending, so that the answer finds its claim; if the shelf refuses, nothing is
    // sent.
    if (!rewards_.begin("world_boss", {boss_id_, false})) return;
    claim_->setEnabled(false);
    show_status(LOADING);
    rewards_._refresh_older_rewards();
    // If the market does not accept the request no answer will come, so the entry is taken out
    // again and the button is worked out anew.
    if (market_.claim_world_boss(boss_id_)) return;
    rewards_.take("world_boss");
    show_status("Market queue is full. Try again shortly.");
    refresh_claim();
    rewards_._refresh_older_rewards();
}

void WorldBossView::apply_world_boss_claim(int code, const Json& response, const std::string& error) {
    const auto claim = rewards_.take("world_boss");
    if (!claim) return;
    if (claim->older) return rewards_._finish_older_claim("world_boss", code, error, ALREADY_ERROR);
    // Remembered under the boss that was clicked, whatever is shown now.
    const std::string key = "world_boss:" + claim->id;
    const Json* item = field(response, "item");
    // A 201 answer without a bound item does not count as granted. It ends as "Reward unavailable"
    // and is not remembered, so the button can come back for another try.
    const bool granted = code == 201 && error.empty() && item && item->is_object() &&
                         item->value("bound", Json()) == Json(true);
    const bool already = code == 409 && error == ALREADY_ERROR;
    std::string text;
    if (granted) rewards_._claimed_reward_status[key] = text = CLAIMED;
    else if (already) rewards_._claimed_reward_status[key] = text = ALREADY;
    else if (code == 409 && (error == "World boss is disabled" || error == "World boss is not defeated")) text = error;
    else text = error == "not_connected" ? "Not connected" : "Reward unavailable";
    // refresh_claim can write the remembered text of the boss now shown, so this claim's own text
    // is set after it.
    refresh_claim();
    show_status(text);
    if (granted || already) market_.refresh_rewards();
    rewards_._refresh_older_rewards();
}

// ---------------------------------------------------------------- states and time

void WorldBossView::clear_boss() {
    // The shelf's waiting claim is left alone, so an answer still on its way finds the id it was
    // made for.
    boss_id_.clear();
    ends_at_ = 0;
    open_ = false;
    table_->setRowCount(0);
    claim_->hide();
    claim_->setEnabled(false);
    show_status("");
}

void WorldBossView::_set_world_boss_state(const std::string& state) {
    state_ = state;
    const bool data = state == "data";
    scroll_->setVisible(data);
    state_line_->setVisible(!data);
    if (data) {
        state_line_->clear();
        return;
    }
    state_line_->setText(ui::tr(state == "loading"    ? LOADING
                                : state == "disabled" ? "World boss is not active this week"
                                                      : "Not connected"));
    clear_boss();
}

void WorldBossView::_refresh_world_boss_time(int64_t now_ms) {
    if (ends_at_ <= 0) return;
    const int64_t now = now_ms < 0 ? market_.unix_ms() : now_ms;
    time_->setText(time_left_text(seconds_left(ends_at_, now)));
}

void WorldBossView::_tick_world_boss(int64_t now_ms) {
    const int64_t now = now_ms < 0 ? market_.unix_ms() : now_ms;
    _refresh_world_boss_time(now);
    // The count goes back to 0 while the view is hidden, has no boss or is offline, so after a
    // return it takes WORLD_BOSS_POLL_S ticks again to reach the regular poll.
    if (!isVisible() || boss_id_.empty() || !market_.is_online()) {
        poll_ = 0;
        return;
    }
    ++poll_;
    // True with 1 to 1000 ms left: for ends_at_ 50000, a tick at 49000 asks, one at 48999 or 50000
    // does not. The span is as long as the timer's interval.
    const bool last_second = ends_at_ > now && ends_at_ <= now + 1000;
    if (poll_ >= WORLD_BOSS_POLL_S || last_second) {
        poll_ = 0;
        market_.request_world_boss();
    }
}

// ---------------------------------------------------------------- language

void WorldBossView::retranslate() {
    top_heading_->setText(ui::tr("Top 10"));
    claim_->setText(ui::tr("Claim reward"));
}

void WorldBossView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // claim_ is null until build has made it. top_heading_ and table_ are made earlier, so they
    // exist too once it is set.
    if (event->type() != QEvent::LanguageChange || claim_ == nullptr) return;
    retranslate();
    set_columns();
    if (!boss_id_.empty()) _world_boss_labels();
    // Setting the same state again translates its line; outside "data" there is no boss left to
    // lose. The time line needs no call here, since the next tick writes it anew.
    if (state_ != "data") _set_world_boss_state(state_);
    if (!status_key_.empty()) claim_status_->setText(ui::tr(status_key_));
}

}  // namespace qv::ui
