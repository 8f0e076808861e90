// Not a test: writes a player's save of a game in play, for the program-level
// tool runs that must read it and leave it as it was. The data is found as
// the program finds it.
//   make_save <save file> <seed> <seconds of play>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/durable_file.h"
#include "platform/folder_data_source.h"
#include "platform/system.h"
#include "sim/json_writer.h"
#include "sim/sim_api.h"

int main(int argc, char** argv) {
    using namespace qv;
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_save <save file> <seed> <seconds of play>\n");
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
        std::fprintf(stderr, "make_save: the data in %s cannot be used\n", root.string().c_str());
        return 1;
    }
    sim.start();
    sim.debug_reset(std::atoll(argv[2]));
    sim.set_paused(false);
    sim.debug_fast_forward(std::atof(argv[3]));
    const std::filesystem::path target(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (!platform::write_file_durably(target, sim::write_json_full_precision(sim.to_save()))) {
        std::fprintf(stderr, "make_save: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
