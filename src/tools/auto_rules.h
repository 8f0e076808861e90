// The fixed buying and playing rules of the tool modes: the balance runs use
// them every simulated minute, and so do the autoplay check, the trailer and
// the rich screenshot. Everything goes through commands of the facade.
#pragma once

#include <cstdint>

#include "sim/sim_api.h"

namespace qv::tools {

// Spends gold: passes repeat while the previous one bought anything; each
// pass recruits the next hero once, buys once per equipment slot and
// upgrades once per dojo building, in view order. Returns the purchases.
int64_t autobuy(sim::SimAPI& sim);

// Takes every pending training card (the kind at (slot + pending) mod 3 of
// blade, guard, ki, replaced by a kind of strictly lower rank in that order)
// and equips the best found pieces on heroes who wear nothing. Returns the
// cards taken plus the pieces equipped.
int64_t autoplay(sim::SimAPI& sim);

// The cheapest next purchase: the lowest next price of an equipment slot or
// dojo building not at its maximum and the price of the first roster hero
// not unlocked; +infinity when nothing remains to buy.
double cheapest_cost(const sim::SimAPI& sim);

// Gold divided by the cheapest next purchase (at least 1); 0 when nothing
// remains to buy.
double idle_ratio(const sim::SimAPI& sim);

}  // namespace qv::tools
