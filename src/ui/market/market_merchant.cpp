// MarketWindow: the local merchant ("Sell gear") and "Local sales". The rules
// and texts are merchant_rules.h; this file holds the widgets, the stock
// snapshot and selection, and the two commands (sell_loot, buy_back_loot),
// which run from clicks only.
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/market/market_text.h"
#include "ui/market/trade_history_view.h"
#include "ui/market/market_window.h"
#include "ui/market/merchant_rules.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// Builds the merchant and local sales pages and keeps them in step with the game state read from
// the sim port. A text snapshot of the loot decides whether the stock list is rebuilt; a rebuild
// drops the selection, and both selecting and selling compare the snapshot first, so a row is not
// used against changed equipment. List rows and buy-back entries carry the sim's own index as item
// data, and the commands send that index rather than the row number. After a command the stock is
// refreshed first and the result text written last, because a rebuild overwrites the preview
// label.
constexpr int INDEX_ROLE = Qt::UserRole + 1;
constexpr int ICON_PX = 32;
constexpr std::array<int, 4> SALES_MIN_WIDTHS = {150, 100, 100, 70};

QIcon kind_icon(const std::string& art) {
    // Without a picture the row gets a null icon and shows its text alone.
    if (const view::Texture t = MenuStyle::icon(art)) return QIcon(QPixmap::fromImage(*t));
    return {};
}

}  // namespace

QWidget* MarketWindow::build_merchant() {
    auto* view = new QWidget;
    view->setObjectName("MarketMerchant");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    merchant_caption_ = new QLabel(view);
    merchant_caption_->setTextFormat(Qt::PlainText);
    search_ = new QLineEdit(view);
    search_->setObjectName("MerchantSearch");
    search_->setClearButtonEnabled(true);
    stock_ = new QListWidget(view);
    stock_->setObjectName("MerchantStock");
    stock_->setIconSize({ICON_PX, ICON_PX});
    stock_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A narrow window wraps a row rather than hiding its end off to the side.
    stock_->setWordWrap(true);
    stock_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stock_->setResizeMode(QListView::Adjust);
    preview_ = new QLabel(view);
    preview_->setObjectName("MerchantPreview");
    preview_->setTextFormat(Qt::PlainText);
    preview_->setWordWrap(true);
    auto* row = new QWidget(view);
    row->setObjectName("MarketBuyBackRow");
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    buyback_choice_ = new QComboBox(row);
    buyback_choice_->setObjectName("MarketBuyBackChoice");
    buyback_choice_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buyback_ = new QPushButton(row);
    buyback_->setObjectName("MarketBuyBack");
    row_layout->addWidget(buyback_choice_, 1);
    row_layout->addWidget(buyback_);
    column->addWidget(merchant_caption_);
    column->addWidget(search_);
    column->addWidget(stock_, 1);
    column->addWidget(preview_);
    column->addWidget(row);
    return view;
}

QWidget* MarketWindow::build_local_sales() {
    auto* view = new QWidget;
    view->setObjectName("MarketLocalSales");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    sales_text_ = new QLabel(view);
    sales_text_->setObjectName("LocalSalesText");
    sales_text_->setTextFormat(Qt::PlainText);
    sales_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sales_table_ = new QTableWidget(0, 4, view);
    sales_table_->setObjectName("LocalSalesTable");
    sales_table_->setMinimumHeight(80);
    sales_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sales_table_->verticalHeader()->setVisible(false);
    sales_table_->horizontalHeader()->setVisible(true);
    sales_table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int c = 0; c < 4; ++c) sales_table_->setColumnWidth(c, SALES_MIN_WIDTHS[size_t(c)]);
    sales_table_->horizontalHeader()->setMinimumSectionSize(SALES_MIN_WIDTHS[3]);
    // The four column minimums plus 4 pixels: 150 + 100 + 100 + 70 + 4 = 424.
    sales_table_->setMinimumWidth(SALES_MIN_WIDTHS[0] + SALES_MIN_WIDTHS[1] + SALES_MIN_WIDTHS[2] +
                                  SALES_MIN_WIDTHS[3] + 4);
    column->addWidget(sales_text_);
    column->addWidget(sales_table_, 1);
    return view;
}

