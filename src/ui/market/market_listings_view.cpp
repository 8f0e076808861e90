/*
 * Builds and runs the scrollable market page, which shows one of four sections (Browse, My Offers,
 * Watchlist or Vault) from JSON records held by a MarketPort. Text edits, row choices, section
 * switches and language changes lead to refresh_data(), which rereads the port, rebuilds the
 * tables and then derives texts, button states and tooltips from the choices that survived. A
 * table row carries its record as JSON text; picking the row copies that record into an optional,
 * and the action methods send its id, key or price back to the port. build() has to run before
 * wire(), retitle() and _reflow(), because those use the widgets it creates.
 */
#include "ui/market/market_listings_view.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/market/item_name.h"
#include "ui/market/market_port.h"
#include "ui/market/market_text.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

using Json = nlohmann::json;

// The message constants are untranslated keys. They pass through ui::tr where they are shown, so a
// change of language takes effect at the next refresh.
const char* const NOT_CONNECTED = "Player trading is not connected.";
const char* const TRADING_OFFLINE = "Player trading offline";
const char* const QUEUE_FULL = "Market queue is full. Try again shortly.";
const char* const UNAVAILABLE = "Unavailable";
const char* const NO_SALES = "No sales yet";
const char* const PREVIEW_PICTURE = "assets/ui/market_empty_stall_2026_09_28.png";
// Column 0 of a row stores its whole record under this role, as dumped JSON. The renderers write
// it and on_row_chosen() parses it back, so both sides must keep the same role, column and format.
constexpr int RECORD_ROLE = Qt::UserRole + 1;

