// MarketListingsView: the player market inside the market window, shown for
// "Browse", "My Offers", "Watchlist" and "Vault". It reads the market
// client's lists through the market port, shows them in tables, filters the
// sell orders, says why each action is unavailable and sends the market
// writes (buy, cancel, watch, claim, list, take into game). It keeps only
// the chosen rows (copies of their records), the filter values and the
// chosen category; it never changes the game itself (taking an item into the
// game is the client's bind).
#pragma once

#include <QScrollArea>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "view/assets.h"

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class MarketPort;

class MarketListingsView : public QScrollArea {
    Q_OBJECT

public:
    using Json = nlohmann::json;

    static constexpr std::array<const char*, 5> FILTER_RARITIES = {"All", "Worn", "Fine", "Master", "Ancient"};
    static constexpr std::array<const char*, 8> CATEGORIES = {"All",         "Weapons",   "Armor",  "Accessories",
                                                             "Consumables", "Materials", "Arcana", "Others"};
    static constexpr std::array<const char*, 4> PRICE_METRIC_FIELDS = {"Current price", "Recent high",
                                                                       "Recent low", "Recent average"};
    static constexpr int64_t CLAIM_UNLOCK_SECONDS = 36000;
    static constexpr int NARROW_BELOW = 950;
    static constexpr int FILTER_WIDTH = 180;
    static constexpr int LARGE_WIDTH = 1400;
    static constexpr int LARGE_HEIGHT = 540;
    static constexpr int COLUMN_MIN_WIDTH = 80;
    static constexpr int TABLE_MIN_HEIGHT = 110;

    MarketListingsView(MarketPort& market, view::SimPort& sim, QWidget* parent = nullptr);

    void show_section(const QString& section);
    void refresh_data();
    static QString _item_name(const Json& key);

    void _reflow();
    void _render_listings();
    void _render_watchlist();
    void _render_vault();
    // The lowest price above 0 among the loaded sell orders of the key; 0: none.
    int64_t _cheapest(const std::string& item_key) const;
    void _refresh_price_metrics();
    void _queue_status(QLabel* line);
    void _select_category(const QString& category);
    void _on_price_filter_changed(QLineEdit* field);
    void _reset_browse_filters();

    // The actions, as their buttons run them.
    void _buy_now();
    void _cancel_offer();
    void _add_item();
    void _remove_selected();
    void _claim();
    void _list();
    void _take_into_game();

    const QString& section() const { return section_; }
    const QString& category() const { return category_; }
    bool narrow() const { return narrow_; }
    int preview_height() const;

    // The chosen records (a copy of the row's record), if any.
    const std::optional<Json>& chosen_order() const { return chosen_order_; }
    const std::optional<Json>& chosen_offer() const { return chosen_offer_; }
    const std::optional<Json>& chosen_watch() const { return chosen_watch_; }
    const std::optional<Json>& chosen_vault() const { return chosen_vault_; }
    // A row chosen as the player's click does (the refresh follows at the end of the frame).
    void choose(QTreeWidget* table, int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct MarketListingsProbe;

    QWidget* region(const char* name, const char* heading, QBoxLayout** body);
    QTreeWidget* table(QWidget* host, const char* name, std::initializer_list<const char*> titles);
    void build();
    void wire();
    void retitle();
    void refresh_filters(bool online);
    void refresh_trade(bool online);
    void refresh_actions(bool online);
    void refresh_claim(bool online);
    void show_empty(QTreeWidget* table, bool shown, const QString& text);
    void fill_rows(QTreeWidget* table, const Json& list, bool sell_orders, bool online);
    void on_row_chosen(QTreeWidget* table, QTreeWidgetItem* item);
    void refresh_later();
    int64_t filter_bound(const QLineEdit* field) const;
    std::optional<int64_t> wallet_balance() const;
    bool short_of_gold(bool online) const;
    bool claims_switched_off() const;

    MarketPort& market_;
    view::SimPort& sim_;
    bool built_ = false;
    bool rebuilding_ = false;
    bool refresh_queued_ = false;
    bool category_held_ = false;  // hidden by show_section until the next size change
    bool narrow_ = false;
    QString section_;
    QString category_ = QStringLiteral("All");
    std::optional<Json> chosen_order_, chosen_offer_, chosen_watch_, chosen_vault_;

    QWidget* content_ = nullptr;
    QWidget* category_bar_ = nullptr;
    QButtonGroup* categories_ = nullptr;
    QBoxLayout* columns_ = nullptr;  // filter column beside or above the content
    QBoxLayout* top_row_ = nullptr;  // preview and price trend
    QBoxLayout* mid_row_ = nullptr;  // sell orders and trade
    QWidget* filter_region_ = nullptr;
    QWidget* preview_region_ = nullptr;
    QWidget* trend_region_ = nullptr;
    QWidget* orders_region_ = nullptr;
    QWidget* trade_region_ = nullptr;
    QWidget* offers_region_ = nullptr;
    QWidget* watch_region_ = nullptr;
    QWidget* vault_region_ = nullptr;

    QLabel* category_line_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* filter_heading_ = nullptr;
    QComboBox* rarity_ = nullptr;
    QLineEdit* min_price_ = nullptr;
    QLineEdit* max_price_ = nullptr;
    QPushButton* reset_filters_ = nullptr;

    QLabel* preview_picture_ = nullptr;
    view::Texture stall_;  // the empty-stall picture, none when not baked
    QLabel* preview_text_ = nullptr;
    QPushButton* preview_watch_ = nullptr;

    QLabel* trend_text_ = nullptr;
    std::array<QLabel*, 4> metric_captions_{};
    std::array<QLabel*, 4> metric_values_{};

    QLabel* orders_reason_ = nullptr;
    QTreeWidget* orders_ = nullptr;
    QLabel* trade_reason_ = nullptr;
    QLabel* trade_total_ = nullptr;
    QPushButton* buy_now_ = nullptr;

    QLabel* offers_reason_ = nullptr;
    QTreeWidget* offers_ = nullptr;
    QPushButton* cancel_offer_ = nullptr;

    QLabel* watch_reason_ = nullptr;
    QTreeWidget* watch_ = nullptr;
    QPushButton* add_item_ = nullptr;
    QPushButton* remove_selected_ = nullptr;

    QLabel* vault_reason_ = nullptr;
    QTreeWidget* vault_ = nullptr;
    QLabel* claim_line_ = nullptr;
    QPushButton* claim_ = nullptr;
    QLineEdit* vault_price_ = nullptr;
    QPushButton* list_ = nullptr;
    QPushButton* take_ = nullptr;
};

}  // namespace qv::ui
