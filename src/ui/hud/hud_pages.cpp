// What a pick on an upgrades page does: buy the gear tier or dojo level,
// recruit, put a bench hero in, take a waiting card, buy an auto-revive,
// pass a find on down the party or sell it, or sell the rest.
#include <algorithm>

#include "ui/hud/hud_script.h"
#include "view/sim_port.h"
#include "view/view_tr.h"

namespace qv::ui {

void HudScript::_next_page() {
    _page = (_page + 1) % UpgradesPages::PAGE_COUNT;
    _refresh();
}

void HudScript::_on_slot(int index) {
    const std::vector<PageEntry> entries = _page_entries();
    if (index >= 0 && index < int(entries.size())) {
        const PageEntry& e = entries[size_t(index)];
        if (!e.card_kind.empty() && e.card_slot) {
            d_.sim.take_card(*e.card_slot, e.card_kind);
            _refresh();
            return;
        }
        if (e.auto_revive) {
            d_.sim.buy_auto_revives(1);
            _refresh();
            return;
        }
        if (e.is_loot()) {
            _on_loot_entry(e);
            _refresh();
            return;
        }
        switch (_page) {
            case UpgradesPages::AUSRUESTUNG: {
                const auto eq = d_.sim.equipment();
                if (index < int(eq.size())) d_.sim.buy_equipment(std::next(eq.begin(), index)->first);
                break;
            }
            case UpgradesPages::DOJO: {
                const auto dojo = d_.sim.dojo();
                if (index < int(dojo.size())) d_.sim.upgrade_dojo(std::next(dojo.begin(), index)->first);
                break;
            }
            case UpgradesPages::TRUPPE: {
                if (index == 0) {
                    d_.sim.recruit_next_hero();
                    break;
                }
                // A hero entry: the first bench hero into that hero's slot.
                if (e.hero_slot) _cycle_party_slot(*e.hero_slot);
                break;
            }
            default: break;
        }
    }
    _refresh();
}

int64_t HudScript::_loot_index_of(const std::string& uid) const {
    for (const auto& p : d_.sim.loot())
        if (p.uid == uid) return p.index;
    return -1;
}

void HudScript::_on_loot_entry(const PageEntry& e) {
    if (!e.loot_sell_rest.empty()) {
        std::vector<int64_t> indices;
        for (const auto& uid : e.loot_sell_rest)
            if (const int64_t i = _loot_index_of(uid); i >= 0) indices.push_back(i);
        const size_t before = d_.sim.loot().size();
        const int64_t gained = d_.sim.sell_loot_many(indices);
        const size_t after = d_.sim.loot().size();
        const int64_t sold = int64_t(before > after ? before - after : 0);
        if (gained > 0)
            _add_toast(sold == 1 ? std::string(view::tr_key("Sold %d piece")) : "Sold %d pieces", _thousands(gained),
                       TOAST_TIME, false, true, {sold});
        return;
    }
    const int64_t index = _loot_index_of(e.loot_uid);
    if (index < 0) return;
    if (e.loot_sell)
        d_.sim.sell_loot(index);
    else
        _reiche_fundstueck_weiter(index);
}

void HudScript::_reiche_fundstueck_weiter(int64_t index) {
    const auto party = d_.sim.party();
    if (party.empty()) return;
    std::string held;
    for (const auto& p : d_.sim.loot())
        if (p.index == index) held = p.held;
    if (held.empty()) {
        d_.sim.equip_loot(index, party.front().hero_id);
        return;
    }
    const auto at = std::find_if(party.begin(), party.end(), [&](const auto& h) { return h.hero_id == held; });
    if (at != party.end() && std::next(at) == party.end()) {
        d_.sim.unequip_loot(index);  // the last hero: back to the case
        return;
    }
    // A worn piece moves in two commands: off, then onto the next hero.
    const std::string next = at == party.end() ? party.front().hero_id : std::next(at)->hero_id;
    if (d_.sim.unequip_loot(index)) d_.sim.equip_loot(index, next);
}

void HudScript::_cycle_party_slot(int64_t slot) {
    const auto party = d_.sim.party();
    if (std::none_of(party.begin(), party.end(), [&](const auto& h) { return h.slot == slot; })) return;
    for (const auto& r : d_.sim.roster()) {
        if (!r.unlocked || r.in_party) continue;
        d_.sim.swap_party_member(slot, r.hero_id);
        return;
    }
}

}  // namespace qv::ui
