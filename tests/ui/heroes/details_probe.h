// The roster window's hero details overlay, its controls and state, as the
// tests read and set them, and the private steps the tests drive by hand.
#pragma once

#include <QWidget>

#include <string>

#include "ui/heroes/hero_details.h"
#include "ui/heroes/roster_window.h"

namespace qv::ui {
// Static accessors that reach into the details overlay by way of the roster window. Each function
// fetches the overlay anew with details_overlay() and then hands out one of its members or runs
// one of its steps, so nothing is cached here and a test passes the same window every time. The
// references alias the overlay's own members, so a write through one changes the overlay directly.
// The functions at the end forward to its steps, so a test can run one without sending a click or
// a key.
struct HeroDetailsProbe {
    static HeroDetails* of(RosterWindow* w) { return w->details_overlay(); }
    // Plain auto& returns the member itself and not a copy, and takes its type from the overlay,
    // so a change of type there needs no edit here.
    static auto& action_buttons(RosterWindow* w) { return w->details_overlay()->_details_action_buttons; }
    static auto& art(RosterWindow* w) { return w->details_overlay()->_details_art; }
    static auto& body(RosterWindow* w) { return w->details_overlay()->_details_body; }
    static auto& body_row(RosterWindow* w) { return w->details_overlay()->_details_body_row; }
    static auto& bottom_row(RosterWindow* w) { return w->details_overlay()->_details_bottom_row; }
    static auto& card(RosterWindow* w) { return w->details_overlay()->_details_card; }
    static auto& column(RosterWindow* w) { return w->details_overlay()->_details_column; }
    static auto& desc_toggle(RosterWindow* w) { return w->details_overlay()->_details_desc_toggle; }
    static auto& descriptions(RosterWindow* w) { return w->details_overlay()->_details_descriptions; }
    static auto& frame_label(RosterWindow* w) { return w->details_overlay()->_details_frame_label; }
    static auto& health(RosterWindow* w) { return w->details_overlay()->_details_health; }
    static auto& hero_frame(RosterWindow* w) { return w->details_overlay()->_details_hero_frame; }
    static auto& id(RosterWindow* w) { return w->details_overlay()->_details_id; }
    static auto& index(RosterWindow* w) { return w->details_overlay()->_details_index; }
    static auto& info(RosterWindow* w) { return w->details_overlay()->_details_info; }
    static auto& new_layout(RosterWindow* w) { return w->details_overlay()->_details_new_layout; }
    static auto& panel_column(RosterWindow* w) { return w->details_overlay()->_details_panel_column; }
    static auto& party_slots(RosterWindow* w) { return w->details_overlay()->_details_party_slots; }
    static auto& picture(RosterWindow* w) { return w->details_overlay()->_details_picture; }
    static auto& portrait(RosterWindow* w) { return w->details_overlay()->_details_portrait; }
    static auto& portrait_equipment(RosterWindow* w) { return w->details_overlay()->_details_portrait_equipment; }
    static auto& revive(RosterWindow* w) { return w->details_overlay()->_details_revive; }
    static auto& scroll(RosterWindow* w) { return w->details_overlay()->_details_scroll; }
    static auto& show_descriptions(RosterWindow* w) { return w->details_overlay()->_details_show_descriptions; }
    // Reads _details_slots. The probe's name differs from the member's, and party_slots and
    // slots_host return separate members.
    static auto& slot_buttons(RosterWindow* w) { return w->details_overlay()->_details_slots; }
    static auto& slots_host(RosterWindow* w) { return w->details_overlay()->_details_slots_host; }
    static auto& stat_groups(RosterWindow* w) { return w->details_overlay()->_details_stat_groups; }
    static auto& timer(RosterWindow* w) { return w->details_overlay()->_details_timer; }
    static auto& title_text(RosterWindow* w) { return w->details_overlay()->_details_title_text; }
    static auto& views(RosterWindow* w) { return w->details_overlay()->_details_views; }
    static auto& waehlen(RosterWindow* w) { return w->details_overlay()->_details_waehlen; }
    static auto& hero_panel(RosterWindow* w) { return w->details_overlay()->_hero_panel; }
    static auto& card_uid(RosterWindow* w) { return w->details_overlay()->_card_uid; }
    static auto& card_kind(RosterWindow* w) { return w->details_overlay()->_card_kind; }
    // The direction is handed through unchanged, and a call that leaves it out asks for the order
    // that is not reversed.
    static QWidget* first_focus(RosterWindow* w, bool reversed = false) {
        return w->details_overlay()->_details_first_focus(reversed);
    }
    // The key comes first and the kind second. Both are strings, so swapped arguments would still
    // compile.
    static void item_waehlen(RosterWindow* w, const std::string& key, const std::string& kind) {
        w->details_overlay()->_details_item_waehlen(key, kind);
    }
    // Only the kind is passed, so the step has nothing but the overlay's own state to tell it
    // which hero is meant.
    static void slot_gewaehlt(RosterWindow* w, const std::string& kind) { w->details_overlay()->_details_slot_gewaehlt(kind); }
    // One call runs the step once, before it returns, so a test needs no event loop turn to get
    // it.
    static void naechstes_bild(RosterWindow* w) { w->details_overlay()->_details_naechstes_bild(); }
};
}  // namespace qv::ui
