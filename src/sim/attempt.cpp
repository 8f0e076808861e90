// What the running wave attempt has gained stays at risk until the wave is
// won or the party travels; these helpers keep the attempt's records in step
// when the player spends, works on or sells what it gained.
#include <algorithm>

#include "sim/capped.h"
#include "sim/sim_core.h"

namespace qv::sim {

bool SimCore::_spend_gold(int64_t amount) {
    if (amount < 0 || amount > gold) return false;
    gold -= amount;
    attempt_gold = std::max<int64_t>(0, attempt_gold - amount);
    return true;
}

bool SimCore::_spend_tamahagane(int64_t amount) {
    if (amount < 0 || amount > tamahagane) return false;
    tamahagane -= amount;
    attempt_tamahagane = std::max<int64_t>(0, attempt_tamahagane - amount);
    return true;
}

void SimCore::_secure_loot(const std::string& uid) {
    std::erase(attempt_loot, uid);
}

void SimCore::_sold_attempt(const std::string& uid, int64_t gold_gain, int64_t tamahagane_gain) {
    auto it = std::find(attempt_loot.begin(), attempt_loot.end(), uid);
    if (it == attempt_loot.end()) return;
    attempt_loot.erase(it);
    add_capped(attempt_gold, std::max<int64_t>(0, gold_gain));
    add_capped(attempt_tamahagane, std::max<int64_t>(0, tamahagane_gain));
}

}  // namespace qv::sim