// Gives a field as text whatever its JSON form: a string "42" and a number 42 both give "42", so
// ids compare equal either way. A missing field, a null, a boolean or a nested value gives an
// empty string, which callers treat as absent.
std::string text_of(const Json& record, const char* field) {
    if (!record.is_object()) return {};
    const auto it = record.find(field);
    if (it == record.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

int64_t price_of(const Json& record) {
    // The object test has to come first, because value() throws on JSON that is not an object. A
    // missing price reaches to_whole as null, with 0 as the fallback.
    return record.is_object() ? market_text::to_whole(record.value("price", Json()), 0) : 0;
}

// The key that names a listing: its item key, else its item id, else its id.
Json name_key(const Json& record) {
    for (const char* field : {"itemKey", "itemId", "id"})
        if (record.is_object() && record.contains(field) && !text_of(record, field).empty()) return record[field];
    // An empty JSON string, not null, so the item name lookup still gets a string when the record
    // has none of the three fields.
    return Json("");
}

// The part of an item key before its first underscore (the whole key without one).
QString grade_of(const std::string& key) {
    const QString k = QString::fromStdString(key);
    const int cut = k.indexOf(QLatin1Char('_'));
    // For example, "rare_iron_sword" gives "rare"; fill_rows() compares that with the chosen
    // rarity without regard to case.
    return cut < 0 ? k : k.left(cut);
}

QString capitalised_words(const std::string& status) {
    QStringList words;
    // A run of blanks and underscores counts as one gap, and empty parts are dropped, so
    // "sold__OUT" becomes "Sold Out".
    for (const QString& w : market_text::server_text(std::string_view(status))
                                .split(QRegularExpression(QStringLiteral("[ _]+")), Qt::SkipEmptyParts))
        words << w.left(1).toUpper() + w.mid(1).toLower();
    // The words are joined before the lookup, so the translation key is the whole phrase and not
    // its single words.
    return ui::tr(words.join(QLatin1Char(' ')).toStdString());
}

// The translation of `key` with its three "%02d" filled by the hours (not
// wrapped), minutes and seconds of whole seconds; the shared filler does not
// know zero-padded fields.
QString clock_filled(const char* key, int64_t seconds) {
    QString out = ui::tr(key);
    // For 3725 seconds the values are 1, 2 and 5, shown as 01, 02 and 05. Hours have no upper
    // limit: 360000 seconds gives 100, which simply takes three digits.
    const int64_t values[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    for (int64_t v : values) {
        // Each pass replaces the first marker still left, so the search for the next value finds
        // the next marker. A translation with fewer markers ends the loop early and leaves the
        // remaining values out.
        const qsizetype at = out.indexOf(QStringLiteral("%02d"));
        if (at < 0) break;
        out.replace(at, 4, QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')));
    }
    return out;
}

// A whole number in digits with an optional sign; none when it is not one or
// does not fit 64 bits.
std::optional<int64_t> whole_number(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern runs first because toLongLong() alone would also accept blanks around the
    // number. A sign is allowed, so "-5" comes back as -5 and callers have to test for a positive
    // value themselves.
    if (!form.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return int64_t(n);
}

QLabel* wrapping_label(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    if (name) l->setObjectName(name);
    // Plain text keeps Qt from guessing that a string is rich text, so markup characters inside an
    // item name appear as typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- building

MarketListingsView::MarketListingsView(MarketPort& market, view::SimPort& sim, QWidget* parent)
    : QScrollArea(parent), market_(market), sim_(sim) {
    setObjectName("market_listings_view");
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    build();
    wire();
    retitle();
    // From here on refresh_data() does its work and changeEvent() reacts to a language change.
    // Before this point the widgets they touch may not exist yet.
    built_ = true;
    _reflow();
    // The page stays hidden until show_section() is called with one of its own sections.
    setVisible(false);
}

QString MarketListingsView::_item_name(const Json& key) { return market::item_name(key); }

// Creates a framed panel with a heading and hands its column layout back through `body`, so that
// the caller can add the contents. The panel is a child of content_, which must therefore exist
// already.
QWidget* MarketListingsView::region(const char* name, const char* heading, QBoxLayout** body) {
    // A framed panel in the shared window style.
    auto* box = new BoxPanel(MenuStyle::box(QColor("#15161a"), QColor("#3d3a35")).with_content(QMargins(10, 8, 10, 8)),
                             content_);
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(box);
    title->setObjectName(QStringLiteral("%1Heading").arg(name));
    // The untranslated heading is kept as a property because the label's visible text is a
    // translation after the first retitle() and can no longer serve as a lookup key.
    title->setProperty("heading", QString::fromUtf8(heading));
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    *body = column;
    return box;
}

// Makes one table with a centred message label lying over its rows area. The column titles are
// stored untranslated in a property and become visible headers in retitle().
QTreeWidget* MarketListingsView::table(QWidget* host, const char* name, std::initializer_list<const char*> titles) {
    auto* t = new QTreeWidget(host);
    t->setObjectName(name);
    t->setRootIsDecorated(false);
    // The columns must exist before the header calls below, which address sections by index.
    t->setColumnCount(int(titles.size()));
    t->setMinimumHeight(TABLE_MIN_HEIGHT);
    t->header()->setVisible(true);
    t->header()->setMinimumSectionSize(COLUMN_MIN_WIDTH);
    // The item name takes the free width; the other columns keep their share.
    t->header()->setStretchLastSection(false);
    // This sets the mode of all sections, so the stretch mode for column 0 has to be applied after
    // it or it would be overwritten.
    t->header()->setSectionResizeMode(QHeaderView::Interactive);
    t->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < int(titles.size()); ++c) t->header()->resizeSection(c, 110);
    QStringList keys;
    for (const char* title : titles) keys << QString::fromUtf8(title);
    t->setProperty("titles", keys);
    // The message label is a direct child of the viewport and belongs to no layout. show_empty()
    // and eventFilter() find it by that position in the tree, so another QLabel placed directly in
    // the viewport would confuse them.
    auto* empty = new QLabel(t->viewport());
    empty->setObjectName(QStringLiteral("%1Empty").arg(name));
    empty->setTextFormat(Qt::PlainText);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    // Clicks and wheel turns pass through the label to the table below it.
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no layout to size the label, the view has to watch the viewport's resize events and
    // stretch the label itself.
    t->viewport()->installEventFilter(this);
    return t;
}

// Creates all widgets once, without their translated texts, which retitle() fills in. Later
// section changes and refreshes show, hide or refill these widgets and do not create new panels.
void MarketListingsView::build() {
    content_ = new QWidget;
    content_->setObjectName("MarketListingsContent");
    auto* outer = new QVBoxLayout(content_);
    outer->setContentsMargins(0, 0, 0, 0);

    // 1. Category bar.
    category_bar_ = new QWidget(content_);
    category_bar_->setObjectName("MarketCategories");
    auto* flow = new FlowLayout(category_bar_, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    categories_ = new QButtonGroup(this);
    categories_->setExclusive(true);
    for (size_t i = 0; i < CATEGORIES.size(); ++i) {
        auto* b = new QPushButton(category_bar_);
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("MarketCategory") + QString::fromUtf8(CATEGORIES[i]));
        b->setChecked(i == 0);
        flow->addWidget(b);
        // The button id is the index into CATEGORIES. The click handler, retitle() and
        // _select_category() all rely on the two staying equal.
        categories_->addButton(b, int(i));
    }
    outer->addWidget(category_bar_);

    columns_ = new QBoxLayout(QBoxLayout::LeftToRight);
    outer->addLayout(columns_);

    // 2. The filter column.
    QBoxLayout* body = nullptr;
    filter_region_ = region("MarketFilters", "FIND MARKET ITEMS", &body);
    category_line_ = wrapping_label(filter_region_, "MarketCategoryLine");
    search_ = new QLineEdit(filter_region_);
    search_->setObjectName("MarketSearch");
    filter_heading_ = wrapping_label(filter_region_, "MarketFilterHeading");
    rarity_ = new QComboBox(filter_region_);
    rarity_->setObjectName("MarketRarity");
    // Combo box entries keep the order of FILTER_RARITIES, since refresh_filters() and fill_rows()
    // use the current index to look into that array. Entry 0 stands for no rarity filter.
    for (const char* r : FILTER_RARITIES) rarity_->addItem(QString::fromUtf8(r));
    min_price_ = new QLineEdit(filter_region_);
    min_price_->setObjectName("MarketMinPrice");
    max_price_ = new QLineEdit(filter_region_);
    max_price_->setObjectName("MarketMaxPrice");
    auto* bounds = new QHBoxLayout;
    bounds->addWidget(min_price_);
    bounds->addWidget(max_price_);
    reset_filters_ = new QPushButton(filter_region_);
    reset_filters_->setObjectName("MarketResetFilters");
    body->addWidget(category_line_);
    body->addWidget(search_);
    body->addWidget(filter_heading_);
    body->addWidget(rarity_);
    body->addLayout(bounds);
    body->addWidget(reset_filters_);
    body->addStretch(1);
    columns_->addWidget(filter_region_);

    auto* right = new QVBoxLayout;
    columns_->addLayout(right, 1);

    // 3. and 4. Preview and price trend.
    top_row_ = new QBoxLayout(QBoxLayout::LeftToRight);
    preview_region_ = region("MarketPreview", "ITEM PREVIEW", &body);
    preview_picture_ = new QLabel(preview_region_);
    preview_picture_->setObjectName("MarketPreviewPicture");
    preview_picture_->setAlignment(Qt::AlignCenter);
    preview_picture_->setScaledContents(false);
    // The picture follows the region's width; it never holds the window wide.
    preview_picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    preview_picture_->setMinimumWidth(1);
    // The text is a child of the picture label and lies on top of it. eventFilter() keeps it at
    // the picture's full size.
    preview_text_ = new QLabel(preview_picture_);
    preview_text_->setObjectName("MarketPreviewText");
    preview_text_->setTextFormat(Qt::PlainText);
    preview_text_->setAlignment(Qt::AlignCenter);
    preview_text_->setWordWrap(true);
    preview_text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A resize of the picture has to lead to _reflow(), which crops the image to the new width.
    preview_picture_->installEventFilter(this);
    // The full-size image is kept, so each new crop starts from the source and not from an already
    // scaled copy. When stall_ is empty, _reflow() skips the picture and the text stands alone.
    stall_ = view::Assets::load(PREVIEW_PICTURE);
    preview_watch_ = new QPushButton(preview_region_);
    preview_watch_->setObjectName("MarketPreviewWatch");
    preview_watch_->setEnabled(false);
    body->addWidget(preview_picture_);
    body->addWidget(preview_watch_);
    trend_region_ = region("MarketPriceTrend", "PRICE TREND (RECENT SALES)", &body);
    trend_text_ = wrapping_label(trend_region_, "MarketTrendText");
    body->addWidget(trend_text_);
    auto* grid = new QGridLayout;
    // The position in this array decides which value a row shows: _refresh_price_metrics() writes
    // the cheapest current price to row 0, then the highest, lowest and average sale to rows 1 to
    // 3.
    for (size_t i = 0; i < PRICE_METRIC_FIELDS.size(); ++i) {
        metric_captions_[i] = wrapping_label(trend_region_, nullptr);
        metric_values_[i] = wrapping_label(trend_region_, nullptr);
        metric_values_[i]->setObjectName(QStringLiteral("MarketMetric%1").arg(i));
        metric_captions_[i]->setMinimumWidth(110);
        metric_values_[i]->setMinimumWidth(110);
        grid->addWidget(metric_captions_[i], int(i), 0);
        grid->addWidget(metric_values_[i], int(i), 1);
    }
    body->addLayout(grid);
    body->addStretch(1);
    top_row_->addWidget(preview_region_, 1);
    top_row_->addWidget(trend_region_, 1);
    right->addLayout(top_row_);

    // 5. and 6. Sell orders and trade.
    mid_row_ = new QBoxLayout(QBoxLayout::LeftToRight);
    orders_region_ = region("MarketSellOrders", "SELL ORDERS", &body);
    orders_reason_ = wrapping_label(orders_region_, "MarketSellOrdersReason");
    orders_ = table(orders_region_, "MarketSellOrdersTable", {"Item", "Price", "Quantity", "Recent sales"});
    body->addWidget(orders_reason_);
    body->addWidget(orders_, 1);
    trade_region_ = region("MarketTrade", "TRADE", &body);
    trade_reason_ = wrapping_label(trade_region_, "MarketTradeReason");
    trade_total_ = wrapping_label(trade_region_, "MarketTradeTotal");
    buy_now_ = new QPushButton(trade_region_);
    buy_now_->setObjectName("MarketBuyNow");
    body->addWidget(trade_reason_);
    body->addWidget(trade_total_);
    body->addWidget(buy_now_);
    body->addStretch(1);
    mid_row_->addWidget(orders_region_, 2);
    mid_row_->addWidget(trade_region_, 1);
    right->addLayout(mid_row_);

    // 7. My listings.
    offers_region_ = region("MarketMyListings", "MY LISTINGS", &body);
    offers_reason_ = wrapping_label(offers_region_, "MarketMyListingsReason");
    offers_ = table(offers_region_, "MarketMyListingsTable", {"Item", "Price each", "Quantity", "Time left", "Status"});
    cancel_offer_ = new QPushButton(offers_region_);
    cancel_offer_->setObjectName("MarketCancelOffer");
    body->addWidget(offers_reason_);
    body->addWidget(offers_, 1);
    body->addWidget(cancel_offer_);
    right->addWidget(offers_region_);

    // 8. Watchlist.
    watch_region_ = region("MarketWatchlist", "WATCHLIST", &body);
    watch_reason_ = wrapping_label(watch_region_, "MarketWatchlistReason");
    watch_ = table(watch_region_, "MarketWatchlistTable", {"Item", "Cheapest offer", "Status"});
    add_item_ = new QPushButton(watch_region_);
    add_item_->setObjectName("MarketAddItem");
    remove_selected_ = new QPushButton(watch_region_);
    remove_selected_->setObjectName("MarketRemoveSelected");
    auto* watch_buttons = new QHBoxLayout;
    watch_buttons->addWidget(add_item_);
    watch_buttons->addWidget(remove_selected_);
    body->addWidget(watch_reason_);
    body->addWidget(watch_, 1);
    body->addLayout(watch_buttons);
    right->addWidget(watch_region_);

    // 9. Vault.
    vault_region_ = region("MarketVault", "VAULT", &body);
    vault_reason_ = wrapping_label(vault_region_, "MarketVaultReason");
    vault_ = table(vault_region_, "MarketVaultTable", {"Item", "Grade", "Status"});
    claim_line_ = wrapping_label(vault_region_, "MarketClaimStatus");
    auto* vault_row_host = new QWidget(vault_region_);
    // A flow layout lets the claim, price, list and take controls wrap onto further lines when the
    // panel is narrow.
    auto* vault_row = new FlowLayout(vault_row_host, 6, 6);
    vault_row->setContentsMargins(0, 0, 0, 0);
    claim_ = new QPushButton(vault_row_host);
    claim_->setObjectName("MarketClaim");
    vault_price_ = new QLineEdit(vault_row_host);
    vault_price_->setObjectName("MarketVaultPrice");
    vault_price_->setMinimumSize(110, 40);
    list_ = new QPushButton(vault_row_host);
    list_->setObjectName("MarketList");
    take_ = new QPushButton(vault_row_host);
    take_->setObjectName("MarketTakeIntoGame");
    vault_row->addWidget(claim_);
    vault_row->addWidget(vault_price_);
    vault_row->addWidget(list_);
    vault_row->addWidget(take_);
    body->addWidget(vault_reason_);
    body->addWidget(vault_, 1);
    body->addWidget(claim_line_);
    body->addWidget(vault_row_host);
    right->addWidget(vault_region_);
    right->addStretch(1);

    // These start disabled because no record is chosen yet; the refresh methods enable them once
    // their conditions hold.
    for (QPushButton* b : {buy_now_, cancel_offer_, add_item_, remove_selected_, claim_, list_, take_, reset_filters_})
        b->setEnabled(false);
    // The scroll area takes ownership of content_ here, and with it of the regions and tables
    // below it.
    setWidget(content_);
}

void MarketListingsView::wire() {
    // idClicked comes from a user's click and not from setChecked(). _select_category() can
    // therefore check a button on every refresh without calling itself again through this
    // connection.
    connect(categories_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < int(CATEGORIES.size())) _select_category(QString::fromUtf8(CATEGORIES[size_t(id)]));
    });
    // textEdited, like activated on the combo box, reports user input but not changes made by
    // code. Clearing or correcting a field from code thus causes no extra refresh.
    connect(search_, &QLineEdit::textEdited, this, [this] { refresh_data(); });
    connect(rarity_, &QComboBox::activated, this, [this] { refresh_data(); });
    for (QLineEdit* field : {min_price_, max_price_})
        connect(field, &QLineEdit::textEdited, this, [this, field] { _on_price_filter_changed(field); });
    // Every keystroke in the price field refreshes the page, because whether List is enabled
    // depends on the typed number.
    connect(vault_price_, &QLineEdit::textEdited, this, [this] { refresh_data(); });
    // The Return key takes the same path as the List button, but only while that button is
    // enabled.
    connect(vault_price_, &QLineEdit::returnPressed, this, [this] {
        if (list_->isEnabled()) _list();
    });
    connect(reset_filters_, &QPushButton::clicked, this, &MarketListingsView::_reset_browse_filters);
    connect(buy_now_, &QPushButton::clicked, this, &MarketListingsView::_buy_now);
    connect(cancel_offer_, &QPushButton::clicked, this, &MarketListingsView::_cancel_offer);
    connect(add_item_, &QPushButton::clicked, this, &MarketListingsView::_add_item);
    connect(remove_selected_, &QPushButton::clicked, this, &MarketListingsView::_remove_selected);
    connect(claim_, &QPushButton::clicked, this, &MarketListingsView::_claim);
    connect(list_, &QPushButton::clicked, this, &MarketListingsView::_list);
    connect(take_, &QPushButton::clicked, this, &MarketListingsView::_take_into_game);
    // This signal also fires for setCurrentItem() calls made during a rebuild. rebuilding_ tells
    // those apart from a real choice in on_row_chosen().
    for (QTreeWidget* t : {orders_, offers_, watch_, vault_})
        connect(t, &QTreeWidget::currentItemChanged, this,
                [this, t](QTreeWidgetItem* item) { on_row_chosen(t, item); });
}

// The fixed texts, again after a change of language.
void MarketListingsView::retitle() {
    // The search covers all labels under content_, but only headings made by region() have the
    // property, so other labels keep their text.
    for (QLabel* heading : content_->findChildren<QLabel*>())
        if (const QVariant h = heading->property("heading"); h.isValid()) heading->setText(ui::tr(h.toString().toStdString()));
    for (QTreeWidget* t : {orders_, offers_, watch_, vault_}) {
        QStringList shown;
        for (const QString& title : t->property("titles").toStringList()) shown << ui::tr(title.toStdString());
        t->setHeaderLabels(shown);
    }
    for (size_t i = 0; i < CATEGORIES.size(); ++i) categories_->button(int(i))->setText(ui::tr(CATEGORIES[i]));
    reset_filters_->setText(ui::tr("Reset filters"));
    preview_text_->setText(ui::tr("No market item selected") + QLatin1Char('\n') +
                           ui::tr("Item details require an available listing."));
    preview_watch_->setText(ui::tr("Add to watchlist"));
    buy_now_->setText(ui::tr("Buy now"));
    cancel_offer_->setText(ui::tr("Cancel offer"));
    add_item_->setText(ui::tr("Add item"));
    remove_selected_->setText(ui::tr("Remove selected"));
    claim_->setText(ui::tr("Claim"));
    vault_price_->setPlaceholderText(ui::tr("Price"));
    list_->setText(ui::tr("List"));
    take_->setText(ui::tr("Take into game"));
}

// ---------------------------------------------------------------- tabs and layout

void MarketListingsView::show_section(const QString& section) {
    // Section names are compared untranslated, so callers must pass these exact English strings.
    // The name is stored even when the page hides itself, since _reflow() reads it later.
    section_ = section;
    const bool browse = section == "Browse";
    const bool ours = browse || section == "My Offers" || section == "Watchlist" || section == "Vault";
    if (!ours) {
        setVisible(false);
        return;
    }
    for (QWidget* r : {filter_region_, preview_region_, trend_region_, orders_region_, trade_region_})
        r->setVisible(browse);
    offers_region_->setVisible(section == "My Offers");
    watch_region_->setVisible(section == "Watchlist");
    vault_region_->setVisible(section == "Vault");
    // Holds the category bar back after a section switch. While this is set _reflow() keeps the
    // bar hidden, and the next resize event releases it.
    category_held_ = true;
    category_bar_->setVisible(false);
    setVisible(true);
    // The sections share one scroll area, so without this a new section would open at the scroll
    // position of the previous one.
    verticalScrollBar()->setValue(0);
    // The refresh comes last, so the section opens with the current contents of the port and not
    // with those of its last visit.
    refresh_data();
}

// Fits the page to its present size: panels side by side when wide, stacked when narrow. It may be
// called as often as needed, since a second run at the same size changes nothing.
void MarketListingsView::_reflow() {
    narrow_ = width() < NARROW_BELOW;
    columns_->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    top_row_->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    mid_row_->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (narrow_) {
        // setFixedWidth() in the wide layout sets both the minimum and the maximum width, so both
        // have to be released here. Otherwise the stacked panel would stay at FILTER_WIDTH.
        filter_region_->setMinimumWidth(0);
        filter_region_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        filter_region_->setFixedWidth(FILTER_WIDTH);
    }
    category_bar_->setVisible(narrow_ && section_ == "Browse" && !category_held_);
    // A changed height sends a resize event to the picture, which calls _reflow() again through
    // eventFilter(). The nested run finds the height already set, so the recursion ends there.
    preview_picture_->setFixedHeight(preview_height());
    // The picture has no usable width before its first layout; scaling waits until it has one.
    if (stall_ && preview_picture_->width() > 0) {
        // Filling the region, cropped so that the proportions stay.
        const QSize area(preview_picture_->width(), preview_height());
        // Smooth scaling is costly, so it runs only when the pixmap on show differs in size from
        // the area to fill.
        if (preview_picture_->pixmap().size() != area) {
            // Scaling covers the whole area and the overhang is cut evenly from both sides. A 400
            // x 200 image for a 300 x 180 area becomes 360 x 180, and copy() then starts at x = 30
            // and y = 0.
            const QImage scaled = stall_->scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            preview_picture_->setPixmap(QPixmap::fromImage(scaled.copy((scaled.width() - area.width()) / 2,
                                                                       (scaled.height() - area.height()) / 2,
                                                                       area.width(), area.height())));
        }
    }
}

int MarketListingsView::preview_height() const {
    // Both limits must be met for the tall picture; a wide but low window gets 130.
    return width() >= LARGE_WIDTH && height() >= LARGE_HEIGHT ? 180 : 130;
}

void MarketListingsView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The hold set by show_section() has to be released before _reflow() runs, because _reflow()
    // reads it to decide on the category bar.
    category_held_ = false;
    _reflow();
}

void MarketListingsView::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // Both steps are needed: retitle() renews the fixed texts, while refresh_data() renews those
    // that depend on the connection, the choices and the records.
    if (event->type() == QEvent::LanguageChange && built_) {
        retitle();
        refresh_data();
    }
}

// Sizes the labels that lie over other widgets without a layout: the preview text on its picture
// and the empty message in each table.
bool MarketListingsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == preview_picture_) {
            preview_text_->setGeometry(preview_picture_->rect());
            _reflow();
        } else if (auto* body = qobject_cast<QWidget*>(watched)) {
            // The search stays with direct children, because a recursive one would stretch labels
            // that a layout deeper down is managing.
            for (QLabel* empty : body->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                empty->setGeometry(body->rect());
        }
    }
    // The event is passed on and not consumed, so the watched widgets still handle their own
    // resize, and QScrollArea, which watches its content widget through this same function, still
    // sees it.
    return QScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------- refresh

