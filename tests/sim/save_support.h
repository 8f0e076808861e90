// Shared set-up of the save, segment and offline tests: played games over the
// packaged data, the text round trip of an image, and small state checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/json_writer.h"
#include "sim/sim_hash.h"
#include "sim/sim_json.h"
#include "spine_support.h"

namespace save_test {

using qv::sim::SimAPI;
using qv::sim::SimCore;
using qv::sim::StateJson;

// Image -> full-precision text -> exact-number reader, as the save file does.
inline StateJson through_text(const StateJson& image) {
    auto parsed = qv::sim::sim_json::parse(qv::sim::write_json_full_precision(image));
    EXPECT_TRUE(parsed.has_value());
    return parsed ? *parsed : StateJson();
}

// A core over the packaged data that has played `seconds` from a fixed seed
// (all starter heroes in the party), with a few commands between.
inline void play(SimCore& core, int64_t seed, double seconds) {
    core.debug_reset(seed);
    core.fast_forward(seconds / 2.0);
    core.apply_input("buy_equipment", StateJson::array({"weapon"}));
    core.apply_input("set_boss_hold", StateJson::array({false}));
    core.fast_forward(seconds / 2.0);
}

struct Game {
    Game() : rig(spine_test::packaged_data()) { core = rig.core(); }
    spine_test::Rig rig;
    std::unique_ptr<SimCore> core;
};

inline std::string hash(const SimCore& core) { return qv::sim::state_hash(core); }

// Where two records differ (the first few paths), for failure messages.
inline void diff_into(const StateJson& a, const StateJson& b, const std::string& path, std::string& out, int& left) {
    if (left <= 0 || a == b) return;
    if (a.is_object() && b.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            diff_into(it.value(), b.contains(it.key()) ? b[it.key()] : StateJson(), path + "/" + it.key(), out, left);
        }
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (!a.contains(it.key())) diff_into(StateJson(), it.value(), path + "/" + it.key(), out, left);
        }
        return;
    }
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i) diff_into(a[i], b[i], path + "/" + std::to_string(i), out, left);
        return;
    }
    out += path + ": " + a.dump().substr(0, 120) + " vs " + b.dump().substr(0, 120) + "\n";
    --left;
}

inline std::string state_diff(const SimCore& a, const SimCore& b) {
    std::string out;
    int left = 8;
    diff_into(qv::sim::state_hash_input(a), qv::sim::state_hash_input(b), "", out, left);
    return out;
}

}  // namespace save_test
