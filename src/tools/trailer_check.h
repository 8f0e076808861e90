// The trailer's frame format held to the shape of the game's strip: a wide
// strip (at least 3 : 1) with even sides, as video encoders want them.
#pragma once

#include "tools/tool_dispatch.h"
#include "view/trailer_format.h"

namespace qv::tools {

void _check_trailer_format(ToolContext& c, int w = view::trailer_format::W, int h = view::trailer_format::H);

}  // namespace qv::tools