void MarketListingsView::refresh_data() {
    // Calls that arrive while the constructor is still at work are ignored.
    if (!built_) return;
    // Clearing the flag also cancels a refresh queued by refresh_later(): its timer still fires,
    // finds the flag unset and does nothing.
    refresh_queued_ = false;
    const bool online = market_.is_online();
    refresh_filters(online);
    for (QTreeWidget* t : {orders_, offers_, watch_, vault_}) t->setFocusPolicy(online ? Qt::StrongFocus : Qt::NoFocus);
    _select_category(category_);
    _refresh_price_metrics();

    // The counts fall back to 0 when the port holds something other than an array, for instance
    // null before any data has arrived.
    const int64_t orders = market_.listings().is_array() ? int64_t(market_.listings().size()) : 0;
    const int64_t offers = market_.my_listings().is_array() ? int64_t(market_.my_listings().size()) : 0;
    const int64_t watched = market_.watchlist().is_array() ? int64_t(market_.watchlist().size()) : 0;
    const int64_t vault = market_.vault_items().is_array() ? int64_t(market_.vault_items().size()) : 0;
    if (online) {
        // The plain count must be written before _render_listings(), because fill_rows() replaces
        // this line with a "shown of loaded" text while a filter is active.
        orders_reason_->setText(market_text::filled("%d sell orders available.", {orders}));
        offers_reason_->setText(market_text::filled("Player listings loaded: %d", {offers}));
        watch_reason_->setText(market_text::filled("Watched items loaded: %d", {watched}));
        vault_reason_->setText(market_text::filled("Vault items available: %d", {vault}));
    } else {
        orders_reason_->setText(ui::tr("Sell orders cannot be retrieved while player trading is disconnected."));
        offers_reason_->setText(
            ui::tr("Your player listings are unavailable. Local merchant sales are recorded separately."));
        watch_reason_->setText(ui::tr("No watched market items are available. A trading connection is required to "
                                      "add items or refresh prices."));
        vault_reason_->setText(ui::tr("No unlisted vault items are available."));
    }
    // The tables are rebuilt before the trade panel and the buttons, because rebuilding drops a
    // choice whose row is gone. In the other order a button could stay enabled for a record that
    // is no longer listed.
    _render_listings();
    _render_watchlist();
    _render_vault();
    refresh_trade(online);
    refresh_actions(online);
    refresh_claim(online);
}

