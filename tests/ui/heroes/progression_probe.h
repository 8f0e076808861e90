// The progression window's sections, element tree, branch rows, summary and
// details dialog, as the tests read and press them, and the refresh steps
// the tests drive by hand.
#pragma once

#include <QString>

#include <string>

#include "ui/heroes/progression_window.h"

namespace qv::ui {
// Opens the progression window's state and controls to tests by reference and forwards three of
// its methods. A test typically writes a member or presses a control, runs a step and then reads
// the labels back through the same accessors. Since the references alias the window's members,
// values that must be compared across a step have to be copied first.
struct ProgressionWindowProbe {
    using W = ProgressionWindow;
    // State
    static auto& section(W* w) { return w->_section; }
    static auto& selected_path(W* w) { return w->_selected_path; }
    static auto& element_hero_id(W* w) { return w->_element_hero_id; }
    static auto& element_choices(W* w) { return w->_element_choices; }
    static auto& mastery(W* w) { return w->_mastery; }
    // Controls
    static auto& path_panel(W* w) { return w->_path_panel; }
    static auto& path_heading(W* w) { return w->_path_heading; }
    static auto& path_buttons(W* w) { return w->_path_buttons; }
    static auto& scenery(W* w) { return w->_scenery; }
    static auto& content_scroll(W* w) { return w->_content_scroll; }
    static auto& section_icon(W* w) { return w->_section_icon; }
    static auto& section_title(W* w) { return w->_section_title; }
    static auto& description(W* w) { return w->_description; }
    static auto& tree(W* w) { return w->_tree; }
    static auto& tree_heading(W* w) { return w->_tree_heading; }
    static auto& tree_state(W* w) { return w->_tree_state; }
    static auto& points_line(W* w) { return w->_points_line; }
    static auto& branch_grid(W* w) { return w->_branch_grid; }
    static auto& branch_rows(W* w) { return w->_branch_rows; }
    static auto& raise(W* w) { return w->_raise; }
    static auto& details_button(W* w) { return w->_details_button; }
    static auto& summary(W* w) { return w->_summary; }
    static auto& bonuses(W* w) { return w->_bonuses; }
    static auto& points_state(W* w) { return w->_points_state; }
    static auto& synergy_labels(W* w) { return w->_synergy_labels; }
    static auto& reset(W* w) { return w->_reset; }
    static auto& dialog(W* w) { return w->_dialog; }
    static auto& dialog_text(W* w) { return w->_dialog_text; }
    // Steps
    static void select_path(W* w, const QString& name) { w->_select_path(name); }
    // Takes no arguments, so the result rests on the window's state at that moment. Writing a
    // member through an accessor above does not run this step, so a test calls it afterwards.
    static void refresh_elements(W* w) { w->_refresh_elements(); }
    // The count is passed on explicitly even when the caller leaves it out, so -1 comes from this
    // line and not from a default of the window's method. If the meaning of -1 changes there, this
    // default has to follow.
    static QString effect_text(W* w, const std::string& branch, int ranks = -1) { return w->_effect_text(branch, ranks); }
};
}  // namespace qv::ui
