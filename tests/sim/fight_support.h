// A simulation core over one of the fight fixtures (tests/fixtures/fight/*)
// or the packaged data, with a memory log and a fake clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/folder_data_source.h"
#include "sim/sim_core.h"

namespace qv::sim::fighttest {

inline std::string fixture(std::string_view name) {
    return std::string(QV_FIXTURES_DIR) + "/fight/" + std::string(name);
}

struct World {
    explicit World(const std::string& root) : data(root), env{data, log, clock} {
        core = std::make_unique<SimCore>(env);
    }

    // Replaces parts of the balance: each top-level section of `patch` is
    // merged into the loaded one.
    void patch_balance(const Json& patch) {
        Json b = core->d.balance();
        b.merge_patch(patch);
        core->d.set_balance(std::move(b));
    }

    platform::FolderDataSource data;
    MemoryLogSink log;
    FakeClock clock;
    SimEnv env;
    std::unique_ptr<SimCore> core;
};

inline HeroRecord hero(const std::string& id, const std::string& class_id, int64_t level = 1) {
    HeroRecord h;
    h.hero_id = id;
    h.name = id;
    h.class_id = class_id;
    h.level = level;
    h.lives = 5;
    h.last_life_loss = -2700.0;
    return h;
}

}  // namespace qv::sim::fighttest