// Puts the filter controls into their online or offline state. Typed search text and prices stay
// in the fields while offline, and fill_rows() ignores them until the connection is back.
void MarketListingsView::refresh_filters(bool online) {
    search_->setReadOnly(!online);
    search_->setPlaceholderText(online ? ui::tr("Search items") : ui::tr("Search unavailable"));
    search_->setToolTip(online ? QString() : ui::tr("Market search requires a trading connection."));
    filter_heading_->setText(online ? ui::tr("FILTERS") : ui::tr(NOT_CONNECTED));
    // The index is read before the entries are renamed and set again afterwards. Offline it goes
    // back to 0, so the rarity filter is lost on a disconnect.
    const int chosen = online ? rarity_->currentIndex() : 0;
    for (size_t i = 0; i < FILTER_RARITIES.size(); ++i) rarity_->setItemText(int(i), ui::tr(FILTER_RARITIES[i]));
    rarity_->setCurrentIndex(chosen < 0 ? 0 : chosen);
    // This overwrites the name of entry 0, so it must follow the loop above. The same loop
    // restores the normal name at the next online refresh.
    if (!online) rarity_->setItemText(0, ui::tr("Rarity unavailable"));
    rarity_->setEnabled(online);
    rarity_->setFocusPolicy(online ? Qt::StrongFocus : Qt::NoFocus);
    min_price_->setPlaceholderText(ui::tr("Minimum price"));
    max_price_->setPlaceholderText(ui::tr("Maximum price"));
    for (QLineEdit* f : {min_price_, max_price_}) {
        f->setReadOnly(!online);
        f->setFocusPolicy(online ? Qt::StrongFocus : Qt::NoFocus);
    }
    reset_filters_->setEnabled(online);
    const QString tip = online ? QString() : ui::tr(NOT_CONNECTED);
    for (QWidget* w : {static_cast<QWidget*>(rarity_), static_cast<QWidget*>(min_price_),
                       static_cast<QWidget*>(max_price_), static_cast<QWidget*>(reset_filters_)})
        w->setToolTip(tip);
}

