// The "Trade history" tab of the market window: the player's completed
// player-market trades as the market client last fetched them, in a table,
// and a summary card (revenue from own sales, the marketplace fees on them,
// the net, the first three trades as recent activity). It asks nothing of
// the server and changes nothing; the window rebuilds it on every change of
// the client's data.
#pragma once

#include <QScrollArea>
#include <QString>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

class QBoxLayout;
class QLabel;
class QTableWidget;

namespace qv::ui {

class TradeHistoryView : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int WIDE_WINDOW = 1000;  // from here the card lies beside the history
    static constexpr int CARD_MIN_WIDTH = 240;
    static constexpr int ITEM_MIN_WIDTH = 110;
    static constexpr int COLUMN_MIN_WIDTH = 90;
    static constexpr int TABLE_MIN_HEIGHT = 180;
    static constexpr int EMPTY_MIN_WIDTH = 300;

    explicit TradeHistoryView(QWidget* parent = nullptr);

    // Rebuilds table and summary from the client's trades; offline shows
    // the offline texts and an empty table.
    void refresh(bool online, const nlohmann::json& trades, const std::string& device_id);
    // The column titles, in the current language.
    void set_columns();
    // The card below the history in a window narrower than WIDE_WINDOW,
    // beside it from there on.
    void arrange(int window_width);
    void scroll_to_top();

    // The local date and time of a stamp in milliseconds since the epoch
    // ("2026-07-01 14:00"), at the time-zone offset valid at that instant.
    static QString _local_time(int64_t ms);
    // A sale's marketplace fee: a tenth of the price, rounded down.
    static int64_t fee_of(int64_t price);

    bool beside() const { return beside_; }
    QTableWidget* table() const { return table_; }
    QLabel* status() const { return status_; }
    QLabel* empty_message() const { return empty_; }
    QWidget* card() const { return card_; }
    QLabel* revenue() const { return revenue_; }
    QLabel* fees() const { return fees_; }
    QLabel* net() const { return net_; }
    QLabel* activity() const { return activity_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void retranslate();
    void place_empty_message();

    QBoxLayout* parts_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* card_heading_ = nullptr;
    QLabel* revenue_title_ = nullptr;
    QLabel* revenue_ = nullptr;
    QLabel* fees_title_ = nullptr;
    QLabel* fees_ = nullptr;
    QLabel* net_title_ = nullptr;
    QLabel* net_ = nullptr;
    QLabel* activity_heading_ = nullptr;
    QLabel* activity_ = nullptr;
    bool beside_ = false;
};

}  // namespace qv::ui
