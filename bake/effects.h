// Effect art painted from code: masks, comets, pixel sheets, spell
// flipbooks, beam strips, painted fire and ice, icons.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "output.h"

namespace qv::bake {

// Each writes its files into the output and returns the names it made.
std::vector<std::string> bake_masks(Output& out);

}  // namespace qv::bake
