// The "Leaderboard" tab of the market window: the server's verified
// rankings (the progress board in four sorts, the boss board of best boss
// times) and, on a click on a row, that player's profile. It ranks nothing
// itself: it asks the market for a board or a profile, examines every answer
// again (bad entries are skipped one by one), formats the numbers and marks
// the player's own row. Stale answers are told by board, sort and name.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

namespace market {
class ElidedLabel;
}
class MarketPort;

class LeaderboardView : public QWidget {
    Q_OBJECT

public:
    struct Sort {
        const char* key;
        const char* caption;
    };
    static constexpr std::array<Sort, 5> LEADERBOARD_SORTS = {{
        {"honor", "Honor"},
        {"level", "Level"},
        {"kills", "Kills"},
        {"playtime", "Playtime"},
        {"boss", "Boss time"},
    }};
    static constexpr int NAME_MIN_WIDTH = 72;
    static constexpr int NAME_COLUMN = 1;

    LeaderboardView(view::SimPort& sim, MarketPort& market, QWidget* parent = nullptr);

    void _set_leaderboard_board(const std::string& board, bool request = true);
    void _set_leaderboard_sort(const std::string& sort, bool request = true);
    void _configure_leaderboard_columns();
    void _fit_leaderboard_columns();
    void apply_leaderboard_response(const std::string& board, const nlohmann::json& response,
                                    const std::string& error);
    void apply_profile_response(const std::string& player_name, const nlohmann::json& response,
                                const std::string& error);
    void _on_leaderboard_row_selected();
    void _open_profile(const std::string& player_name);
    void _fill_profile(const nlohmann::json& response);
    void _close_profile();
    void _set_leaderboard_state(const std::string& state);
    void _mark_own_row(int row);
    // The league-stage text with this game's league names.
    QString _league_stage_text(int64_t league_index, int64_t stage) const;
    // Columns, captions and the shown list or profile in the current language.
    void retranslate();

    const std::string& board() const { return board_; }
    const std::string& sort() const { return sort_; }
    const std::string& state() const { return state_; }
    const std::string& profile_name() const { return profile_name_; }
    bool has_last() const { return has_last_; }
    // The minimum width fitted for a column (the Name column: NAME_MIN_WIDTH).
    int column_min_width(int column) const;

    QTableWidget* table() const { return table_; }
    QLabel* state_line() const { return state_line_; }
    QWidget* profile() const { return profile_; }
    market::ElidedLabel* profile_title() const { return profile_title_; }
    QLabel* profile_state() const { return profile_state_; }
    QWidget* profile_values() const { return values_; }
    QPushButton* sort_button(const std::string& key) const;
    QPushButton* back_button() const { return back_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void draw(const nlohmann::json& response);
    void clear_table();
    void add_row(const std::vector<QString>& cells, const QString& key, bool own);
    void place_name_column();
    int measured(const QString& text, bool title);

    view::SimPort& sim_;
    MarketPort& market_;

    std::string board_ = "progress";
    std::string sort_ = "honor";
    std::string state_ = "offline";
    bool has_last_ = false;  // the last drawn answer, for board last_board_
    std::string last_board_;
    nlohmann::json last_;
    std::string profile_name_;
    nlohmann::json profile_last_;
    bool profile_open_ = false;
    const char* profile_state_key_ = "";
    std::vector<int> min_widths_;
    // Text widths by text, one cache for titles and one for cells; dropped
    // when the table's fonts change.
    QHash<QString, int> title_widths_, cell_widths_;

    QWidget* sorts_ = nullptr;
    QButtonGroup* sort_group_ = nullptr;
    std::array<QPushButton*, LEADERBOARD_SORTS.size()> sort_buttons_{};
    QLabel* state_line_ = nullptr;
    QTableWidget* table_ = nullptr;
    QWidget* profile_ = nullptr;
    market::ElidedLabel* profile_title_ = nullptr;
    QPushButton* back_ = nullptr;
    QLabel* profile_state_ = nullptr;
    QScrollArea* profile_scroll_ = nullptr;
    QWidget* values_ = nullptr;
    QGridLayout* values_grid_ = nullptr;
};

}  // namespace qv::ui
