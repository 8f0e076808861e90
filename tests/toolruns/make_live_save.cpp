// Not a test: writes the live window checks' fixture save
// (tests/fixtures/live/save.json) over the real core and the packaged data.
// A game a player is in the middle of: four fighters in the party
// (blossom_ghost first, the first ranged fighter of the roster, so no check
// has to swap one in), kaede and orvellin still locked and without gates,
// league 0 at wave 3 with its foes standing and nobody in danger, no starter
// choice waiting, a best time, five pieces in the inventory and a saved_at
// of the moment it was written.
//   make_live_save <save file>
// Rerun it when the save format changes; the file is committed.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/durable_file.h"
#include "platform/folder_data_source.h"
#include "platform/system.h"
#include "sim/core_door.h"
#include "sim/json_writer.h"
#include "sim/sim_api.h"

namespace {

constexpr int64_t SEED = 53053;
constexpr const char* PARTY[] = {"blossom_ghost", "crimson_ronin", "azure_knight", "dust_scout"};
constexpr const char* PIECE_KINDS[] = {"blade", "guard", "ki", "blade", "guard"};

bool ready(const qv::sim::SimAPI& sim) {
    const qv::sim::SimCore& c = sim.core();
    return c.league == 0 && c.wave == 3 && !c.foes.empty() && !sim.in_danger();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qv;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_live_save <save file>\n");
        return 2;
    }
    const std::filesystem::path root = platform::find_package_root(argv[0]);
    platform::FolderDataSource data(root);
    platform::StdLogSink log;
    platform::SystemClock clock;
    sim::SimEnv env{data, log, clock};
    sim::SimOptions options;
    options.tool_run = true;
    sim::SimAPI sim(env, options);
    if (!sim.core().d.is_valid()) {
        std::fprintf(stderr, "make_live_save: the data in %s cannot be used\n", root.string().c_str());
        return 1;
    }
    sim.start();
    sim.debug_reset(SEED);
    sim::SimCore& core = sim::CoreDoor::live(sim);
    core.party.clear();
    core.bench.clear();
    core.unlocked.clear();
    for (const char* id : PARTY) {
        const sim::Json& def = core.d.hero_by_id(id);
        if (!def.is_object() || def.empty()) {
            std::fprintf(stderr, "make_live_save: the data has no hero %s\n", id);
            return 1;
        }
        core.unlocked.emplace_back(id);
        core.party.push_back(core._make_hero(def));
    }
    core.starter_selection_pending = false;
    core._spawn_wave();
    core.stat_inputs_changed();
    sim.set_paused(false);

    // Played, not set: the waves are fought through until wave 3 stands.
    for (int second = 0; second < 3600 && !ready(sim); ++second) sim.debug_fast_forward(1.0);
    if (!ready(sim)) {
        std::fprintf(stderr, "make_live_save: the party did not reach wave 3 of league 0 (at %lld:%lld)\n",
                     static_cast<long long>(core.league), static_cast<long long>(core.wave));
        return 1;
    }
    if (core.best_times.empty()) {
        std::fprintf(stderr, "make_live_save: no best time was set on the way\n");
        return 1;
    }
    core.loot.clear();
    for (const char* kind : PIECE_KINDS) core.loot.push_back(core._new_piece(kind, 1, 0.05));
    core.stat_inputs_changed();

    const std::filesystem::path target(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (!platform::write_file_durably(target, sim::write_json_full_precision(sim.to_save()))) {
        std::fprintf(stderr, "make_live_save: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
