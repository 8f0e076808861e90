// The "World boss" tab of the market window: the weekly boss all players
// fight together (health, time left, own verified damage, the first ten
// contributors), the claim of its victory crest, and the world-boss box of
// the shared older rewards and trophy line (RewardShelf). While it is shown,
// online and drawn, it asks again every WORLD_BOSS_POLL_S ticks and once in
// the boss's last second.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTimer;

namespace qv::ui {

class MarketPort;
class RewardShelf;

class WorldBossView : public QWidget {
    Q_OBJECT

public:
    static constexpr int WORLD_BOSS_POLL_S = 30;
    static constexpr int TICK_MS = 1000;
    static constexpr int MAX_ROWS = 10;
    // The bar shows the share of health left on this scale; the numbers
    // themselves stay 64-bit in the texts.
    static constexpr int BAR_SCALE = 1'000'000;

    WorldBossView(MarketPort& market, RewardShelf& rewards, QWidget* parent = nullptr);

    void _request_world_boss();
    void apply_world_boss_response(const nlohmann::json& response, const std::string& error, int64_t now_ms = -1);
    void apply_world_boss_claim(int code, const nlohmann::json& response, const std::string& error);
    void _claim_world_boss();
    void _set_world_boss_state(const std::string& state);
    void _tick_world_boss(int64_t now_ms = -1);
    void _refresh_world_boss_time(int64_t now_ms = -1);
    void _world_boss_labels();
    void _mark_world_boss_own_row(int row);
    void retranslate();
    // The bar's value for `left` of `max` health on BAR_SCALE.
    static int bar_value(int64_t left, int64_t max);

    const std::string& state() const { return state_; }
    const std::string& boss_id() const { return boss_id_; }
    int64_t ends_at() const { return ends_at_; }
    int poll_count() const { return poll_; }
    QLabel* state_line() const { return state_line_; }
    QWidget* data_area() const { return data_; }
    QLabel* hp_text() const { return hp_text_; }
    QProgressBar* hp_bar() const { return hp_; }
    QLabel* time_line() const { return time_; }
    QLabel* damage_line() const { return damage_; }
    QTableWidget* table() const { return table_; }
    QPushButton* claim_button() const { return claim_; }
    QLabel* claim_status() const { return claim_status_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void clear_boss();
    void refresh_claim();
    void show_status(const std::string& text);
    void set_columns();

    MarketPort& market_;
    RewardShelf& rewards_;

    std::string state_ = "offline";
    std::string boss_id_;
    int64_t ends_at_ = 0;
    int64_t hp_max_ = 0;
    int64_t hp_left_ = 0;
    int64_t my_damage_ = 0;
    bool open_ = false;  // defeated with own damage: the reward is open
    int poll_ = 0;
    std::string status_key_;

    QLabel* state_line_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* data_ = nullptr;
    QLabel* hp_text_ = nullptr;
    QProgressBar* hp_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* damage_ = nullptr;
    QLabel* top_heading_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* claim_ = nullptr;
    QLabel* claim_status_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace qv::ui
