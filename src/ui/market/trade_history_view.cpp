/*
 * Draws a list of trades as a table and sums them up in a card beside or below it. The constructor
 * builds the widgets once, sets their fixed titles, then runs refresh as offline, so the labels
 * hold text before any data comes. Each refresh starts from an empty table and keeps only the
 * texts it draws. A trade is a sale when its seller id equals the given device id; only sales add
 * to revenue and fees, and the rest show as bought.
 */
#include "ui/market/trade_history_view.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimeZone>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/frame/tr.h"
#include "ui/market/item_name.h"
#include "ui/market/market_text.h"

namespace qv::ui {

namespace {

const char* const OFFLINE = "Player trading offline";
const char* const NO_TRADES = "No transactions yet";
const char* const UNAVAILABLE = "Unavailable";
const char* const NO_ACTIVITY = "Market activity is unavailable.";

// A null name leaves the label without an object name, as for the three amount titles of the card.
// PlainText keeps markup characters in a text from being read as rich text.
QLabel* plain_label(QWidget* parent, const char* name, bool wrap) {
    auto* l = new QLabel(parent);
    if (name) l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QString digits(int64_t n) { return QString::number(n); }

}  // namespace

TradeHistoryView::TradeHistoryView(QWidget* parent) : QScrollArea(parent) {
    setObjectName("TradeHistoryView");
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    build();
    retranslate();
    refresh(false, nlohmann::json::array(), {});
}

// Must run before retranslate and refresh, which use the labels and the table without checking
// them. The content widget starts without a parent; setWidget hands it to the scroll area, which
// then owns it.
void TradeHistoryView::build() {
    auto* content = new QWidget;
    content->setObjectName("TradeHistoryContent");
    parts_ = new QBoxLayout(QBoxLayout::TopToBottom, content);
    parts_->setContentsMargins(0, 0, 0, 0);
    parts_->setSpacing(12);

    auto* history = new QWidget(content);
    history->setObjectName("TradeHistoryColumn");
    auto* column = new QVBoxLayout(history);
    column->setContentsMargins(0, 0, 0, 0);
    heading_ = plain_label(history, "TradeHistoryHeading", false);
    status_ = plain_label(history, "TradeHistoryStatus", true);
    table_ = new QTableWidget(0, 5, history);
    table_->setObjectName("TradeHistoryTable");
    table_->setMinimumHeight(TABLE_MIN_HEIGHT);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    QHeaderView* header = table_->horizontalHeader();
    header->setVisible(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setMinimumSectionSize(COLUMN_MIN_WIDTH);
    table_->setColumnWidth(0, ITEM_MIN_WIDTH);
    table_->setMinimumWidth(ITEM_MIN_WIDTH + 4 * COLUMN_MIN_WIDTH + 4);
    // The message is a child of the viewport, so it lies over the table's body and not its header.
    // No layout manages it there; place_empty_message sets its geometry.
    empty_ = plain_label(table_->viewport(), "TradeHistoryEmptyMessage", true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumWidth(EMPTY_MIN_WIDTH);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Installed after empty_ exists, because the filter moves that label on a resize.
    table_->viewport()->installEventFilter(this);
    column->addWidget(heading_);
    column->addWidget(status_);
    column->addWidget(table_, 1);

    card_ = new QWidget(content);
    card_->setObjectName("TradeSummaryCard");
    auto* lines = new QVBoxLayout(card_);
    card_heading_ = plain_label(card_, "TradeSummaryHeading", false);
    revenue_title_ = plain_label(card_, nullptr, false);
    revenue_ = plain_label(card_, "TradeRevenue", true);
    fees_title_ = plain_label(card_, nullptr, false);
    fees_ = plain_label(card_, "TradeFees", true);
    net_title_ = plain_label(card_, nullptr, false);
    net_ = plain_label(card_, "TradeNet", true);
    activity_heading_ = plain_label(card_, "TradeActivityHeading", false);
    activity_ = plain_label(card_, "TradeActivity", true);
    for (QLabel* l : {card_heading_, revenue_title_, revenue_, fees_title_, fees_, net_title_, net_,
                      activity_heading_, activity_})
        lines->addWidget(l);
    lines->addStretch(1);

    parts_->addWidget(history, 1);
    parts_->addWidget(card_);
    setWidget(content);
    set_columns();
}

void TradeHistoryView::retranslate() {
    heading_->setText(ui::tr("TRADE HISTORY"));
    card_heading_->setText(ui::tr("TRADE SUMMARY"));
    revenue_title_->setText(ui::tr("Total revenue"));
    fees_title_->setText(ui::tr("Marketplace fees"));
    net_title_->setText(ui::tr("Net earnings"));
    activity_heading_->setText(ui::tr("RECENT MARKET ACTIVITY"));
}

void TradeHistoryView::set_columns() {
    table_->setHorizontalHeaderLabels(
        {ui::tr("Item"), ui::tr("Listed on"), ui::tr("Completed on"), ui::tr("Price"), ui::tr("Status")});
}

void TradeHistoryView::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // heading_ is null until build has made it; a language change before that has no labels to
    // set.
    if (event->type() == QEvent::LanguageChange && heading_) retranslate();
}

void TradeHistoryView::refresh(bool online, const nlohmann::json& trades, const std::string& device_id) {
    table_->setRowCount(0);
    // The records of the list; anything else in it is skipped.
    std::vector<const nlohmann::json*> records;
    // The pointers lead into trades, so the list must not change until this call returns. Offline
    // no record is taken, and count is 0 whatever the list holds.
    if (online && trades.is_array())
        for (const nlohmann::json& t : trades)
            if (t.is_object()) records.push_back(&t);
    const int64_t count = int64_t(records.size());

    if (!online) status_->setText(ui::tr(OFFLINE));
    else if (count == 0) status_->setText(ui::tr(NO_TRADES));
    else status_->setText(market_text::filled("Player trades loaded: %d", {count}));
    empty_->setText(online ? ui::tr(NO_TRADES) : ui::tr("No player trades to show. Trading is unavailable."));
    empty_->setVisible(!online || count == 0);
    place_empty_message();
    // These texts stay when offline, where the method returns early. Online the three amounts are
    // overwritten below, and the activity text stays if there was no record.
    revenue_->setText(ui::tr(UNAVAILABLE));
    fees_->setText(ui::tr(UNAVAILABLE));
    net_->setText(ui::tr(UNAVAILABLE));
    activity_->setText(ui::tr(NO_ACTIVITY));
    if (!online) return;

    int64_t revenue = 0, fees = 0;
    QStringList activity;
    table_->setRowCount(int(count));
    int row = 0;
    for (const nlohmann::json* t : records) {
        const int64_t price = market_text::to_whole(t->value("price", nlohmann::json()), 0);
        const std::string seller = t->contains("sellerDeviceId") && (*t)["sellerDeviceId"].is_string()
                                       ? (*t)["sellerDeviceId"].get<std::string>()
                                       : std::string();
        // Both ids must be non-empty, or a trade without a seller would match an unknown device
        // and count as a sale.
        const bool own = !seller.empty() && !device_id.empty() && seller == device_id;
        const nlohmann::json key =
            t->contains("itemKey") ? (*t)["itemKey"] : t->contains("itemId") ? (*t)["itemId"] : nlohmann::json("");
        const QString name = market::item_name(key);
        const int64_t listed = market_text::to_whole(t->value("listedAt", nlohmann::json()), 0);
        const int64_t created = market_text::to_whole(t->value("createdAt", nlohmann::json()), 0);
        table_->setItem(row, 0, cell(name));
        table_->setItem(row, 1, cell(_local_time(listed)));
        table_->setItem(row, 2, cell(_local_time(created)));
        table_->setItem(row, 3, cell(digits(price)));
        table_->setItem(row, 4, cell(ui::tr(own ? "Sold" : "Bought")));
        ++row;
        if (own) {
            // The fee is taken per sale and then summed, so each one is rounded: two sales at 15
            // give 1 + 1 = 2 in fees, where a tenth of 30 would be 3.
            revenue = market_text::saturating_add(revenue, price);
            fees = market_text::saturating_add(fees, fee_of(price));
        }
        if (activity.size() < 3)
            activity << market_text::filled(own ? "Sold %s · %d gold" : "Bought %s · %d gold",
                                             {name.toStdString(), price});
    }
    revenue_->setText(digits(revenue) + QLatin1Char('\n') +
                      market_text::filled("from %d loaded trades", {count}));
    fees_->setText(digits(fees));
    // Net is revenue plus the negated fees: sales of 105 and 200 give 305 revenue, 10 + 20 = 30
    // fees and 275 net. INT64_MIN has no positive counterpart in 64 bits, so negating it would
    // overflow; INT64_MAX is used instead.
    net_->setText(digits(market_text::saturating_add(revenue, fees == INT64_MIN ? INT64_MAX : -fees)));
    if (!activity.isEmpty()) activity_->setText(activity.join(QLatin1Char('\n')));
}

void TradeHistoryView::arrange(int window_width) {
    // A width of 1000 puts the card beside the history, 999 puts it below. Below, its minimum
    // width drops to 0 so that it can shrink with a narrow window.
    beside_ = window_width >= WIDE_WINDOW;
    parts_->setDirection(beside_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    card_->setMinimumWidth(beside_ ? CARD_MIN_WIDTH : 0);
}

void TradeHistoryView::scroll_to_top() { verticalScrollBar()->setValue(0); }

// The event is only observed and goes on to the base class, which relies on its own filter to
// follow size changes of the content widget.
bool TradeHistoryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) place_empty_message();
    return QScrollArea::eventFilter(watched, event);
}

// The empty-state message fills the table's body, centred in it.
void TradeHistoryView::place_empty_message() {
    QWidget* body = table_->viewport();
    // In a body narrower than EMPTY_MIN_WIDTH the label keeps that width, and the viewport cuts
    // off its right part.
    const int width = std::max(body->width(), EMPTY_MIN_WIDTH);
    empty_->setGeometry(0, 0, width, body->height());
}

QString TradeHistoryView::_local_time(int64_t ms) {
    const int64_t seconds = ms / 1000;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    if (!utc.isValid()) return {};
    // The offset valid at the trade's own instant, not today's.
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Division truncates toward zero, so a negative price with a remainder is moved down by one more:
// 105 gives 10, while -105 gives -10 and then -11.
int64_t TradeHistoryView::fee_of(int64_t price) {
    int64_t fee = price / 10;
    if (price % 10 != 0 && price < 0) --fee;
    return fee;
}

}  // namespace qv::ui
