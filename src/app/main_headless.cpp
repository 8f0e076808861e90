// quorvanth in a build without the toolkit (the Windows and ARM64 cross
// builds): the balance runs and the offline-yield comparison, as in the full
// program; every other start says that this build has no game window.
#include <cstdio>

#include "app/headless_tools.h"
#include "tools/tool_args.h"
#include "tools/tool_mode.h"

int main(int argc, char** argv) {
    using namespace qv;
    if (const int status = app::answer_command_line(argc, argv); status >= 0) return status;
    const tools::ToolArgs args = tools::ToolArgs::from_main(argc, argv);
    if (const tools::ToolMode mode = tools::pick_tool_mode(args); app::is_headless_tool(mode))
        return app::run_headless_tool(mode, args, argc > 0 ? argv[0] : nullptr);
    std::fprintf(stderr,
                 "quorvanth: this build has no game window (built without the toolkit); "
                 "it runs --balance and --offlinevergleich only\n");
    return 2;
}
