// quorvanth: the program's entry point. The command line is checked first
// (--help and --version answer; a bad one is refused with status 2 before
// anything starts). The balance runs and the offline-yield comparison run
// without the toolkit; every other start goes through the
// desktop start-up. Any user argument makes the run a tool run (the save is
// read only and never written, no instance lock, no online services).
#include "app/desktop_run.h"
#include "app/headless_tools.h"
#include "tools/tool_args.h"
#include "tools/tool_mode.h"

int main(int argc, char** argv) {
    using namespace qv;
    if (const int status = app::answer_command_line(argc, argv); status >= 0) return status;
    const tools::ToolArgs args = tools::ToolArgs::from_main(argc, argv);
    if (const tools::ToolMode mode = tools::pick_tool_mode(args); app::is_headless_tool(mode))
        return app::run_headless_tool(mode, args, argc > 0 ? argv[0] : nullptr);
    return app::run_desktop(argc, argv);
}