// Shows or hides the message over a table. The text and geometry are set in either case, so the
// label already has the right size when it next appears.
void MarketListingsView::show_empty(QTreeWidget* t, bool shown, const QString& text) {
    if (auto* empty = t->viewport()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        empty->setText(text);
        empty->setGeometry(t->viewport()->rect());
        empty->setVisible(shown);
    }
}

// Reads a price bound, where 0 means that no bound is set; an empty field and a typed 0 are thus
// the same to fill_rows().
int64_t MarketListingsView::filter_bound(const QLineEdit* field) const {
    const QString text = field->text();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const qulonglong n = text.toULongLong(&ok);
    // Digits only; a bound past the 64-bit range caps at the largest whole number.
    if (!ok || n > qulonglong(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    return int64_t(n);
}

// Fills one of the two listing tables, which the caller has already cleared, and finds the earlier
// choice again by its id. Search, rarity and price filters apply to sell orders while online; the
// player's own listings are shown in full.
void MarketListingsView::fill_rows(QTreeWidget* t, const Json& list, bool sell_orders, bool online) {
    // A reference, so that the code below updates or clears the member that belongs to this table.
    std::optional<Json>& chosen = sell_orders ? chosen_order_ : chosen_offer_;
    const QString search = search_->text().trimmed();
    const int rarity = rarity_->currentIndex();
    const int64_t low = filter_bound(min_price_);
    const int64_t high = filter_bound(max_price_);
    const bool filtering = sell_orders && online;
    const std::string chosen_id = chosen ? text_of(*chosen, "id") : std::string();
    bool chosen_shown = false;
    int64_t shown = 0, loaded = 0;
    if (list.is_array()) {
        for (const Json& record : list) {
            if (!record.is_object()) continue;
            // Counted before the filters, while `shown` is counted after them. With 12 records of
            // which 3 pass, the line reads "3 of 12 sell orders shown."
            ++loaded;
            const std::string key = text_of(record, "itemKey");
            const QString name = _item_name(name_key(record));
            const int64_t price = price_of(record);
            if (filtering) {
                // A search matches either the displayed name or the raw item key, so a player can
                // find an item by both.
                if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive) &&
                    !QString::fromStdString(key).contains(search, Qt::CaseInsensitive))
                    continue;
                // Index 0, and -1 for no selection, let all grades through.
                if (rarity > 0 && grade_of(key).compare(QString::fromUtf8(FILTER_RARITIES[size_t(rarity)]),
                                                        Qt::CaseInsensitive) != 0)
                    continue;
                // Both bounds are inclusive: with 10 and 20, prices of 10 and 20 stay in the list.
                if (low > 0 && price < low) continue;
                if (high > 0 && price > high) continue;
            }
            // Passing the tree to the constructor appends the row and gives the tree ownership, so
            // a later clear() deletes it.
            auto* item = new QTreeWidgetItem(t);
            item->setText(0, name);
            const QString id = market_text::server_text(std::string_view(text_of(record, "itemId")));
            // The tooltip adds the item id on a second line, but only when there is one and it
            // differs from the name.
            item->setToolTip(0, !id.isEmpty() && id != name ? name + QLatin1Char('\n') + id : name);
            item->setText(1, QString::number(price));
            item->setText(2, QStringLiteral("1"));
            if (sell_orders) {
                // contains() comes before the lookup, because [] on a constant JSON object must
                // not be used with an absent key. The reference may bind to the temporary made
                // here, whose life it extends to the end of the block.
                const Json& stats = market_.price_history().is_object() && market_.price_history().contains(key)
                                        ? market_.price_history()[key]
                                        : Json();
                const int64_t count = stats.is_object() ? market_text::to_whole(stats.value("count", Json()), 0) : 0;
                item->setText(3, count > 0 ? market_text::filled("Ø %s gold (%d)",
                                                                 {market_text::server_text(stats.value("average", Json()))
                                                                      .toStdString(),
                                                                  count})
                                           : ui::tr(NO_SALES));
            } else {
                item->setText(3, QStringLiteral("—"));
                item->setText(4, capitalised_words(text_of(record, "status")));
            }
            item->setData(0, RECORD_ROLE, QString::fromStdString(record.dump()));
            ++shown;
            // Selecting the row here does fire currentItemChanged, but rebuilding_ is set by the
            // caller, so this does not count as a new choice. A chosen sell order keeps the record
            // from the moment it was picked, including its price.
            if (!chosen_id.empty() && text_of(record, "id") == chosen_id) {
                t->setCurrentItem(item);
                if (!sell_orders) chosen = record;  // the own offer follows its fresh record
                chosen_shown = true;
            }
        }
    }
    // A choice without a visible row is dropped, whether the record has gone or a filter hides it.
    // The trade panel and the buttons thus never act on a row the player cannot see.
    if (!chosen_shown) chosen.reset();
    // The search message needs at least one loaded record; with nothing loaded the plain "No
    // offers" appears even when search text is present.
    const QString empty_text = !online           ? ui::tr(sell_orders ? "Player trading unavailable"
                                                                      : "Player listings unavailable")
                               : sell_orders && !search.isEmpty() && loaded > 0 ? ui::tr("No offers match your search.")
                                                                                : ui::tr("No offers");
    show_empty(t, shown == 0, empty_text);
    // A rarity or price filter also counts here, so the line changes even when the search field is
    // empty.
    if (filtering && (!search.isEmpty() || rarity > 0 || low > 0 || high > 0))
        orders_reason_->setText(market_text::filled("%d of %d sell orders shown.", {shown, loaded}));
}

