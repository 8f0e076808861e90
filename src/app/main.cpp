// quorvanth: the program's entry point. Reads the user arguments; any user
// argument makes the run a tool run (the save is read only and never written,
// no instance lock, no online services) and the first tool flag present picks
// the mode, which ends the program when done. The game window is not built
// yet, so a run without a tool mode only says so.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/folder_data_source.h"
#include "platform/system.h"
#include "platform/user_data_dir.h"
#include "services/save_game.h"
#include "sim/sim_api.h"
#include "tools/tool_args.h"
#include "tools/tool_dispatch.h"
#include "tools/tool_mode.h"

int main(int argc, char** argv) {
    using namespace qv;
    const tools::ToolArgs args = tools::ToolArgs::from_main(argc, argv);
    const tools::ToolMode mode = tools::pick_tool_mode(args);
    if (mode == tools::ToolMode::Normal) {
        std::puts("quorvanth: the game window is not built yet.");
        return 0;
    }

    const std::filesystem::path root = platform::find_package_root(argc > 0 ? argv[0] : nullptr);
    platform::FolderDataSource data(root);
    platform::StdLogSink log;
    platform::SystemClock clock;
    sim::SimEnv env{data, log, clock};

    // The player's save, loaded read-only: a tool run never writes it. Without
    // a user data folder (no home at all) the run starts from a new game.
    const std::filesystem::path user_dir = platform::user_data_dir();
    std::unique_ptr<services::SaveGame> save;
    std::vector<std::filesystem::path> save_files;
    if (!user_dir.empty()) {
        save = std::make_unique<services::SaveGame>(user_dir, args.list(), clock, log);
        save_files = {save->path(), save->backup_path(), save->tmp_path(), save->backup_tmp_path()};
    }
    sim::SimOptions options;
    options.tool_run = args.is_tool_run();
    options.save_loader = save.get();
    sim::SimAPI sim(env, options);
    if (!sim.core().d.is_valid()) {
        std::fprintf(stderr, "quorvanth: the packaged data in %s cannot be used.\n", (root / "data").string().c_str());
        return 1;
    }
    sim.start();

    tools::ToolContext context{sim, std::cout, std::cerr, root, save_files};
    const int status = tools::run_tool_mode(mode, args, context);
    std::cout.flush();
    if (save) save->forget_core();
    return status;
}
