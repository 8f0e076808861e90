/*
 * Answers the command line and runs the tool modes that need no window. answer_command_line works
 * on the arguments alone; run_headless_tool then builds a simulation by hand from the package
 * folder, a log and a clock, starts it and hands it to run_tool_mode. The player's save is
 * attached only when a user data folder is known. Missing or unusable game data ends the run with
 * status 1 before the simulation starts.
 */
#include "app/headless_tools.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_data_source.h"
#include "platform/system.h"
#include "platform/user_data_dir.h"
#include "services/save_game.h"
#include "sim/sim_api.h"
#include "tools/command_line.h"
#include "tools/tool_dispatch.h"

namespace qv::app {

bool is_headless_tool(tools::ToolMode mode) {
    return mode == tools::ToolMode::Balance || mode == tools::ToolMode::Offlinevergleich;
}

int answer_command_line(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    std::string out, err;
    const int status = tools::answer_command_line(tools::check_command_line(args), out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return status;
}

int run_headless_tool(tools::ToolMode mode, const tools::ToolArgs& args, const char* argv0) {
    const platform::PackageSearch package = platform::search_package(argv0);
    if (package.root.empty()) {
        std::fprintf(stderr, "%s\n", platform::package_missing_message(package).c_str());
        return 1;
    }
    const std::filesystem::path& root = package.root;
    platform::FolderDataSource data(root);
    platform::StdLogSink log;
    platform::SystemClock clock;
    sim::SimEnv env{data, log, clock};

    // The player's save, loaded read-only: a tool run never writes it. Without
    // a user data folder (no home at all) the run starts from a new game.
    const std::filesystem::path user_dir = platform::user_data_dir();
    // Declared before sim, because options carries only a bare pointer to it: locals go in reverse
    // order, so the save outlives the simulation.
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
    // Tested before start(), so no mode runs on data that failed to load.
    if (!sim.core().d.is_valid()) {
        std::fprintf(stderr, "quorvanth: the packaged data in %s cannot be used.\n", (root / "data").string().c_str());
        return 1;
    }
    sim.start();

    tools::ToolContext context{sim, std::cout, std::cerr, root, save_files};
    const int status = tools::run_tool_mode(mode, args, context);
    std::cout.flush();
    // Called while sim still exists; save stays empty when there is no user data folder.
    if (save) save->forget_core();
    return status;
}

}  // namespace qv::app
