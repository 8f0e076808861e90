// The hero panel's rows, ring, tabs, grids and buttons, as the tests read
// and press them, and the grid refresh the tests drive by hand.
#pragma once

#include <QGridLayout>

#include <string>
#include <vector>

#include "ui/heroes/hero_panel.h"

namespace qv::ui {
// Hands tests the members of a live HeroPanel by reference, so a write lands in the panel itself,
// and runs its two grid refresh steps on request. A test can read or change a stored signature
// before it calls the matching refresh. The two grid helpers at the end take a grid and no panel.
struct HeroPanelProbe {
    using W = HeroPanel;
    static auto& header(W* w) { return w->header; }
    static auto& figure_row(W* w) { return w->figure_row; }
    static auto& party_row(W* w) { return w->party_row; }
    static auto& lower(W* w) { return w->lower; }
    static auto& ring_slots(W* w) { return w->ring_slots; }
    static auto& class_button(W* w) { return w->class_button; }
    static auto& element_button(W* w) { return w->element_button; }
    static auto& cosmetics_button(W* w) { return w->cosmetics_button; }
    static auto& action_buttons(W* w) { return w->action_buttons; }
    static auto& tab_buttons(W* w) { return w->tab_buttons; }
    static auto& tab_scroll(W* w) { return w->tab_scroll; }
    static auto& loot_grid(W* w) { return w->loot_grid; }
    static auto& material_grid(W* w) { return w->material_grid; }
    static auto& loot_sig(W* w) { return w->_loot_sig; }
    static auto& material_sig(W* w) { return w->_material_sig; }
    // The loot refresh needs the hero's id from the caller, while the material refresh below takes
    // none.
    static void loot_auffrischen(W* w, const std::string& hero_id) { w->_loot_auffrischen(hero_id); }
    static void materials_auffrischen(W* w) { w->_materials_auffrischen(); }
    // Called through the class, as fillers_of is, so it needs no panel and works on whichever grid
    // is passed in.
    static std::vector<PanelCell*> cells_of(QGridLayout* grid) { return W::cells_of(grid); }
    static int fillers_of(QGridLayout* grid) { return W::fillers_of(grid); }
};
}  // namespace qv::ui
