/*
 * Builds the market window and routes data between the game simulation, the market port and one
 * view per tab. User clicks and refresh() go through _select, which switches the views, resets the
 * action button and starts the request the tab needs. Answers from the port land in the apply_
 * slots, which hand them to the view concerned; when the connection drops, the window calls some
 * of these slots itself with "not_connected". Game signals only mark the stock dirty, and the
 * refresh runs later. The current tab is kept by its untranslated name and the status by its raw
 * parts, so a language change can rebuild the texts.
 */
#include "ui/market/market_window.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/frame/aux_window.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/market/clan_boss_view.h"
#include "ui/market/elided_label.h"
#include "ui/market/market_listings_view.h"
#include "ui/market/leaderboard_view.h"
#include "ui/market/market_port.h"
#include "ui/market/market_text.h"
#include "ui/market/reward_shelf.h"
#include "ui/market/season_view.h"
#include "ui/market/trade_history_view.h"
#include "ui/market/world_boss_view.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

constexpr const char* DESTINATION = "market";
constexpr const char* NOT_CONNECTED = "not_connected";
const char* const UNAVAILABLE = "Trading is unavailable.";
const char* const OFFLINE = "Player trading offline";

// Compares with the untranslated, case-sensitive names in SECTIONS, so a translated caption gives
// -1 like any unknown name.
int section_index(const QString& tab) {
    for (size_t i = 0; i < MarketWindow::SECTIONS.size(); ++i)
        if (tab == QLatin1String(MarketWindow::SECTIONS[i].name)) return int(i);
    return -1;
}

// The market port of the window context; an offline one when none is set.
MarketPort& context_market() {
    if (MarketPort* m = WindowContext::get().market) return *m;
    // Built on first need and then shared by later windows. It is static because the window stores
    // a reference to the port, which must stay valid after this function returns.
    static LiveMarketPort offline(nullptr);
    return offline;
}

}  // namespace

// ---------------------------------------------------------------- placeholder views

PendingTabView::PendingTabView(const QString& tab, QWidget* parent) : QWidget(parent) {
    // Spaces are removed to form the object name: "World boss" becomes "PendingWorldboss".
    setObjectName(QStringLiteral("Pending") + QString(tab).remove(' '));
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(ui::tr("Not built yet"), this);
    label->setObjectName("NotBuiltYet");
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
}

// ---------------------------------------------------------------- opening

MarketWindow::MarketWindow(view::SimPort& sim, MarketPort& market) : sim_(sim), market_(market) {
    AuxWindow::init(this, DESTINATION, {560, 460});
    build_widgets();
    wire();
    refresh();
}

MarketWindow::~MarketWindow() = default;

MarketWindow* MarketWindow::oeffnen(QWidget*) {
    // Without a simulation the factory returns null and no window is created; a missing market
    // only means an offline port.
    return AuxWindow::open_single<MarketWindow>(DESTINATION, []() -> MarketWindow* {
        view::SimPort* sim = WindowContext::get().sim;
        if (sim == nullptr) return nullptr;
        return new MarketWindow(*sim, context_market());
    });
}

// ---------------------------------------------------------------- building

