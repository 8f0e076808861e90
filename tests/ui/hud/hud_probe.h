// The HUD's controls, dock, menus and drawing state, as the tests and the
// dock benchmark read and set them, and the private steps they drive by hand.
#pragma once

#include <QAbstractButton>
#include <QMouseEvent>

#include <string>

#include "ui/hud/hud_script.h"
#include "view/canvas.h"

namespace qv::ui {
// Gives tests access to a HudScript's inner state and steps through static functions that take the
// HUD as their first argument. The field accessors return references, so a test can both read a
// value and assign to it in the live HUD. The other functions mostly forward to one HUD method
// with the same arguments, which lets a test trigger a step without the event that normally leads
// to it. The probe holds no state of its own, and a reference from it is valid only as long as
// that HUD.
struct HudScriptProbe {
    using W = HudScript;
    // Title area, music toggle, resize grip, update notice
    static auto& grip(W& w) { return w._grip; }
    // `auto&` matters in these accessors: plain `auto` would return a copy, and a test's
    // assignment would then miss the HUD.
    static auto& music_button(W& w) { return w._music_button; }
    static auto& music_slash(W& w) { return w._music_slash; }
    static auto& update_notice(W& w) { return w._update_notice; }
    static auto& update_label(W& w) { return w._update_label; }
    static auto& update_now(W& w) { return w._update_now; }
    static auto& update_website(W& w) { return w._update_website; }
    static auto& update_collapse(W& w) { return w._update_collapse; }
    static auto& update_collapsed(W& w) { return w._update_collapsed; }
    // Pointer drag over the surface
    static auto& zieh_start(W& w) { return w._zieh_start; }
    static auto& zieht(W& w) { return w._zieht; }
    static auto& maus_unten(W& w) { return w._maus_unten; }
    // Dock, add-fighter slots, expanded view
    static auto& roster_button(W& w) { return w._roster_button; }
    static auto& map_button(W& w) { return w._map_button; }
    static auto& dock_focus_hint(W& w) { return w._dock_focus_hint; }
    static auto& add_fighter_buttons(W& w) { return w._add_fighter_buttons; }
    static auto& add_fighter_pulse(W& w) { return w._add_fighter_pulse; }
    static auto& expanded_open(W& w) { return w._expanded_open; }
    static auto& expanded_catcher(W& w) { return w._expanded_catcher; }
    static auto& expanded_close(W& w) { return w._expanded_close; }
    static QWidget* open_dock_window(W& w, const std::string& label) { return w._open_dock_window(label); }
    static void refresh_dock_open_state(W& w) { w._refresh_dock_open_state(); }
    static void layout_add_fighter_slots(W& w) { w._layout_add_fighter_slots(); }
    static void set_expanded(W& w, bool opened) { w._set_expanded(opened); }
    // Asks the HUD through a call and returns the answer by value, so unlike expanded_open it
    // cannot be assigned to.
    static bool ausgeklappt(W& w) { return w._ausgeklappt(); }
    static void dock_focus_show(W& w, QAbstractButton* button) { w._dock_focus_show(button); }
    static void dock_focus_hide(W& w) { w._dock_focus_hide(); }
    // Takes the state and the seconds left directly, so a test can pick both without building up a
    // danger in the game.
    static void on_danger(W& w, bool active, double seconds_left) { w._on_danger(active, seconds_left); }
    // Menus
    static auto& offenes_menu(W& w) { return w._offenes_menu; }
    static auto& context_menus_opened(W& w) { return w.context_menus_opened; }
    static void on_volume_adjust(W& w, const std::string& id, double value, bool commit) {
        w._on_volume_adjust(id, value, commit);
    }
    static void on_loot_entry(W& w, const PageEntry& entry) { w._on_loot_entry(entry); }
    static void maybe_open_registration(W& w) { w._maybe_open_registration(); }
    static void open_registration(W& w) { w._open_registration(); }
    // Drawing and the performance readout
    static int slot_icon_pictures(W& w) {
        // Adds up made_count() over the kept icon sets, giving one total for the whole HUD, or 0
        // when none are kept.
        int n = 0;
        for (const auto& k : w._slot_icons_kept) n += k.made_count();
        return n;
    }
    static auto& power_glow(W& w) { return w._power_glow; }
    static auto& saved_glow(W& w) { return w._saved_glow; }
    static auto& performance_visible(W& w) { return w._performance_visible; }
    static auto& performance_text(W& w) { return w._performance_text; }
    // The caller supplies dt, so a test can feed chosen frame times instead of waiting for real
    // ones.
    static void update_performance(W& w, double dt) { w._update_performance(dt); }
    // The canvas comes from the caller, so the drawing can be run outside a paint event.
    static void draw_performance(W& w, view::Canvas& canvas) { w.draw_performance(canvas); }
    static void draw_party_hp(W& w, view::Canvas& canvas) { w._draw_party_hp(canvas); }
    static void refresh_loot_badge(W& w) { w._refresh_loot_badge(); }
    static auto& bag_button(W& w) { return w._bag_button; }
};
}  // namespace qv::ui
