// The formation presets window's controls and portrait state, as the tests
// read and press them.
#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

#include "ui/heroes/formation_presets_window.h"

namespace qv::ui {
struct FormationPresetsProbe {
    using W = FormationPresetsWindow;
    static QComboBox* picker(W* w) { return w->_picker; }
    static QLabel* members(W* w) { return w->_members; }
    static QLabel* feedback(W* w) { return w->_feedback; }
    static QPushButton* open_heroes(W* w) { return w->_open_heroes; }
    static QPushButton* save_button(W* w) { return w->_save_button; }
    static QPushButton* clear_button(W* w) { return w->_clear_button; }
    static QPushButton* apply_button(W* w) { return w->_apply_button; }
    static QHBoxLayout* portrait_row(W* w) { return w->_portrait_row; }
    static QWidget* portraits(W* w) { return w->_portraits; }
    static QTimer* timer(W* w) { return w->_timer; }
    static const std::vector<std::pair<QPointer<PictureLabel>, std::string>>& portrait_nodes(W* w) {
        return w->_portrait_nodes;
    }
    static std::vector<QImage> frames_for(W* w, const std::string& hero_id) { return w->_frames_for(hero_id); }
    // The clear action as its button runs it (also while the button is disabled).
    static void clear(W* w) { w->_clear(); }
};
}  // namespace qv::ui
