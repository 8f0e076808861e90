/*
 * Turns plain values into the inventory's decisions, keeping no state between calls. Loot records
 * pass through tab, type, rarity and text filters and are then sorted, while small functions pick
 * the matching status, empty-state and feedback texts. The layout decision derives a few size
 * classes from the window first and builds the remaining values on them, so the order of its
 * assignments matters.
 */
#include "ui/items/inventory_rules.h"

#include <algorithm>

#include "ui/frame/tr.h"

namespace qv::ui::inventory {

bool known_tab(std::string_view tab) {
    return std::find(TABS.begin(), TABS.end(), tab) != TABS.end();
}

bool listing_tab(std::string_view tab) { return tab == "all" || tab == "unassigned" || tab == "equipped"; }

// Works on copies, so the loot passed in keeps its order. The cheap tests run first; the search
// text, including the tooltip callback, is built just for pieces that passed them.
std::vector<sim::LootView> filtern(const std::vector<sim::LootView>& loot, const FilterState& f,
                                   const std::function<QString(const sim::LootView&)>& tooltip) {
    std::vector<sim::LootView> out;
    if (!listing_tab(f.tab)) return out;
    const QString query = f.query.trimmed().toLower();
    // An entry outside the table gives an empty kind, which means no type filter.
    const std::string kind = f.kind_entry > 0 && f.kind_entry < int(KINDS.size()) ? KINDS[size_t(f.kind_entry)] : "";
    for (const sim::LootView& l : loot) {
        if (!kind.empty() && l.art != kind) continue;
        // Entry 0 lets every grade through; entry 3 keeps grade 2.
        if (f.rarity_entry > 0 && l.grad != f.rarity_entry - 1) continue;
        if (f.tab == "equipped" && l.held.empty()) continue;
        if (f.tab == "unassigned" && !l.held.empty()) continue;
        if (!query.isEmpty()) {
            // The spaces keep neighbouring fields from running together. Both sides are
            // lower-cased, so case does not matter, and the query must occur as one continuous
            // piece of text.
            const QString text = QString::fromStdString(l.art + " " + l.name + " " + l.held + " " + l.traeger) + " " +
                                 (tooltip ? tooltip(l) : QString());
            if (!text.toLower().contains(query)) continue;
        }
        out.push_back(l);
    }
    // Equal keys fall back to the piece's index, so the order stays the same between refreshes.
    const auto by = [&](auto key) {
        std::stable_sort(out.begin(), out.end(), [&](const sim::LootView& a, const sim::LootView& b) {
            const auto ka = key(a), kb = key(b);
            if (ka != kb) return ka < kb;
            return a.index < b.index;
        });
    };
    switch (f.sort) {
    // The negated key puts the highest grade first, because the comparison sorts upwards; value
    // works likewise.
    case 1: by([](const sim::LootView& l) { return -l.grad; }); break;
    case 2: by([](const sim::LootView& l) { return -l.wert; }); break;
    case 3: by([](const sim::LootView& l) { return l.art; }); break;
    default: by([](const sim::LootView& l) { return l.index; }); break;
    }
    return out;
}

// An equipped, better, locked piece with a synthesis count of 3 reads "Combine ready", then
// "Protected" on the next line; with a count of 2 the first line is "Improvement".
QString card_status(const sim::LootView& piece, int64_t synthesis_count) {
    QString status;
    if (!piece.held.empty()) status = qv::ui::tr("Equipped");
    if (piece.besser) status = qv::ui::tr("Improvement");
    if (synthesis_count >= 3) status = qv::ui::tr("Combine ready");
    if (piece.locked) status = status.isEmpty() ? qv::ui::tr("Protected") : status + "\n" + qv::ui::tr("Protected");
    return status;
}

QString empty_text(const FilterState& f) {
    // Tested before the tabs, since with a filter set the list may be empty although the tab has
    // pieces.
    if (f.restricted()) return qv::ui::tr("No matching items. Clear your filters to view all equipment.");
    if (f.tab == "unassigned") return qv::ui::tr("No unassigned loot. Unequip a piece or defeat a boss.");
    if (f.tab == "equipped") return qv::ui::tr("No equipped loot. Choose an unassigned piece for a hero.");
    return qv::ui::tr("No loot yet. Defeat bosses to find equipment.");
}

bool offers_clear_filters(const FilterState& f) { return f.restricted() || f.tab != "all"; }

std::optional<QString> feedback_on_switch(std::string_view from, std::string_view to) {
    if (to == "materials") return qv::ui::tr("Materials follow your equipment tiers; your weakest slot sets Harmony.");
    if (to == "stash") return qv::ui::tr("Stored pieces give no bonus. Take them back to equip them.");
    if (to == "sold") return qv::ui::tr("The last 20 sold items stay available at their original sale price.");
    // Moving between two listing tabs, such as "all" to "equipped", gives no new text.
    if (listing_tab(to) && !listing_tab(from))
        return qv::ui::tr("Select gear, then choose a fighter to compare before equipping.");
    return std::nullopt;
}

LayoutDecision decide(const LayoutInputs& in) {
    LayoutDecision d;
    const int w = in.w, h = in.h;
    // The size limits nest: a big view is always docked too, and compact always implies flat.
    // Tests further down therefore ask for the narrower case first.
    d.docked = w >= 1000 && h >= 760;
    d.wide_recipe = in.has_synthesis && d.docked;
    d.big_view = in.has_comparison && w >= 1500 && h >= 850;
    d.focus = d.big_view && in.item_view;
    d.stacked_materials = in.tab == "materials" && w < 800;
    d.compact = h < 480;
    d.flat = h < 900;
    d.content_spacing = d.big_view ? 8 : 16;
    d.show_view_tabs = d.wide_recipe;
    d.details_tab_text = qv::ui::tr(d.big_view ? "Compare view" : "Item details");
    d.hide_upper_rows = d.focus;
    d.show_collection = !d.focus;
    d.materials_two_columns = in.tab == "materials" && w >= 1150;
    // Inspection wins over stacking, so narrow materials also move to the overlay while inspected.
    d.detail_place = in.inspecting ? "overlay" : d.stacked_materials ? "collection" : "detail";
    d.show_detail_column = !d.stacked_materials && !d.focus;
    d.rarity_in_search_row = w < 900;
    d.column_spacing = d.compact ? 2 : (d.big_view || d.flat) ? 6 : 10;
    d.margin_lr = w < 800 ? 20 : 30;
    d.margin_tb = d.compact ? 4 : d.flat ? 16 : 30;
    d.inspect_margin = w < 700 ? 6 : 12;
    d.show_header = h >= 600;
    d.show_status = d.show_count = d.show_feedback = !d.compact;
    d.show_hint = h >= 900 && !d.big_view;
    if (in.tab == "materials" || in.tab == "sold") {
        d.grid_columns = 1;
    } else {
        const int reserve = d.big_view ? 920 : (d.docked && in.has_comparison) ? 800 : 468;
        // At 1200 x 780 without a comparison, 1200 - 468 = 732 gives 6 columns; with one, 400
        // gives 3. Very narrow windows still get one column.
        d.grid_columns = std::max(1, (w - reserve) / 106);
    }
    // Outside inspection and docking the height follows the window: 700 high gives 120, held
    // between 72 and 210.
    if (in.inspecting) d.art_height = w >= 1000 ? 240 : 160;
    else if (d.docked) d.art_height = (in.item_view || !in.has_synthesis) ? 72 : 210;
    else d.art_height = std::clamp(h - 580, 72, 210);
    d.show_inspect_button = !in.inspecting;
    d.comparison_in_dock = in.has_comparison && d.docked;
    d.dock_min_width = d.focus ? 0 : d.big_view ? 420 : 0;
    return d;
}

}  // namespace qv::ui::inventory
