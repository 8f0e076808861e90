// The shared 4 x 4 icon atlas of the arena and the menus: an icon by name,
// cut from the atlas once and kept.
#pragma once

#include <array>
#include <string_view>

#include "view/canvas.h"

namespace qv::view {

class IconAtlas {
public:
    static constexpr std::string_view PATH = "assets/ui/arena_icons_v2.png";
    static constexpr std::array<std::string_view, 16> NAMES = {
        "fire",  "frost",     "lightning", "wind",  "blade",  "guard",  "ki",        "heroes",
        "inventory", "world", "dojo",      "forge", "skills", "formation", "stash", "settings"};
    // Cell index of a name, -1 for a name outside the atlas.
    static int cell(std::string_view name);
    // The icon, or none for an unknown name or a missing atlas.
    static Texture icon(std::string_view name);
    // Drop the cut icons (the package root changed).
    static void forget();
};

}  // namespace qv::view
