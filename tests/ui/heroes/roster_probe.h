// The roster window's cards, filters, preview column, formation strip and
// tray, as the tests read and set them, and the private steps the tests
// drive by hand.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/heroes/roster_window.h"

namespace qv::ui {
// Gives tests the roster window's members by reference and runs its steps directly, so that a test
// can set up a state, trigger one step and read the outcome without going through input events.
// The accessors alias live members, so a value read before a step changes with it unless it is
// copied. The text helpers at the end are called through the class and depend on no window.
struct RosterWindowProbe {
    using W = RosterWindow;
    // Cards and selection
    static auto& karten(W* w) { return w->_karten; }
    static auto& auswahl(W* w) { return w->_auswahl; }
    static auto& treffer(W* w) { return w->_treffer; }
    // The member itself, which a test can also write. swap_target_id() further down calls the
    // window's method instead and returns a string of its own.
    static auto& swap_target(W* w) { return w->_swap_target; }
    // To see whether a step changed the signature, copy it first, because the returned reference
    // shows the new value afterwards.
    static auto& equipment_tray_signature(W* w) { return w->_equipment_tray_signature; }
    // Layout
    static auto& layout_column(W* w) { return w->_layout_column; }
    static auto& layout_heading(W* w) { return w->_layout_heading; }
    static auto& card_columns(W* w) { return w->_card_columns; }
    static auto& formation(W* w) { return w->_formation; }
    static auto& synergy(W* w) { return w->_synergy; }
    static auto& side(W* w) { return w->_side; }
    static auto& tray(W* w) { return w->_tray; }
    static auto& tray_items(W* w) { return w->_tray_items; }
    static auto& tray_count(W* w) { return w->_tray_count; }
    // Search and filters
    static auto& suche(W* w) { return w->_suche; }
    static auto& availability_filter(W* w) { return w->_availability_filter; }
    static auto& suchstand(W* w) { return w->_suchstand; }
    static auto& reset(W* w) { return w->_reset; }
    // Preview column
    static auto& vorschau_id(W* w) { return w->_vorschau_id; }
    static auto& preview_column_scroll(W* w) { return w->_preview_column_scroll; }
    static auto& v_slots(W* w) { return w->_v_slots; }
    static auto& v_summary(W* w) { return w->_v_summary; }
    static auto& v_action(W* w) { return w->_v_action; }
    static auto& v_picture(W* w) { return w->_v_picture; }
    static auto& v_inspect(W* w) { return w->_v_inspect; }
    static auto& v_info(W* w) { return w->_v_info; }
    static auto& v_gear_text(W* w) { return w->_v_gear_text; }
    static auto& v_frame(W* w) { return w->_v_frame; }
    // Steps
    static void filtern(W* w) { w->_filtern(); }
    static void open_add_fighter(W* w) { w->_open_add_fighter(); }
    static void vorschau_zeigen(W* w, const std::string& hero_id) { w->_vorschau_zeigen(hero_id); }
    // One call is one tick, run before it returns, so a test counts the steps itself and does not
    // wait for a timer.
    static void tick(W* w) { w->_tick(); }
    static std::string swap_target_id(W* w) { return w->swap_target_id(); }
    // The hero's id comes first, then the kind. Both are strings, so a mix-up would compile.
    static void ausruestung_oeffnen(W* w, const std::string& hero_id, const std::string& kind) {
        w->_ausruestung_oeffnen(hero_id, kind);
    }
    // Texts
    static QString synergy_text(int64_t classes, double mult, const std::vector<double>& tiers) {
        // The text follows from the arguments, so a test can try class counts, multipliers and
        // tier lists without building a roster.
        return W::synergy_text(classes, mult, tiers);
    }
    static QString kurz(int64_t n) { return W::_kurz(n); }
};
}  // namespace qv::ui
