// The baker's sounds: the effect files of the sound bank, the spell sounds,
// the heroes' voice barks, the music tracks of the catalogue and the title
// theme, each made from code with a fixed seed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "output.h"

namespace qv::bake {

// Writes every sound under the output's "audio/" folder; returns the paths
// written (relative to the assets folder), or sets `error`.
std::vector<std::string> bake_sounds(Output& out, const std::filesystem::path& data, std::string& error);

}  // namespace qv::bake
