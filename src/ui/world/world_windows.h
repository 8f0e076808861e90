// The world windows' openers: the map, the journal, Home and the wardrobe
// register with WindowOpeners, so the dock, the menus, the header's entries
// and the hero windows open them by destination; the hero details open the
// wardrobe on their hero through the hero windows' cosmetics opener.
#pragma once

namespace qv::ui {

class WorldWindows {
public:
    // Once at start-up, after the program handed the windows a game; until
    // then (and in runs without one) the destination keeps its placeholder.
    static void register_openers();
};

}  // namespace qv::ui
