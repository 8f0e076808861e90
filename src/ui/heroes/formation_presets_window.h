// FormationPresetsWindow ("Formation presets"): three saved party line-ups.
// Save the active party into the chosen slot, put a stored line-up back in
// one step, or empty the slot; the stored line-up is previewed with
// animated idle portraits and each member has buttons to his gear in the
// inventory. A preset holds only who stands in the party and in which
// order. Changes go through save_formation, clear_formation and
// apply_formation of the game.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "sim/signal.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class PictureLabel;

class FormationPresetsWindow : public QWidget {
public:
    // The row of the openers' table with the window's kind, title, size and slot.
    static constexpr const char* DESTINATION = "formation_presets";
    static constexpr int FRAME_MS = 250;

    // Focuses the open presets window, else opens one at 520 x 330 in slot 9.
    static FormationPresetsWindow* oeffnen(QWidget* parent, view::SimPort& sim);
    static FormationPresetsWindow* find_open();

    explicit FormationPresetsWindow(view::SimPort& sim);
    ~FormationPresetsWindow() override;

    void refresh();
    // The selected slot, 0 to 2.
    int slot() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend struct FormationPresetsProbe;

    // The three actions on the selected slot, as their buttons do.
    void _save();
    void _clear();
    void _apply();
    void _advance_portraits();
    void _inspect_equipment(const std::string& hero_id, const std::string& kind);
    std::vector<QImage> _frames_for(const std::string& hero_id);

    std::map<std::string, std::vector<QImage>> _portrait_frames;
    std::vector<std::pair<QPointer<PictureLabel>, std::string>> _portrait_nodes;
    int _portrait_index = 0;

    QPointer<QComboBox> _picker;
    QPointer<QWidget> _portraits;
    QPointer<QWidget> _preview;
    QPointer<QWidget> _preview_scroll;
    QHBoxLayout* _portrait_row = nullptr;
    QPointer<QLabel> _members, _feedback;
    QPointer<QPushButton> _open_heroes, _save_button, _clear_button, _apply_button;
    QPointer<QTimer> _timer;

    void build_widgets();
    void wire();
    void _open_roster();
    void step_picker(int delta);
    // Wrapped texts report one line too few in their size hint: the preview
    // asks for the height its width needs.
    void fit_preview();
    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
    bool built_ = false;
};

}  // namespace qv::ui
