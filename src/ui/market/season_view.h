// The "Season" tab of the market window: the current season's standings on
// the progress or the boss board, the countdown to its end (one reload when
// it reaches zero), the claim of the last season's crest, and the season
// box of the shared older rewards and trophy line (RewardShelf).
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class MarketPort;
class RewardShelf;

class SeasonView : public QWidget {
    Q_OBJECT

public:
    static constexpr int TICK_MS = 1000;

    SeasonView(view::SimPort& sim, MarketPort& market, RewardShelf& rewards, QWidget* parent = nullptr);

    void _set_season_board(const std::string& board, bool request = true);
    void _configure_season_columns();
    // now_ms: Unix ms; negative: the market client's clock.
    void apply_season_response(const std::string& board, const nlohmann::json& response, const std::string& error,
                               int64_t now_ms = -1);
    void apply_season_claim(int code, const nlohmann::json& response, const std::string& error);
    void _claim_season();
    void _set_season_state(const std::string& state);
    void _refresh_season_time(int64_t now_ms = -1);
    // "Time left: %d d %02d:%02d:%02d" for whole seconds left.
    static QString time_left_text(int64_t seconds);
    // Seconds left until `ends_ms`, rounded up, never negative.
    static int64_t seconds_left(int64_t ends_ms, int64_t now_ms);
    void retranslate();

    const std::string& board() const { return board_; }
    const std::string& state() const { return state_; }
    int64_t season_id() const { return season_id_; }
    int64_t ends_at() const { return ends_at_; }
    int64_t reloaded_for() const { return reloaded_for_; }

    QWidget* data_area() const { return data_; }
    QLabel* title() const { return title_; }
    QLabel* time_line() const { return time_; }
    QPushButton* progress_button() const { return progress_; }
    QPushButton* boss_button() const { return boss_; }
    QPushButton* claim_button() const { return claim_; }
    QTableWidget* table() const { return table_; }
    QLabel* claim_status() const { return claim_status_; }
    QLabel* state_line() const { return state_line_; }
    QTimer* timer() const { return timer_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void draw(const nlohmann::json& response, int64_t now_ms);
    void clear_season();
    void refresh_claim();
    void show_status(const std::string& text);
    void post_reload();
    QString league_name(int64_t index) const;

    view::SimPort& sim_;
    MarketPort& market_;
    RewardShelf& rewards_;

    std::string board_ = "progress";
    std::string state_ = "offline";
    int64_t season_id_ = -1;
    int64_t ends_at_ = 0;
    int64_t reloaded_for_ = 0;
    bool has_last_ = false;
    std::string last_board_;
    nlohmann::json last_;
    std::string status_key_;  // the claim status line's source text
    bool reload_posted_ = false;

    QWidget* data_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QPushButton* progress_ = nullptr;
    QPushButton* boss_ = nullptr;
    QPushButton* claim_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* claim_status_ = nullptr;
    QLabel* trophies_ = nullptr;
    QWidget* older_ = nullptr;
    QLabel* state_line_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace qv::ui
