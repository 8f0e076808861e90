/*
 * Drives the game facade with fixed rules and measures how far the gold on hand reaches. The
 * functions keep no state between calls: they read snapshots from the facade, send commands and
 * count the accepted ones. autoplay hands out cards before loot, and idle_ratio builds on
 * cheapest_cost, which issues no command.
 */
#include "tools/auto_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qv::tools {

int64_t autobuy(sim::SimAPI& sim) {
    int64_t total = 0;
    for (;;) {
        int64_t bought = 0;
        if (sim.recruit_next_hero()) ++bought;
        for (const auto& [slot, entry] : sim.equipment()) {
            if (sim.buy_equipment(slot)) ++bought;
        }
        for (const auto& [building, entry] : sim.dojo()) {
            if (sim.upgrade_dojo(building)) ++bought;
        }
        total += bought;
        // A pass without one success ends the loop, so refused commands cannot keep it spinning.
        if (bought == 0) return total;
    }
}

namespace {

constexpr std::array<const char*, 3> CARD_KINDS = {"blade", "guard", "ki"};

// Raises a local copy of the ranks after each accepted card, since the snapshot stays as it was.
// With slot 1, 3 pending and ranks 2, 1, 1 the first pick is index 1 (guard). The ranks are then
// 2, 2, 1, the start is (1 + 2) % 3 = 0, and the lower ki wins.
int64_t take_cards(sim::SimAPI& sim, const sim::PartySnapshot& hero) {
    int64_t taken = 0;
    int64_t pending = hero.cards;
    std::array<int64_t, 3> ranks = {hero.card_blade, hero.card_guard, hero.card_ki};
    while (pending > 0) {
        // Non-negative operands: slot and pending count are both at least 0 here.
        std::size_t pick = static_cast<std::size_t>((std::max<int64_t>(0, hero.slot) + pending) % 3);
        for (std::size_t k = 0; k < CARD_KINDS.size(); ++k) {
            if (ranks[k] < ranks[pick]) pick = k;
        }
        // A refusal must end the loop, because pending falls only on success.
        if (!sim.take_card(hero.slot, CARD_KINDS[pick])) break;
        ranks[pick] += 1;
        pending -= 1;
        taken += 1;
    }
    return taken;
}

int64_t equip_free_heroes(sim::SimAPI& sim, const std::vector<sim::PartySnapshot>& party) {
    std::vector<std::string> free;
    for (const sim::PartySnapshot& hero : party) {
        if (hero.loot_art.empty()) free.push_back(hero.hero_id);
    }
    if (free.empty()) return 0;
    std::vector<sim::LootView> bag = sim.loot();
    std::stable_sort(bag.begin(), bag.end(),
                     [](const sim::LootView& a, const sim::LootView& b) { return a.grad > b.grad; });
    int64_t equipped = 0;
    for (const sim::LootView& piece : bag) {
        if (free.empty()) break;
        if (!piece.held.empty()) continue;
        // A refused piece leaves the hero at the front, to be offered the next piece of the same
        // or a lower grade.
        if (sim.equip_loot(piece.index, free.front())) {
            free.erase(free.begin());
            equipped += 1;
        }
    }
    return equipped;
}

}  // namespace

int64_t autoplay(sim::SimAPI& sim) {
    int64_t count = 0;
    for (const sim::PartySnapshot& hero : sim.party()) count += take_cards(sim, hero);
    count += equip_free_heroes(sim, sim.party());
    return count;
}

double cheapest_cost(const sim::SimAPI& sim) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [slot, entry] : sim.equipment()) {
        if (!entry.is_max) best = std::min(best, static_cast<double>(entry.next_cost));
    }
    for (const auto& [building, entry] : sim.dojo()) {
        if (!entry.is_max) best = std::min(best, static_cast<double>(entry.next_cost));
    }
    for (const sim::RosterEntry& hero : sim.roster()) {
        if (!hero.unlocked) {
            best = std::min(best, static_cast<double>(hero.unlock_cost));
            // Later locked heroes do not count, even if cheaper.
            break;
        }
    }
    return best;
}

double idle_ratio(const sim::SimAPI& sim) {
    const double cheapest = cheapest_cost(sim);
    if (std::isinf(cheapest)) return 0.0;
    return static_cast<double>(sim.economy().gold) / std::max(1.0, cheapest);
}

}  // namespace qv::tools