void MarketWindow::wire_merchant() {
    // textChanged also fires when code changes the text, so preview_equipment blocks it while it
    // clears the field.
    connect(search_, &QLineEdit::textChanged, this, &MarketWindow::_on_search_edited);
    connect(stock_, &QListWidget::currentRowChanged, this, &MarketWindow::_select_sale);
    // activated fires only when the player picks an entry, not when code moves the index;
    // _refresh_buyback therefore calls the action refresh itself.
    connect(buyback_choice_, &QComboBox::activated, this, &MarketWindow::_refresh_buyback_action);
    connect(buyback_, &QPushButton::clicked, this, &MarketWindow::_buy_back);
}

void MarketWindow::retranslate_merchant() {
    merchant_caption_->setText(ui::tr("LOCAL MERCHANT · Unassigned, unlocked equipment only"));
    search_->setPlaceholderText(ui::tr("Search equipment type or rarity"));
    buyback_choice_->setToolTip(ui::tr("The last 20 sold items remain available at their sale price"));
}

void MarketWindow::_chronicle_columns() {
    sales_table_->setHorizontalHeaderLabels(
        {ui::tr("Item"), ui::tr("Last sale at"), ui::tr("Gold per event"), ui::tr("Status")});
    trade_history_->set_columns();
}

// ---------------------------------------------------------------- stock

bool MarketWindow::_stock_changed() const { return merchant::snapshot(sim_.loot()) != stock_snapshot_; }

void MarketWindow::_on_search_edited() {
    // The loot is the same after a search edit, so the old snapshot would still match and
    // _refresh_stock would return before applying the new filter.
    stock_snapshot_.clear();
    _refresh_stock();
}

void MarketWindow::_refresh_stock() {
    // These three run before the early return below: gold, the sales journal and the sold items
    // can change while the stock snapshot stays equal, and the buy-back button depends on the
    // gold.
    _refresh_balance();
    _refresh_sales();
    _refresh_buyback();
    const std::vector<sim::LootView> loot = sim_.loot();
    std::string now = merchant::snapshot(loot);
    // An equal snapshot leaves the list, the selection and the preview text as they are, so
    // repeated refreshes don't take away the player's choice.
    if (now == stock_snapshot_) return;
    stock_snapshot_ = std::move(now);
    // Both refer to the old list: selected_ is a row in it and inventory_target_ an index into the
    // old loot. Callers that want a target must set it after the refresh.
    selected_ = -1;
    inventory_target_ = -1;
    const merchant::Stock stock = merchant::stock(loot, search_->text());
    {
        // Clearing and refilling moves the current row, which would otherwise call _select_sale in
        // the middle of the rebuild.
        const QSignalBlocker quiet(stock_);
        stock_->clear();
        for (const merchant::StockRow& r : stock.rows) {
            auto* item = new QListWidgetItem(kind_icon(r.art), r.text);
            // The piece's position in the loot vector, which differs from the row once rows are
            // filtered out: with a search active, row 0 may hold index 5.
            item->setData(INDEX_ROLE, qlonglong(r.index));
            stock_->addItem(item);
        }
        stock_->setCurrentRow(-1);
    }
    preview_->setText(stock.preview);
    if (section_ == "Sell gear") {
        action_->setText(ui::tr("Sell selected"));
        action_->setEnabled(false);
    }
}

