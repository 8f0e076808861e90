// Which mode a run is in, chosen once from the user arguments: the tool flags
// are tested in a fixed order and the first one present decides; no tool flag
// means the normal start (a tool run still, when there are user arguments).
#pragma once

#include <array>
#include <string_view>

#include "tools/tool_args.h"

namespace qv::tools {

enum class ToolMode {
    Normal,
    Offlinevergleich,
    Balance,
    AssetSelftest,
    Selftest,
    Mem,
    Griptest,
    Trailer,
    AbilityVideo,
    SpielgefuehlVideo,
    Kapsel,
    Vfxsheet,
    Monsheet,
};

struct ToolModeFlag {
    std::string_view flag;
    ToolMode mode;
};

// The dispatch order.
inline constexpr std::array<ToolModeFlag, 12> TOOL_MODE_ORDER = {{
    {"--offlinevergleich", ToolMode::Offlinevergleich},
    {"--balance", ToolMode::Balance},
    {"--asset-selftest", ToolMode::AssetSelftest},
    {"--selftest", ToolMode::Selftest},
    {"--mem", ToolMode::Mem},
    {"--griptest", ToolMode::Griptest},
    {"--trailer", ToolMode::Trailer},
    {"--ability-video", ToolMode::AbilityVideo},
    {"--spielgefuehl-video", ToolMode::SpielgefuehlVideo},
    {"--kapsel", ToolMode::Kapsel},
    {"--vfxsheet", ToolMode::Vfxsheet},
    {"--monsheet", ToolMode::Monsheet},
}};

ToolMode pick_tool_mode(const ToolArgs& args);
// The flag of a mode; empty for the normal start.
std::string_view tool_mode_flag(ToolMode mode);

}  // namespace qv::tools
