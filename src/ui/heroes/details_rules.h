// The hero details overlay's rules that need no widget: the browse step,
// the layout table by window size, the piece shown first, the equipment
// summary, the info text with its status line, the title text, the stats
// texts and the preview's frame counter. The overlay (hero_details*.cpp)
// applies them; the tests check them directly.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/loot_records.h"
#include "sim/snapshot_records.h"

namespace qv::ui::details {

// The position one browse step lands on: (current + step) wrapped into
// 0 .. size - 1, a negative sum wrapping from the end; -1 for an empty roster.
int browse_index(int current, int step, int size);

// What the overlay layout sets for a window of W x H px.
struct Layout {
    bool wide = false;         // W >= 1400 and H >= 840
    bool full = false;         // W >= 1000 and H >= 720 (the new layout)
    QSize panel_min;           // the panel's minimum size
    int stats_columns = 1;     // columns of the detailed stats grid
    int body_spacing = 18;     // separation of the body row
    int margin = 18;           // the panel's inner margin on each side
    int scroll_min_width = 0;  // 0: none
    // Full: a square; compact: the width and a height (0 for none).
    QSize portrait_min;
    int party_width = 116, party_icon = 42;
    int tab_width = 96;
    bool tray_shown = false;   // the roster's equipment tray (W >= 1500, H >= 900)
};
// `ratio` is the hero frame's stretch ratio (1.5, or 1.25 in Detailed Stats).
Layout layout(int W, int H, double ratio);

// The item key of a piece: its uid, or "#" and its index when it has none.
std::string item_key(const sim::LootView& piece);
// The first piece whose key equals `key`; none for an empty key.
std::optional<sim::LootView> loot_by_key(const std::vector<sim::LootView>& loot, const std::string& key);
// The piece the card shows first: in the full layout and for a recruited
// hero, the first worn piece in the kind order blade, guard, ki (first in
// inventory order within a kind); else none (an empty key).
std::string preselect(const std::vector<sim::LootView>& loot, const std::string& hero_id, bool full, bool recruited);
// The hero's worn piece of a kind, first in inventory order.
std::optional<sim::LootView> worn_of(const std::vector<sim::LootView>& loot, const std::string& hero_id,
                                     const std::string& kind);

// The equipment summary: one line per worn piece "%s %s · +%.0f%%" in
// inventory order (translated), and the kind of the first piece.
struct GearSummary {
    QStringList lines;
    std::string first_kind;
    QString hint() const;  // the lines, or "No equipment"
};
GearSummary gear_summary(const std::vector<sim::LootView>& loot, const std::string& hero_id);

// The info text as its nine parts; the last is the status line.
struct InfoText {
    std::array<QString, 9> parts;
    QString text() const;
    // Rebuilds the status line from the hero view's party slot.
    void renew_status(bool in_party);
};
// "Status: %s" with "In the party", "Available" or "Locked".
QString status_line(bool in_party, bool recruited);

// The title text (the Title view).
struct TitleStep {
    int64_t min_level = 0;
    std::string title;
};
QString title_text(const std::string& honor_title, bool recruited, int64_t level, const std::vector<TitleStep>& titles);

// "Critical hit chance: %.2f %%" with the chance capped at 1.0.
QString crit_line(double chance);
// "%s · frame %d/%d" with the action label (an English key, translated here).
QString frame_label(const std::string& label, int frame, int count);

// The preview actions: strip suffix and button label, in order.
inline constexpr std::array<std::pair<const char*, const char*>, 5> PREVIEW_ACTIONS = {
    {{"idle", "Idle"}, {"walk", "Walk"}, {"attack", "Attack"}, {"hit", "Hit"}, {"die", "Death"}}};
// The index of an action in PREVIEW_ACTIONS, -1 for none.
int preview_action_index(const std::string& action);

}  // namespace qv::ui::details
