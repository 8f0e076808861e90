// MenuRow: one row of a menu panel. Builders make fresh rows for every
// opening and rebuild.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

struct MenuRow {
    // What a pick reports; "" marks an information row (hover shows its
    // hint, a pick reports "" and closes the panel).
    std::string id;
    std::string icon;   // glyph id; none or unknown: the default ring
    std::string label;  // English; translated when shown
    std::string hint;   // English; translated when shown; lines split at '\n'
    std::string value;  // short text drawn right-aligned, not translated
    // Present: a toggle row (gold dot when true, dim ring when false).
    std::optional<bool> checked;
    // A slider row: its value (absent: min), bounds and step.
    bool range = false;
    std::optional<double> number;
    double min = 0.0;
    double max = 1.0;
    double step = 0.05;
    bool dim = false;
    bool accent = false;
    bool separator = false;  // a 5-unit divider, never picked
    // The label or hint is a text filled in already, not a catalogue key.
    bool frei_label = false;
    bool frei_hint = false;

    bool operator==(const MenuRow&) const = default;

    static MenuRow divider() {
        MenuRow r;
        r.separator = true;
        return r;
    }
};

using MenuRows = std::vector<MenuRow>;

}  // namespace qv::ui
