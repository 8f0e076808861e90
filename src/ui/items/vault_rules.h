// The material vault's rules without widgets: the material records read
// from the game's vault view, which of them a category and a search show in
// which order, and the vault's texts (details, status and count lines).
// Material names are translated where they are shown.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/snapshot_records.h"

namespace qv::ui::vault {

// The category buttons in their order; every material is "All" and "Forged".
inline constexpr std::array<const char*, 7> CATEGORIES = {"All",   "Relics",      "Gems", "Beads",
                                                          "Forged", "Consumables", "Misc"};
inline constexpr std::array<const char*, 3> SORTS = {"Sort: band", "Sort: reached", "Sort: name"};

struct Material {
    int64_t index = 0;     // band index
    std::string name;      // as the balance data spells it
    int64_t reached = 0;   // slots at this material or above
    QStringList slots;     // "Blade (Iron II)" for the slots at exactly this material
    bool harmony = false;  // the harmony band
};

// One record per material, in band order.
std::vector<Material> catalog(const sim::MaterialVaultView& view);
// The shown ones in shown order (sort 0 band, 1 reached, 2 name).
std::vector<Material> visible(const std::vector<Material>& all, const std::string& category, const QString& query,
                              int sort);
bool category_holds_materials(const std::string& category);

// "Armor", "Sandals": the slot id with blanks for underscores, each word capitalised, translated.
QString slot_name(const std::string& slot_id);
// The tier label with its material translated ("Eisen II").
QString tier_label(const sim::MaterialVaultSlot& slot, const std::vector<std::string>& materials);
// The share per band as whole percent, rounded (0.08 gives 8).
int64_t per_band_percent(double per_band);
// The harmony material's translated name; "?" (or "" when asked) beyond the list.
QString harmony_name(const sim::MaterialVaultView& view, const QString& beyond = QStringLiteral("?"));

// The details card's text for the selected material (none: nothing selected).
QString details(const sim::MaterialVaultView& view, const std::vector<Material>& all, const Material* selected);
// "%s gold · Harmony: %s · +%d%%".
QString status_line(const sim::MaterialVaultView& view, int64_t gold);
// The state text over the grid.
QString state_text(const sim::MaterialVaultView& view, const std::string& category, const QString& query,
                   bool nothing_shown);

}  // namespace qv::ui::vault
