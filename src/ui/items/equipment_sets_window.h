// EquipmentSetsWindow ("equipment_sets_window"): three saved gear sets per
// hero. It shows what the chosen set holds, saves the hero's current gear
// into it, clears it, or applies it (the game puts those exact pieces back
// on the hero and takes off what the set does not name). The sets live in
// the game; the window reads them and sends those three commands only.
// A rebuild happens only when what it shows changed (a snapshot of the
// read views), so a status line written by a button stays until then.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/signal.h"
#include "ui/frame/window_destination.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class EquipmentSetsWindow : public QWidget, public WindowDestination {
    Q_OBJECT
public:
    static constexpr const char* KIND = "equipment_sets_window";

    EquipmentSetsWindow(view::SimPort& sim, const std::string& hero_id, QWidget* parent = nullptr);
    ~EquipmentSetsWindow() override;

    // The one sets window, retargeted to the hero, restored, shown and
    // focused; else a new one placed by the cascade. Null without a game.
    static EquipmentSetsWindow* open(QWidget* parent, const std::string& hero_id);
    static EquipmentSetsWindow* open(QWidget* parent, view::SimPort& sim, const std::string& hero_id);

    // Re-reads the game and rebuilds when anything shown changed.
    void refresh();
    // Readable and writable by openers (a write does not refresh).
    std::string hero_id;
    int set_slot() const { return slot_; }
    bool compact() const { return compact_; }
    // How many frames the idle portrait has (0: no portrait).
    int portrait_frames() const { return int(frames_.size()); }
    int portrait_frame() const { return frame_; }
    int rebuilds() const { return rebuilds_; }

    // The set preview rows' texts, blade, guard, charm.
    QStringList preview_texts() const;

    // The choosers' Left/Right (wrapping) and the preview's Up/Down; true
    // when the key was used.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build_widgets();
    void wire();
    void mark_dirty();
    void step(QComboBox* box, int delta);
    void load_portrait();
    void advance_portrait();
    void show_frame();
    void apply_layout();
    void save_pressed();
    void clear_pressed();
    void apply_pressed();

    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
    int slot_ = 0;
    bool compact_ = false;
    bool dirty_ = false;
    int rebuilds_ = 0;
    std::string snapshot_;
    std::string portrait_hero_;
    std::vector<QImage> frames_;
    int frame_ = 0;

    QComboBox *hero_box_ = nullptr, *set_box_ = nullptr;
    QLabel *hint_ = nullptr, *portrait_ = nullptr, *status_ = nullptr;
    QWidget* portrait_panel_ = nullptr;
    QScrollArea* preview_ = nullptr;
    QVBoxLayout* preview_rows_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* stage_ = nullptr;
    std::vector<QLabel*> row_icons_, row_texts_;
    QPushButton *open_heroes_ = nullptr, *save_ = nullptr, *clear_ = nullptr, *apply_ = nullptr;
    QTimer* animation_ = nullptr;
};

}  // namespace qv::ui
