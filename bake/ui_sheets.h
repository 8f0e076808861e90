// The interface's skin sheets and the dock icon strip: lacquer buttons, item
// slot frames, the title and navigation plaques, the thin and the window
// frame. Only the regions the window style cuts carry art; the rest of each
// sheet stays transparent. The map's province backdrop and chapter scenery
// are whole pictures.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace qv::bake {

std::vector<std::string> bake_ui_sheets(Output& out);

}  // namespace qv::bake
