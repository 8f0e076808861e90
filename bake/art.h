// The rest of the painted art: comets, pixel sheets with their metadata and
// licence notes, spell flipbooks, beam strips, painted fire and ice, element
// icons and the interface icon atlas.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace qv::bake {

std::vector<std::string> bake_comets(Output& out);
std::vector<std::string> bake_pixel_sheets(Output& out);
std::vector<std::string> bake_flipbooks(Output& out);
std::vector<std::string> bake_beams(Output& out);
std::vector<std::string> bake_painted(Output& out);
std::vector<std::string> bake_icons(Output& out);

}  // namespace qv::bake