void MarketListingsView::_render_listings() {
    // Clearing and refilling the tables moves the current item. The flag keeps on_row_chosen()
    // from taking that for a choice, and it has to be lowered again at the end or later clicks
    // would be ignored.
    rebuilding_ = true;
    const bool online = market_.is_online();
    orders_->clear();
    offers_->clear();
    fill_rows(orders_, market_.listings(), true, online);
    fill_rows(offers_, market_.my_listings(), false, online);
    rebuilding_ = false;
}

// Rebuilds the watchlist and keeps the choice by item key, since a watched entry stands for a kind
// of item and not for a single listing.
void MarketListingsView::_render_watchlist() {
    rebuilding_ = true;
    const bool online = market_.is_online();
    watch_->clear();
    const Json& list = market_.watchlist();
    const std::string chosen_key = chosen_watch_ ? text_of(*chosen_watch_, "itemKey") : std::string();
    bool chosen_shown = false;
    int shown = 0;
    if (list.is_array()) {
        for (const Json& entry : list) {
            if (!entry.is_object()) continue;
            const std::string key = text_of(entry, "itemKey");
            auto* item = new QTreeWidgetItem(watch_);
            item->setText(0, _item_name(entry.value("itemKey", Json(""))));
            // The price comes from the loaded sell orders, regardless of the filters set under
            // Browse. A result of 0 means that there is no priced offer for the key.
            const int64_t cheapest = _cheapest(key);
            item->setText(1, cheapest > 0 ? market_text::filled("From %s gold", {std::to_string(cheapest)})
                                          : ui::tr("No offers"));
            item->setText(2, ui::tr("Watching"));
            item->setData(0, RECORD_ROLE, QString::fromStdString(entry.dump()));
            ++shown;
            if (!chosen_key.empty() && key == chosen_key) {
                watch_->setCurrentItem(item);
                chosen_shown = true;
            }
        }
    }
    // Without a matching entry the choice is cleared, and refresh_actions() then disables Remove
    // selected.
    if (!chosen_shown) chosen_watch_.reset();
    show_empty(watch_, shown == 0, online ? ui::tr("Watchlist is empty") : ui::tr("Watchlist unavailable"));
    rebuilding_ = false;
}

void MarketListingsView::_render_vault() {
    rebuilding_ = true;
    const bool online = market_.is_online();
    vault_->clear();
    const Json& list = market_.vault_items();
    const std::string chosen_id = chosen_vault_ ? text_of(*chosen_vault_, "id") : std::string();
    bool chosen_shown = false;
    int shown = 0;
    if (list.is_array()) {
        for (const Json& record : list) {
            if (!record.is_object()) continue;
            // The payload may be missing or of another type, so each read from it below tests for
            // an object first or goes through text_of(), which does.
            const Json payload = record.value("payload", Json::object());
            // The type inside the payload takes precedence over the one on the record itself, and
            // records of type "cosmetic" get no row.
            const std::string type = payload.is_object() && payload.contains("type") ? text_of(payload, "type")
                                                                                      : text_of(record, "type");
            if (type == "cosmetic") continue;
            auto* item = new QTreeWidgetItem(vault_);
            // The payload's defKey names the item when present; the record's own itemKey is the
            // fallback.
            const Json key = payload.is_object() && payload.contains("defKey") ? payload["defKey"]
                                                                                : record.value("itemKey", Json(""));
            item->setText(0, _item_name(key));
            item->setText(1, ui::tr(market_text::server_text(std::string_view(text_of(payload, "grade"))).toStdString()));
            item->setText(2, ui::tr("Tradable"));
            item->setData(0, RECORD_ROLE, QString::fromStdString(record.dump()));
            ++shown;
            if (!chosen_id.empty() && text_of(record, "id") == chosen_id) {
                vault_->setCurrentItem(item);
                chosen_shown = true;
            }
        }
    }
    // A choice whose item has left the vault is dropped, which also disables List and Take into
    // game.
    if (!chosen_shown) chosen_vault_.reset();
    show_empty(vault_, shown == 0, online ? ui::tr("No items in vault yet") : ui::tr("Vault unavailable"));
    rebuilding_ = false;
}

// Finds the lowest positive price among the loaded sell orders for one item key. Prices of 0, 50
// and 30 give 30, and 0 is returned when there is none.
int64_t MarketListingsView::_cheapest(const std::string& item_key) const {
    int64_t best = 0;
    const Json& list = market_.listings();
    if (!list.is_array()) return 0;
    for (const Json& record : list) {
        if (!record.is_object() || text_of(record, "itemKey") != item_key) continue;
        const int64_t price = price_of(record);
        // `best` at 0 means that nothing has been found yet, so it must not take part in the
        // comparison as a price.
        if (price > 0 && (best == 0 || price < best)) best = price;
    }
    return best;
}

void MarketListingsView::_refresh_price_metrics() {
    // Everything is set to unavailable first. The early returns below then leave correct texts
    // behind and no values from an earlier item.
    trend_text_->setText(ui::tr("Price trend (30 days) unavailable") + QLatin1Char('\n') +
                         ui::tr("No price samples can be retrieved."));
    for (size_t i = 0; i < PRICE_METRIC_FIELDS.size(); ++i) {
        metric_captions_[i]->setText(ui::tr(PRICE_METRIC_FIELDS[i]));
        metric_values_[i]->setText(ui::tr(UNAVAILABLE));
    }
    const Json& list = market_.listings();
    if (!market_.is_online() || !list.is_array() || list.empty()) return;
    // The chosen sell order decides which item is described. Without one, the loop below takes the
    // item key of the cheapest listing.
    std::string key = chosen_order_ ? text_of(*chosen_order_, "itemKey") : std::string();
    if (key.empty()) {
        int64_t best = 0;
        for (const Json& record : list) {
            const int64_t price = price_of(record);
            if (price > 0 && (best == 0 || price < best)) {
                best = price;
                key = text_of(record, "itemKey");
            }
        }
    }
    const int64_t current = key.empty() ? 0 : _cheapest(key);
    // Without a priced offer the history is not shown either, even if the port has one for this
    // item.
    if (current <= 0) return;
    metric_values_[0]->setText(QString::number(current));
    const Json& history = market_.price_history();
    if (!history.is_object() || !history.contains(key) || !history[key].is_object()) return;
    const Json& stats = history[key];
    const int64_t count = market_text::to_whole(stats.value("count", Json()), 0);
    const QString name = _item_name(Json(key));
    // A history entry with no sales is a known state, so it reads "No sales yet" and not
    // "Unavailable". Row 0 keeps the current price written above.
    if (count <= 0) {
        for (size_t i = 1; i < 4; ++i) metric_values_[i]->setText(ui::tr(NO_SALES));
        trend_text_->setText(market_text::filled("%s · No sales yet", {name.toStdString()}));
        return;
    }
    metric_values_[1]->setText(QString::number(market_text::to_whole(stats.value("high", Json()), 0)));
    metric_values_[2]->setText(QString::number(market_text::to_whole(stats.value("low", Json()), 0)));
    const Json average = stats.value("average", Json());
    // A fractional average is rounded to the nearest whole number, for example 12.5 to 13, before
    // to_whole() sees it. Averages that are already whole numbers pass through unchanged.
    const Json rounded = average.is_number_float() ? Json(std::round(average.get<double>())) : average;
    metric_values_[3]->setText(QString::number(market_text::to_whole(rounded, 0)));
    trend_text_->setText(market_text::filled("%s · last %d sales", {name.toStdString(), count}));
}

