// MarketWindow ("Quorvanth — Market"): the one window of the market server's
// offers and of the local merchant. Eleven tabs (SECTIONS), each one view in
// the framed view area; a status line that follows the market client; a
// footer with "Open inventory", the gold balance and the tab's action.
//
// It reads the game through its SimPort and the market through its
// MarketPort, both from the window context. It changes the game only by the
// port's sell_loot and buy_back_loot, from the player's clicks; the game's
// signals (gold, loot, league) come inside simulation steps and only mark a
// stock refresh, which runs once after the frame's steps.
//
// market_window.cpp   opening, building, tabs, status, balance, layout,
//                     language; the server tabs handed to their views
// market_merchant.cpp the merchant ("Sell gear") and "Local sales"
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/signal.h"
#include "ui/frame/window_destination.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

namespace market {
class ElidedLabel;
}
class MarketListingsView;
class ClanBossView;
class LeaderboardView;
class MarketPort;
class RewardShelf;
class SeasonView;
class WorldBossView;
class TradeHistoryView;

// Stands in for a tab's view that is not built yet: "Not built yet", and a
// record of every call the frame made on it ("apply_leaderboard_response
// progress not_connected").
class PendingTabView : public QWidget {
    Q_OBJECT

public:
    PendingTabView(const QString& tab, QWidget* parent = nullptr);
    // The last MAX_CALLS calls are kept (a long session refreshes often).
    static constexpr size_t MAX_CALLS = 256;
    void record(const std::string& call) {
        if (calls_.size() >= MAX_CALLS) calls_.erase(calls_.begin(), calls_.begin() + MAX_CALLS / 2);
        calls_.push_back(call);
    }
    const std::vector<std::string>& calls() const { return calls_; }
    void clear_calls() { calls_.clear(); }

private:
    std::vector<std::string> calls_;
};

class MarketWindow : public QWidget, public WindowDestination {
    Q_OBJECT

public:
    struct Section {
        const char* name;    // tab name and button caption
        const char* action;  // the footer action's caption on that tab
    };
    static constexpr std::array<Section, 11> SECTIONS = {{
        {"Sell gear", "Sell selected"},
        {"Local sales", "View only"},
        {"Browse", "Buy now"},
        {"My Offers", "View only"},
        {"Trade history", "View local sales"},
        {"Watchlist", "Add item"},
        {"Vault", "View only"},
        {"Leaderboard", "View only"},
        {"World boss", "View only"},
        {"Season", "View only"},
        {"Clan boss", "View only"},
    }};
    static constexpr int BANNER_MIN_HEIGHT = 600;
    static constexpr int ACTION_MIN_WIDTH = 160;

    MarketWindow(view::SimPort& sim, MarketPort& market);
    ~MarketWindow() override;

    // The one market window: the open one restored and in front, else a new
    // one placed by the cascade. Null without a game in the window context.
    static MarketWindow* oeffnen(QWidget* any = nullptr);

    // ---- What other windows call (typed, through WindowDestination)
    void _select(const QString& tab) override;
    bool preview_equipment(qint64 index) override;

    const QString& section() const { return section_; }

    // ---- The merchant and the local sales (market_merchant.cpp)
    void _refresh_stock();
    void _refresh_sales();
    void _select_sale(int row);
    int _selected() const { return selected_; }
    int64_t _inventory_target() const { return inventory_target_; }
    void _sell();
    void _refresh_buyback();
    void _refresh_buyback_action();
    void _buy_back();
    void _chronicle_columns();

    // ---- The frame (market_window.cpp)
    void _refresh_balance();
    void _refresh_market_data();
    void _layout();
    void _on_market_status_changed(const QString& message, const QString& detail);
    void _on_market_online_changed(bool online);

    // ---- The server tabs' members, handed to their views
    void _set_leaderboard_board(const std::string& board);
    void apply_leaderboard_response(const std::string& board, const nlohmann::json& response, const std::string& error);
    void apply_profile_response(const std::string& name, const nlohmann::json& response, const std::string& error);
    void _request_world_boss();
    void apply_world_boss_response(const nlohmann::json& response, const std::string& error);
    void apply_world_boss_claim(int code, const nlohmann::json& response, const std::string& error);
    void _set_season_board(const std::string& board);
    void apply_season_response(const std::string& board, const nlohmann::json& response, const std::string& error);
    void apply_season_claim(int code, const nlohmann::json& response, const std::string& error);
    void _request_clan();
    void apply_clan_response(const nlohmann::json& response, const std::string& error);
    void apply_clan_action(const std::string& tag, int code, const nlohmann::json& response, const std::string& error);
    void _refresh_trophies();
    void _refresh_older_rewards();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct MarketWindowProbe;

    void build_widgets();
    QWidget* build_merchant();
    QWidget* build_local_sales();
    void build_footer(QWidget* host);
    void wire();
    void wire_merchant();
    void retranslate_merchant();
    void refresh();
    void retranslate();
    void _mark_stock_dirty();
    void _on_search_edited();
    void _on_open_inventory();
    void _on_action();
    void _on_tab_clicked(int id);
    void _show_views(const QString& tab);
    bool _stock_changed() const;
    void _set_status_line(const QString& text);
    QString _status_text() const;

    view::SimPort& sim_;
    MarketPort& market_;
    std::vector<sim::ScopedConnection> connections_;
    bool stock_dirty_ = false;

    QString section_ = QStringLiteral("Sell gear");
    // The status line's source: offline, online (secure or not), or a
    // client message with its detail; kept to re-translate it.
    enum class StatusKind { OFFLINE, ONLINE, MESSAGE } status_kind_ = StatusKind::OFFLINE;
    QString status_message_, status_detail_;

    QWidget* banner_ = nullptr;
    QLabel* status_ = nullptr;
    QButtonGroup* tabs_ = nullptr;
    std::array<QPushButton*, SECTIONS.size()> tab_buttons_{};
    QWidget* view_area_ = nullptr;

    TradeHistoryView* trade_history_ = nullptr;
    QWidget* merchant_ = nullptr;
    QWidget* local_sales_ = nullptr;
    LeaderboardView* leaderboard_ = nullptr;
    WorldBossView* world_boss_ = nullptr;
    ClanBossView* clan_boss_ = nullptr;
    SeasonView* season_ = nullptr;
    RewardShelf* rewards_ = nullptr;
    MarketListingsView* listings_ = nullptr;

    // merchant
    QLabel* merchant_caption_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* stock_ = nullptr;
    QLabel* preview_ = nullptr;
    QComboBox* buyback_choice_ = nullptr;
    QPushButton* buyback_ = nullptr;
    std::string stock_snapshot_;
    int selected_ = -1;
    int64_t inventory_target_ = -1;

    // local sales
    QLabel* sales_text_ = nullptr;
    QTableWidget* sales_table_ = nullptr;

    // footer
    QPushButton* open_inventory_ = nullptr;
    market::ElidedLabel* gold_ = nullptr;
    QPushButton* action_ = nullptr;
};

}  // namespace qv::ui
