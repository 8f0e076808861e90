// A core over the economy fixture (tests/fixtures/economy) or the packaged
// data, with a started game, and small helpers the economy, training,
// achievement, snapshot and loadout tests share.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fight_support.h"
#include "sim/sim_api.h"

namespace qv::sim::econtest {

inline std::string fixture() { return std::string(QV_FIXTURES_DIR) + "/economy"; }

// A game with seed 7: both starters (aki slot 0, bo slot 1) in the party and
// the first wave spawned.
struct Game : fighttest::World {
    explicit Game(const std::string& root = fixture()) : World(root) { core->debug_reset(7); }
    SimCore& c() { return *core; }
};

// True when every number anywhere in the value is finite.
inline bool all_finite(const StateJson& v) {
    if (v.is_number_float()) return std::isfinite(v.get<double>());
    if (v.is_structured()) {
        for (const auto& e : v) {
            if (!all_finite(e)) return false;
        }
    }
    return true;
}

// The keys of a record, sorted.
inline std::vector<std::string> keys_of(const StateJson& record) {
    std::vector<std::string> out;
    for (auto it = record.begin(); it != record.end(); ++it) out.push_back(it.key());
    return out;
}

// Journal lines with this format text.
inline int lines_with(const SimCore& core, const std::string& text) {
    int n = 0;
    for (const auto& e : core.chronicle) n += e.text == text ? static_cast<int>(e.n) : 0;
    return n;
}

}  // namespace qv::sim::econtest