// Gives nothing when the balance is unknown, which callers must keep apart from a real balance of
// 0.
std::optional<int64_t> MarketListingsView::wallet_balance() const {
    const Json& wallet = market_.wallet();
    if (!wallet.is_object() || !wallet.contains("balance") || !wallet["balance"].is_number()) return std::nullopt;
    // The fallback of -1 lies outside the valid range, so a value that cannot be converted and a
    // negative balance both end as unknown in the next test.
    const int64_t b = market_text::to_whole(wallet["balance"], -1);
    if (b < 0) return std::nullopt;
    return b;
}

// True only when the balance is known and too low; an unknown balance does not block buying. A
// true result also means that chosen_order_ and wallet_balance() both hold a value, which lets
// refresh_trade() and refresh_actions() dereference them.
bool MarketListingsView::short_of_gold(bool online) const {
    if (!online || !chosen_order_) return false;
    const auto balance = wallet_balance();
    return balance && *balance < price_of(*chosen_order_);
}

// Writes the selection and its total, or the reason why there is none. It must follow the table
// rebuild, which may have cleared chosen_order_.
void MarketListingsView::refresh_trade(bool online) {
    if (!online) {
        trade_reason_->setText(ui::tr("Select a market item to trade. Player trading is not connected."));
        trade_total_->setText(ui::tr("Estimated total: Unavailable"));
        return;
    }
    if (!chosen_order_) {
        trade_reason_->setText(ui::tr("Select a sell order to buy."));
        trade_total_->setText(ui::tr("Select a sell order to see the total."));
        return;
    }
    const Json key = chosen_order_->contains("itemKey") ? (*chosen_order_)["itemKey"] : chosen_order_->value("id", Json(""));
    trade_reason_->setText(ui::tr("Selected") + QStringLiteral(": ") + _item_name(key));
    const int64_t price = price_of(*chosen_order_);
    // With a price of 50 and a balance of 30 the line reads "Total: 50 gold · Not enough market
    // gold (30)".
    trade_total_->setText(short_of_gold(online)
                              ? market_text::filled("Total: %d gold · Not enough market gold (%d)",
                                                    {price, *wallet_balance()})
                              : market_text::filled("Total: %d gold", {price}));
}

// Derives each button's state and tooltip from the connection and the choices. The action methods
// trust these enabled states as their first check, so a new condition for an action belongs here.
void MarketListingsView::refresh_actions(bool online) {
    const QString offline_tip = ui::tr(TRADING_OFFLINE);
    const QString not_connected = online ? QString() : ui::tr(NOT_CONNECTED);
    // Buy now.
    const bool short_gold = short_of_gold(online);
    // The tooltip chain below tests the same conditions in the same order, so it names the first
    // one that keeps the button disabled.
    buy_now_->setEnabled(online && chosen_order_ && !short_gold);
    if (!online) buy_now_->setToolTip(offline_tip);
    else if (!chosen_order_) buy_now_->setToolTip(ui::tr("Select a market listing first"));
    else if (short_gold)
        buy_now_->setToolTip(market_text::filled("Not enough market gold: %d of %d",
                                                 {*wallet_balance(), price_of(*chosen_order_)}));
    else buy_now_->setToolTip({});
    // Cancel offer, Add item, Remove selected.
    cancel_offer_->setEnabled(online && chosen_offer_ && text_of(*chosen_offer_, "status") == "active");
    add_item_->setEnabled(online && chosen_order_.has_value());
    remove_selected_->setEnabled(online && chosen_watch_.has_value());
    // These three explain only a missing connection; while online their tooltip is empty even if
    // nothing is chosen.
    for (QPushButton* b : {cancel_offer_, add_item_, remove_selected_}) b->setToolTip(not_connected);
    // The vault's price, List and Take into game.
    const bool vault_chosen = online && chosen_vault_.has_value();
    vault_price_->setReadOnly(!vault_chosen);
    vault_price_->setEnabled(vault_chosen);
    // The same parser is used in _list(), so the button and the action agree on what counts as a
    // price. An empty field, "abc", "0" and "-5" all keep List disabled.
    const auto price = whole_number(vault_price_->text());
    list_->setEnabled(vault_chosen && price && *price > 0);
    if (!online) list_->setToolTip(offline_tip);
    else if (!chosen_vault_) list_->setToolTip(ui::tr("Select a vault item first"));
    else if (!list_->isEnabled()) list_->setToolTip(ui::tr("Enter a positive price"));
    else list_->setToolTip({});
    // The game, not the market, knows whether there is space for the item, so this is asked of the
    // simulation port on each refresh.
    const bool room = sim_.can_bind_market_item();
    take_->setEnabled(vault_chosen && room);
    if (!online) take_->setToolTip(offline_tip);
    else if (!chosen_vault_) take_->setToolTip(ui::tr("Select a vault item first"));
    else if (!room) take_->setToolTip(ui::tr("Free a bag or stash slot first"));
    else take_->setToolTip({});
}

// Claims count as switched off on an explicit boolean false or on the matching reason text. A
// missing or oddly typed claimsEnabled does not count as off.
bool MarketListingsView::claims_switched_off() const {
    const Json& beat = market_.heartbeat();
    if (!beat.is_object()) return false;
    const auto enabled = beat.find("claimsEnabled");
    if (enabled != beat.end() && enabled->is_boolean() && !enabled->get<bool>()) return true;
    return text_of(beat, "reason") == "claims_disabled";
}

