// Shared set-up of the save service tests: a played game over the packaged
// data, a save service over a temporary folder, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/durable_file.h"
#include "platform/folder_data_source.h"
#include "services/save_game.h"
#include "sim/json_writer.h"
#include "sim/sim_api.h"
#include "sim/sim_core.h"
#include "sim/sim_hash.h"
#include "sim/sim_json.h"
#include "temp_dir.h"

namespace save_game_test {

namespace fs = std::filesystem;
using qv::services::SaveGame;
using qv::sim::SimCore;
using qv::sim::StateJson;

// Clock, log and packaged data for the cores of one test.
struct Rig {
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    qv::platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    qv::sim::SimEnv env{data, log, clock};

    std::unique_ptr<SimCore> core() { return std::make_unique<SimCore>(env); }

    // A core that has played a while from `seed`, with a command between.
    std::unique_ptr<SimCore> played(int64_t seed, double seconds) {
        auto c = core();
        c->debug_reset(seed);
        c->fast_forward(seconds / 2.0);
        c->apply_input("buy_equipment", StateJson::array({"weapon"}));
        c->fast_forward(seconds / 2.0);
        return c;
    }

    bool logged(const std::string& part) const {
        for (const auto& line : log.errors)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

inline std::string hash(const SimCore& core) { return qv::sim::state_hash(core); }

inline std::string read(const fs::path& p) {
    qv::platform::ReadResult r = qv::platform::read_whole_file(p);
    EXPECT_TRUE(r.ok()) << r.status.reason;
    return r.text;
}

inline void put(const fs::path& p, const std::string& text) {
    ASSERT_TRUE(qv::platform::write_file_synced(p, text).ok()) << p;
}

inline std::string save_text(SimCore& core) { return qv::sim::write_json_full_precision(core.to_save()); }

// Names in the folder that begin with `prefix`, sorted.
inline std::vector<std::string> names_with(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Type-exact equality: whole numbers by value (signed or unsigned), reals by
// their 64-bit pattern, so a rounded copy never passes.
inline bool exactly_equal(const StateJson& a, const StateJson& b, std::string& where, const std::string& path = "") {
    auto fail = [&] {
        where = path + ": " + a.dump().substr(0, 80) + " vs " + b.dump().substr(0, 80);
        return false;
    };
    if (a.is_number_float() != b.is_number_float()) return fail();
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0 ? true : fail();
    }
    if (a.is_number_integer() && b.is_number_integer()) {
        const bool an = a.is_number_unsigned() ? false : a.get<int64_t>() < 0;
        const bool bn = b.is_number_unsigned() ? false : b.get<int64_t>() < 0;
        if (an != bn) return fail();
        if (an) return a.get<int64_t>() == b.get<int64_t>() ? true : fail();
        return a.get<uint64_t>() == b.get<uint64_t>() ? true : fail();
    }
    if (a.type() != b.type()) return fail();
    if (a.is_object()) {
        if (a.size() != b.size()) return fail();
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) return fail();
            if (!exactly_equal(it.value(), b[it.key()], where, path + "/" + it.key())) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return fail();
        for (size_t i = 0; i < a.size(); ++i)
            if (!exactly_equal(a[i], b[i], where, path + "/" + std::to_string(i))) return false;
        return true;
    }
    return a == b ? true : fail();
}

}  // namespace save_game_test
