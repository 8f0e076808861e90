// Pets that follow the party: a standing and a walking strip per pet.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace qv::bake {

std::vector<std::string> bake_pets(Output& out);

}  // namespace qv::bake
