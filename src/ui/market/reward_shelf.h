// What the season and world-boss tabs share: the trophy lines (crests the
// player owns), the "Older rewards" boxes of rewards still open from earlier
// seasons and weeks, the outcomes remembered for this window's life, and the
// one claim per kind ("season", "world_boss") that may wait at a time.
//
// A claim keeps the id it was made for from the click on: its answer is
// judged against that id, never against what the tab shows by then (a poll
// or a new choice of the tab may have changed it), and while it waits every
// other claim button of its kind stays disabled, so two answers of one kind
// can never be taken for each other.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace qv::ui {

class MarketPort;

class RewardShelf : public QObject {
    Q_OBJECT

public:
    static constexpr int MAX_OLDER_BUTTONS = 20;  // per box; the server decides how many are open

    struct Claim {
        std::string id;
        bool older = false;
    };
    // What a tab lends the shelf for its kind: the id its own claim button
    // serves (an open reward of that id gets no older button), and its claim
    // status line, written with an untranslated text.
    struct Tab {
        std::function<std::string()> served_id;
        std::function<void(const char* text)> show_status;
        std::function<void()> claims_changed;  // a claim began or ended: redraw its buttons
    };

    explicit RewardShelf(MarketPort& market, QObject* parent = nullptr);

    // The tab's hidden trophy line and hidden older-rewards box.
    QLabel* _trophy_label(QWidget* parent, const QString& name);
    QWidget* _older_box(const std::string& kind, QWidget* parent, const QString& name);
    void add_tab(const std::string& kind, Tab tab);

    void _refresh_trophies();
    void _refresh_older_rewards();
    void _claim_older(const std::string& kind, const std::string& id);
    void _finish_older_claim(const std::string& kind, int code, const std::string& error, const std::string& already);

    // One claim per kind: begin() refuses while one waits; take() hands the
    // waiting one to its answer (none: a stray answer).
    bool begin(const std::string& kind, Claim claim);
    std::optional<Claim> take(const std::string& kind);
    bool waiting(const std::string& kind) const { return claims_.count(kind) != 0; }
    bool older_waiting() const;
    // The awaited older claim, "kind:id", "" none.
    std::string _older_claim() const;

    // Reward key ("season:11", "world_boss:wb-3") -> the source text of its outcome.
    std::map<std::string, std::string> _claimed_reward_status;

    QLabel* trophy_line(const std::string& kind) const;
    QWidget* older_box(const std::string& kind) const;
    std::vector<QWidget*> older_buttons(const std::string& kind) const;

private:
    struct Box {
        QWidget* box = nullptr;
        QVBoxLayout* column = nullptr;
        std::vector<QWidget*> buttons;
    };
    MarketPort& market_;
    std::map<std::string, Tab> tabs_;
    std::map<std::string, Box> boxes_;
    std::map<std::string, QLabel*> trophies_;
    std::map<std::string, Claim> claims_;
};

}  // namespace qv::ui