void MarketWindow::build_widgets() {
    auto* column = new QVBoxLayout(this);
    // The window keeps its own minimum (560 x 460); the views give way.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    const WindowSpec& spec = AuxWindow::spec_of(DESTINATION);
    MenuStyle::header(column, this, QString::fromUtf8(spec.active), ui::tr("MARKET / TRADING POST"),
                      ui::tr("Browse offers, manage listings and review trades."), true);
    // Looked up by object name after the header has been built. A null result is allowed for,
    // since _layout checks banner_ before using it.
    banner_ = findChild<QWidget*>("TitlePlaque");

    status_ = new QLabel(this);
    status_->setObjectName("MarketStatus");
    // Part of this text comes from the server. The label's default format guesses rich text, so
    // markup in a message would be rendered instead of shown.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    column->addWidget(status_);

    auto* tab_row = new QWidget(this);
    tab_row->setObjectName("MarketTabs");
    auto* flow = new FlowLayout(tab_row, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    for (size_t i = 0; i < SECTIONS.size(); ++i) {
        auto* b = new QPushButton(tab_row);
        b->setCheckable(true);
        // Named after the untranslated section, so the object name stays the same in every
        // language.
        b->setObjectName(QStringLiteral("MarketTab") + QString::fromUtf8(SECTIONS[i].name).remove(' '));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        flow->addWidget(b);
        // The button id is the index into SECTIONS; _on_tab_clicked turns it back into a name, and
        // tab_buttons_ uses the same index.
        tabs_->addButton(b, int(i));
        tab_buttons_[i] = b;
    }
    column->addWidget(tab_row);

    auto* area = new QFrame(this);
    area->setObjectName("MarketViews");
    area->setFrameShape(QFrame::StyledPanel);
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(8, 8, 8, 8);
    view_area_ = area;
    trade_history_ = new TradeHistoryView(area);
    merchant_ = build_merchant();
    local_sales_ = build_local_sales();
    leaderboard_ = new LeaderboardView(sim_, market_, area);
    clan_boss_ = new ClanBossView(market_, area);
    // Created before the season and world boss views because both take a reference to it. Its
    // parent is the window and it is not added to the stack, as it is no tab of its own.
    rewards_ = new RewardShelf(market_, this);
    season_ = new SeasonView(sim_, market_, *rewards_, area);
    world_boss_ = new WorldBossView(market_, *rewards_, area);
    listings_ = new MarketListingsView(market_, sim_, area);
    // All views share cell 0,0 and would overlap if shown together; _show_views keeps them apart
    // by visibility. A hidden widget takes no room in a Qt layout, so only the visible view's size
    // counts. A new view has to be added here and in _show_views.
    for (QWidget* v : {static_cast<QWidget*>(trade_history_), merchant_, local_sales_,
                       static_cast<QWidget*>(leaderboard_), static_cast<QWidget*>(world_boss_),
                       static_cast<QWidget*>(clan_boss_), static_cast<QWidget*>(season_),
                       static_cast<QWidget*>(listings_)}) {
        v->setParent(area);
        stack->addWidget(v, 0, 0);
    }
    column->addWidget(area, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName("MarketFooter");
    build_footer(footer);
    column->addWidget(footer);
    // Comes after the footer because it sets the text of open_inventory_, which build_footer
    // creates.
    retranslate();
    _set_status_line(ui::tr(OFFLINE));
}

void MarketWindow::build_footer(QWidget* host) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    open_inventory_ = new QPushButton(host);
    open_inventory_->setObjectName("MarketOpenInventory");
    gold_ = new market::ElidedLabel(host);
    gold_->setObjectName("MerchantGold");
    gold_->setAlignment(Qt::AlignCenter);
    action_ = new QPushButton(host);
    action_->setObjectName("MarketAction");
    action_->setMinimumWidth(ACTION_MIN_WIDTH);
    // Starts disabled; _select decides for each tab whether it may be pressed.
    action_->setEnabled(false);
    action_->setToolTip(ui::tr(UNAVAILABLE));
    row->addWidget(open_inventory_);
    row->addWidget(gold_, 1);
    row->addWidget(action_);
}

void MarketWindow::wire() {
    // idClicked follows a user's click and not setChecked(), so _select can check a button without
    // calling itself again.
    connect(tabs_, &QButtonGroup::idClicked, this, &MarketWindow::_on_tab_clicked);
    connect(open_inventory_, &QPushButton::clicked, this, &MarketWindow::_on_open_inventory);
    connect(action_, &QPushButton::clicked, this, &MarketWindow::_on_action);
    wire_merchant();

    sim::SimSignals& s = sim_.sim_signals();
    // The arguments are ignored: whatever changed, the stock is read anew. The handlers must stay
    // this small because they run inside a simulation step. connections_ keeps the scoped
    // connections alive.
    connections_.push_back(s.gold_changed.connect_scoped([this](int64_t, int64_t) { _mark_stock_dirty(); }));
    connections_.push_back(s.loot_found.connect_scoped([this](int64_t, const std::string&) { _mark_stock_dirty(); }));
    connections_.push_back(s.loot_changed.connect_scoped([this] { _mark_stock_dirty(); }));
    connections_.push_back(
        s.league_changed.connect_scoped([this](const std::string&, int64_t) { _mark_stock_dirty(); }));

    MarketPort* m = &market_;
    // These have to be in place before refresh(): a request that cannot be queued emits its answer
    // during the call, and that answer would otherwise be lost.
    connect(m, &MarketPort::online_changed, this, &MarketWindow::_on_market_online_changed);
    connect(m, &MarketPort::status_changed, this, &MarketWindow::_on_market_status_changed);
    connect(m, &MarketPort::data_changed, this, &MarketWindow::_refresh_market_data);
    connect(m, &MarketPort::leaderboard_received, this, &MarketWindow::apply_leaderboard_response);
    connect(m, &MarketPort::profile_received, this, &MarketWindow::apply_profile_response);
    connect(m, &MarketPort::world_boss_received, this, &MarketWindow::apply_world_boss_response);
    connect(m, &MarketPort::world_boss_claimed, this, &MarketWindow::apply_world_boss_claim);
    connect(m, &MarketPort::season_received, this, &MarketWindow::apply_season_response);
    connect(m, &MarketPort::season_claimed, this, &MarketWindow::apply_season_claim);
    connect(m, &MarketPort::clan_received, this, &MarketWindow::apply_clan_response);
    connect(m, &MarketPort::clan_action, this, &MarketWindow::apply_clan_action);
}

// Brings status, lists and stock up to date and then selects "Sell gear", whatever tab was open.
// Calling it later would therefore move the user off the current tab.
void MarketWindow::refresh() {
    _chronicle_columns();
    _on_market_online_changed(market_.is_online());
    market_.refresh_all();
    _refresh_stock();
    _select(QStringLiteral("Sell gear"));
    _layout();
}

// The game's signals arrive inside a simulation step: the refresh waits for
// the end of the frame's steps, and many signals in one frame refresh once.
void MarketWindow::_mark_stock_dirty() {
    // The flag means a refresh is already posted. If gold_changed, loot_found and loot_changed
    // fire in one step, the first posts and the other two return here.
    if (stock_dirty_) return;
    stock_dirty_ = true;
    // The window may be closed before the posted call runs; the guarded pointer is then null and
    // the call does nothing.
    QPointer<MarketWindow> self(this);
    sim_.post([self] {
        if (!self) return;
        // Cleared before the refresh, so a signal raised while it runs can post another one
        // instead of being swallowed.
        self->stock_dirty_ = false;
        self->_refresh_stock();
    });
}

// ---------------------------------------------------------------- tabs

void MarketWindow::_on_tab_clicked(int id) {
    if (id >= 0 && id < int(SECTIONS.size())) _select(QString::fromUtf8(SECTIONS[size_t(id)].name));
}

// Compares with the untranslated section names, so renaming a section means changing these strings
// as well. The listings view gets each tab name and decides for itself what to show.
void MarketWindow::_show_views(const QString& tab) {
    trade_history_->setVisible(tab == "Trade history");
    merchant_->setVisible(tab == "Sell gear");
    local_sales_->setVisible(tab == "Local sales");
    leaderboard_->setVisible(tab == "Leaderboard");
    world_boss_->setVisible(tab == "World boss");
    season_->setVisible(tab == "Season");
    clan_boss_->setVisible(tab == "Clan boss");
    listings_->show_section(tab);
}

// Switches to a tab and starts whatever it needs. An unknown name returns before anything changes,
// so the current tab stays. Selecting the tab that is already open runs everything again, requests
// included.
void MarketWindow::_select(const QString& tab) {
    const int index = section_index(tab);
    if (index < 0) return;
    section_ = tab;
    action_->setText(ui::tr(SECTIONS[size_t(index)].action));
    tab_buttons_[size_t(index)]->setChecked(true);
    _show_views(tab);
    _refresh_sales();

    // The default is set first and the cases below override it, so the state of the previous tab
    // never carries over. Leaderboard, World boss and Season only change the reason shown and stay
    // disabled here; Trade history enables the button.
    action_->setEnabled(false);
    action_->setToolTip(ui::tr(UNAVAILABLE));
    if (tab == "Leaderboard") action_->setToolTip(ui::tr("Verified server rankings only."));
    else if (tab == "World boss") action_->setToolTip(ui::tr("Server health and verified contribution only."));
    else if (tab == "Season") action_->setToolTip(ui::tr("Verified seasonal rankings and rewards."));
    else if (tab == "Trade history") {
        action_->setEnabled(true);
        action_->setToolTip(ui::tr("Open retained local merchant sales."));
    }

    if (tab == "Sell gear") {
        _refresh_stock();
        // A negative selected_ means no sale is selected. The check follows the stock refresh, so
        // it sees the selection as the refresh left it.
        if (selected_ >= 0) _select_sale(selected_);
    }
    // Each server view is told to load when its tab opens. The leaderboard and season views get
    // their own current board back, so the user's choice of board survives a tab change.
    if (tab == "Leaderboard") _set_leaderboard_board(leaderboard_->board());
    else if (tab == "World boss") _request_world_boss();
    else if (tab == "Season") _set_season_board(season_->board());
    else if (tab == "Clan boss") _request_clan();
    // These are the two views that share the reward shelf. The result is not needed, since a
    // request that was not queued still answers through its signal.
    if (tab == "World boss" || tab == "Season") market_.request_open_rewards();

    trade_history_->scroll_to_top();
    _layout();
}

void MarketWindow::_on_action() { _sell(); }

// Opens the inventory and, when a target is set, asks it to preview that item. It stops at the
// plain opening if the window could not be opened, if inventory_target_ is negative, or if the
// window is no WindowDestination.
void MarketWindow::_on_open_inventory() {
    QWidget* inventory = WindowOpeners::oeffnen("inventory", this);
    if (inventory == nullptr || inventory_target_ < 0) return;
    if (WindowDestination* d = WindowDestination::of(inventory)) d->preview_equipment(inventory_target_);
}

// ---------------------------------------------------------------- status and balance

void MarketWindow::_set_status_line(const QString& text) { status_->setText(text); }

// Builds the line from the stored kind and raw texts on each call, which lets changeEvent show the
// same status in a new language.
QString MarketWindow::_status_text() const {
    switch (status_kind_) {
    case StatusKind::OFFLINE:
        return ui::tr(OFFLINE);
    case StatusKind::ONLINE:
        // Only an address with the https prefix reads "Online"; any other, an empty one included,
        // gets the test market wording.
        return QString::fromStdString(market_.server_url()).startsWith(QLatin1String("https://"))
                   ? ui::tr("Online")
                   : ui::tr("Unverified test market · local server");
    case StatusKind::MESSAGE:
        break;
    }
    if (status_message_.isEmpty()) return {};
    // The server text is cleaned and cut first, and the result serves as the translation key. A
    // message without a translation entry therefore depends on what tr returns for an unknown key.
    const QString message = ui::tr(market_text::server_text(status_message_).toStdString());
    if (status_detail_.isEmpty()) return message;
    // The detail goes in once, as plain text: a "%s" or "%1" inside it stays.
    const QString detail =
        ui::tr(market_text::server_text(status_detail_, market_text::DETAIL_LIMIT).toStdString());
    // The translated message is the template: "Trade failed: %s" with the detail "timeout" gives
    // "Trade failed: timeout". If the detail cannot be filled in, the message is shown without it.
    const auto out = Texts::fill(message.toStdString(), {detail.toStdString()});
    return out ? QString::fromStdString(*out) : message;
}

// Stores the texts as received, neither cleaned nor translated; _status_text does both when the
// line is built.
void MarketWindow::_on_market_status_changed(const QString& message, const QString& detail) {
    status_kind_ = StatusKind::MESSAGE;
    status_message_ = message;
    status_detail_ = detail;
    _set_status_line(_status_text());
}

// Runs on each connection change and once from refresh(). It sets the status line, then reloads
// the open tab or tells it that the connection is gone, and finally redraws the data that does not
// depend on the tab.
void MarketWindow::_on_market_online_changed(bool online) {
    status_kind_ = online ? StatusKind::ONLINE : StatusKind::OFFLINE;
    _set_status_line(_status_text());
    // A message the client already holds replaces the plain "Online" text. Offline it is not
    // consulted, so the offline text stays until the next status_changed.
    if (online && !market_.status_message().isEmpty())
        _on_market_status_changed(market_.status_message(), market_.status_detail());
    // Online, the view asks the server again. Offline, it gets an empty object and
    // "not_connected", so it handles a lost connection on the same path as a failed answer. The
    // board passed along is the view's current one. Tabs not named here have nothing to request.
    if (section_ == "Leaderboard") {
        if (online) _set_leaderboard_board(leaderboard_->board());
        else apply_leaderboard_response(leaderboard_->board(), nlohmann::json::object(), NOT_CONNECTED);
    } else if (section_ == "World boss") {
        if (online) _request_world_boss();
        else apply_world_boss_response(nlohmann::json::object(), NOT_CONNECTED);
    } else if (section_ == "Season") {
        if (online) _set_season_board(season_->board());
        else apply_season_response(season_->board(), nlohmann::json::object(), NOT_CONNECTED);
    } else if (section_ == "Clan boss") {
        if (online) _request_clan();
        else apply_clan_response(nlohmann::json::object(), NOT_CONNECTED);
    }
    _refresh_market_data();
}

// Redraws from what the port holds now and calls no request method of the port itself. It runs on
// data_changed, on connection changes and after a language change, so it has to stay cheap to
// repeat.
void MarketWindow::_refresh_market_data() {
    _refresh_trophies();
    _refresh_older_rewards();
    listings_->refresh_data();
    _refresh_balance();
    trade_history_->refresh(market_.is_online(), market_.trades(), market_.device_id());
}

void MarketWindow::_refresh_balance() {
    const int64_t gold = sim_.economy().gold;
    const nlohmann::json& wallet = market_.wallet();
    // -1 stands for "no market balance" and also results from a missing or non-numeric "balance".
    // A real balance of 0 passes the test below and is shown; -1 leaves just the local gold, as
    // being offline does.
    int64_t market_gold = -1;
    if (wallet.is_object())
        if (const auto it = wallet.find("balance"); it != wallet.end()) market_gold = market_text::to_whole(*it, -1);
    const QString text = market_.is_online() && market_gold >= 0
                             ? market_text::filled("Gold %s\nMarket gold %s",
                                                   {Texts::tausender(gold), Texts::tausender(market_gold)})
                             : market_text::filled("Gold\n%s", {Texts::tausender(gold)});
    gold_->set_full_text(text);
    // QString::replace changes the string in place, so it works on a copy and the label's text
    // keeps its line break. The tooltip shows the lines joined by " · ".
    gold_->setToolTip(market_text::tooltip_text(QString(text).replace(QLatin1Char('\n'), QStringLiteral(" · "))));
}

// ---------------------------------------------------------------- layout and language

void MarketWindow::_layout() {
    // In a low window the banner is hidden and its height goes to the views.
    if (banner_) banner_->setVisible(height() >= BANNER_MIN_HEIGHT);
    trade_history_->arrange(width());
    // Once more after the pass that settles the new size.
    QPointer<MarketWindow> self(this);
    // A zero timer fires once control is back in the event loop. width() is read again at that
    // point, so the columns follow the settled size and not the one seen above.
    QTimer::singleShot(0, this, [self] {
        if (self) self->trade_history_->arrange(self->width());
    });
}

void MarketWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layout();
}

