// The skills window's pages, selectors, status and portrait animation, as
// the tests read and change them.
#pragma once

#include <string>

#include "ui/heroes/skills_window.h"

namespace qv::ui {
struct SkillsWindowProbe {
    using W = SkillsWindow;
    static auto& rows(W* w) { return w->_rows; }
    static auto& selectors(W* w) { return w->_selectors; }
    static auto& selected(W* w) { return w->_selected; }
    static auto& status(W* w) { return w->_status; }
    static auto& deaths(W* w) { return w->_deaths; }
    static auto& recovery(W* w) { return w->_recovery; }
    static auto& include_reserve(W* w) { return w->_include_reserve; }
    static auto& empty(W* w) { return w->_empty; }
    static auto& plaque(W* w) { return w->_plaque; }
    static auto& selector_column(W* w) { return w->_selector_column; }
    static auto& frame_timer(W* w) { return w->_frame_timer; }
    static auto& idle_index(W* w) { return w->_idle_index; }
    static auto& attack_hero(W* w) { return w->_attack_hero; }
    static auto& attack_index(W* w) { return w->_attack_index; }
    // Commands, as the buttons, the slot choices and the portrait timer run them
    static void act(W* w, const std::string& hero_id, const std::string& action) { w->_act(hero_id, action); }
    static void press_gold_rank(W* w, const std::string& hero_id, const std::string& kind, int rank) {
        w->_press_gold_rank(hero_id, kind, rank);
    }
    static void open_equipment(W* w, const std::string& hero_id, const std::string& kind) {
        w->_open_equipment(hero_id, kind);
    }
    static void advance_frame(W* w) { w->advance_frame(); }
};
}  // namespace qv::ui
