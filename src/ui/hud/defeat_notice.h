// The defeat notice and the early upgrade offer: one node for the whole run.
// On every party wipe it shows a short-lived notice (the newest only) whose
// button opens the skills window; once a second it looks whether the party,
// still in the first league from wave 3 on and holding at least 60 gold,
// should be offered its first fighter's attack and health upgrades (once per
// wave number for the run). Both are parentless auxiliary windows placed at
// the bottom right, the offer above a shown notice.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

#include "sim/records.h"
#include "sim/signal.h"

class QLabel;
class QPushButton;
class QTimer;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class DefeatNotice : public QObject {
    Q_OBJECT
public:
    static constexpr int NOTICE_MS = 8000;
    static constexpr int CHECK_MS = 1000;
    static constexpr int64_t OFFER_GOLD = 60;
    static constexpr int64_t OFFER_FROM_WAVE = 3;
    static constexpr int OFFER_GAP = 8;

    explicit DefeatNotice(view::SimPort& sim, QObject* parent = nullptr);
    ~DefeatNotice() override;

    void _show_defeat(const sim::WipeReport& report);
    void _offer_upgrades();

    // The offer's top edge when it moves above a notice: 8 px above the
    // notice, but never above `floor_y`, the top of the main window's work area.
    static int offer_top(int notice_top, int offer_height, int floor_y);
    // "%s +%d%% · %d gold → View upgrades" with the gain cut to a whole number.
    static QString offer_caption(const std::string& name, double gain_percent, int64_t cost);

    QPointer<QWidget> _notice;
    QPointer<QWidget> _offer;
    std::set<std::string> _offered;
    // Lifetimes and the check period (tests shorten them).
    int notice_ms = NOTICE_MS;
    QPointer<QTimer> _timer;
    std::vector<QPushButton*> _offer_buttons;

private:
    void wire();
    void wire_notice(QPushButton* upgrades, QTimer* life);
    void wire_offer();

    // ---- Slots
    // The notice's "Fighter upgrades": the skills window, the notice closed.
    void _notice_upgrades_pressed();
    // The notice's life is over.
    void _notice_expired();
    // The offer's two paths: the skills window on the offered fighter's path.
    void _attack_path_pressed();
    void _health_path_pressed();

    void open_path(const std::string& hero_id, const std::string& kind);
    // The fighter the shown offer is for.
    std::string _offer_hero;
    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
};

}  // namespace qv::ui
