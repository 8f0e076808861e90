// HomeWindow ("home_window", "Quorvanth — Home"): a one-page summary of the
// run. Chips for the player and the clan's progress, the four party slots
// with a paid revive for fallen fighters, the revive price rules, three next
// steps pointing at the most useful open action, quick jumps into other
// windows, and the version with the update notice. It keeps no game state
// and does not follow the game: what it shows is the state at its last
// rebuild (when it is raised again, and one frame after a revive press).
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/snapshot_records.h"
#include "ui/frame/menu_style.h"

class QLabel;
class QPushButton;
class QTimer;
class QGridLayout;

namespace qv::view {
class SimPort;
}
namespace qv::online {
class UpdateClient;
}

namespace qv::ui {

class HomeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* KIND = "home_window";
    static constexpr int PORTRAIT_MS = 220;
    static constexpr int PARTY_SLOTS = 4;
    static constexpr int SHOWN_HINTS = 3;

    // `update` may be null: the footer then shows no version.
    explicit HomeWindow(view::SimPort& sim, online::UpdateClient* update = nullptr, QWidget* parent = nullptr);

    // The one Home window: the open one brought up and rebuilt, else a new
    // one placed by the cascade (1050 x 720, slot 6).
    static HomeWindow* oeffnen(QWidget* parent, view::SimPort& sim, online::UpdateClient* update = nullptr);

    // Rebuilds the whole body from the current views.
    void refresh();

    // The jump of a next-step or quick-access button: the window it opened,
    // or null ("music" toggles the music box and returns null; an unknown
    // key opens nothing).
    QWidget* open_target(const std::string& key);

    // ---- pure rules
    struct Hint {
        std::string text;    // English; translated when shown
        std::string target;  // window key
        bool operator==(const Hint&) const = default;
    };
    // The three next steps over the views.
    static std::vector<Hint> next_steps(const FreePoints& points, const sim::DojoSnapshot& dojo,
                                        const std::vector<sim::RosterEntry>& roster, int64_t gold,
                                        int64_t unseen_loot, bool is_boss);
    // The sign in front of a rank title ("Ronin" -> 浪人, unknown -> 誉).
    static std::string rank_sign(const std::string& title);
    // Digits in threes with "," whatever the language; "-" in front of a negative.
    static std::string grouped(int64_t n);
    // "%d h %d min" of whole hours and leftover minutes; negative counts as 0.
    static std::string playtime_text(double seconds);
    // The price steps joined with " → " and the highest ("-" for none).
    static std::pair<std::string, std::string> ladder_texts(const std::vector<int64_t>& ladder);
    // The setting's name trimmed, "Player" when blank.
    static std::string player_name();
    // "Open %s" with the target key in title case, translated.
    static QString target_tooltip(const std::string& target);

    // ---- built parts (tests read them)
    QWidget* _body = nullptr;
    QGridLayout* _body_layout = nullptr;
    QTimer* _portrait_timer = nullptr;
    int64_t _frame = 0;  // never reset while the window lives
    struct Portrait {
        QPointer<QLabel> label;
        std::vector<QImage> frames;
    };
    std::vector<Portrait> _portraits;
    std::map<std::string, std::vector<QImage>> _portrait_frames;  // hero id -> scaled frames
    std::vector<QPointer<QPushButton>> _hint_buttons;
    std::vector<QPointer<QPushButton>> _revive_buttons;
    int _rebuilds = 0;

    void _advance_portraits();

private:
    view::SimPort& sim_;
    online::UpdateClient* update_;
    bool built_ = false;

    void _build();
    void _clear_body();
    QWidget* _section(const QString& heading);
    QWidget* _chips();
    QWidget* _party();
    QWidget* _hero_card(int slot, const sim::PartySnapshot* hero, const sim::EconomySnapshot& eco);
    QWidget* _revive_text(const sim::EconomySnapshot& eco);
    QWidget* _next_steps(const sim::EconomySnapshot& eco);
    QWidget* _quick_access();
    QWidget* _footer();
    void _revive(int64_t slot, QPushButton* button);
};

}  // namespace qv::ui