// Sets the captions that depend on nothing but the language. The action button is left out because
// its caption depends on the tab; _select and changeEvent set it.
void MarketWindow::retranslate() {
    for (size_t i = 0; i < SECTIONS.size(); ++i) tab_buttons_[i]->setText(ui::tr(SECTIONS[i].name));
    open_inventory_->setText(ui::tr("Open inventory"));
    retranslate_merchant();
}

void MarketWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A null action_ means the footer is not built yet, so there are no captions to renew.
    if (event->type() != QEvent::LanguageChange || action_ == nullptr) return;
    retranslate();
    _set_status_line(_status_text());
    const int index = section_index(section_);
    // While a sale is selected on "Sell gear" the caption is not reset to the section's general
    // one here.
    if (index >= 0 && !(section_ == "Sell gear" && selected_ >= 0))
        action_->setText(ui::tr(SECTIONS[size_t(index)].action));
    // The merchant's list is rebuilt in the new language, without selection.
    stock_snapshot_.clear();
    _refresh_stock();
    _chronicle_columns();
    _refresh_market_data();
}

// ---------------------------------------------------------------- server tabs (placeholders)

void MarketWindow::_set_leaderboard_board(const std::string& board) { leaderboard_->_set_leaderboard_board(board); }

// The window's slots for server answers only pass the arguments on. They are separate methods
// because they have two callers: the port's signals and, for the open tab, the offline branch of
// _on_market_online_changed.
void MarketWindow::apply_leaderboard_response(const std::string& board, const nlohmann::json& response,
                                              const std::string& error) {
    leaderboard_->apply_leaderboard_response(board, response, error);
}

