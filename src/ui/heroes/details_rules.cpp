/*
 * Works out what the hero details overlay shows, in functions that keep no state of their own
 * between calls. layout turns the window size into measures, while preselect picks a worn piece
 * and returns its key, which loot_by_key turns back into a piece. The text functions return
 * finished, translated strings, so a caller has to ask again after the language or the data
 * changes.
 */
#include "ui/heroes/details_rules.h"

#include "ui/items/item_texts.h"

#include <algorithm>
#include <cmath>

#include "ui/frame/texts.h"
#include "ui/frame/tr.h"

namespace qv::ui::details {

namespace {

std::string capital(const std::string& s) {
    std::string out = s;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = char(out[0] - 'a' + 'A');
    return out;
}

}  // namespace

int browse_index(int current, int step, int size) {
    if (size <= 0) return -1;
    // The sum is taken in 64 bits so that two large ints cannot overflow. In C++ a negative sum
    // leaves a negative remainder, hence the added size: current 0, step -1, size 5 gives -1, then
    // 4. The last % brings sums that were not negative back into range.
    const int64_t sum = int64_t(current) + int64_t(step);
    const int64_t wrapped = ((sum % size) + size) % size;
    return int(wrapped);
}

Layout layout(int W, int H, double ratio) {
    Layout l;
    l.wide = W >= 1400 && H >= 840;
    l.full = W >= 1000 && H >= 720;
    const int panel_w_cap = l.wide ? 1540 : 1168;
    if (l.full) l.panel_min = QSize(std::min(W - 32, panel_w_cap), std::min(H - 32, l.wide ? 836 : 748));
    else l.panel_min = QSize(std::min(W - 32, 900), std::min(H - 32, 680));
    l.stats_columns = W >= 1000 ? 2 : 1;
    l.body_spacing = W <= 1000 ? 8 : 18;
    l.margin = W < 700 ? 6 : (W <= 1000 ? 10 : 18);
    if (l.full) {
        // Full needs W of at least 1000, so W <= 1000 in this branch picks exactly 1000.
        l.scroll_min_width = W <= 1000 ? 300 : 340;
        const int side = W <= 1000 ? 160 : 190;
        l.portrait_min = QSize(side, side);
        // The board takes ratio parts of the panel against one part for the rest, less fixed gaps,
        // and is split over three tabs. For W 1400, H 840, ratio 1.5: (1368 - 54) * 0.6 - 48 =
        // 740.4, and (740.4 - 8) / 3 rounds down to 244.
        const double board = (std::min(W - 32, panel_w_cap) - 54) * ratio / (1.0 + ratio) - 48.0;
        l.tab_width = int(std::floor((board - 8.0) / 3.0));
    } else {
        l.scroll_min_width = 0;
        // Above 610 the width follows the window, held to 150..330: W 650 gives 290, W 800 gives
        // 330.
        const int width = W <= 610 ? 150 : std::clamp(W - 360, 150, 330);
        l.portrait_min = QSize(width, H <= 400 ? 90 : 0);
        l.tab_width = 96;
    }
    if (W > 1000) {
        l.party_width = 116;
        l.party_icon = 42;
    } else {
        l.party_width = 92;
        l.party_icon = 28;
    }
    l.tray_shown = W >= 1500 && H >= 900;
    return l;
}

std::string item_key(const sim::LootView& piece) {
    if (!piece.uid.empty()) return piece.uid;
    // The # prefix means a key is never empty, so an empty key can stand for no piece.
    std::string key = "#";
    key += std::to_string(piece.index);
    return key;
}

std::optional<sim::LootView> loot_by_key(const std::vector<sim::LootView>& loot, const std::string& key) {
    if (key.empty()) return std::nullopt;
    for (const sim::LootView& l : loot)
        if (item_key(l) == key) return l;
    return std::nullopt;
}

std::optional<sim::LootView> worn_of(const std::vector<sim::LootView>& loot, const std::string& hero_id,
                                     const std::string& kind) {
    return items::worn_of(loot, hero_id, kind);
}

std::string preselect(const std::vector<sim::LootView>& loot, const std::string& hero_id, bool full, bool recruited) {
    if (!full || !recruited) return {};
    for (const char* kind : {"blade", "guard", "ki"})
        if (const auto piece = worn_of(loot, hero_id, kind)) return item_key(*piece);
    return {};
}

QString GearSummary::hint() const { return lines.isEmpty() ? qv::ui::tr("No equipment") : lines.join("\n"); }

GearSummary gear_summary(const std::vector<sim::LootView>& loot, const std::string& hero_id) {
    GearSummary s;
    for (const sim::LootView& l : loot) {
        // An empty hero_id matches nobody; without this test it would collect the pieces whose
        // held is empty.
        if (hero_id.empty() || l.held != hero_id) continue;
        if (s.first_kind.empty()) s.first_kind = l.art;
        s.lines << Texts::qtr_fill("%s %s · +%.0f%%", {l.name, capital(l.art), l.bonus * 100.0});
    }
    return s;
}

QString InfoText::text() const {
    QStringList all;
    for (const QString& p : parts) all << p;
    return all.join("\n");
}

QString status_line(bool in_party, bool recruited) {
    return Texts::qtr_fill("Status: %s", {std::string(in_party ? "In the party" : (recruited ? "Available" : "Locked"))});
}

// Index 8 is the status line. Passing true for recruited leaves only "In the party" or
// "Available".
void InfoText::renew_status(bool in_party) { parts[8] = status_line(in_party, true); }

QString title_text(const std::string& honor_title, bool recruited, int64_t level, const std::vector<TitleStep>& titles) {
    QStringList lines;
    lines << Texts::qtr_fill("Honor title: %s", {honor_title.empty() ? std::string("Unavailable") : honor_title});
    lines << qv::ui::tr("This title belongs to your league progression. Honor advances after clearing the Master league.");
    lines << QString();
    if (!recruited) {
        lines << qv::ui::tr("Fighter title · Unlock this fighter first.");
        return lines.join("\n");
    }
    const TitleStep* current = nullptr;
    const TitleStep* next = nullptr;
    // Takes the last step reached, and the loop below takes the first one not reached, so titles
    // must be in ascending min_level. With steps at 1, 10 and 20, level 12 gives 10 as current and
    // 20 as next.
    for (const TitleStep& t : titles)
        if (t.min_level <= level) current = &t;
    for (const TitleStep& t : titles) {
        if (t.min_level > level) {
            next = &t;
            break;
        }
    }
    lines << Texts::qtr_fill("Fighter title: %s (level %d)", {current ? current->title : std::string("Novice"), level});
    if (next) {
        const std::string told = Texts::tr_fill("%s at level %d", {next->title, next->min_level});
        lines << Texts::qtr_fill("Next: %s", {told});
    } else {
        lines << qv::ui::tr("Highest title reached.");
    }
    return lines.join("\n");
}

QString crit_line(double chance) {
    const double capped = std::min(chance, 1.0);
    return Texts::qtr_fill("Critical hit chance: %.2f %%", {capped * 100.0});
}

QString frame_label(const std::string& label, int frame, int count) {
    return Texts::qtr_fill("%s · frame %d/%d", {label, int64_t(frame), int64_t(count)});
}

int preview_action_index(const std::string& action) {
    for (size_t i = 0; i < PREVIEW_ACTIONS.size(); ++i)
        if (action == PREVIEW_ACTIONS[i].first) return int(i);
    return -1;
}

}  // namespace qv::ui::details
