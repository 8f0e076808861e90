/*
 * Both lookups walk TOOL_MODE_ORDER, so its order, not that of the command line, settles which of
 * several tool flags wins.
 */
#include "tools/tool_mode.h"

namespace qv::tools {

ToolMode pick_tool_mode(const ToolArgs& args) {
    for (const ToolModeFlag& entry : TOOL_MODE_ORDER) {
        if (args.has(entry.flag)) return entry.mode;
    }
    return ToolMode::Normal;
}

std::string_view tool_mode_flag(ToolMode mode) {
    for (const ToolModeFlag& entry : TOOL_MODE_ORDER) {
        if (entry.mode == mode) return entry.flag;
    }
    return {};
}

}  // namespace qv::tools
