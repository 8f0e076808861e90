// The inventory window's rules without widgets: which pieces a tab shows and
// in which order, the status line of an item card, the empty-state texts,
// the feedback line on a tab switch, and the size-dependent layout decision.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/loot_records.h"

namespace qv::ui::inventory {

inline constexpr std::array<const char*, 6> TABS = {"all", "unassigned", "equipped", "sold", "stash", "materials"};
inline constexpr std::array<const char*, 4> KINDS = {"", "blade", "guard", "ki"};  // by type-filter entry
inline constexpr int KARTE_BREITE = 360;
inline constexpr int INSCHRIFT_MIN_GRAD = 3;

bool known_tab(std::string_view tab);
bool listing_tab(std::string_view tab);  // all, unassigned, equipped

struct FilterState {
    std::string tab = "all";
    QString query;          // the search text as typed
    int kind_entry = 0;     // 0 all, 1 blade, 2 guard, 3 ki
    int rarity_entry = 0;   // 0 all, else grade + 1
    int sort = 0;           // 0 found, 1 grade, 2 value, 3 type
    bool restricted() const { return !query.trimmed().isEmpty() || kind_entry != 0 || rarity_entry != 0; }
};

// The shown pieces in shown order; `tooltip` gives the piece's tooltip text
// (without recipients) for the search text. Empty on the non-listing tabs.
std::vector<sim::LootView> filtern(const std::vector<sim::LootView>& loot, const FilterState& f,
                                   const std::function<QString(const sim::LootView&)>& tooltip);

// "Equipped", "Improvement", "Combine ready" (later wins), then "Protected" on its own line.
QString card_status(const sim::LootView& piece, int64_t synthesis_count);

// The empty listing's text, and whether "Clear filters" follows it.
QString empty_text(const FilterState& f);
bool offers_clear_filters(const FilterState& f);

// The feedback line after switching from `from` to `to`; none: it keeps its text.
std::optional<QString> feedback_on_switch(std::string_view from, std::string_view to);

struct LayoutInputs {
    int w = 1200;
    int h = 780;
    bool inspecting = false;
    bool has_synthesis = false;   // the selected piece shows a synthesis block
    bool has_comparison = false;  // a comparison panel exists
    bool item_view = false;       // the "Item details" tab is pressed
    std::string tab = "all";
};

struct LayoutDecision {
    bool docked = false, wide_recipe = false, big_view = false, focus = false, stacked_materials = false;
    bool compact = false, flat = false;
    int content_spacing = 16;
    bool show_view_tabs = false;
    QString details_tab_text;  // "Item details" or "Compare view"
    bool hide_upper_rows = false;
    bool show_collection = true, show_detail_column = true;
    bool materials_two_columns = false;
    std::string detail_place;  // "overlay", "collection", "detail"
    bool rarity_in_search_row = false;
    int column_spacing = 10, margin_lr = 30, margin_tb = 30, inspect_margin = 12;
    bool show_header = true, show_status = true, show_count = true, show_feedback = true, show_hint = true;
    int grid_columns = 1;
    int art_height = 210;
    bool show_inspect_button = true;
    bool comparison_in_dock = false;
    int dock_min_width = 0;  // before the content's own width is added
};

// The layout pass's decisions for a window state; it never touches widgets.
LayoutDecision decide(const LayoutInputs& in);

}  // namespace qv::ui::inventory
