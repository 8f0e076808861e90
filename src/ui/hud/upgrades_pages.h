// The HUD's upgrades pages: Gear, Dojo, Party, Finds and Goals, each a list
// of PageEntry records built afresh from the game's views. Pure builders
// over the game seam; the HUD shows them as menu rows and acts on a pick.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::view {
class SimPort;
}

namespace qv::ui {

struct PageEntry {
    std::string title;  // a translation key unless `frei`
    std::string sub;    // a translation key unless `frei` or `frei_sub`
    std::string icon;
    int64_t cost = -1;  // -1: no price
    std::string tip;    // already filled in; translated when shown
    std::optional<double> progress;
    bool clickable = false;
    bool frei = false;
    bool frei_sub = false;
    std::optional<int64_t> hero_slot;  // hero entries: the hero's party slot
    std::optional<int64_t> card_slot;
    std::string card_kind;
    bool auto_revive = false;
    std::optional<int64_t> loot_index;
    std::string loot_uid;
    std::optional<int64_t> loot_sell;
    std::vector<std::string> loot_sell_rest;

    bool is_loot() const { return !loot_uid.empty() || !loot_sell_rest.empty(); }
};

class UpgradesPages {
public:
    enum Page { AUSRUESTUNG = 0, DOJO, TRUPPE, FUNDE, ZIELE };
    static constexpr int PAGE_COUNT = 5;
    static constexpr std::array<const char*, PAGE_COUNT> PAGE_NAMES = {"Gear", "Dojo", "Party", "Finds", "Goals"};
    static constexpr int FUNDE_PRO_SEITE = 8;

    static const char* slot_name(const std::string& id);      // "blade" -> "Blade"; null for others

    static std::vector<PageEntry> entries(int page, const view::SimPort& sim);
    static std::vector<PageEntry> gear(const view::SimPort& sim);
    static std::vector<PageEntry> dojo(const view::SimPort& sim);
    static std::vector<PageEntry> party(const view::SimPort& sim);
    static std::vector<PageEntry> finds(const view::SimPort& sim);
    static std::vector<PageEntry> goals(const view::SimPort& sim);

    // Whether the entry can be picked with that much gold.
    static bool buyable(const PageEntry& e, int64_t gold) { return e.cost >= 0 ? gold >= e.cost : e.clickable; }
};

}  // namespace qv::ui
