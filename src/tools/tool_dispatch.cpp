#include "tools/tool_dispatch.h"

#include "tools/balance_run.h"
#include "tools/offline_vergleich.h"

namespace qv::tools {

int run_tool_mode(ToolMode mode, const ToolArgs& args, ToolContext& context) {
    switch (mode) {
        case ToolMode::Offlinevergleich: {
            OfflineVergleich(context.sim, context.out).run();
            return 0;
        }
        case ToolMode::Balance: {
            BalanceRun(context.sim, context.out, context.package_root, context.protected_files).run(args);
            return 0;
        }
        case ToolMode::Normal:
            return 0;
        default:
            // A self-check or capture that does not exist must not pass for one that ran.
            context.err << "quorvanth: " << tool_mode_flag(mode) << " is not built yet.\n";
            return 1;
    }
}

}  // namespace qv::tools
