// Scenery painted from code: the world pictures, the boss hall, the props
// and the league map scenes with their decor sprites.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace qv::bake {

std::vector<std::string> bake_world(Output& out);
std::vector<std::string> bake_props(Output& out);
std::vector<std::string> bake_maps(Output& out);

}  // namespace qv::bake