void MarketWindow::_select_sale(int row) {
    // Row -1 arrives when the list has no current row; it is ignored and leaves the earlier
    // selection fields untouched.
    if (row < 0 || row >= stock_->count()) return;
    // The stored index is only meaningful for the loot the list was built from. If that has
    // changed, the rebuild clears the selection and the player has to click again.
    if (_stock_changed()) {
        _refresh_stock();
        return;
    }
    const int64_t index = stock_->item(row)->data(INDEX_ROLE).toLongLong();
    const std::vector<sim::LootView> loot = sim_.loot();
    if (index < 0 || index >= int64_t(loot.size())) return;
    const sim::LootView& piece = loot[size_t(index)];
    selected_ = row;
    inventory_target_ = index;
    {
        // preview_equipment calls this method directly, so the highlight has to be moved here; the
        // blocker keeps that move from entering the method a second time through
        // currentRowChanged.
        const QSignalBlocker quiet(stock_);
        stock_->setCurrentRow(row);
    }
    const QString text = merchant::sale_preview(piece);
    preview_->setText(text);
    if (section_ == "Sell gear") {
        action_->setEnabled(true);
        action_->setText(market_text::filled("Sell · %d gold", {piece.wert}));
        action_->setToolTip(market_text::tooltip_text(text));
    }
}

void MarketWindow::_sell() {
    // The action button is shared between sections: under "Trade history" it only switches to
    // "Local sales" and sells nothing.
    if (section_ == "Trade history") {
        _select(QStringLiteral("Local sales"));
        return;
    }
    if (section_ != "Sell gear" || !action_->isEnabled() || selected_ < 0 || selected_ >= stock_->count()) return;
    // Checked again at the click, since equipment or its value may have changed after the row was
    // chosen. Nothing is sold in that case, and the notice is set after the refresh because the
    // rebuild replaces the preview text.
    if (_stock_changed()) {
        _refresh_stock();
        preview_->setText(ui::tr("Equipment or value changed. Review your selection again."));
        return;
    }
    const int64_t index = stock_->item(selected_)->data(INDEX_ROLE).toLongLong();
    const std::vector<sim::LootView> loot = sim_.loot();
    // Read before the sale, while the index still points at this piece; afterwards the loot may
    // have shifted. An index out of range gives 0 here, and sell_loot still decides the outcome.
    const int64_t value = index >= 0 && index < int64_t(loot.size()) ? loot[size_t(index)].wert : 0;
    const bool sold = sim_.sell_loot(index);
    _refresh_stock();
    preview_->setText(sold ? market_text::filled("Sold for %d gold.", {value})
                           : ui::tr("Sale unavailable. Review your equipment."));
}

// Opens "Sell gear" on one inventory piece, given by its loot index. Returns false only when the
// index is out of range; a locked or equipped piece returns true, with the preview saying why it
// can't be sold and no row selected.
bool MarketWindow::preview_equipment(qint64 index) {
    inventory_target_ = -1;
    {
        const QSignalBlocker quiet(search_);
        // A leftover search could filter the requested piece out of the list. The signal is
        // blocked because the refresh below already does the rebuild.
        search_->clear();
    }
    stock_snapshot_.clear();
    _refresh_stock();
    _select(QStringLiteral("Sell gear"));
    const std::vector<sim::LootView> loot = sim_.loot();
    if (index < 0 || index >= qint64(loot.size())) return false;
    // Set only now, since the rebuild in _refresh_stock resets it to -1.
    inventory_target_ = index;
    const sim::LootView& piece = loot[size_t(index)];
    if (piece.locked) {
        preview_->setText(ui::tr("This item is protected. Unlock it in Inventory before selling."));
        return true;
    }
    if (!piece.held.empty()) {
        preview_->setText(ui::tr("Equipped items cannot be sold here. Unequip this piece in Inventory first."));
        return true;
    }
    // The row has to be searched for by its stored index, because list rows don't line up with
    // loot positions.
    for (int row = 0; row < stock_->count(); ++row)
        if (stock_->item(row)->data(INDEX_ROLE).toLongLong() == index) {
            _select_sale(row);
            break;
        }
    return true;
}