// Chooses the claim state by priority: offline, then switched off, then locked by playtime, then
// open. A locked claim on a server with claims switched off thus shows no countdown that would
// lead nowhere.
void MarketListingsView::refresh_claim(bool online) {
    const Json& beat = market_.heartbeat();
    // The type is tested before get<bool>(), which would throw on another type. Anything but a
    // true boolean leaves the claim locked.
    const bool unlocked = beat.is_object() && beat.value("unlocked", Json(false)).is_boolean() &&
                          beat.value("unlocked", Json(false)).get<bool>();
    QString text;
    bool enabled = false;
    if (!online) {
        text = ui::tr(TRADING_OFFLINE);
    } else if (claims_switched_off()) {
        text = ui::tr("Vault claims are switched off on this server");
    } else if (!unlocked) {
        // The remaining time cut to whole seconds, never below 0.
        const Json verified = beat.is_object() ? beat.value("verifiedPlaytimeSeconds", Json()) : Json();
        const double seconds = verified.is_number() ? verified.get<double>() : 0.0;
        // A NaN would survive the subtraction and make the conversion to whole seconds
        // meaningless, so it counts as no playtime.
        const double remaining = double(CLAIM_UNLOCK_SECONDS) - (std::isnan(seconds) ? 0.0 : seconds);
        const int64_t left = std::max<int64_t>(0, market_text::to_whole(Json(remaining), 0));
        // The tooltip and the line word the same time differently: with 3725 seconds left both
        // contain 01:02:05. That is why this branch sets its widgets itself and returns before the
        // shared ending.
        claim_->setToolTip(clock_filled("Unlocks after %02d:%02d:%02d more playtime", left));
        claim_line_->setText(clock_filled("Claim locked: %02d:%02d:%02d left", left));
        claim_->setEnabled(false);
        return;
    } else {
        text = ui::tr("Claim a server-owned vault item");
        enabled = true;
    }
    claim_->setEnabled(enabled);
    claim_->setToolTip(text);
    claim_line_->setText(text);
}

// ---------------------------------------------------------------- choices and actions

void MarketListingsView::choose(QTreeWidget* t, int row) {
    // topLevelItem() gives null for a row out of range, in which case the selection stays as it
    // was. A valid row takes the same signal path as a click.
    if (QTreeWidgetItem* item = t->topLevelItem(row)) t->setCurrentItem(item);
}

// Stores the record of a newly picked row as the choice of its table. The tables keep separate
// choices, so picking a vault item leaves the chosen sell order alone.
void MarketListingsView::on_row_chosen(QTreeWidget* t, QTreeWidgetItem* item) {
    if (rebuilding_ || item == nullptr) return;
    // The last argument turns exceptions off, so unreadable text would give a discarded JSON value
    // and not throw inside a signal handler.
    const Json record = Json::parse(item->data(0, RECORD_ROLE).toString().toStdString(), nullptr, false);
    if (t == orders_) chosen_order_ = record;
    else if (t == offers_) chosen_offer_ = record;
    else if (t == watch_) chosen_watch_ = record;
    else if (t == vault_) chosen_vault_ = record;
    // The refresh has to wait, because it clears the very table that is still in the middle of
    // changing its current item.
    refresh_later();
}

// Runs one refresh when control returns to the event loop. Further requests before then are merged
// into it, so several choices in a row cause a single rebuild.
void MarketListingsView::refresh_later() {
    if (refresh_queued_) return;
    refresh_queued_ = true;
    QPointer<MarketListingsView> self(this);
    QTimer::singleShot(0, this, [self] {
        // The flag is checked again because a direct refresh_data() call may have run in the
        // meantime and made this one needless.
        if (self && self->refresh_queued_) self->refresh_data();
    });
}

// Shown when the port answers an action with false. The text is temporary, since the next
// refresh_data() writes the normal status over it.
void MarketListingsView::_queue_status(QLabel* line) { line->setText(ui::tr(QUEUE_FULL)); }

void MarketListingsView::_buy_now() {
    if (!buy_now_->isEnabled() || !chosen_order_) return;
    // The price goes along with the id and comes from the record stored when the row was picked,
    // the same one the trade panel shows.
    if (!market_.purchase_listing(text_of(*chosen_order_, "id"), price_of(*chosen_order_))) _queue_status(trade_reason_);
}

void MarketListingsView::_cancel_offer() {
    if (!cancel_offer_->isEnabled() || !chosen_offer_) return;
    // The id is that of the latest record, because fill_rows() renews the chosen offer on each
    // rebuild.
    if (!market_.cancel_listing(text_of(*chosen_offer_, "id"))) _queue_status(offers_reason_);
}

void MarketListingsView::_add_item() {
    if (!add_item_->isEnabled() || !chosen_order_) return;
    // The flag says whether to watch: true adds the item key here, and _remove_selected() passes
    // false for the same call.
    if (!market_.watch_item(text_of(*chosen_order_, "itemKey"), true)) _queue_status(watch_reason_);
}

void MarketListingsView::_remove_selected() {
    if (!remove_selected_->isEnabled() || !chosen_watch_) return;
    if (!market_.watch_item(text_of(*chosen_watch_, "itemKey"), false)) _queue_status(watch_reason_);
}

void MarketListingsView::_claim() {
    // Claiming needs no chosen row, so the enabled state set by refresh_claim() is the only
    // condition.
    if (!claim_->isEnabled()) return;
    if (!market_.claim_item()) _queue_status(claim_line_);
}

void MarketListingsView::_list() {
    if (!list_->isEnabled() || !chosen_vault_) return;
    // The text is parsed again, since the button's state says that the price was valid but does
    // not hold the number.
    const auto price = whole_number(vault_price_->text());
    if (!price || *price <= 0) return;
    if (!market_.list_item(text_of(*chosen_vault_, "id"), *price)) _queue_status(claim_line_);
}

void MarketListingsView::_take_into_game() {
    if (!take_->isEnabled() || !chosen_vault_) return;
    // The vault item is named by its record id and not by its item key, as several vault items may
    // share one key.
    if (!market_.bind_item(text_of(*chosen_vault_, "id"))) _queue_status(claim_line_);
}

// Marks the category's button and writes the summary line. refresh_data() calls this on every run,
// so it must not start a refresh itself or the two would call each other without end.
void MarketListingsView::_select_category(const QString& category) {
    category_ = category;
    for (size_t i = 0; i < CATEGORIES.size(); ++i)
        if (category == QLatin1String(CATEGORIES[i])) categories_->button(int(i))->setChecked(true);
    const std::string name = ui::tr(category.toStdString()).toStdString();
    const int64_t orders = market_.listings().is_array() ? int64_t(market_.listings().size()) : 0;
    category_line_->setText(market_.is_online()
                                ? market_text::filled("%s · %d offers available", {name, orders})
                                : market_text::filled("%s offers unavailable · Player trading is not connected.", {name}));
}

// Keeps a price field to the digits 0 to 9, so that typed or pasted "1a2" becomes "12". That lets
// filter_bound() treat a failed conversion as a number that is too large.
void MarketListingsView::_on_price_filter_changed(QLineEdit* field) {
    const QString text = field->text();
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    // The field is rewritten only when something was removed, because setText() would otherwise
    // move the cursor to the end while the player edits in the middle.
    if (digits != text) {
        field->setText(digits);
        field->setCursorPosition(int(digits.size()));
    }
    refresh_data();
}

// Empties the search, rarity and price filters. None of these calls fires the connected signals,
// so the single refresh at the end has to be started by hand.
void MarketListingsView::_reset_browse_filters() {
    search_->clear();
    rarity_->setCurrentIndex(0);
    min_price_->clear();
    max_price_->clear();
    refresh_data();
}

}  // namespace qv::ui
