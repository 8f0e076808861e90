/*
 * Shows the clan tab and sends the player's clan requests through the MarketPort. Answers come
 * back through apply_clan_response() for the clan's data and apply_clan_action() for changes; a
 * body that passes the checks is kept in last_ and drawn, while a rejected one switches to a
 * one-line state text and wipes what was held. A one-second timer moves the countdown and polls
 * for fresh data. The kept body and the untranslated status key let a language change redraw
 * everything without asking the server.
 */
#include "ui/market/clan_boss_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/tr.h"
#include "ui/market/board_text.h"
#include "ui/market/market_port.h"
#include "ui/market/market_text.h"

namespace qv::ui {

namespace {

using Json = nlohmann::json;

const char* const LOADING = "Loading…";
const char* const LEAVE = "Leave clan";
const char* const LEAVE_AGAIN = "Click again to leave";

// Returns nullptr for a missing key and also for a record that is no object, so lookups need no
// type test first. The pointer aims into the record and is valid only while that record lives
// unchanged.
const Json* field(const Json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

}  // namespace

const char* ClanBossView::error_text(const std::string& key) {
    for (const auto& [k, text] : CLAN_ERRORS)
        if (key == k) return text;
    return "Clan request failed";
}

int64_t ClanBossView::_clan_number(const Json& value) {
    // NaN counts as a JSON number here, so it needs its own test. The -1 lets callers replace
    // missing or bad values with std::max or std::clamp.
    if (!value.is_number() || std::isnan(value.get<double>())) return -1;
    return board_text::whole(value, -1);
}

ClanBossView::ClanBossView(MarketPort& market, QWidget* parent) : QWidget(parent), market_(market) {
    setObjectName("ClanBossView");
    _build_clan();
    timer_ = new QTimer(this);
    timer_->setInterval(TICK_MS);
    // The lambda lets now_ms take its default of -1, which means the market's clock. The timer
    // runs while the tab is hidden too; _tick_clan() decides whether to poll.
    connect(timer_, &QTimer::timeout, this, [this] { _tick_clan(); });
    timer_->start();
}

QLabel* ClanBossView::_clan_label(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // Names come from the server and other players; as plain text, any tags in them are shown as
    // typed instead of being formatted.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QWidget* ClanBossView::_clan_input_row(QWidget* parent, const char* name, QLineEdit*& field, QPushButton*& button,
                                       int limit) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // field and button are references to the caller's members, set here. Object names derive from
    // the row's: "ClanName" gives "ClanNameField" and "ClanNameButton".
    field = new QLineEdit(row);
    field->setObjectName(QString::fromLatin1(name) + "Field");
    field->setMaxLength(limit);
    field->setMinimumSize(120, 36);
    button = new QPushButton(row);
    button->setObjectName(QString::fromLatin1(name) + "Button");
    button->setMinimumSize(120, 36);
    line->addWidget(field, 1);
    line->addWidget(button);
    return row;
}

void ClanBossView::_build_clan() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    state_line_ = _clan_label(this, "ClanState");
    column->addWidget(state_line_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ClanScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    data_ = new QWidget();
    data_->setObjectName("ClanData");
    auto* data = new QVBoxLayout(data_);
    data->setContentsMargins(0, 0, 0, 0);

    join_ = new QWidget(data_);
    join_->setObjectName("ClanJoin");
    auto* join = new QVBoxLayout(join_);
    join->setContentsMargins(0, 0, 0, 0);
    intro_ = _clan_label(join_, "ClanIntro");
    join->addWidget(intro_);
    // The limits match the texts shown to the player: clan names up to 16 characters, invite codes
    // of 8.
    join->addWidget(_clan_input_row(join_, "ClanName", name_field_, found_, 16));
    join->addWidget(_clan_input_row(join_, "ClanCode", code_field_, join_button_, 8));
    connect(found_, &QPushButton::clicked, this, &ClanBossView::_create_clan);
    connect(name_field_, &QLineEdit::returnPressed, this, &ClanBossView::_create_clan);
    connect(join_button_, &QPushButton::clicked, this, &ClanBossView::_join_clan);
    connect(code_field_, &QLineEdit::returnPressed, this, &ClanBossView::_join_clan);
    data->addWidget(join_);

    info_ = new QWidget(data_);
    info_->setObjectName("ClanInfo");
    auto* info = new QVBoxLayout(info_);
    info->setContentsMargins(0, 0, 0, 0);
    title_ = _clan_label(info_, "ClanTitle");
    invite_ = _clan_label(info_, "ClanInvite");
    members_ = _clan_label(info_, "ClanMembers");
    hp_text_ = _clan_label(info_, "ClanHpText");
    for (QLabel* l : {title_, invite_, members_, hp_text_}) info->addWidget(l);
    hp_ = new QProgressBar(info_);
    hp_->setObjectName("ClanHp");
    hp_->setTextVisible(false);
    // QProgressBar takes int values, but health can reach 10^18, so the bar has a fixed scale and
    // draw() converts to it.
    hp_->setRange(0, BAR_SCALE);
    info->addWidget(hp_);
    time_ = _clan_label(info_, "ClanTime");
    damage_ = _clan_label(info_, "ClanDamage");
    info->addWidget(time_);
    info->addWidget(damage_);
    claim_ = new QPushButton(info_);
    claim_->setObjectName("ClanClaim");
    leave_ = new QPushButton(info_);
    leave_->setObjectName("ClanLeave");
    connect(claim_, &QPushButton::clicked, this, &ClanBossView::_claim_clan);
    connect(leave_, &QPushButton::clicked, this, &ClanBossView::_leave_clan);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(claim_);
    buttons->addStretch(1);
    buttons->addWidget(leave_);
    info->addLayout(buttons);
    data->addWidget(info_);

    status_ = _clan_label(data_, "ClanStatus");
    data->addWidget(status_);
    data->addStretch(1);
    scroll_->setWidget(data_);
    column->addWidget(scroll_, 1);
    // Both calls write to the widgets made above, status_ included, so they must stay at the end.
    retranslate();
    _set_clan_state("offline");
}

// ---------------------------------------------------------------- answers

void ClanBossView::_request_clan() {
    // Only shown when nothing is drawn; otherwise the old data stays visible until the answer
    // arrives.
    if (last_.is_null()) _set_clan_state("loading");
    market_.request_clan();
}

void ClanBossView::apply_clan_response(const Json& response, const std::string& error) {
    if (!error.empty()) return _set_clan_state("offline");
    const Json* enabled = field(response, "enabled");
    // Only an explicit false means disabled. A missing or non-boolean flag fails the check below
    // and ends as offline.
    if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return _set_clan_state("disabled");
    const Json* clan = field(response, "clan");
    // A null clan is a valid answer: the player has no clan and gets the join box.
    bool ok = enabled && enabled->is_boolean() && enabled->get<bool>() && clan && (clan->is_null() || clan->is_object());
    if (ok && clan->is_object()) {
        const Json* name = field(*clan, "name");
        const Json* code = field(*clan, "code");
        const Json* members = field(*clan, "members");
        const Json* boss = field(response, "boss");
        // draw() dereferences these fields without testing them, so a field it newly relies on
        // must be checked here as well.
        ok = name && name->is_string() && code && code->is_string() && members && members->is_array() && boss &&
             boss->is_object();
    }
    if (!ok) return _set_clan_state("offline");
    Json body = response;  // the caller's body may be the one held now
    _set_clan_state("data");
    last_ = std::move(body);
    draw(last_);
}

void ClanBossView::draw(const Json& response) {
    // Expects a body that passed apply_clan_response(); clan is either null or a complete object.
    const Json& clan = *field(response, "clan");
    join_->setVisible(clan.is_null());
    info_->setVisible(!clan.is_null());
    leave_armed_ = false;  // every drawn body disarms a first leave click
    set_leave_caption();
    claim_week_.clear();
    // Only the first claimable week is offered; the next can appear once a later body lists it
    // first.
    if (const Json* weeks = field(response, "claimable"); weeks && weeks->is_array() && !weeks->empty() &&
                                                         weeks->front().is_string())
        claim_week_ = weeks->front().get<std::string>();
    if (clan.is_null()) {
        // Zero stops _refresh_clan_time() from updating a countdown that no longer applies.
        ends_at_ = 0;
        return;
    }

    QStringList names;
    int64_t count = 0;
    for (const Json& m : *field(clan, "members")) {
        const Json* name = field(m, "name");
        if (!name || !name->is_string()) continue;
        // Counted before the name limit applies: 60 named members give a count of 60 but only 50
        // drawn names. Entries without a text name are left out of both.
        ++count;
        if (names.size() >= MAX_MEMBER_NAMES) continue;
        const QString shown = market_text::server_text(*name);
        const Json* me = field(m, "me");
        names << (me && me->is_boolean() && me->get<bool>() ? market_text::filled("%s (you)", {shown.toStdString()})
                                                             : shown);
    }
    // Must compare before "…" is appended, since that adds an entry to names.
    if (count > names.size()) names << QStringLiteral("…");
    title_->setText(market_text::server_text(*field(clan, "name")));
    invite_->setText(market_text::filled("Invite code: %s", {market_text::server_text(*field(clan, "code")).toStdString()}));
    const Json* max_members = field(response, "max_members");
    // Never below the counted members: with 12 named members and no max_members the line reads
    // 12/12.
    const int64_t max = std::max(max_members ? _clan_number(*max_members) : -1, count);
    members_->setText(market_text::filled("Members %d/%d: %s", {count, max, names.join(QStringLiteral(" · ")).toStdString()}));

    const Json& boss = *field(response, "boss");
    auto number_of = [&boss](const char* key) {
        const Json* v = field(boss, key);
        return v ? _clan_number(*v) : -1;
    };
    // At least 1, so the division for the bar can't be by zero and the clamp of hp_left has a
    // valid range. A missing hp_left becomes 0.
    const int64_t hp_max = std::max<int64_t>(1, number_of("hp_max"));
    const int64_t hp_left = std::clamp<int64_t>(number_of("hp_left"), 0, hp_max);
    const int64_t damage = std::max<int64_t>(0, number_of("my_damage"));
    ends_at_ = std::max<int64_t>(0, number_of("ends_at"));
    // Dividing as double first avoids an integer product of up to 10^24, which would overflow
    // int64_t. 250 of 1000 gives 250000 of the bar's 1000000.
    hp_->setValue(hp_left >= hp_max ? BAR_SCALE : int(std::llround(double(hp_left) / double(hp_max) * BAR_SCALE)));
    const Json* defeated = field(boss, "defeated");
    hp_text_->setText(defeated && defeated->is_boolean() && defeated->get<bool>()
                          ? ui::tr("Clan boss defeated")
                          : market_text::filled("HP: %d / %d", {hp_left, hp_max}));
    damage_->setText(damage == 0 ? ui::tr("Own contribution: No contribution yet")
                                 : market_text::filled("Own contribution: %d damage", {damage}));
    // Fills in the time at once instead of waiting for the next tick.
    _refresh_clan_time();
    claim_->setVisible(!claim_week_.empty());
    // Also switches the button back on after _claim_clan() disabled it, if the new body still has
    // a week to claim.
    claim_->setEnabled(!claim_week_.empty());
    const Json* can_switch = field(response, "can_switch");
    // Leaving is blocked only by an explicit false; without the field the button stays usable.
    const bool locked = can_switch && can_switch->is_boolean() && !can_switch->get<bool>();
    leave_->setEnabled(!locked);
    leave_->setToolTip(locked ? ui::tr("Only one clan switch per week") : QString());
}

// ---------------------------------------------------------------- states and time

void ClanBossView::clear_clan() {
    // A null last_ means that nothing is drawn: polling stops, the next request shows the loading
    // text, and a language change redraws only the state.
    last_ = Json();
    claim_week_.clear();
    ends_at_ = 0;
    leave_armed_ = false;
    show_status("");
}

void ClanBossView::_set_clan_state(const std::string& state) {
    state_ = state;
    const bool data = state == "data";
    scroll_->setVisible(data);
    state_line_->setVisible(!data);
    if (data) {
        state_line_->clear();
        // Returns before clear_clan(), so going to "data" keeps the held body and the status text.
        return;
    }
    // Any state other than "loading" and "disabled" gets the connection text.
    state_line_->setText(ui::tr(state == "loading"    ? LOADING
                                : state == "disabled" ? "Clan boss is not active"
                                                      : "Clan needs a connection"));
    clear_clan();
}

void ClanBossView::_refresh_clan_time(int64_t now_ms) {
    if (ends_at_ <= 0) return;
    // A negative time means the market's clock; callers can pass a fixed time instead.
    const int64_t now = now_ms < 0 ? market_.unix_ms() : now_ms;
    time_->setText(board_text::time_left_text(board_text::seconds_left(ends_at_, now)));
}

void ClanBossView::_tick_clan(int64_t now_ms) {
    // Runs before the checks below, so the countdown keeps moving while the tab is hidden or
    // offline.
    _refresh_clan_time(now_ms);
    if (!isVisible() || last_.is_null() || !market_.is_online()) {
        // Time spent hidden or offline doesn't count: after coming back, a full 30 ticks pass
        // before the next poll.
        poll_ = 0;
        return;
    }
    if (++poll_ >= POLL_TICKS) {
        poll_ = 0;
        market_.request_clan();
    }
}

// ---------------------------------------------------------------- changes

void ClanBossView::show_status(const std::string& text) {
    // The untranslated text is kept so that changeEvent() can show it again in the new language.
    status_key_ = text;
    status_->setText(text.empty() ? QString() : ui::tr(text));
}

void ClanBossView::_create_clan() {
    const QString name = name_field_->text().trimmed();
    // Only the length after trimming is checked here; other name errors come back as keys through
    // apply_clan_action().
    if (name.size() < 3) return show_status(error_text("name_invalid"));
    show_status(LOADING);
    market_.create_clan(name.toStdString());
}

void ClanBossView::_join_clan() {
    // Codes may be typed in lower case or with blanks around them: " ab12cd34 " is sent as
    // "AB12CD34".
    const QString code = code_field_->text().trimmed().toUpper();
    if (code.size() != 8) return show_status("The invite code has 8 characters");
    // Set before the request, so an answer arriving during the call isn't overwritten by the
    // loading text.
    show_status(LOADING);
    market_.join_clan(code.toStdString());
}

void ClanBossView::set_leave_caption() { leave_->setText(ui::tr(leave_armed_ ? LEAVE_AGAIN : LEAVE)); }

void ClanBossView::_leave_clan() {
    // The first click only arms the button and changes its caption; the second sends the request.
    // A body drawn in between disarms it, so the player then has to click twice again.
    if (!leave_armed_) {
        leave_armed_ = true;
        set_leave_caption();
        return;
    }
    leave_armed_ = false;
    set_leave_caption();
    show_status(LOADING);
    market_.leave_clan();
}

void ClanBossView::_claim_clan() {
    if (claim_week_.empty() || !claim_->isEnabled()) return;
    // Blocks a second claim while the first is open. An error or a newly drawn body with a
    // claimable week enables the button again.
    claim_->setEnabled(false);
    show_status(LOADING);
    market_.claim_clan_boss(claim_week_);
}

void ClanBossView::apply_clan_action(const std::string& tag, int, const Json& response, const std::string& error) {
    if (!error.empty()) {
        show_status(error_text(error));
        // Runs for an error of any action, which lets a failed claim be retried; _claim_clan()
        // still refuses when no week is held.
        claim_->setEnabled(true);
        if (error == "Clan boss reward already claimed") claim_->hide();
        return;
    }
    // Tests for a prefix, as the tag carries more text after the colon.
    if (tag.rfind("clan_claim:", 0) == 0) {
        claim_->hide();
        show_status("Claimed (bound, cosmetic)");
        // The claim's answer isn't drawn; a new request brings the current list of claimable
        // weeks.
        market_.request_clan();
        return;
    }
    const char* done = tag == "clan_create" ? "Clan founded. Share the invite code with friends."
                       : tag == "clan_join" ? "You joined the clan."
                       : tag == "clan_leave" ? "You left the clan."
                                             : nullptr;
    // Answers with an unknown tag are dropped without touching the view.
    if (done == nullptr) return;
    // Create, join and leave answers must carry the same body as an ordinary clan answer, as they
    // go through the same checks.
    apply_clan_response(response, "");
    // If the body was rejected, the state line already says so, and the typed name and code are
    // kept.
    if (state_ != "data") return;
    name_field_->clear();
    code_field_->clear();
    show_status(done);
}

// ---------------------------------------------------------------- language

void ClanBossView::retranslate() {
    // Only the fixed captions are set here; texts that depend on the clan's data are redrawn by
    // changeEvent().
    intro_->setText(ui::tr("You are not in a clan yet. Found one or enter an invite code from a friend."));
    name_field_->setPlaceholderText(ui::tr("Clan name"));
    code_field_->setPlaceholderText(ui::tr("Invite code"));
    found_->setText(ui::tr("Found clan"));
    join_button_->setText(ui::tr("Join clan"));
    claim_->setText(ui::tr("Claim reward"));
    set_leave_caption();
}

void ClanBossView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Of the widgets retranslate() writes to, leave_ is created last, so a null means the view is
    // still being built.
    if (event->type() != QEvent::LanguageChange || leave_ == nullptr) return;
    retranslate();
    // Copied because _set_clan_state() may clear status_key_ through clear_clan() before the text
    // is shown again.
    const std::string status = status_key_;
    // Draws the held body again, which also disarms a first leave click. Without a body, the
    // current state's text is set anew.
    if (!last_.is_null()) apply_clan_response(Json(last_), "");
    else _set_clan_state(state_);
    show_status(status);
}

}  // namespace qv::ui
