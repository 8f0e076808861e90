// The "Clan boss" tab of the market window: found or join a clan (an
// eight-character invite code), or, as a member, the clan's name, code and
// members, the weekly boss (health, time left, own damage), the weekly
// reward's claim and leaving with two clicks. While shown, online and drawn
// it asks again every 30 ticks. Server error keys become texts (CLAN_ERRORS).
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;

namespace qv::ui {

class MarketPort;

class ClanBossView : public QWidget {
    Q_OBJECT

public:
    static constexpr int POLL_TICKS = 30;  // the world boss's period
    static constexpr int TICK_MS = 1000;
    static constexpr int MAX_MEMBER_NAMES = 50;  // drawn; the count stays exact
    static constexpr int BAR_SCALE = 1'000'000;
    static constexpr std::array<std::pair<const char*, const char*>, 12> CLAN_ERRORS = {{
        {"name_invalid", "Clan name: 3–16 letters, digits, - or _"},
        {"name_blocked", "This clan name is not allowed"},
        {"clan_name_taken", "Clan name already taken"},
        {"clan_code_invalid", "Invite code not found"},
        {"clan_full", "This clan is full"},
        {"clan_already_member", "Leave your clan first"},
        {"clan_switch_locked", "Only one clan switch per week"},
        {"clan_not_eligible", "This account cannot use clans"},
        {"clan_disabled", "Clan boss is not active"},
        {"Rate limit exceeded", "Too many attempts. Try again later."},
        {"Clan boss reward already claimed", "Already claimed"},
        {"not_connected", "Clan needs a connection"},
    }};
    // The text of an error key (untranslated); unknown keys: "Clan request failed".
    static const char* error_text(const std::string& key);
    // A number as a whole number (held at ±10^18), else -1.
    static int64_t _clan_number(const nlohmann::json& value);

    explicit ClanBossView(MarketPort& market, QWidget* parent = nullptr);

    void _request_clan();
    void _set_clan_state(const std::string& state);
    void apply_clan_response(const nlohmann::json& response, const std::string& error);
    void _refresh_clan_time(int64_t now_ms = -1);
    void _tick_clan(int64_t now_ms = -1);
    void apply_clan_action(const std::string& tag, int code, const nlohmann::json& response, const std::string& error);
    void _create_clan();
    void _join_clan();
    void _leave_clan();
    void _claim_clan();
    void retranslate();

    const std::string& state() const { return state_; }
    const std::string& claim_week() const { return claim_week_; }
    int poll_count() const { return poll_; }
    bool leave_armed() const { return leave_armed_; }
    QLabel* state_line() const { return state_line_; }
    QWidget* data_area() const { return data_; }
    QWidget* join_box() const { return join_; }
    QWidget* info_box() const { return info_; }
    QLineEdit* name_field() const { return name_field_; }
    QLineEdit* code_field() const { return code_field_; }
    QPushButton* found_button() const { return found_; }
    QPushButton* join_button() const { return join_button_; }
    QLabel* title() const { return title_; }
    QLabel* invite() const { return invite_; }
    QLabel* members() const { return members_; }
    QLabel* hp_text() const { return hp_text_; }
    QProgressBar* hp_bar() const { return hp_; }
    QLabel* time_line() const { return time_; }
    QLabel* damage_line() const { return damage_; }
    QPushButton* claim_button() const { return claim_; }
    QPushButton* leave_button() const { return leave_; }
    QLabel* status_line() const { return status_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _build_clan();
    QWidget* _clan_input_row(QWidget* parent, const char* name, QLineEdit*& field, QPushButton*& button, int limit);
    QLabel* _clan_label(QWidget* parent, const char* name);
    void clear_clan();
    void draw(const nlohmann::json& response);
    void show_status(const std::string& text);
    void set_leave_caption();

    MarketPort& market_;
    std::string state_ = "offline";
    nlohmann::json last_;
    int64_t ends_at_ = 0;
    std::string claim_week_;
    int poll_ = 0;
    bool leave_armed_ = false;  // set by a first click; every drawn body clears it
    std::string status_key_;

    QLabel* state_line_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* data_ = nullptr;
    QWidget* join_ = nullptr;
    QLabel* intro_ = nullptr;
    QLineEdit* name_field_ = nullptr;
    QPushButton* found_ = nullptr;
    QLineEdit* code_field_ = nullptr;
    QPushButton* join_button_ = nullptr;
    QWidget* info_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* invite_ = nullptr;
    QLabel* members_ = nullptr;
    QLabel* hp_text_ = nullptr;
    QProgressBar* hp_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* damage_ = nullptr;
    QPushButton* claim_ = nullptr;
    QPushButton* leave_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace qv::ui