void MarketWindow::apply_profile_response(const std::string& name, const nlohmann::json& response,
                                          const std::string& error) {
    leaderboard_->apply_profile_response(name, response, error);
}

void MarketWindow::_request_world_boss() { world_boss_->_request_world_boss(); }

void MarketWindow::apply_world_boss_response(const nlohmann::json& response, const std::string& error) {
    world_boss_->apply_world_boss_response(response, error);
}

// Claim results come from the port's signal alone; the offline branch makes up no claim answers.
// The same goes for season claims and clan actions.
void MarketWindow::apply_world_boss_claim(int code, const nlohmann::json& response, const std::string& error) {
    world_boss_->apply_world_boss_claim(code, response, error);
}

void MarketWindow::_set_season_board(const std::string& board) { season_->_set_season_board(board); }

void MarketWindow::apply_season_response(const std::string& board, const nlohmann::json& response,
                                         const std::string& error) {
    season_->apply_season_response(board, response, error);
}

void MarketWindow::apply_season_claim(int code, const nlohmann::json& response, const std::string& error) {
    season_->apply_season_claim(code, response, error);
}

void MarketWindow::_request_clan() { clan_boss_->_request_clan(); }

void MarketWindow::apply_clan_response(const nlohmann::json& response, const std::string& error) {
    clan_boss_->apply_clan_response(response, error);
}

void MarketWindow::apply_clan_action(const std::string& tag, int code, const nlohmann::json& response,
                                     const std::string& error) {
    clan_boss_->apply_clan_action(tag, code, response, error);
}

// The reward shelf belongs to the window and not to a tab, so it is refreshed with the market data
// whichever tab is open.
void MarketWindow::_refresh_trophies() { rewards_->_refresh_trophies(); }
void MarketWindow::_refresh_older_rewards() { rewards_->_refresh_older_rewards(); }

}  // namespace qv::ui
