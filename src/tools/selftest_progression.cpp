// Progression checks of the headless self-check: every dojo building and
// every equipment tier is worth something; the automatic play of the
// balance runs takes level cards and puts on found pieces.
#include <cmath>

#include "sim/core_door.h"
#include "tools/auto_rules.h"
#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/tool_text.h"

namespace qv::tools {

void _check_jedes_dojo_gebaeude_wirkt(SelftestRun& run) {
    ToolContext& c = run.c;
    const std::vector<std::string> ids = c.sim.core().d.dojo_building_ids();
    _check(c, strf("Dojo: Gebäude gefunden (%d)", static_cast<int>(ids.size())), ids.size() >= 3);
    std::vector<std::string> idle;
    int checked = 0;
    for (const std::string& g : ids) {
        auto core = private_core(c.sim, 4251);
        sim::SimCore& k = *core;
        if (k.party.empty()) {
            idle.push_back(g);
            continue;
        }
        const auto values = [&] {
            const sim::HeroRecord& hero = k.party.front();
            return std::vector<double>{k.hero_hp_max(hero), k.hero_damage(hero), k.hero_cooldown(hero),
                                       k._dojo_flat(g),     k._dojo_bonus(g),    k._dojo_bonus_for(hero, g)};
        };
        const std::vector<double> before = values();
        k.dojo_levels[g] = 10;
        k.stat_inputs_changed();
        k._refresh_hp();
        const std::vector<double> after = values();
        bool moved = false;
        for (std::size_t i = 0; i < before.size(); ++i) moved = moved || std::abs(after[i] - before[i]) > 0.0001;
        if (!moved) idle.push_back(g);
        ++checked;
    }
    _check(c, strf("Dojo: jedes Gebäude ändert bei Stufe 10 etwas (%d geprüft)", checked) + offenders("OHNE WIRKUNG", idle),
           idle.empty() && checked > 0);
}

void _check_jeder_ausruestungsplatz_wirkt(SelftestRun& run) {
    ToolContext& c = run.c;
    const sim::DataTables& d = c.sim.core().d;
    const std::vector<std::string> slots = d.equipment_slot_ids();
    _check(c, strf("Ausrüstung: Plätze gefunden (%d)", static_cast<int>(slots.size())), slots.size() >= 3);
    int tiers = 0;
    std::vector<std::string> flat;
    for (const std::string& slot : slots) {
        const int64_t n = d.tier_count(slot);
        for (int64_t i = 0; i < n; ++i) {
            ++tiers;
            if (i == 0) continue;
            const double previous = d.tier(slot, i - 1).value;
            const double value = d.tier(slot, i).value;
            if (std::abs(value - previous) <= 0.0001)
                flat.push_back(strf("%s Stufe %lld→%lld bleibt bei %.2f", slot.c_str(), static_cast<long long>(i - 1),
                                    static_cast<long long>(i), value));
        }
    }
    if (tiers == 0) {
        _check(c, "Ausrüstung: BLIND — keine Stufe gefunden", false);
        return;
    }
    std::string suffix;
    if (!flat.empty()) {
        const std::vector<std::string> first(flat.begin(), flat.begin() + std::min<std::size_t>(3, flat.size()));
        suffix = strf(" — %d ohne Gegenwert: ", static_cast<int>(flat.size())) + join(first);
    }
    _check(c, strf("Ausrüstung: jede Stufe bringt mehr als die vorige (%d Stufen)", tiers) + suffix, flat.empty());
}

namespace {

int64_t worn_pieces(const sim::SimCore& k) {
    int64_t n = 0;
    for (const sim::LootItem& p : k.loot) n += p.held.empty() ? 0 : 1;
    return n;
}

}  // namespace

void _check_autoplay(SelftestRun& run) {
    ToolContext& c = run.c;
    // The live core as the earlier checks left it; the taken card and the
    // worn pieces stay with the live game.
    sim::SimCore& live = sim::CoreDoor::live(c.sim);
    if (live.party.empty()) {
        _check(c, "Balancelauf: Truppe vorhanden", false);
        return;
    }
    sim::HeroRecord& first = live.party.front();
    first.cards = first.cards.value_or(0) + 1;
    const int64_t taken = live.cards_taken;
    sim::LootItem blade;
    blade.uid = live._allocate_loot_uid();
    blade.art = "blade";
    blade.grad = 0;
    blade.bonus = 0.06;
    live.loot.push_back(blade);
    live.stat_inputs_changed();
    const int64_t worn = worn_pieces(live);
    autoplay(c.sim);
    _check(c, "Balancelauf: nimmt wartende Levelkarten", live.cards_taken > taken);
    const int64_t now_worn = worn_pieces(live);
    _check(c,
           strf("Balancelauf: legt gefundene Stücke an (%lld → %lld)", static_cast<long long>(worn),
                static_cast<long long>(now_worn)),
           now_worn > worn);
}

}  // namespace qv::tools
