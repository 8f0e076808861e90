// The skills window's pages, selectors, status and portrait animation, as
// the tests read and change them.
#pragma once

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
};
}  // namespace qv::ui
