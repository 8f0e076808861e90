// The companion pet chosen through Cosmetics, in the form the battle view
// draws it (empty while none is chosen or its picture is missing).
#pragma once

#include <optional>

#include "view/arena_view.h"

namespace qv::view {

std::optional<PetChoice> cosmetic_pet();

}  // namespace qv::view
