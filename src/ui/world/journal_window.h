// JournalWindow ("journal_window", "Quorvanth — Journal"): the battle history
// the game writes, the open goals and the completed ones, with a search over
// what is shown. It keeps no game state: a 0.5 s poll compares one JSON text
// of its inputs and renders only when it changed, keeping the reader's place
// in a growing history.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/records.h"
#include "sim/snapshot_records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* KIND = "journal_window";
    static constexpr int POLL_MS = 500;
    static constexpr int64_t GOAL_COUNT = 1000;

    explicit JournalWindow(view::SimPort& sim, QWidget* parent = nullptr);

    // The one journal: the open one restored, shown and focused (its search
    // field takes the focus at the end of the frame, no rebuild), else a new
    // one placed by the cascade (920 x 700, slot 8).
    static JournalWindow* oeffnen(QWidget* parent, view::SimPort& sim);

    // Renders the chosen section when its inputs changed; `reset` renders
    // anyway and scrolls to the top.
    void refresh(bool reset = false);

    // ---- line texts (translated, filled safely)
    static std::string history_line(const sim::ChronicleEntry& e);
    // The form of a journal line for its arguments: a count line whose count
    // is one reads in the singular.
    static std::string_view counted_form(std::string_view text, const sim::StateJson& args);
    static std::string goal_line(const sim::GoalEntry& g);
    static std::string completed_line(const sim::AchievementEntry& a);
    // "" without a positive amount, else "\nReward: +… Gold · +… Tamahagane".
    static std::string reward_line(const sim::RewardRecord& r);
    // The shared grouping (NumberFormat::tausender) for a locale: "." for German, else ",".
    static std::string grouped(int64_t n, const std::string& locale);

    QComboBox* _section = nullptr;
    QLineEdit* _search = nullptr;
    QLabel* _count = nullptr;
    QPlainTextEdit* _entries = nullptr;
    QTimer* _poll = nullptr;
    std::string _snapshot;
    std::vector<std::string> _shown;

private:
    view::SimPort& sim_;
    void _build();
    // The first layout line of each shown entry in the entries area.
    std::vector<int> _line_positions() const;
};

}  // namespace qv::ui