// ---------------------------------------------------------------- buy-back

void MarketWindow::_refresh_buyback() {
    // Keeps the player's choice across the rebuild by its sold index, not its position. With
    // entries 3 and 7 and 7 remembered, findData gives position 1; if 7 is gone it gives -1 and
    // the first entry is taken.
    const QVariant remembered = buyback_choice_->currentData();
    const std::vector<sim::BuyBackView> sold = sim_.sold_loot();
    const QSignalBlocker quiet(buyback_choice_);
    buyback_choice_->clear();
    for (const sim::BuyBackView& s : sold)
        buyback_choice_->addItem(market_text::filled("%s · %d gold", {ui::tr(s.name).toStdString(), s.price}),
                                 qlonglong(s.index));
    // This placeholder has no item data, which is how _buy_back recognises that there is nothing
    // to buy.
    if (sold.empty()) buyback_choice_->addItem(ui::tr("No sold equipment"));
    int chosen = remembered.isValid() ? buyback_choice_->findData(remembered) : -1;
    buyback_choice_->setCurrentIndex(chosen >= 0 ? chosen : 0);
    _refresh_buyback_action();
}

void MarketWindow::_refresh_buyback_action() {
    const std::vector<sim::BuyBackView> sold = sim_.sold_loot();
    if (sold.empty()) {
        buyback_choice_->setEnabled(false);
        buyback_->setText(ui::tr("Buy back"));
        buyback_->setEnabled(false);
        buyback_->setToolTip(QString());
        return;
    }
    buyback_choice_->setEnabled(true);
    const QVariant data = buyback_choice_->currentIndex() >= 0 ? buyback_choice_->currentData()
                                                               : buyback_choice_->itemData(0);
    // Points into the local vector sold, so it must not outlive this call. It stays null when the
    // chosen entry is no longer among the sold items, and buy_back_state receives that null.
    const sim::BuyBackView* chosen = nullptr;
    for (const sim::BuyBackView& s : sold)
        if (data.isValid() && s.index == data.toLongLong()) chosen = &s;
    const merchant::BuyBackState st = merchant::buy_back_state(chosen, int64_t(sim_.loot().size()),
                                                               sim_.inventory_capacity(), sim_.economy().gold);
    buyback_->setText(st.caption);
    buyback_->setEnabled(st.enabled);
    buyback_->setToolTip(st.tooltip);
}

void MarketWindow::_buy_back() {
    if (buyback_choice_->count() == 0 || buyback_choice_->currentIndex() < 0) return;
    const QVariant data = buyback_choice_->currentData();
    if (!data.isValid()) return;
    const bool ok = sim_.buy_back_loot(data.toLongLong());
    // Forces a rebuild even if the purchase failed, which also drops the current sale selection;
    // the result text follows it for the same reason as in _sell.
    stock_snapshot_.clear();
    _refresh_stock();
    preview_->setText(ok ? ui::tr("Equipment returned to inventory.")
                         : ui::tr("Could not buy back this item. Check gold and inventory space."));
}

// ---------------------------------------------------------------- local sales

void MarketWindow::_refresh_sales() {
    const std::vector<merchant::SalesRow> rows = merchant::sales_rows(sim_.chronicle());
    QString text = ui::tr("LOCAL MERCHANT SALES\nRetained journal entries · No player trades or listing dates");
    if (rows.empty()) text += QLatin1Char('\n') + ui::tr("No retained local sales recorded yet.");
    sales_text_->setText(text);
    // Shrinking the count deletes surplus rows from the last refresh; for the rest, setItem takes
    // ownership of the new cell and deletes the one it replaces.
    sales_table_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const merchant::SalesRow& row = rows[size_t(r)];
        const QString cells[4] = {row.item, row.at, row.gold, row.status};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            sales_table_->setItem(r, c, item);
        }
    }
}

}  // namespace qv::ui
